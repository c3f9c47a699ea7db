#!/usr/bin/env python3
"""A fuzzing round: every fuzz target for the same time, a few at once, and its table.

    python3 tools/fuzz_round.py [--minutes 30] [--jobs 2] [--nice 10] [--targets a,b] [--work DIR]

Runs the targets of the "fuzz" preset (build it first: cmake --preset fuzz && cmake --build
--preset fuzz) with the flags of tools/fuzz_smoke.sh, each over its own working corpus (the
kept inputs of fuzz/corpus/<target>/ copied in, and what earlier rounds in the same --work
folder found), and prints a table: seconds, executions and executions a second, coverage
(edges) and features at the end, corpus size, peak resident memory, and findings (the inputs
libFuzzer left as crash-, leak-, timeout-, oom- or slow-unit files under the work folder's
artifacts/). A finding is fixed and kept as a named input under fuzz/corpus/<target>/.
"""
import argparse
import concurrent.futures
import os
import re
import shutil
import subprocess
import sys
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
BIN = os.path.join(ROOT, "build", "fuzz", "bin")
FINDINGS = ("crash-", "leak-", "timeout-", "oom-")


def targets():
    return sorted(os.path.splitext(n)[0] for n in os.listdir(os.path.join(ROOT, "fuzz"))
                  if n.startswith("fuzz_") and n.endswith(".cpp"))


def run(name, seconds, niceness, work):
    corpus = os.path.join(work, "corpus", name)
    artifacts = os.path.join(work, "artifacts")
    os.makedirs(corpus, exist_ok=True)
    os.makedirs(artifacts, exist_ok=True)
    kept = os.path.join(ROOT, "fuzz", "corpus", name)
    if os.path.isdir(kept):
        for f in os.listdir(kept):
            shutil.copy(os.path.join(kept, f), corpus)
    log_path = os.path.join(work, f"{name}.log")
    before = set(os.listdir(artifacts))
    begin = time.monotonic()
    with open(log_path, "w") as log:
        proc = subprocess.run(["nice", "-n", str(niceness), os.path.join(BIN, name), f"-max_total_time={seconds}",
                               "-rss_limit_mb=2048", "-max_len=20000", "-print_final_stats=1",
                               f"-artifact_prefix={artifacts}/{name}-", corpus],
                              stdout=log, stderr=subprocess.STDOUT, cwd=work, check=False)
    took = time.monotonic() - begin
    with open(log_path, errors="replace") as f:
        text = f.read()
    stats = dict(re.findall(r"stat::(\w+):\s+(\d+)", text))
    last = re.findall(r"cov: (\d+) ft: (\d+) corp: (\d+)/", text)
    cov, ft, corp = last[-1] if last else ("?", "?", "?")
    new = sorted(set(os.listdir(artifacts)) - before)
    found = [n for n in new if n.startswith(f"{name}-") and n[len(name) + 1:].startswith(FINDINGS)]
    slow = [n for n in new if n.startswith(f"{name}-slow-unit")]
    executions = int(stats.get("number_of_executed_units", 0))
    return {
        "name": name, "seconds": round(took), "executions": executions,
        "per_second": executions / took if took > 0 else 0.0, "cov": cov, "ft": ft, "corpus": corp,
        "peak_mb": stats.get("peak_rss_mb", "?"), "findings": found, "slow": slow, "status": proc.returncode,
        "log": log_path,
    }


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--minutes", type=float, default=30)
    parser.add_argument("--jobs", type=int, default=2)
    parser.add_argument("--nice", type=int, default=10)
    parser.add_argument("--targets", help="comma-separated; default every target")
    parser.add_argument("--work", default=os.path.join(ROOT, "build", "fuzz", "round"))
    args = parser.parse_args()
    names = args.targets.split(",") if args.targets else targets()
    missing = [n for n in names if not os.access(os.path.join(BIN, n), os.X_OK)]
    if missing:
        sys.exit(f"not built: {', '.join(missing)} (cmake --preset fuzz && cmake --build --preset fuzz)")
    os.makedirs(args.work, exist_ok=True)
    seconds = int(args.minutes * 60)
    results = []
    with concurrent.futures.ThreadPoolExecutor(max_workers=max(1, args.jobs)) as pool:
        futures = [pool.submit(run, n, seconds, args.nice, args.work) for n in names]
        for future in concurrent.futures.as_completed(futures):
            r = future.result()
            results.append(r)
            print(f"{r['name']}: {r['executions']} runs, {r['per_second']:.0f}/s, cov {r['cov']}, "
                  f"peak {r['peak_mb']} MB, findings {len(r['findings'])}", flush=True)
    print("\n| Target | Seconds | Executions | Per second | Coverage (edges) | Features | Corpus | Peak MB | Findings |")
    print("|---|---|---|---|---|---|---|---|---|")
    for r in sorted(results, key=lambda r: r["name"]):
        found = len(r["findings"]) + (1 if r["status"] != 0 and not r["findings"] else 0)
        print(f"| {r['name']} | {r['seconds']} | {r['executions']} | {r['per_second']:.0f} | {r['cov']} | {r['ft']} | "
              f"{r['corpus']} | {r['peak_mb']} | {found} |")
    failed = [r for r in results if r["findings"] or r["status"] != 0]
    for r in failed:
        print(f"\n{r['name']}: status {r['status']}, findings {r['findings']}; log {r['log']}")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
