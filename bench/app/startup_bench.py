#!/usr/bin/python3
"""Start to a mapped window: the program against a trivial Qt 6 window
(bench/app/trivial_window, built beside it), alternating, in one run.

Each round starts the program with a fresh home and working folder, then
asks the X server every 10 ms whether a window with its title is mapped.
Runs its own Xvfb unless --display is given.

    bench/app/startup_bench.py [--build DIR] [--rounds N] [--display :N]
"""
import argparse
import os
import shutil
import signal
import subprocess
import tempfile
import time

GOAL = 1.3


def mapped(display, title):
    return subprocess.run(["xdotool", "search", "--onlyvisible", "--name", title], env={"DISPLAY": display},
                          stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL).returncode == 0


def time_to_map(display, argv, title, limit=20.0):
    home = tempfile.mkdtemp(prefix="corvane-startbench-")
    env = dict(os.environ, DISPLAY=display, HOME=home, XDG_CONFIG_HOME=os.path.join(home, ".config"),
               XDG_DATA_HOME=os.path.join(home, ".local/share"), QT_QPA_PLATFORM="xcb")
    start = time.monotonic()
    proc = subprocess.Popen(argv, env=env, cwd=home, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        while time.monotonic() - start < limit:
            if mapped(display, title):
                return time.monotonic() - start
            time.sleep(0.01)
        raise SystemExit(f"{argv[0]}: no window within {limit} s")
    finally:
        proc.send_signal(signal.SIGTERM)
        try:
            proc.wait(5)
        except subprocess.TimeoutExpired:
            proc.kill()
            proc.wait()
        shutil.rmtree(home, ignore_errors=True)


def median(values):
    v = sorted(values)
    return v[len(v) // 2] if len(v) % 2 else (v[len(v) // 2 - 1] + v[len(v) // 2]) / 2


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", default="build")
    parser.add_argument("--rounds", type=int, default=5)
    parser.add_argument("--display")
    opts = parser.parse_args()
    build = os.path.abspath(opts.build)
    xvfb = None
    display = opts.display
    if not display:
        # Xvfb picks a free display and names it on the pipe once it listens.
        read, write = os.pipe()
        xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write), "-screen", "0", "1280x1024x24", "-nolisten", "tcp"],
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, pass_fds=(write,))
        os.close(write)
        with os.fdopen(read) as pipe:
            display = ":" + pipe.readline().strip()
    programs = [("corvane", [os.path.join(build, "src/app/corvane")], "^Corvane V"),
                ("trivial Qt 6 window", [os.path.join(build, "bench/app/trivial_window"), "trivial yardstick"],
                 "^trivial yardstick$")]
    times = {name: [] for name, _, _ in programs}
    try:
        for _ in range(opts.rounds):
            for name, argv, title in programs:
                times[name].append(time_to_map(display, argv, title))
    finally:
        if xvfb:
            xvfb.terminate()
            xvfb.wait()
    for name, values in times.items():
        print(f"  {name:22s} min {min(values):.3f} s   median {median(values):.3f} s   max {max(values):.3f} s")
    ratio = median(times["corvane"]) / median(times["trivial Qt 6 window"])
    print(f"  start to a mapped window: ratio {ratio:.2f}   goal <= {GOAL} {'met' if ratio <= GOAL else 'MISSED'}")


if __name__ == "__main__":
    main()
