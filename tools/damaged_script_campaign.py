#!/usr/bin/env python3
"""The bad-input campaign: damaged scene scripts and stocks, each run as a show.

    python3 tools/damaged_script_campaign.py [--cases 300] [--kinds all] [--jobs 4] [--seconds 5]
                                             [--yov build/asan/bin/yov] [--show /w] [--keep DIR]

Makes the random cases with tools/damaged_scripts.py (fixed seed) and one case of each kind
of tools/damaged_kinds.py (include chains, 10 MB scripts, pictures that claim 4 GiB, doubling
macros, thousands of paths...; `--kinds` names some, `none` leaves them out), then for each one starts
`yov /w` (the sanitizer build by default) on a virtual screen of its own (Xvfb), with a
settings folder, TMP and runtime folder of its own, the case's script and stock registered
as the first recent script and stock (`yov /addcnf`, `yov /addstk`). After the given
seconds it sends SIGTERM and classifies the case, the first that applies:

  sanitizer report  AddressSanitizer or UndefinedBehaviorSanitizer wrote a report
  crash             the process ended by a signal or with a status other than 0
  hang              still there 2 s after SIGTERM (then killed)
  cpu over 90 %     the show took more than 90 % of a core over its last seconds
  memory over 1 GB  the show's resident memory passed 1 GB at some moment (its peak)
  log over 1 MB     the error log grew past 1 MB
  error logged      the error log says something
  clean             nothing of the above

Prints a table of the classes, the random cases and the kinds counted apart, the kinds with
a "named" column (for a kind that damages a file or a setting: whether the error log names
it), and the cases of every class but the last two, and exits with 1 when any case is in one
of the first six classes or a kind's damage goes unnamed. Several cases run at once, each on
its own X server. Leak reports are off: an ended show leaves its windows to the process's
end, as any Qt program does.
"""
import argparse
import collections
import os
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import threading
import time

sys.dont_write_bytecode = True  # nothing left in the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from damaged_kinds import KINDS, READING_SECONDS, make_kinds  # noqa: E402
from damaged_scripts import make_cases  # noqa: E402

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
BUSY_SHARE = 0.9  # a show over this share of a core is a busy one

CLASSES = ["sanitizer report", "crash", "hang", "cpu over 90 %", "memory over 1 GB", "log over 1 MB", "error logged",
           "clean"]
BAD = set(CLASSES[:6])
LOG_LIMIT = 1_000_000
MEMORY_LIMIT_KB = 1_000_000  # resident kB: 1 GB
START_LIMIT = 60  # seconds a start may take before the show's seconds count anyway
SANITIZER_MARKS = ("ERROR: AddressSanitizer", "runtime error:", "ERROR: LeakSanitizer", "SUMMARY: UndefinedBehavior",
                   "WARNING: AddressSanitizer")


def start_xvfb():
    """An Xvfb server on a display number it chooses itself; (process, ":n")."""
    read, write = os.pipe()
    xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write), "-screen", "0", "800x600x24", "-nolisten", "tcp"],
                            pass_fds=[write], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write)
    number = b""
    while not number.endswith(b"\n"):
        chunk = os.read(read, 16)
        if not chunk:
            raise RuntimeError("Xvfb did not start")
        number += chunk
    os.close(read)
    return xvfb, ":" + number.decode().strip()


def cpu_seconds(pid):
    """User and system time of a process so far, in seconds; None when it is gone."""
    try:
        with open(f"/proc/{pid}/stat") as f:
            fields = f.read().rsplit(")", 1)[1].split()
        return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")
    except (OSError, IndexError, ValueError):
        return None


def peak_resident_kb(pid, before):
    """The process's peak resident memory so far (VmHWM), in kB; before when it is gone."""
    try:
        with open(f"/proc/{pid}/status") as f:
            for line in f:
                if line.startswith("VmHWM:"):
                    return max(before, int(line.split()[1]))
    except (OSError, ValueError, IndexError):
        pass
    return before


def watch(show, until, peak):
    """Waits until the monotonic time until (or the show's end), following its peak memory."""
    while show.poll() is None and time.monotonic() < until:
        peak = peak_resident_kb(show.pid, peak)
        time.sleep(0.05)
    return peak_resident_kb(show.pid, peak)


def watch_share(show, until, peak):
    """Like watch; also returns the share of a core the show took meanwhile (None when it ended)."""
    cpu_from, wall_from = cpu_seconds(show.pid), time.monotonic()
    peak = watch(show, until, peak)
    cpu_to, wall_to = cpu_seconds(show.pid), time.monotonic()
    if cpu_from is None or cpu_to is None or wall_to <= wall_from:
        return None, peak
    return (cpu_to - cpu_from) / (wall_to - wall_from), peak


def watch_until_quiet(show, until, peak):
    """Like watch, but also ends after a second in which the show kept no core busy."""
    while show.poll() is None and time.monotonic() < until:
        share, peak = watch_share(show, min(until, time.monotonic() + 1), peak)
        if share is not None and share <= BUSY_SHARE:
            break
    return peak


def run_case(yov, folder, display, seconds, switch="/w", reading=0):
    """Runs one case; returns (class, detail, CPU share or None, log bytes, peak resident kB,
    named: whether the log names the damaged file, None for a case that damages none)."""
    outcome, share, size, peak, named = run_show(yov, folder, display, seconds, switch, reading)
    return outcome[0], outcome[1], share, size, peak, named


def run_show(yov, folder, display, seconds, switch, reading=0):
    """Runs the show of one case; returns ((class, detail), CPU share or None, log bytes, peak kB,
    named)."""
    home = tempfile.mkdtemp(prefix="home-", dir=folder)
    env = dict(os.environ, DISPLAY=display, QT_QPA_PLATFORM="xcb", TMP=home, TMPDIR=home,
               YOV_CONFIG_HOME=os.path.join(home, "config"), XDG_RUNTIME_DIR=os.path.join(home, "run"),
               ASAN_OPTIONS="detect_leaks=0:abort_on_error=0:exitcode=99",
               UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:exitcode=98")
    env.pop("XSCREENSAVER_WINDOW", None)
    os.makedirs(env["XDG_RUNTIME_DIR"], mode=0o700)
    # What the registering says on standard error (a name that is no file) counts as the
    # show's: a sanitizer's report there is one too, and it may name the damaged file.
    registering = ""
    for register, name in (("/addcnf", "case.ttt"), ("/addstk", "case.stk")):
        done = subprocess.run([yov, register, os.path.join(folder, name)], env=env, stdout=subprocess.DEVNULL,
                              stderr=subprocess.PIPE, timeout=60, check=False)
        registering += done.stderr.decode(errors="replace")
    # A kind's own settings, added to the settings file the registering wrote; or that file
    # made a pipe.
    registry = os.path.join(env["YOV_CONFIG_HOME"], "registry.reg")
    extra = os.path.join(folder, "settings.reg")
    if os.path.exists(extra):
        with open(extra, "rb") as f, open(registry, "ab") as out:
            out.write(f.read())
    if os.path.exists(os.path.join(folder, "registry.special")):
        if os.path.lexists(registry):
            os.remove(registry)
        os.mkfifo(registry)
    log_path = os.path.join(home, "Rolvane.err")
    if os.path.exists(os.path.join(folder, "errlog.special")):
        os.mkfifo(log_path)
    err_path = os.path.join(home, "stderr.txt")
    with open(err_path, "wb") as err:
        show = subprocess.Popen([yov, switch], env=env, stdout=subprocess.DEVNULL, stderr=err, cwd=home)
        # The seconds count from when the program holds its instance locks, past the
        # sanitizer's and the toolkit's start, which a busy machine may make slow; the CPU
        # share is taken over their second half, after the script and stock were read.
        locks = os.path.join(env["XDG_RUNTIME_DIR"], "yov")
        deadline = time.monotonic() + START_LIMIT
        peak = 0
        while show.poll() is None and time.monotonic() < deadline:
            if os.path.isdir(locks) and any(n.startswith("RolvaneScr") for n in os.listdir(locks)):
                break
            peak = peak_resident_kb(show.pid, peak)
            time.sleep(0.05)
        # A case whose reading is known to take long (10 MB) is read before the seconds count:
        # the seconds the reading takes on a quiet machine, then until a second in which the
        # show no longer kept a core busy, for at most three times as long again, since a
        # loaded machine reads slower and a busy core while reading is no busy show. (Only
        # after the first wait: the start itself has quiet seconds, before the reading.)
        if reading:
            peak = watch(show, time.monotonic() + reading, peak)
            peak = watch_until_quiet(show, time.monotonic() + 3 * reading, peak)
        peak = watch(show, time.monotonic() + seconds / 2, peak)
        share, peak = watch_share(show, time.monotonic() + seconds / 2, peak)
        ended_early = show.poll() is not None
        if not ended_early:
            show.send_signal(signal.SIGTERM)
        hang = False
        try:
            show.wait(timeout=2)
        except subprocess.TimeoutExpired:
            hang = True
            show.kill()
            show.wait()
    with open(err_path, "rb") as f:
        stderr = registering + f.read().decode(errors="replace")
    log = b""
    if os.path.isfile(log_path):  # never a pipe: reading it would wait for a writer
        with open(log_path, "rb") as f:
            log = f.read()
    said = [line for line in log.decode(errors="replace").splitlines()
            if line and not line.startswith(("Rolvane started at ", "Error file truncated at "))]
    first = said[0][:160] if said else ""
    outcome = classify(stderr, hang, show.returncode, ended_early, share, peak, log, said, first)
    return outcome, share, len(log), peak, named_in(folder, log, stderr)


def named_in(folder, log, stderr):
    """Whether the error log (or, where the program could not read its settings, standard
    error) names what the case damaged: None when the case names nothing."""
    try:
        with open(os.path.join(folder, "named.txt")) as f:
            name = f.read().strip()
    except OSError:
        return None
    return name.encode() in log or name in stderr


def classify(stderr, hang, returncode, ended_early, share, peak, log, said, first):
    """The class of a case that ran, and a line saying why."""
    if any(mark in stderr for mark in SANITIZER_MARKS):
        report = next(line for line in stderr.splitlines() if any(mark in line for mark in SANITIZER_MARKS))
        return "sanitizer report", report.strip()[:200]
    if hang:
        return "hang", f"not ended 2 s after SIGTERM; {first}"
    if returncode != 0:
        how = f"signal {-returncode}" if returncode < 0 else f"status {returncode}"
        when = "by itself" if ended_early else "after SIGTERM"
        return "crash", f"ended {when} with {how}; {first}"
    if share is not None and share > BUSY_SHARE and not ended_early:
        return "cpu over 90 %", f"{share * 100:.0f} % of a core; {first}"
    if peak > MEMORY_LIMIT_KB:
        return "memory over 1 GB", f"{peak // 1024} MB resident at the peak; {first}"
    if len(log) > LOG_LIMIT:
        return "log over 1 MB", f"{len(log)} bytes; {first}"
    if said:
        return "error logged", f"{len(said)} lines: {first}"
    return "clean", "ended by itself" if ended_early else ""


def kinds_named(text):
    """The kinds a --kinds value names: all, none, or a comma-separated list."""
    if text == "all":
        return list(KINDS)
    if text == "none":
        return []
    named = [k for k in text.split(",") if k]
    unknown = [k for k in named if k not in KINDS]
    if unknown:
        sys.exit(f"unknown kinds: {', '.join(unknown)} (known: {', '.join(KINDS)})")
    return named


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--cases", type=int, default=300, help="random cases of tools/damaged_scripts.py")
    parser.add_argument("--first", type=int, default=0)
    parser.add_argument("--seed", type=int, default=53)
    parser.add_argument("--kinds", default="all", help="kinds of tools/damaged_kinds.py: all, none or a list")
    parser.add_argument("--jobs", type=int, default=4)
    parser.add_argument("--seconds", type=float, default=5)
    parser.add_argument("--yov", default=os.path.join(ROOT, "build", "asan", "bin", "yov"))
    parser.add_argument("--show", default="/w", help="the show's switch: /w in a window, /f full screen")
    parser.add_argument("--keep", help="a folder for the cases and their homes, kept afterwards")
    parser.add_argument("--list", action="store_true", help="print every case with its class")
    args = parser.parse_args()
    args.yov = os.path.abspath(args.yov)  # each show runs in a folder of its own
    if not os.access(args.yov, os.X_OK):
        sys.exit(f"no {args.yov}: build first (cmake --preset asan && cmake --build --preset asan)")
    work = args.keep or tempfile.mkdtemp(prefix="yov-campaign-")
    os.makedirs(work, exist_ok=True)
    # (name, group, folder, what): the kinds first, since some take longest.
    todo = [(kind, "kind", folder, what) for kind, folder, what in make_kinds(work, kinds_named(args.kinds))]
    todo += [(f"case-{number:03d}", "random", folder, what)
             for number, folder, what in make_cases(work, args.cases, args.seed, args.first)]
    results = {}
    lock = threading.Lock()
    begin = time.monotonic()

    def worker():
        xvfb, display = start_xvfb()
        try:
            while True:
                with lock:
                    if not todo:
                        return
                    name, group, folder, what = todo.pop(0)
                try:
                    reading = READING_SECONDS.get(name, 0) if group == "kind" else 0
                    outcome = run_case(args.yov, folder, display, args.seconds, args.show, reading)
                except Exception as e:  # a case the runner itself could not run
                    outcome = ("crash", f"the runner failed: {e}", None, 0, 0, None)
                with lock:
                    results[name] = (outcome, group, folder, what)
                    if args.list:
                        print(f"{name}: {outcome[0]}: {outcome[1]} ({outcome[4] // 1024} MB)", flush=True)
        finally:
            xvfb.terminate()
            xvfb.wait()

    threads = [threading.Thread(target=worker) for _ in range(max(1, args.jobs))]
    for t in threads:
        t.start()
    for t in threads:
        t.join()

    counts = {group: collections.Counter(o[0] for o, g, _, _ in results.values() if g == group)
              for group in ("random", "kind")}
    shares = [o[2] for o, _, _, _ in results.values() if o[2] is not None]
    sizes = [o[3] for o, _, _, _ in results.values()]
    peaks = [o[4] for o, _, _, _ in results.values()]
    randoms, kinds = sum(counts["random"].values()), sum(counts["kind"].values())
    print(f"\n{len(results)} cases ({randoms} random, seed {args.seed}; {kinds} of the kinds), {args.seconds:g} s each, "
          f"{args.jobs} at once, {time.monotonic() - begin:.0f} s in all, {args.yov} {args.show}")
    print("\n| Class | Random cases | New kinds | All |\n|---|---|---|---|")
    for name in CLASSES:
        r, k = counts["random"].get(name, 0), counts["kind"].get(name, 0)
        print(f"| {name} | {r} | {k} | {r + k} |")
    if shares:
        print(f"\nCPU over the show's second half: median {statistics.median(shares) * 100:.0f} %, "
              f"highest {max(shares) * 100:.0f} % of a core; largest error log {max(sizes)} bytes; "
              f"highest peak resident memory {max(peaks) // 1024} MB")
    if kinds:
        print("\n| Kind | Class | Peak MB | Named | Detail |\n|---|---|---|---|---|")
        for name in sorted(n for n, (_, g, _, _) in results.items() if g == "kind"):
            o = results[name][0]
            named = "" if o[5] is None else "yes" if o[5] else "NO"
            print(f"| {name} | {o[0]} | {o[4] // 1024} | {named} | {o[1][:100].replace('|', '/')} |")
    failed = False
    for name in sorted(results):
        (cls, detail, _, _, _, named), _, folder, what = results[name]
        if cls in BAD:
            failed = True
            print(f"\n{name} {cls}: {detail}\n  made: {what}\n  files: {folder}")
        elif named is False:
            failed = True
            print(f"\n{name}: the error log does not name what the case damaged\n  made: {what}\n  files: {folder}")
    if not args.keep:
        shutil.rmtree(work, ignore_errors=True)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
