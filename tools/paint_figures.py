#!/usr/bin/env python3
"""What the full-screen show's frames cost in drawing, on one virtual screen (Xvfb).

    python3 tools/paint_figures.py [--bins name=folder,...] [--scripts busy,paths64]
                                   [--size 1920x1080] [--settle 132] [--seconds 30] [--repeats 3]
                                   [--perf FOLDER] [--memory 1280x720,1920x1080,3840x2160] [--seed N]
                                   [--together] [--record FOLDER]

For each script, `yov /f` of each build (by default build/release/bin; several builds are run
one after the other, alternating, `repeats` times each) is left to settle, then measured over
`seconds`. With --together the builds run at the same time, each on a virtual screen of its
own, and are measured over one interval: on a shared machine whose speed drifts from minute to
minute (a virtual machine among others) that compares them under the same conditions, where
runs one after the other differed from each other by more than the changes being measured.
Each is measured:
- the compositor's tally (YOV_PAINT_TALLY, program/show/paint_tally.h): the pixels of the
  dirty rectangles drawn (each is presented once) and how many pixels were written for them:
  copies from opaque pieces (the scene's picture), from pieces that show what is below
  (vehicles), fills, and pixels composed once from the pieces front first;
- the CPU time of yov and of the X server as a share of one core, and yov's context switches
  a second (/proc);
- with --perf, a `perf record -g` of yov over the same interval (FOLDER/NAME-SCRIPT-N.data);
- yov's and the X server's CPU a presented pixel (ns/px), the figure to compare builds by; the
  scenes choose their trains at random, so the pixels a frame differ from run to run by a fifth
  unless --seed gives every script the same $RANDOMIZE;
- beside it, the CPU time the show's thread spent in the compositions a composed pixel
  ("composing": a wait for the X server to have read the page is no part of it), the figure to
  compare changes of the drawing by.
--record writes each run's compositions of its measured interval to FOLDER
(NAME-SCRIPT-N.record), which `build/release/bin/compose_replay RECORD` replays to time the
composition on the show's own frames beside a floor, the same frames for every build.
--memory runs the busy scene full screen at each size and prints yov's resident memory once
its trains are on the scene, with the bytes a screen pixel that the sizes' differences give.

Scripts: busy (data/demo/busy.ttt: 64 trains on 16 tracks, four paths to a track) and paths64
(written here: 64 paths at 64 heights of the demo's landscape, one train on each).
"""
import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from demo_figures import ROOT, cpu_seconds, demo_environment, set_value, start_xvfb, stop  # noqa: E402
from present_figures import resident_mib, switches  # noqa: E402

# Queued trains start two seconds apart: 64 are all on the scene about two minutes after the
# start (tools/present_figures.py waits as long).
SETTLE = 132
TALLY_FIELDS = ("frames", "rects", "dirty", "fill", "opaque", "clear", "keyed", "composed", "calls", "compose_ns")


def paths64_text():
    comps = ["E40,COACH_A,COACH_B", "DIESEL,WAGON_BOX,WAGON_TANK,WAGON", "RAILCAR,RAILCAR",
             "E40,WAGON_TANK,WAGON,WAGON", "E40,COACH_A2,COACH_B", "WAGON_BOX,WAGON_TANK,WAGON,DIESEL",
             "RAILCAR,RAILCAR,RAILCAR", "DIESEL,WAGON,WAGON_BOX,WAGON_TANK"]
    lines = ["$VERSION 1.0", "$STOCK demo.stk", "$BACKGROUND #A6CAEA", "$SPEED 8",
             "$DEFINE WAGON=(WAGON_BOX|WAGON_BOX2|WAGON_TANK)", "$SCENE BG=(demo_land.gif:0..100)"]
    for k in range(64):
        lines += ["$PATH Y=%d;W=E;D=%s;SEQ=F;NL" % (20 + 15 * k, "LR"[k % 2]),
                  "M=SIMPLE;C=%s;V=2" % comps[k % 8], "$ENDPATH"]
    lines.append("$ENDSCENE")
    return "".join(line + "\r\n" for line in lines)


def script_folder(home, seed=0):
    """A copy of data/demo with the paths64 script beside busy.ttt; with a seed, every script of
    it starts with $RANDOMIZE, so that each run chooses the same trains."""
    folder = os.path.join(home, "scenes")
    shutil.copytree(os.path.join(ROOT, "data", "demo"), folder)
    with open(os.path.join(folder, "paths64.ttt"), "wb") as f:
        f.write(paths64_text().encode("ascii"))
    if seed:
        for name in os.listdir(folder):
            if name.endswith(".ttt"):
                path = os.path.join(folder, name)
                with open(path, "rb") as f:
                    text = f.read()
                with open(path, "wb") as f:
                    f.write(b"$RANDOMIZE %d\r\n" % seed + text)
    return folder


def read_tally(path):
    try:
        with open(path) as f:
            pairs = dict(p.split("=") for p in f.read().split())
        return {k: int(pairs.get(k, 0)) for k in TALLY_FIELDS}
    except (OSError, ValueError):
        return None


def run_together(shows, settle, seconds, perf_files=None):
    """Runs `yov /f` for each (yov, env, xvfb_pid) of shows at once, lets them settle and measures
    them over one interval: results in the same order."""
    processes, tallies = [], []
    try:
        for yov, env, _ in shows:
            env = dict(env)
            tally_file = os.path.join(env["TMP"], "paint_tally.txt")
            env["YOV_PAINT_TALLY"] = tally_file
            if os.path.exists(tally_file):
                os.remove(tally_file)
            tallies.append(tally_file)
            processes.append(subprocess.Popen([yov, "/f"], env=env, stdout=subprocess.DEVNULL,
                                              stderr=subprocess.DEVNULL))
        time.sleep(settle)
        for process in processes:
            if process.poll() is not None:
                raise RuntimeError(f"yov ended by itself with status {process.returncode}")
        t0, at = [read_tally(t) for t in tallies], time.monotonic()
        before = [(cpu_seconds(p.pid), cpu_seconds(x), switches(p.pid)) for p, (_, _, x) in zip(processes, shows)]
        recorders = [subprocess.Popen(["perf", "record", "-g", "-q", "-o", f, "-p", str(p.pid), "--", "sleep",
                                       str(seconds)], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
                     for p, f in zip(processes, perf_files or []) if f]
        time.sleep(seconds)
        for recorder in recorders:
            recorder.wait()
        t1, span = [read_tally(t) for t in tallies], time.monotonic() - at
        results = []
        for k, (process, (_, _, xvfb_pid)) in enumerate(zip(processes, shows)):
            cpu0, x0, cs0 = before[k]
            cpu1, x1, cs1 = cpu_seconds(process.pid), cpu_seconds(xvfb_pid), switches(process.pid)
            result = {"yov": (cpu1 - cpu0) / span, "xserver": (x1 - x0) / span, "switches": (cs1 - cs0) / span,
                      "rss": resident_mib(process.pid), "span": span}
            if t0[k] and t1[k]:
                result.update({f: t1[k][f] - t0[k][f] for f in TALLY_FIELDS})
            results.append(result)
        return results
    finally:
        for process in processes:
            stop(process)


def run_once(yov, env, xvfb_pid, settle, seconds, perf_file=None):
    return run_together([(yov, env, xvfb_pid)], settle, seconds, [perf_file])[0]


def describe(r):
    dirty = r.get("dirty", 0)
    frames = max(r.get("frames", 0), 1)
    per = (lambda k: r.get(k, 0) / dirty) if dirty else (lambda k: float("nan"))
    written = r.get("fill", 0) + r.get("opaque", 0) + r.get("clear", 0) + r.get("composed", 0)
    # The CPU of yov and the X server a presented pixel: what comparing two builds should look at,
    # as the pixels a frame differ from run to run unless --seed fixes the scene's choices.
    cost = (r["yov"] + r["xserver"]) * r.get("span", 0) * 1e9 / dirty if dirty else float("nan")
    # The wall time of the one-pass compositions a composed pixel: the drawing itself, apart from
    # what the rest of the machine costs the CPU figures; the figure to compare changes of it by.
    compose = r.get("compose_ns", 0) / r["composed"] if r.get("composed") else float("nan")
    return (f"yov {r['yov'] * 100:5.1f} %  X {r['xserver'] * 100:5.1f} %  both {(r['yov'] + r['xserver']) * 100:5.1f} %  "
            f"{cost:5.2f} ns/px (composing {compose:4.2f})  "
            f"switches {r['switches']:6.0f}/s  RSS {r['rss']:6.1f} MiB | "
            f"{dirty / frames:9.0f} px/frame  written {written / dirty if dirty else float('nan'):.2f}/px "
            f"(opaque {per('opaque'):.2f} clear {per('clear'):.2f} fill {per('fill'):.2f} "
            f"composed {per('composed'):.2f}; keyed {per('keyed'):.2f})  "
            f"{r.get('rects', 0) / frames:.0f} rects, {r.get('calls', 0) / frames:.0f} calls a frame, "
            f"{frames / 1:.0f} frames")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--bins", default="yov=" + os.path.join(ROOT, "build", "release", "bin"))
    parser.add_argument("--scripts", default="busy,paths64", help="comma-separated; empty for --memory alone")
    parser.add_argument("--size", default="1920x1080")
    parser.add_argument("--settle", type=float, default=SETTLE)
    parser.add_argument("--seconds", type=float, default=30)
    parser.add_argument("--repeats", type=int, default=3)
    parser.add_argument("--perf", default="")
    parser.add_argument("--memory", default="")
    parser.add_argument("--record", default="", help="a folder for each run's record of its compositions "
                        "(YOV_COMPOSE_RECORD), which build/release/bin/compose_replay times")
    parser.add_argument("--seed", type=int, default=0, help="the scripts' $RANDOMIZE (0: their own choice)")
    parser.add_argument("--together", action="store_true",
                        help="run the builds at the same time, each on a screen of its own")
    args = parser.parse_args()
    bins = [tuple(item.split("=", 1)) for item in args.bins.split(",")]
    home = tempfile.mkdtemp(prefix="yov-paint-")
    folder = script_folder(home, args.seed)
    try:
        for folder_arg in (args.perf, args.record):
            if folder_arg:
                os.makedirs(folder_arg, exist_ok=True)
        width, height = (int(v) for v in args.size.split("x"))

        def prepare(binary, display, script, record=""):
            yov = os.path.join(binary, "yov")
            env = demo_environment(tempfile.mkdtemp(dir=home), display, script=script + ".ttt", yov=yov)
            # The scripts of the scratch copy, whose paths64 lies beside the demo's.
            subprocess.run([yov, "/addcnf", os.path.join(folder, script + ".ttt")], env=env, check=True)
            set_value(env, "DrawAlgF", 4)
            if record:
                # The compositions of the measured interval, for bench/compose_replay.cpp.
                env["YOV_COMPOSE_RECORD"] = record
                env["YOV_COMPOSE_RECORD_AFTER"] = str(args.settle)
            return yov, env

        for script in filter(None, args.scripts.split(",")):
            results = {name: [] for name, _ in bins}
            for n in range(args.repeats):
                perf_files = [os.path.join(args.perf, f"{name}-{script}-{n}.data") if args.perf else None
                              for name, _ in bins]
                # One after the other on one screen, or with --together each on a screen of its own
                # at the same time.
                groups = [list(range(len(bins)))] if args.together else [[k] for k in range(len(bins))]
                for group in groups:
                    servers = []
                    try:
                        for _ in group:
                            servers.append(start_xvfb(width, height))
                        shows = [prepare(bins[k][1], display, script,
                                         os.path.join(args.record, f"{bins[k][0]}-{script}-{n}.record")
                                         if args.record else "") + (xvfb.pid,)
                                 for k, (xvfb, display) in zip(group, servers)]
                        runs = run_together(shows, args.settle, args.seconds, [perf_files[k] for k in group])
                    finally:
                        for xvfb, _ in servers:
                            stop(xvfb)
                    for k, r in zip(group, runs):
                        name = bins[k][0]
                        results[name].append(r)
                        print(f"{script} {args.size} {name} #{n}: {describe(r)}", flush=True)
            for name, runs in results.items():
                if not runs:
                    continue
                med = {k: statistics.median(r.get(k, 0) for r in runs) for k in runs[0]}
                print(f"{script} {args.size} {name} median: {describe(med)}", flush=True)
        for size in filter(None, args.memory.split(",")):
            width, height = (int(v) for v in size.split("x"))
            xvfb, display = start_xvfb(width, height)
            try:
                for name, binary in bins:
                    yov = os.path.join(binary, "yov")
                    run_home = tempfile.mkdtemp(dir=home)
                    env = demo_environment(run_home, display, script="busy.ttt", yov=yov)
                    set_value(env, "DrawAlgF", 4)
                    r = run_once(yov, env, xvfb.pid, args.settle, 2)
                    print(f"memory {size} {name}: {r['rss']:.1f} MiB", flush=True)
            finally:
                stop(xvfb)
    finally:
        shutil.rmtree(home, ignore_errors=True)


if __name__ == "__main__":
    main()
