#!/usr/bin/python3
"""The monitor at scale, side by side with fping in one run, alternating.

Builds its own networks in private namespaces (the scan scenarios' Lab:
a veth, or the delay forwarder's 20 ms wire); no address outside them is
used. Run as root after building corvane-cli and delay_forwarder:

    bench/monitor/monitor_scale.py [--build DIR] [--only a,b,c] [--rounds N]

  a  254 live hosts on a veth           monitor --passes 1 --parallel 64 --msec 0  vs fping (defaults)
  b  20 live + 3 absent, 20 ms path     the same, default echo time-out            vs fping (defaults)
  c  10,000 loopback hosts, one pass    time, peak memory, most descriptors open; fping -q beside it;
                                        and what serving /metrics for them costs (time and size of a scrape)
"""
import argparse
import os
import resource
import shutil
import sqlite3
import subprocess
import sys
import tempfile
import threading
import time
import urllib.request

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "scan"))
from net_scenarios import LIVE, NET, Lab, median, sh  # noqa: E402


def store_with(home, cli, ns, hosts):
    """A settings store in `home` listing `hosts` (the first added by the
    program, so the schema is its own; the rest written beside it)."""
    os.makedirs(home, exist_ok=True)
    env = dict(os.environ, CORVANE_HOME=home, CORVANE_NO_SECRET_SERVICE="1")
    subprocess.run(["ip", "netns", "exec", ns, cli, "hosts", "add", hosts[0]], env=env, check=True)
    db = sqlite3.connect(os.path.join(home, "settings.db"))
    key, = db.execute("SELECT key_id FROM vals WHERE name = ?", (hosts[0],)).fetchone()
    db.executemany("INSERT INTO vals (key_id, name, data) VALUES (?, ?, '')", [(key, h) for h in hosts[1:]])
    db.commit()
    db.close()
    return env


class Watched:
    """One command in a namespace: its time, output, peak memory (KiB) and
    the most descriptors it held at once (sampled every 5 ms)."""

    def __init__(self, ns, args, env=None, cwd=None):
        start = time.monotonic()
        p = subprocess.Popen(["ip", "netns", "exec", ns] + args, env=env, cwd=cwd, stdout=subprocess.PIPE,
                             stderr=subprocess.DEVNULL, text=True)
        self.fds = 0
        stop = threading.Event()

        def sample():
            while not stop.is_set():
                for pid in self.children(p.pid):
                    try:
                        self.fds = max(self.fds, len(os.listdir(f"/proc/{pid}/fd")))
                    except OSError:
                        pass
                time.sleep(0.005)

        t = threading.Thread(target=sample, daemon=True)
        t.start()
        self.out = p.stdout.read()
        _, _, usage = os.wait4(p.pid, 0)
        p.returncode = 0
        self.seconds = time.monotonic() - start
        stop.set()
        t.join()
        self.peak_kib = usage.ru_maxrss

    @staticmethod
    def children(pid):
        out = [pid]
        try:
            for c in open(f"/proc/{pid}/task/{pid}/children").read().split():
                out += Watched.children(int(c))
        except OSError:
            pass
        return out


def corvane_alive(out):
    return sorted(line.split()[2] for line in out.splitlines() if "Bytes" in line)


def fping_alive(out):
    return sorted(line.split()[0] for line in out.splitlines() if line.endswith("is alive"))


def side_by_side(name, ns, cli, env, hosts, rounds, extra):
    tc, tf, same = [], [], True
    for r in range(rounds):
        c = Watched(ns, [cli, "monitor", "--passes", "1", "--msec", "0"] + extra, env=env, cwd=env["CORVANE_HOME"])
        f = Watched(ns, ["fping"] + hosts)
        tc.append(c.seconds)
        tf.append(f.seconds)
        ac, af = corvane_alive(c.out), fping_alive(f.out)
        same = same and ac == af
        print(f"    round {r + 1}: Corvane {c.seconds:.3f} s ({len(ac)} answered)   "
              f"fping {f.seconds:.3f} s ({len(af)} alive)", flush=True)
    ratio = median(tc) / median(tf)
    print(f"  ({name}) Corvane {median(tc):.3f} s   fping {median(tf):.3f} s   ratio {ratio:.2f}   "
          f"goal <= 1.00 {'met' if ratio <= 1 else 'MISSED'}   same hosts answering: {'yes' if same else 'NO'}",
          flush=True)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--build", default="build")
    ap.add_argument("--only", default="a,b,c")
    ap.add_argument("--rounds", type=int, default=5)
    a = ap.parse_args()
    if os.geteuid() != 0:
        raise SystemExit("run as root: the scenarios build network namespaces")
    for tool in ("fping",):
        if not shutil.which(tool):
            raise SystemExit(f"{tool} is missing (apt-get install {tool})")
    build = os.path.abspath(a.build)
    cli = os.path.join(build, "src/cli/corvane-cli")
    only = a.only.split(",")
    lab = Lab(build)
    homes = tempfile.mkdtemp(prefix="corvane-monbench-")
    try:
        if "a" in only:
            sh("ip", "-n", lab.scanner, "link", "add", "mv0", "type", "veth", "peer", "name", "mv1", "netns",
               lab.target)
            sh("ip", "-n", lab.scanner, "addr", "add", "10.81.255.254/16", "dev", "mv0")
            hosts = [f"10.81.0.{d}" for d in range(1, 255)]
            for h in hosts:
                sh("ip", "-n", lab.target, "addr", "add", h + "/16", "dev", "mv1")
            sh("ip", "-n", lab.scanner, "link", "set", "mv0", "up")
            sh("ip", "-n", lab.target, "link", "set", "mv1", "up")
            time.sleep(0.5)
            env = store_with(os.path.join(homes, "a"), cli, lab.scanner, hosts)
            print("(a) 254 live hosts on a veth, 64 checks at once", flush=True)
            side_by_side("a", lab.scanner, cli, env, hosts, a.rounds, ["--parallel", "64"])
        if "b" in only:
            lab.wire(0)
            hosts = LIVE + [f"{NET}.{d}" for d in (30, 31, 32)]
            env = store_with(os.path.join(homes, "b"), cli, lab.scanner, hosts)
            print("(b) 20 live + 3 absent hosts on a 20 ms path, 64 checks at once", flush=True)
            side_by_side("b", lab.scanner, cli, env, hosts, a.rounds, ["--parallel", "64"])
            lab.unwire()
        if "c" in only:
            hosts = [f"127.1.{i // 250}.{i % 250 + 1}" for i in range(10000)]
            env = store_with(os.path.join(homes, "c"), cli, lab.scanner, hosts)
            print("(c) 10,000 loopback hosts, one pass", flush=True)
            for slots in ("64", "256"):
                c = Watched(lab.scanner, [cli, "monitor", "--passes", "1", "--msec", "0", "--parallel", slots],
                            env=env, cwd=env["CORVANE_HOME"])
                print(f"  --parallel {slots}: {c.seconds:.2f} s, {len(corvane_alive(c.out))} answered, "
                      f"peak memory {c.peak_kib / 1024:.1f} MiB, at most {c.fds} descriptors", flush=True)
            f = Watched(lab.scanner, ["fping", "-q"] + hosts)
            print(f"  fping -q beside them: {f.seconds:.2f} s, peak memory {f.peak_kib / 1024:.1f} MiB", flush=True)
            # A monitor serving metrics for 10,000 hosts, scraped while it checks.
            p = subprocess.Popen(["ip", "netns", "exec", lab.scanner, cli, "monitor", "--msec", "0", "--parallel",
                                  "64", "--metrics", "127.0.0.1:9469"], env=env, cwd=env["CORVANE_HOME"],
                                 stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            time.sleep(20)  # past the first pass: every host has its series
            fetch = ("import sys, time, urllib.request\n"
                     "o = urllib.request.build_opener(urllib.request.ProxyHandler({}))\n"
                     "for _ in range(11):\n"
                     " t = time.monotonic(); b = o.open('http://127.0.0.1:9469/metrics').read()\n"
                     " print(time.monotonic() - t, len(b))\n")
            out = subprocess.run(["ip", "netns", "exec", lab.scanner, "python3", "-c", fetch], capture_output=True,
                                 text=True).stdout.split("\n")
            samples = [line.split() for line in out if line.strip()]
            times = [float(s[0]) for s in samples]
            print(f"  /metrics for 10,000 hosts: median {median(times) * 1000:.0f} ms a scrape, "
                  f"{int(samples[-1][1]) / 1e6:.1f} MB", flush=True)
            p.terminate()
            p.wait()
    finally:
        lab.close()
        shutil.rmtree(homes, ignore_errors=True)


if __name__ == "__main__":
    main()
