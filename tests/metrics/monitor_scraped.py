#!/usr/bin/env python3
"""corvane-cli monitor with --metrics, scraped by Debian's Prometheus server:
every host of the list shows up in a corvane_up query, the failing one as 0.
Also what the command refuses before it checks anything.
   monitor_scraped.py CORVANE_CLI"""
import json
import os
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import time
import urllib.request

cli = sys.argv[1]
prometheus = "/usr/bin/prometheus"
if not os.access(prometheus, os.X_OK):
    print("SKIP: prometheus is not installed")
    sys.exit(77)


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def fetch(url):
    opener = urllib.request.build_opener(urllib.request.ProxyHandler({}))
    with opener.open(url, timeout=5) as reply:
        return reply.read().decode()


home = tempfile.mkdtemp()
env = dict(os.environ, CORVANE_HOME=home, XDG_RUNTIME_DIR=home, CORVANE_NO_SECRET_SERVICE="1")
failures = []


def run(*args, **kw):
    return subprocess.run([cli, *args], env=env, cwd=home, capture_output=True, text=True, **kw)


# Refused before any check: the status and the reason.
for args, status, words in [
    (["--metrics-auth", "/nonexistent"], 2, "go with --metrics"),
    (["--metrics", "no-port-here"], 1, ""),
    (["--metrics", "127.0.0.1:1", "--metrics-auth", "/nonexistent"], 1, "/nonexistent"),
    (["--parallel", "0"], 2, "--parallel"),
    (["--echo-timeout", "99"], 2, "--echo-timeout"),
]:
    r = run("monitor", "--passes", "1", *args, timeout=30)
    if r.returncode != status or words not in r.stderr or (status == 1 and not r.stderr.strip()):
        failures.append(f"monitor {args}: status {r.returncode}, said {r.stderr!r}")

closed = free_port()
hosts = ["127.0.0.1", "127.0.0.2", "127.0.0.3", "127.0.0.4"]
for h in hosts:
    run("hosts", "add", h, check=True)
run("hosts", "mode", "127.0.0.4", f"port:{closed}", check=True)

metrics_port, api_port = free_port(), free_port()
monitor = subprocess.Popen([cli, "monitor", "--msec", "0", "--parallel", "4", "--metrics",
                            f"127.0.0.1:{metrics_port}"], env=env, cwd=home,
                           stdout=subprocess.DEVNULL, stderr=open(os.path.join(home, "monitor.err"), "w"))
with open(os.path.join(home, "prometheus.yml"), "w") as f:
    f.write(f"""global:
  scrape_interval: 1s
  scrape_timeout: 1s
scrape_configs:
  - job_name: corvane
    static_configs:
      - targets: ['127.0.0.1:{metrics_port}']
""")
server = subprocess.Popen([prometheus, f"--config.file={home}/prometheus.yml", f"--storage.tsdb.path={home}/data",
                           f"--web.listen-address=127.0.0.1:{api_port}", "--log.level=warn"],
                          stdout=subprocess.DEVNULL, stderr=open(os.path.join(home, "prometheus.log"), "w"))
try:
    seen, last = {}, ""
    end = time.monotonic() + 60
    while time.monotonic() < end and len(seen) < len(hosts):
        time.sleep(0.5)
        try:
            last = fetch(f"http://127.0.0.1:{api_port}/api/v1/query?query=corvane_up")
        except OSError as e:
            last = str(e)
            continue
        for series in json.loads(last).get("data", {}).get("result", []):
            seen[series["metric"]["host"]] = (series["metric"]["mode"], series["value"][1])
    expected = {h: ("ping", "1") for h in hosts[:3]}
    expected["127.0.0.4"] = (f"S:{closed}", "0")
    if seen != expected:
        failures.append(f"corvane_up as Prometheus has it: {seen}, expected {expected}; last answer {last}")
    if monitor.poll() is not None:
        failures.append(f"the monitor ended with {monitor.returncode}")
finally:
    for p in (server, monitor):
        p.send_signal(signal.SIGTERM)
        try:
            p.wait(timeout=20)
        except subprocess.TimeoutExpired:
            p.kill()
            p.wait()
if monitor.returncode != 0:
    failures.append(f"the monitor's status after SIGTERM: {monitor.returncode}: "
                    + open(os.path.join(home, "monitor.err")).read())

if failures:
    for f in failures:
        print("FAIL:", f)
    print("prometheus said:", open(os.path.join(home, "prometheus.log")).read()[-2000:])
    sys.exit(1)
shutil.rmtree(home, ignore_errors=True)
print("Prometheus scraped every host from the running monitor")
