#!/usr/bin/python3
"""Start to a mapped window: the program against a trivial Qt 6 window
(bench/app/trivial_window, built beside it), alternating, in one run.

Each round starts the program twice, then the yardstick: once with a home
and working folder of an earlier start (settings and history already
there: every start but the first), once with a fresh home (the very first
start, which creates them). It asks the X server every 10 ms whether a
window with its title is mapped. Runs its own Xvfb unless --display is given.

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


def time_to_map(display, argv, title, limit=20.0, template=None):
    home = tempfile.mkdtemp(prefix="corvane-startbench-")
    if template:
        shutil.copytree(template, home, dirs_exist_ok=True)
    env = dict(os.environ, DISPLAY=display, HOME=home, XDG_CONFIG_HOME=os.path.join(home, ".config"),
               XDG_DATA_HOME=os.path.join(home, ".local/share"), QT_QPA_PLATFORM="xcb")
    start = time.monotonic()
    proc = subprocess.Popen(argv, env=env, cwd=home, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    try:
        while time.monotonic() - start < limit:
            if mapped(display, title):
                return time.monotonic() - start
            if proc.poll() is not None:
                raise SystemExit(f"{argv[0]}: ended with status {proc.returncode} before its window showed: "
                                 f"{proc.stderr.read().decode(errors='replace').strip()}")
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


def prepare_home(display, argv, home):
    """One untimed start in `home`, closed once its window shows: what every later start finds."""
    env = dict(os.environ, DISPLAY=display, HOME=home, XDG_CONFIG_HOME=os.path.join(home, ".config"),
               XDG_DATA_HOME=os.path.join(home, ".local/share"), QT_QPA_PLATFORM="xcb")
    proc = subprocess.Popen(argv, env=env, cwd=home, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        start = time.monotonic()
        while not mapped(display, "^Corvane V"):
            if time.monotonic() - start > 20:
                raise SystemExit("corvane: no window within 20 s")
            time.sleep(0.05)
        time.sleep(0.5)
    finally:
        proc.send_signal(signal.SIGTERM)
        proc.wait(10)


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
    corvane = [os.path.join(build, "src/app/corvane")]
    trivial = [os.path.join(build, "bench/app/trivial_window"), "trivial yardstick"]
    earlier = tempfile.mkdtemp(prefix="corvane-startbench-earlier-")
    programs = [("corvane", corvane, "^Corvane V", earlier),
                ("corvane, first start", corvane, "^Corvane V", None),
                ("trivial Qt 6 window", trivial, "^trivial yardstick$", None)]
    times = {name: [] for name, _, _, _ in programs}
    try:
        prepare_home(display, corvane, earlier)
        for _ in range(opts.rounds):
            for name, argv, title, template in programs:
                times[name].append(time_to_map(display, argv, title, template=template))
    finally:
        shutil.rmtree(earlier, ignore_errors=True)
        if xvfb:
            xvfb.terminate()
            xvfb.wait()
    for name, values in times.items():
        print(f"  {name:22s} min {min(values):.3f} s   median {median(values):.3f} s   max {max(values):.3f} s")
    yardstick = median(times["trivial Qt 6 window"])
    ratio = median(times["corvane"]) / yardstick
    print(f"  start to a mapped window: ratio {ratio:.2f}   goal <= {GOAL} {'met' if ratio <= GOAL else 'MISSED'}")
    print(f"  the very first start: ratio {median(times['corvane, first start']) / yardstick:.2f}")


if __name__ == "__main__":
    main()
