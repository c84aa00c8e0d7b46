#!/usr/bin/python3
"""Scans that meet a real network, side by side with nmap in one run.

Builds its own network: two private network namespaces (scanner and
target) joined by a wire of our own, bench/net/delay_forwarder, which
carries Ethernet frames between a TAP device in each with 10 ms one-way
delay (20 ms round trip) and optional loss; the kernel here has no netem.
The target's firewall is nft inside its namespace. No address outside
these namespaces is ever used. Run as root, after building corvane-cli,
delay_forwarder and (for the window) port_scan_gui_bench:

    bench/scan/net_scenarios.py [--build DIR] [--only a,b,...] [--rounds N] [--loss-runs N]

Scenarios, each alternating Corvane and nmap:
  a  20 ms, all TCP ports closed                corvane-cli scan --tcp  vs nmap -sT -T4
  b  20 ms, 1% loss each way, five ports open   (--loss-runs rounds)
  c  20 ms, firewall dropping all but 22, 80    plus the window (offscreen)
  d  loopback of the scanner's namespace
  e  service scan of 20 live hosts              corvane-cli service-scan vs nmap -T4 -p <the 26 ports>
  f  service scan of a /24: 20 live, 233 absent vs nmap -T4 -Pn
  g  UDP, loopback, 5 listeners, 4 silent       corvane-cli scan --udp  vs nmap -sU (all ports)
  h  UDP over a veth, the target's default      corvane-cli scan --udp  vs nmap -sU, ports 1-100
     ICMP rate limit, 2 answering listeners
  i  UDP, a host that drops every datagram      corvane-cli scan --udp, all ports (time only)
  j  IPv6 loopback (::1), five ports open       corvane-cli scan ::1 --tcp vs nmap -6 -sT -p1-65535 ::1
  k  IPv6 over the 20 ms wire, firewall        corvane-cli scan --tcp  vs nmap -6 -sT -T4
     dropping all but 22, 80
"""
import argparse
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time

NET = "10.78.0"
SCANNER = NET + ".254"
TARGET = NET + ".10"
LIVE = [f"{NET}.{d}" for d in range(10, 30)]
# The service scan's services (all 27 of the options dialog) and their ports.
SERVICE_PORTS = {
    "WINS": 42, "ICQ": 40000, "PCANYWHEREdata": 5631, "QQ": 6000, "Wingate ": 1080, "MySQL": 3306,
    "Sybase": 1498, "MSSQLServer": 1433, "IBM-DB2": 523, "Oracle": 1521, "Gopher": 70, "DNS": 53,
    "Whois": 43, "SMTP": 25, "Telnet": 23, "SSH": 22, "FTP": 21, "Daytime": 13, "SNMP": 161,
    "NETBIOS Name Service": 139, "Pop3": 110, "WWW": 80, "Finger": 79, "Echo": 7,
    "MS Win2000 Terminal client": 40000, "Message Send Protocol": 18, "Tomcat": 8080,
}
NMAP_SERVICE_PORTS = ",".join(str(p) for p in sorted(set(SERVICE_PORTS.values())))
GOALS = {"a": 0.3, "b": 0.3, "c": 0.15, "d": 0.3, "e": 1.0, "f": 0.5, "g": 0.3, "h": 0.5, "j": 0.3, "k": 0.5}
# The same wire's unique-local IPv6 addresses (no duplicate address detection).
NET6 = "fd00:78::"
SCANNER6 = NET6 + "fe"
TARGET6 = NET6 + "a"
VETH_NET = "10.79.0"

# Accepts and closes connections on the given ports, all addresses of
# both families.
LISTENER = r"""
import select, socket, sys
socks = []
for p in sys.argv[1:]:
    s = socket.create_server(("", int(p)), family=socket.AF_INET6, backlog=1024, reuse_port=False, dualstack_ipv6=True)
    socks.append(s)
print("listening", flush=True)
while True:
    for s in select.select(socks, [], [])[0]:
        try:
            s.accept()[0].close()
        except OSError:
            pass
"""


def sh(*args, check=True, **kw):
    return subprocess.run(list(args), check=check, **kw)


# UDP: every port given gets a socket; the first answers each datagram with
# one byte, the others stay silent.
UDP_LISTENER = r"""
import select, socket, sys
socks = []
for p in sys.argv[1:]:
    s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    s.bind(("0.0.0.0", int(p)))
    socks.append(s)
print("listening", flush=True)
while True:
    for s in select.select(socks, [], [])[0]:
        data, peer = s.recvfrom(64)
        if s is socks[0]:
            s.sendto(b"x", peer)
"""


class Lab:
    """The two namespaces, the wire between them, listeners and firewall."""

    def __init__(self, build):
        self.build = build
        self.tag = f"corv{os.getpid()}"
        self.scanner = self.tag + "s"
        self.target = self.tag + "t"
        self.forwarder = None
        self.listeners = []
        self.tmp = tempfile.mkdtemp(prefix="corvane-netbench-")
        for ns in (self.scanner, self.target):
            sh("ip", "netns", "add", ns)
            sh("ip", "-n", ns, "link", "set", "lo", "up")

    def wire(self, loss):
        self.unwire()
        fwd = os.path.join(self.build, "bench/net/delay_forwarder")
        self.forwarder = subprocess.Popen(
            [fwd, f"/run/netns/{self.scanner}", "cs0", f"/run/netns/{self.target}", "ct0", "10", str(loss), "7"],
            stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
        if self.forwarder.stdout.readline().strip() != "ready":
            raise SystemExit("the forwarder did not start")
        sh("ip", "-n", self.scanner, "addr", "add", SCANNER + "/24", "dev", "cs0")
        for address in LIVE:
            sh("ip", "-n", self.target, "addr", "add", address + "/24", "dev", "ct0")
        sh("ip", "-n", self.scanner, "-6", "addr", "add", SCANNER6 + "/64", "dev", "cs0", "nodad")
        sh("ip", "-n", self.target, "-6", "addr", "add", TARGET6 + "/64", "dev", "ct0", "nodad")
        sh("ip", "-n", self.scanner, "link", "set", "cs0", "up")
        sh("ip", "-n", self.target, "link", "set", "ct0", "up")
        # Wait until the wire carries: a connect to a closed port is refused.
        probe = ("import socket, sys\ntry:\n socket.create_connection((sys.argv[1], 9), 1)\nexcept ConnectionRefusedError:\n"
                 " sys.exit(0)\nexcept OSError:\n sys.exit(1)\n")
        for _ in range(50):
            if sh("ip", "netns", "exec", self.scanner, "/usr/bin/python3", "-c", probe, TARGET,
                  check=False).returncode == 0:
                break
            time.sleep(0.1)

    def unwire(self):
        if self.forwarder:
            self.forwarder.send_signal(signal.SIGTERM)
            self.forwarder.wait()
            self.forwarder = None

    def listen(self, ns, ports):
        p = subprocess.Popen(["ip", "netns", "exec", ns, "/usr/bin/python3", "-c", LISTENER] + [str(x) for x in ports],
                             stdout=subprocess.PIPE, text=True)
        p.stdout.readline()
        self.listeners.append(p)

    def listen_udp(self, ns, ports):
        p = subprocess.Popen(["ip", "netns", "exec", ns, "/usr/bin/python3", "-c", UDP_LISTENER] + [str(x) for x in ports],
                             stdout=subprocess.PIPE, text=True)
        p.stdout.readline()
        self.listeners.append(p)

    def veth(self):
        """A plain veth pair between the namespaces: no delay, and the target's
        own ICMP rate limit as the kernel sets it."""
        sh("ip", "-n", self.scanner, "link", "add", "cv0", "type", "veth", "peer", "name", "cv1", "netns", self.target)
        sh("ip", "-n", self.scanner, "addr", "add", VETH_NET + ".254/24", "dev", "cv0")
        sh("ip", "-n", self.target, "addr", "add", VETH_NET + ".10/24", "dev", "cv1")
        sh("ip", "-n", self.scanner, "link", "set", "cv0", "up")
        sh("ip", "-n", self.target, "link", "set", "cv1", "up")
        time.sleep(0.5)
        return VETH_NET + ".10"

    def drop_udp(self, on):
        self.nft_table("corvudp", "meta l4proto udp drop" if on else None)

    def stop_listening(self):
        for p in self.listeners:
            p.terminate()
            p.wait()
        self.listeners = []

    def firewall(self, on):
        self.nft_table("corvbench", "tcp dport != { 22, 80 } drop" if on else None)

    def nft_table(self, name, rule):
        """The target's input table `name` with one rule, or gone (None)."""
        if rule:
            rules = (f"table inet {name} {{\n chain input {{\n  type filter hook input priority 0; policy accept;\n"
                     f"  {rule}\n }}\n}}\n")
            sh("ip", "netns", "exec", self.target, "nft", "-f", "-", input=rules, text=True)
        else:
            sh("ip", "netns", "exec", self.target, "nft", "delete", "table", "inet", name, check=False,
               stderr=subprocess.DEVNULL)

    def timed(self, ns, args, cwd=None):
        """Seconds and standard output of one command inside a namespace."""
        start = time.monotonic()
        out = subprocess.run(["ip", "netns", "exec", ns] + args, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                             text=True, cwd=cwd).stdout
        return time.monotonic() - start, out

    def close(self):
        self.stop_listening()
        self.unwire()
        for ns in (self.scanner, self.target):
            sh("ip", "netns", "del", ns, check=False)
        shutil.rmtree(self.tmp, ignore_errors=True)


def corvane_tcp_open(out):
    return sorted({int(m.group(1)) for m in re.finditer(r"^tcp (\d+) Open", out, re.M)})


def corvane_udp_open(out):
    return sorted({int(m.group(1)) for m in re.finditer(r"^udp (\d+) Open", out, re.M)})


def nmap_open(out):
    return sorted({int(m.group(1)) for m in re.finditer(r"(\d+)/open/", out)})


def nmap_open_pairs(out):
    pairs = set()
    for line in out.splitlines():
        m = re.match(r"Host: (\S+) .*Ports: (.*)", line)
        if m:
            pairs |= {(m.group(1), int(p)) for p in re.findall(r"(\d+)/open/", m.group(2))}
    return sorted(pairs)


def service_log_pairs(path):
    text = open(path, encoding="latin-1", newline="").read()
    lines = text.split("\r\n")
    if len(lines) < 2:
        raise SystemExit(f"service.log unreadable: {text!r}")
    names = lines[1].split(",")[1:-1]
    pairs = set()
    for line in lines[2:]:
        fields = line.split(",")
        if len(fields) < 2 or fields[0] == "End.":
            continue
        for name, mark in zip(names, fields[1:-1]):
            if mark == "Y":
                pairs.add((fields[0], SERVICE_PORTS[name]))
    return sorted(pairs)


def report(name, corvane, nmap, same, extra=""):
    ratio = median(corvane) / median(nmap)
    goal = GOALS[name[0]]
    print(f"  ({name}) Corvane {median(corvane):8.3f} s   nmap {median(nmap):8.3f} s   ratio {ratio:5.2f}"
          f"   goal <= {goal:.2f} {'met' if ratio <= goal else 'MISSED'}   same open ports: {'yes' if same else 'NO'}"
          f"{extra}", flush=True)


def median(values):
    v = sorted(values)
    return v[len(v) // 2] if len(v) % 2 else (v[len(v) // 2 - 1] + v[len(v) // 2]) / 2


def side_by_side(lab, name, ns, rounds, corvane_args, nmap_args, parse):
    """Alternates one Corvane and one nmap command; compares the open ports each finds."""
    times_c, times_n, same = [], [], True
    for r in range(rounds):
        tc, oc = lab.timed(ns, [os.path.join(lab.build, "src/cli/corvane-cli")] + corvane_args)
        tn, on = lab.timed(ns, ["nmap"] + nmap_args)
        times_c.append(tc)
        times_n.append(tn)
        pc, pn = parse(oc), nmap_open(on)
        same = same and pc == pn
        print(f"    round {r + 1}: Corvane {tc:.3f} s {pc}   nmap {tn:.3f} s {pn}", flush=True)
    report(name, times_c, times_n, same)


def all_port(lab, name, ns, host, rounds, nmap_timing="-T4"):
    side_by_side(lab, name, ns, rounds, ["scan", host, "--tcp"],
                 ["-sT", nmap_timing, "-n", "-Pn", "-p0-65535", "-oG", "-", host], corvane_tcp_open)


def all_port6(lab, name, ns, host, rounds, nmap_timing=None):
    side_by_side(lab, name, ns, rounds, ["scan", host, "--tcp"],
                 ["-6", "-sT"] + ([nmap_timing] if nmap_timing else []) + ["-n", "-Pn", "-p1-65535", "-oG", "-", host],
                 corvane_tcp_open)


def udp_all_port(lab, name, ns, host, ports, rounds):
    side_by_side(lab, name, ns, rounds, ["scan", host, "--udp", "--ports", ports],
                 ["-sU", "-n", "-Pn", "-p" + ports, "-oG", "-", host], corvane_udp_open)


def service(lab, name, first, last, rounds, pn):
    cli = os.path.join(lab.build, "src/cli/corvane-cli")
    times_c, times_n, same = [], [], True
    for r in range(rounds):
        tc, _ = lab.timed(lab.scanner, [cli, "service-scan", f"{NET}.{first}", str(last)], cwd=lab.tmp)
        args = ["nmap", "-T4", "-n"] + (["-Pn"] if pn else []) + ["-p", NMAP_SERVICE_PORTS, "-oG", "-",
                                                                   f"{NET}.{first}-{last}"]
        tn, on = lab.timed(lab.scanner, args)
        times_c.append(tc)
        times_n.append(tn)
        pc, pnm = service_log_pairs(os.path.join(lab.tmp, "service.log")), nmap_open_pairs(on)
        same = same and pc == pnm
        print(f"    round {r + 1}: Corvane {tc:.3f} s ({len(pc)} open pairs)   nmap {tn:.3f} s ({len(pnm)} open pairs)",
              flush=True)
    report(name, times_c, times_n, same)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", default="build")
    parser.add_argument("--only", default="a,b,c,d,e,f,g,h,i,j,k")
    parser.add_argument("--rounds", type=int, default=1)
    parser.add_argument("--loss-runs", type=int, default=5)
    opts = parser.parse_args()
    only = set(opts.only.split(","))
    if os.geteuid() != 0:
        raise SystemExit("needs root: it makes network namespaces")
    lab = Lab(os.path.abspath(opts.build))
    try:
        print("TCP all-port and service scans over a 20 ms wire (median of the rounds)", flush=True)
        if only & {"a", "c", "e", "f", "k"}:
            lab.wire(0)
        if "a" in only:
            all_port(lab, "a: 20 ms, all closed", lab.scanner, TARGET, opts.rounds)
        if "c" in only:
            lab.listen(lab.target, [22, 80, 443])
            lab.firewall(True)
            all_port(lab, "c: 20 ms, firewall drops all but 22, 80", lab.scanner, TARGET, opts.rounds)
            gui = os.path.join(lab.build, "bench/scan/port_scan_gui_bench")
            if os.path.exists(gui):
                _, out = lab.timed(lab.scanner, ["env", "QT_QPA_PLATFORM=offscreen", gui, "--host", TARGET,
                                                 "--window-only", "--rounds", "1"])
                print(f"    (c) through the window: {out.strip()}", flush=True)
            lab.firewall(False)
            lab.stop_listening()
        if "k" in only:
            lab.listen(lab.target, [22, 80, 443])
            lab.firewall(True)
            all_port6(lab, "k: IPv6, 20 ms, firewall drops all but 22, 80", lab.scanner, TARGET6, opts.rounds, "-T4")
            lab.firewall(False)
            lab.stop_listening()
        if only & {"e", "f"}:
            lab.listen(lab.target, [22, 80])
            if "e" in only:
                service(lab, "e: service scan, 20 live hosts", 10, 29, opts.rounds, False)
            if "f" in only:
                service(lab, "f: service scan, /24 with 20 live, 233 absent", 1, 253, opts.rounds, True)
                # For reference: nmap's connect scan meets the absent addresses through the kernel's
                # address resolution, as Corvane does (the SYN scan above resolves them itself, as root).
                tn, on = lab.timed(lab.scanner, ["nmap", "-sT", "-T4", "-n", "-Pn", "-p", NMAP_SERVICE_PORTS, "-oG", "-",
                                                 f"{NET}.1-253"])
                print(f"    (f) for reference, nmap -sT -T4 -Pn: {tn:.3f} s ({len(nmap_open_pairs(on))} open pairs)",
                      flush=True)
            lab.stop_listening()
        if "b" in only:
            lab.wire(0.01)
            lab.listen(lab.target, [22, 80, 443, 3306, 8080])
            all_port(lab, "b: 20 ms, 1% loss each way, 5 open", lab.scanner, TARGET, opts.loss_runs)
            lab.stop_listening()
        if "d" in only:
            lab.listen(lab.scanner, [22, 80, 443, 3306, 8080])
            all_port(lab, "d: loopback", lab.scanner, "127.0.0.1", opts.rounds)
            lab.stop_listening()
        if "j" in only:
            lab.listen(lab.scanner, [22, 80, 443, 3306, 8080])
            all_port6(lab, "j: IPv6 loopback ::1", lab.scanner, "::1", opts.rounds)
            lab.stop_listening()
        if only & {"g", "h", "i"}:
            print("UDP all-port scans", flush=True)
        if "g" in only:
            lab.listen_udp(lab.scanner, [7, 53, 123, 161, 5000])
            udp_all_port(lab, "g: UDP, loopback, 1 answering + 4 silent", lab.scanner, "127.0.0.1", "0-65535",
                         opts.rounds)
            lab.stop_listening()
        if only & {"h", "i"}:
            host = lab.veth()
            if "h" in only:
                lab.listen_udp(lab.target, [53])
                lab.listen_udp(lab.target, [161])
                udp_all_port(lab, "h: UDP over a veth, ICMP rate-limited, ports 1-100", lab.scanner, host, "1-100",
                             opts.rounds)
                lab.stop_listening()
            if "i" in only:
                lab.drop_udp(True)
                cli = os.path.join(lab.build, "src/cli/corvane-cli")
                tc, oc = lab.timed(lab.scanner, [cli, "scan", host, "--udp"])
                print(f"  (i: a host that drops all UDP, 65,536 ports) Corvane {tc:8.3f} s "
                      f"({tc / 60:.1f} min), open {corvane_udp_open(oc)}", flush=True)
                lab.drop_udp(False)
    finally:
        lab.close()


if __name__ == "__main__":
    main()
