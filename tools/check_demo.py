#!/usr/bin/env python3
"""Runs the README's demo command as a user would at a terminal without a display, and
checks what the user gets: the line naming the virtual screen and its screenshot command,
a show that draws the scene and moves on it, and Ctrl+C ending it cleanly (the show first,
with status 0, then the virtual screen).

The command runs on a terminal of its own (a pseudo-terminal), so Ctrl+C is the terminal's:
SIGINT to its whole foreground process group, as a keyboard sends it.

Usage: tools/check_demo.py [--shots FOLDER] [--timeout SECONDS] [SCENE SCRIPT]
  --shots    keep the screenshots there (default: a scratch folder, removed after)
  SCRIPT     handed to the demo command (another scene of data/demo)
  --timeout  for the start, the build included (default 1200)
"""
import argparse
import os
import pty
import re
import select
import shlex
import shutil
import signal
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
LINE = re.compile(r"No display: .*a screenshot from another shell: (DISPLAY=\S+ XAUTHORITY=\S+) import -window root shot\.png")


class Demo:
    def __init__(self, arguments):
        env = dict(os.environ)
        for name in ("DISPLAY", "WAYLAND_DISPLAY", "XAUTHORITY"):
            env.pop(name, None)
        self.pid, self.fd = pty.fork()
        if self.pid == 0:
            # A shell at a terminal runs its command with the signals' own actions, whatever
            # this run inherited (a job started in the background ignores SIGINT, and so
            # would the demo under it).
            for number in (signal.SIGINT, signal.SIGQUIT, signal.SIGTERM, signal.SIGHUP):
                signal.signal(number, signal.SIG_DFL)
            os.chdir(ROOT)
            os.execvpe("bash", ["bash", "tools/demo.sh"] + arguments, env)
        self.out = b""
        self.status = None

    def read(self, seconds):
        """What the terminal shows within the time; False once the command closed it."""
        ready, _, _ = select.select([self.fd], [], [], seconds)
        if not ready:
            return True
        try:
            data = os.read(self.fd, 65536)
        except OSError:
            return False
        self.out += data
        return bool(data)

    def text(self):
        return self.out.decode("utf-8", "replace")

    def wait(self, seconds):
        """The exit status (-N: ended by signal N), or None when it is still running after the time."""
        end = time.monotonic() + seconds
        while self.status is None:
            pid, status = os.waitpid(self.pid, os.WNOHANG)
            if pid:
                self.read(0)
                self.status = os.waitstatus_to_exitcode(status)
            elif time.monotonic() >= end:
                break
            else:
                self.read(0.1)
        return self.status


def shot(settings, path):
    env = dict(os.environ)
    env.update(dict(item.split("=", 1) for item in shlex.split(settings)))
    subprocess.run(["import", "-window", "root", path], env=env, check=True, timeout=30,
                   stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    colours = int(subprocess.run(["convert", path, "-format", "%k", "info:"], check=True,
                                 capture_output=True, text=True).stdout)
    return colours


def differ(a, b):
    """The share of pixels that differ between two screenshots, 0 to 1."""
    result = subprocess.run(["compare", "-metric", "AE", a, b, "null:"], capture_output=True, text=True)
    size = subprocess.run(["convert", a, "-format", "%[fx:w*h]", "info:"], check=True,
                          capture_output=True, text=True).stdout
    return float(result.stderr.split()[0]) / float(size)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--shots")
    parser.add_argument("--timeout", type=float, default=1200)
    parser.add_argument("script", nargs="?")
    args = parser.parse_args()
    shots = args.shots or tempfile.mkdtemp()
    os.makedirs(shots, exist_ok=True)
    faults = []
    demo = Demo([os.path.abspath(args.script)] if args.script else [])
    try:
        end = time.monotonic() + args.timeout
        match = None
        while match is None and time.monotonic() < end and demo.read(1):
            match = LINE.search(demo.text())
        if match is None:
            print(demo.text()[-3000:])
            print("FAIL: the demo did not say where its show runs")
            return 1
        print(match.group(0))
        settings = match.group(1)
        display = re.search(r"DISPLAY=:(\d+)", settings).group(1)

        # The show draws the scene (dozens of colours; an empty screen has one) and moves on it.
        time.sleep(3)
        first = os.path.join(shots, "demo-1.png")
        second = os.path.join(shots, "demo-2.png")
        colours = shot(settings, first)
        time.sleep(2)
        shot(settings, second)
        moved = differ(first, second)
        print(f"screenshots: {colours} colours; {moved:.2%} of the pixels changed in 2 s")
        if colours < 30:
            faults.append(f"the show draws no scene: {colours} colours in {first}")
        if moved <= 0:
            faults.append("nothing moves on the show")

        # Ctrl+C, as the terminal sends it.
        started = time.monotonic()
        os.write(demo.fd, b"\x03")
        status = demo.wait(10)
        took = time.monotonic() - started
        if status is None:
            faults.append("Ctrl+C did not end the demo within 10 s")
        else:
            print(f"Ctrl+C: the demo ended with status {status} in {took:.2f} s")
            if status != 0:
                faults.append(f"Ctrl+C ended the demo with status {status}")
        said = demo.text()[match.end():]
        if "X11" in said or "rror" in said:
            faults.append(f"the demo's last words: {said.strip()}")
        socket = f"/tmp/.X11-unix/X{display}"
        for _ in range(20):
            if not os.path.exists(socket):
                break
            time.sleep(0.1)
        if os.path.exists(socket):
            faults.append(f"the virtual screen :{display} is still there")
    finally:
        if demo.wait(0) is None:
            os.killpg(demo.pid, signal.SIGKILL)
            demo.wait(5)
        if not args.shots:
            shutil.rmtree(shots, ignore_errors=True)
    for fault in faults:
        print("FAIL:", fault)
    if not faults:
        print("The demo draws its show headless, and Ctrl+C ends it cleanly.")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
