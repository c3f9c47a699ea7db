#!/usr/bin/env python3
"""Yov's presentation beside a floor that presents the same pixels, on one virtual screen (Xvfb).

    python3 tools/present_figures.py [--seconds 8] [--repeats 3] [--cases all] [--yov PATH]
                                     [--floors qt,x-put] [--set NAME=VALUE ...] [--together]
                                     [--cpus 6,7]

The floor (bench/present_floor.cpp, built by the release preset) is a plain Qt program that
presents exactly what yov presented and nothing else: each yov run records the rectangles
its show window repainted, frame by frame, with their times (YOV_PRESENT_LOG,
program/ui/presented_rects_log.h); the floor run after it replays the measured part of that
log at the same intervals, copying each frame's rectangles from a picture drawn beforehand
through the same Qt path as the show window (a window of the same kind repainting the
rectangles at once, painting with QPainter::drawImage). What yov does beyond that (moving
and drawing the trains, its threads and their wake-ups) is what the ratio measures.

On X the show window puts its frames on screen itself from memory the server maps, without
Qt's backing store (program/ui/x_window_painter.h). `--floors` names the floors each yov run
is set beside: `qt` (the default), the plain Qt program above, what any Qt program pays to
present those pixels; `x-put`, the same program putting its picture's rectangles the show
window's way, what the show pays beyond its own way of presenting. Each floor gives its rows.

For each case, yov and the floor run one after the other on the same screen, `repeats`
times each, alternating; each run is measured over `seconds` after it settled:
- CPU: the process's CPU time as a share of one core, and with the X server's share added
  (the Xvfb process's CPU over the same interval: the server copies every presented pixel),
  both read to the nanosecond from the scheduler's account of each thread
  (/proc/PID/task/*/schedstat);
- wake-ups a second: the voluntary context switches of the process's threads (a thread that
  sleeps and is woken), and beside them all context switches, the involuntary ones too
  (/proc/PID/task/*/status);
- presented pixels a frame, puts a frame (the rectangles each frame was put on screen with)
  and frames a second, both sides counted from their own logs;
- resident memory at the end of the run.
Each case's line states the machine's load (/proc/loadavg) when it started and ended; --cpus
pins the X servers, yov and the floors to those processors, away from whatever else the
machine runs.
The table gives medians; the ratios yov / floor are taken run by run and given as their
median and range: the machine is shared, and a ratio taken in the same run is what its load
changes least.

With `--together` yov and the floors run at the same time instead, each on a screen of its
own: one yov run settles once and is measured over repeats + 1 intervals one after the
other; from the second interval on, each floor replays yov's interval before and is measured
over the same interval as yov. On a shared machine whose speed drifts from minute to minute,
runs one after the other differed by more than yov and the floor; measured together, the
drift moves both sides of a ratio alike. The floor's presented pixels are then those of
yov's interval before, which the table gives beside yov's: that suits the scenes whose work
stays the same from one interval to the next (the two of sixty-four trains), not the demo,
whose trains stand, couple and leave in turn.

Cases: the demo full screen ("/f") at 1280 x 720, 1920 x 1080, 2560 x 1440 and 3840 x 2160,
the demo in its window ("/w") on a 1920 x 1080 screen, and at 1920 x 1080 sixty-four trains
on sixty-four paths (eight tracks of eight, written by this script) and data/demo/busy.ttt
(sixty-four trains on sixteen tracks), each measured once all of its trains are on the
scene, and one slow train on one path at 1920 x 1080, whose frames mostly change nothing
(what its wake-ups a second are for). Runs settle from their first presented frame (a first run of a scene builds its
picture cache before it). The goal: yov within 1.2 times the floor, CPU with the X server,
everywhere. `--set DrawAlgF=0` (a DWORD setting, repeatable) measures every case with another
setting than the default, a drawing method for instance.
"""
import argparse
import os
import shutil
import statistics
import struct
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import demo_figures  # noqa: E402
from demo_figures import ROOT, cpu_seconds, demo_environment, set_value, start_xvfb, stop  # noqa: E402

FLOOR = os.path.join(ROOT, "build", "release", "bin", "present_floor")
DEMO = os.path.join(ROOT, "data", "demo")

# The many-trains scenes have all of their 64 trains on the scene from about two and a half
# minutes after the first frame (queued trains start two seconds apart, and slow ones are
# still coming on at 1920 pixels wide): their runs settle that long.
MANY_SETTLE = 160


def write_scene(folder, name, lines):
    """Writes a script of the demo's pictures into folder, beside copies of them; its full name."""
    os.makedirs(folder, exist_ok=True)
    for picture in os.listdir(DEMO):
        if picture.endswith(".gif"):
            shutil.copy(os.path.join(DEMO, picture), folder)
    path = os.path.join(folder, name)
    with open(path, "w", encoding="ascii") as f:
        f.write("\n".join(lines) + "\n")
    return path


def sixty_four_paths(folder):
    """Sixty-four trains on sixty-four paths, eight tracks of eight, as the road test of many
    trains runs them; the script's full name."""
    compositions = ["E40,COACH_A,COACH_B", "RAILCAR,RAILCAR", "DIESEL,WAGON_BOX,WAGON_TANK", "E40,COACH_A2,COACH_A"]
    lines = ["$RANDOMIZE 5", "$STOCK " + os.path.join(DEMO, "demo.stk"), "$BACKGROUND #A6CAEA",
             "$SCENE BG=(demo_land.gif:0..100)"]
    for track in range(8):
        for k in range(8):
            lines += [f"$PATH Y={10 + track * 70};W=E;D={'L' if (track + k) % 2 else 'R'};SEQ=F;NL",
                      f"M=SIMPLE;C={compositions[(track + k) % 4]};V={1 + k % 2}", "$ENDPATH"]
    lines.append("$ENDSCENE")
    return write_scene(folder, "many.ttt", lines)


def one_slow_train(folder):
    """One slow train on one path, again and again: most of its steps move it by less than a
    pixel, so most frames change nothing; the script's full name."""
    lines = ["$RANDOMIZE 5", "$STOCK " + os.path.join(DEMO, "demo.stk"), "$BACKGROUND #A6CAEA",
             "$SCENE BG=(demo_land.gif:0..100)", "$PATH Y=300;W=E;D=L;SEQ=F;NL", "M=SIMPLE;C=E40,COACH_A;V=1",
             "$ENDPATH", "$ENDSCENE"]
    return write_scene(folder, "one.ttt", lines)


# name: (screen, yov's switch, script (a name in data/demo, or a function of a folder that
# writes one), seconds to settle)
CASES = {
    "/f 1280 x 720": ((1280, 720), "/f", "demo.ttt", 2),
    "/f 1920 x 1080": ((1920, 1080), "/f", "demo.ttt", 2),
    "/f 2560 x 1440": ((2560, 1440), "/f", "demo.ttt", 2),
    "/f 3840 x 2160": ((3840, 2160), "/f", "demo.ttt", 2),
    "/w on 1920 x 1080": ((1920, 1080), "/w", "demo.ttt", 2),
    "64 trains on 64 paths, 1080p": ((1920, 1080), "/f", sixty_four_paths, MANY_SETTLE),
    "busy.ttt, 1080p": ((1920, 1080), "/f", "busy.ttt", MANY_SETTLE),
    "one slow train, 1080p": ((1920, 1080), "/f", one_slow_train, 4),
}


def read_log(path):
    """(CLOCK_MONOTONIC ms of the origin, [(ms since the origin, [(x, y, w, h)])])."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:8] != b"YOVRECT1":
        raise RuntimeError(f"{path}: not a log of presented rectangles")
    origin_ms = struct.unpack_from("<Q", data, 8)[0] / 1e6
    frames, at = [], 16
    while at + 12 <= len(data):
        ms, _, _, count = struct.unpack_from("<IHHI", data, at)
        if at + 12 + 8 * count > len(data):
            break
        frames.append((ms, [struct.unpack_from("<4H", data, at + 12 + 8 * i) for i in range(count)]))
        at += 12 + 8 * count
    return origin_ms, frames


def presented(path, begin_ms, end_ms):
    """Pixels a frame, frames a second and puts a frame that a log holds between two
    CLOCK_MONOTONIC times."""
    origin, frames = read_log(path)
    inside = [rects for ms, rects in frames if begin_ms <= origin + ms < end_ms]
    pixels = sum(w * h for rects in inside for _, _, w, h in rects)
    puts = sum(len(rects) for rects in inside)
    count = max(len(inside), 1)
    return pixels / count, len(inside) / ((end_ms - begin_ms) / 1000), puts / count


def switches(pid, kinds=("voluntary_ctxt_switches:", "nonvoluntary_ctxt_switches:")):
    total = 0
    for task in os.listdir(f"/proc/{pid}/task"):
        try:
            with open(f"/proc/{pid}/task/{task}/status") as f:
                for line in f:
                    if line.startswith(kinds):
                        total += int(line.split()[1])
        except OSError:
            pass  # a thread that ended meanwhile
    return total


def wakeups(pid):
    """The times the process's threads went to sleep and were woken: their voluntary switches."""
    return switches(pid, ("voluntary_ctxt_switches:",))


def load():
    with open("/proc/loadavg") as f:
        return " ".join(f.read().split()[:3])


def resident_mib(pid):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith("VmRSS:"):
                return int(line.split()[1]) / 1024
    return 0.0


class Sample:
    def __init__(self, pid, xvfb):
        self.at = time.monotonic()
        self.cpu, self.x, self.switches, self.wakeups = cpu_seconds(pid), cpu_seconds(xvfb), switches(pid), wakeups(pid)


def measure(process, xvfb, seconds):
    """The process's run over `seconds` from now: CPU share, CPU share with the X server's,
    context switches a second, resident MiB, and the interval in CLOCK_MONOTONIC ms."""
    return measure_all([(process, xvfb)], seconds)[0]


def measure_all(runs, seconds):
    """measure() of each (process, X server) pair, all over one interval."""
    for process, _ in runs:
        if process.poll() is not None:
            raise RuntimeError(f"{process.args[0]} ended by itself with status {process.returncode}")
    before = [Sample(process.pid, xvfb.pid) for process, xvfb in runs]
    time.sleep(seconds)
    after = [Sample(process.pid, xvfb.pid) for process, xvfb in runs]
    results = []
    for (process, _), a, b in zip(runs, before, after):
        span = b.at - a.at
        results.append({"cpu": (b.cpu - a.cpu) / span, "cpu_x": (b.cpu - a.cpu + b.x - a.x) / span,
                        "switches": (b.switches - a.switches) / span, "wakeups": (b.wakeups - a.wakeups) / span,
                        "rss": resident_mib(process.pid),
                        "interval": (a.at * 1000, b.at * 1000)})
    return results


def log_origin(path, process, limit=120):
    """The CLOCK_MONOTONIC second of a log's first frame, once the log has it."""
    end = time.monotonic() + limit
    while time.monotonic() < end and process.poll() is None:
        try:
            with open(path, "rb") as f:
                head = f.read(16)
            if len(head) == 16 and head[:8] == b"YOVRECT1":
                return struct.unpack_from("<Q", head, 8)[0] / 1e9
        except OSError:
            pass
        time.sleep(0.1)
    raise RuntimeError(f"{process.args[0]} presented no frame within {limit} s")


def start_yov(yov, switch, env, log):
    """Yov recording its presented rectangles in log."""
    return subprocess.Popen([yov, switch], env=dict(env, YOV_PRESENT_LOG=log), stdout=subprocess.DEVNULL,
                            stderr=subprocess.DEVNULL)


def wait_settled(process, log, seconds):
    """Waits `seconds` from yov's first frame: a first run of a scene builds its picture cache
    before it."""
    time.sleep(max(0.0, log_origin(log, process) + seconds - time.monotonic()))


def run_yov(yov, switch, env, xvfb, settle_seconds, seconds, log):
    process = start_yov(yov, switch, env, log)
    try:
        wait_settled(process, log, settle_seconds)
        m = measure(process, xvfb, seconds)
    finally:
        stop(process)
    m["pixels"], m["rate"], m["puts"] = presented(log, *m["interval"])
    return m


def start_floor(env, windowed, yov_log, interval, log, kind, start):
    """The floor replaying a yov run's interval, its first frame presented at `start`."""
    command = [FLOOR, "--rects", yov_log, "--from", str(int(interval[0])), "--until", str(int(interval[1])),
               "--start-at", str(int(start * 1000)), "--log", log] + (["--window"] if windowed else []) + \
        (["--x-put"] if kind == "x-put" else [])
    return subprocess.Popen(command, env=env, stdout=subprocess.DEVNULL)


def end_floor(process):
    try:
        process.wait(10)  # it ends by itself, its log complete
    finally:
        if process.poll() is None:
            stop(process)


def run_floor(env, xvfb, windowed, seconds, yov_log, interval, log, kind="qt"):
    # The frame the yov run presented at the start of its measured interval is presented a
    # second and a half after the floor starts, when it is measured from.
    start = time.monotonic() + 1.5
    process = start_floor(env, windowed, yov_log, interval, log, kind, start)
    try:
        time.sleep(max(0.0, start - time.monotonic()))
        m = measure(process, xvfb, seconds)
    finally:
        end_floor(process)
    m["pixels"], m["rate"], m["puts"] = presented(log, *m["interval"])
    return m


def run_together(yov, switch, env, xvfb, floor_screens, settle_seconds, seconds, repeats, home):
    """One yov run measured over repeats + 1 intervals; from the second on, each floor replays
    yov's interval before on a screen of its own, measured over the same interval as yov.
    floor_screens: {kind: (xvfb, display)}. Returns yov's runs and each floor's."""
    log = os.path.join(home, "yov.rects")
    process = start_yov(yov, switch, env, log)
    ours, theirs = [], {kind: [] for kind in floor_screens}
    try:
        wait_settled(process, log, settle_seconds)
        previous = measure(process, xvfb, seconds)
        for i in range(repeats):
            time.sleep(1.2)  # the log is written out once a second
            start = time.monotonic() + 1.5
            floors = {kind: start_floor(dict(env, DISPLAY=display), switch == "/w", log, previous["interval"],
                                        os.path.join(home, f"{kind}{i}.rects"), kind, start)
                      for kind, (_, display) in floor_screens.items()}
            try:
                time.sleep(max(0.0, start - time.monotonic()))
                runs = measure_all([(process, xvfb)] + [(floors[k], floor_screens[k][0]) for k in floors], seconds)
            finally:
                for floor in floors.values():
                    end_floor(floor)
            previous = runs[0]
            ours.append(runs[0])
            for kind, m in zip(floors, runs[1:]):
                m["pixels"], m["rate"], m["puts"] = presented(os.path.join(home, f"{kind}{i}.rects"), *m["interval"])
                theirs[kind].append(m)
    finally:
        stop(process)
    for m in ours:
        m["pixels"], m["rate"], m["puts"] = presented(log, *m["interval"])
    return ours, theirs


def median_range(values, digits=2):
    return f"{statistics.median(values):.{digits}f} [{min(values):.{digits}f}–{max(values):.{digits}f}]"


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--seconds", type=float, default=8)
    parser.add_argument("--repeats", type=int, default=3)
    parser.add_argument("--cases", default="all", help="names of CASES separated by ';', or all")
    parser.add_argument("--yov", default=demo_figures.YOV, help="the yov to measure (its engine beside it)")
    parser.add_argument("--floors", default="qt", help="comma-separated: qt, x-put")
    parser.add_argument("--set", action="append", default=[], metavar="NAME=VALUE",
                        help="a DWORD setting for every yov run, e.g. DrawAlgF=0")
    parser.add_argument("--together", action="store_true",
                        help="the floors at the same time as yov, each on a screen of its own")
    parser.add_argument("--cpus", default="", help="comma-separated processors to run everything on, e.g. 6,7")
    args = parser.parse_args()
    if args.cpus:
        # Inherited by every program started from here on.
        os.sched_setaffinity(0, {int(c) for c in args.cpus.split(",")})
    settings = {}
    for item in args.set:
        name, _, value = item.partition("=")
        if not name or not value.isdigit():
            sys.exit(f"--set {item}: expected NAME=NUMBER")
        settings[name] = int(value)
    for program in (args.yov, FLOOR):
        if not os.access(program, os.X_OK):
            sys.exit(f"missing {program}: cmake --preset release && cmake --build --preset release")
    floors = [f.strip() for f in args.floors.split(",") if f.strip()]
    if not floors or any(f not in ("qt", "x-put") for f in floors):
        sys.exit(f"--floors {args.floors}: expected qt, x-put or both")
    cases = list(CASES) if args.cases == "all" else [c.strip() for c in args.cases.split(";")]
    unknown = [c for c in cases if c not in CASES]
    if unknown:
        sys.exit(f"unknown cases {unknown}; known: {list(CASES)}")

    print(f"Processors: {args.cpus or 'any'}; {args.repeats} runs of {args.seconds:g} s a case"
          f"{', together' if args.together else ', alternating'}; medians, ratios as median [range] of the runs.")
    print()
    print("| Case | Floor | Presented px a frame, yov / floor | Puts a frame | Frames a second | CPU yov / floor "
          "| Yov / floor | CPU with X, yov / floor | Yov / floor with X | Wake-ups a second (all switches) "
          "| Resident MiB | Load at start, end |")
    print("|---|---|---|---|---|---|---|---|---|---|---|---|")
    for name in cases:
        (width, height), switch, script, settle = CASES[name]
        home = tempfile.mkdtemp(prefix="yov-present-")
        load_before = load()
        xvfb, display = start_xvfb(width, height)
        try:
            if callable(script):
                script = script(os.path.join(home, "scene"))
            env = demo_environment(os.path.join(home, "yov"), display, script, yov=args.yov)
            for name_, value in settings.items():
                set_value(env, name_, value)
            ours, floor_runs = [], {kind: [] for kind in floors}
            if args.together:
                screens = {}
                try:
                    for kind in floors:
                        screens[kind] = start_xvfb(width, height)
                    ours, floor_runs = run_together(args.yov, switch, env, xvfb, screens, settle, args.seconds,
                                                    args.repeats, home)
                finally:
                    for server, _ in screens.values():
                        stop(server)
            else:
                for i in range(args.repeats):
                    yov_log = os.path.join(home, f"yov{i}.rects")
                    ours.append(run_yov(args.yov, switch, env, xvfb, settle, args.seconds, yov_log))
                    for kind in floors:
                        floor_runs[kind].append(run_floor(env, xvfb, switch == "/w", args.seconds, yov_log,
                                                          ours[-1]["interval"],
                                                          os.path.join(home, f"{kind}{i}.rects"), kind))
            load_after = load()
            for kind in floors:
                print_row(name, kind, ours, floor_runs[kind], f"{load_before}; {load_after}")
        finally:
            stop(xvfb)
            shutil.rmtree(home, ignore_errors=True)


def print_row(name, kind, ours, theirs, loads):
    def med(runs, key):
        return statistics.median(r[key] for r in runs)

    def ratios(key):
        return [a[key] / b[key] if b[key] > 0 else float("nan") for a, b in zip(ours, theirs)]

    print(f"| {name} | {kind} | {med(ours, 'pixels'):,.0f} / {med(theirs, 'pixels'):,.0f} "
          f"| {med(ours, 'puts'):.1f} / {med(theirs, 'puts'):.1f} "
          f"| {med(ours, 'rate'):.1f} / {med(theirs, 'rate'):.1f} "
          f"| {med(ours, 'cpu') * 100:.1f} % / {med(theirs, 'cpu') * 100:.1f} % | {median_range(ratios('cpu'))} "
          f"| {med(ours, 'cpu_x') * 100:.1f} % / {med(theirs, 'cpu_x') * 100:.1f} % "
          f"| {median_range(ratios('cpu_x'))} "
          f"| {med(ours, 'wakeups'):.0f} ({med(ours, 'switches'):.0f}) / {med(theirs, 'wakeups'):.0f} "
          f"({med(theirs, 'switches'):.0f}) "
          f"| {med(ours, 'rss'):.0f} / {med(theirs, 'rss'):.0f} | {loads} |", flush=True)


if __name__ == "__main__":
    main()
