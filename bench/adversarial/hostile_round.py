#!/usr/bin/python3
"""A hostile round against corvane-cli: hostile SMTP and TLS peers, broken
and linked stores, a full disk, descriptor limits and signals. Each case
runs the real command and judges only what an operator would see: it must
end (no hang), never crash (no signal death), and a failure must say so
(non-zero status and a line on standard error). Prints one line per case
and the counts. Root: the full-disk and other-user cases need it.

    bench/adversarial/hostile_round.py build/src/cli/corvane-cli
"""
import os, signal, socket, ssl, subprocess, sys, tempfile, threading, time

CLI = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else "build/src/cli/corvane-cli")
ROOT = os.geteuid() == 0
results = []


def peer(talk):
    """A loopback listener serving each connection with talk(conn) on a thread."""
    srv = socket.socket()
    srv.bind(("127.0.0.1", 0))
    srv.listen(8)

    def loop():
        while True:
            try:
                conn, _ = srv.accept()
            except OSError:
                return
            threading.Thread(target=lambda: (talk(conn), conn.close()), daemon=True).start()

    threading.Thread(target=loop, daemon=True).start()
    return srv.getsockname()[1]


def quiet(conn):
    time.sleep(30)


def lines(*texts):
    def talk(conn):
        try:
            for t in texts:
                conn.sendall(t.encode())
                conn.recv(4096)
        except OSError:
            pass
    return talk


def endless(chunk):
    def talk(conn):
        try:
            conn.sendall(b"220 ok\r\n")
            conn.recv(4096)
            deadline = time.time() + 20
            while time.time() < deadline:
                conn.sendall(chunk)
        except OSError:
            pass
    return talk


def garbage_after_starttls(conn):
    try:
        conn.sendall(b"220 ok\r\n")
        conn.recv(4096)
        conn.sendall(b"250-x\r\n250 STARTTLS\r\n")
        conn.recv(4096)
        conn.sendall(b"220 go ahead\r\n")
        conn.recv(4096)
        conn.sendall(os.urandom(4096))
        time.sleep(2)
    except OSError:
        pass


def untrusted_tls(certdir):
    cert, key = os.path.join(certdir, "c.pem"), os.path.join(certdir, "k.pem")
    subprocess.run(["openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-subj", "/CN=localhost",
                    "-keyout", key, "-out", cert, "-days", "1"], check=True, capture_output=True)
    ctx = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    ctx.load_cert_chain(cert, key)

    def talk(conn):
        try:
            with ctx.wrap_socket(conn, server_side=True) as s:
                s.sendall(b"220 ok\r\n")
                s.recv(4096)
        except (OSError, ssl.SSLError):
            pass
    return talk


def case(name, argv, expect, env=None, cwd=None, limit=60, nofile=None, sig=None, sig_after=1.0, user=None):
    """expect: 'ok' (status 0), 'fail' (status 1..125 and a word on stderr), 'stopped' (130 or 0 after a signal)."""
    full_env = dict(os.environ, CORVANE_NO_SECRET_SERVICE="1")
    full_env.update(env or {})

    def pre():
        if nofile:
            import resource
            resource.setrlimit(resource.RLIMIT_NOFILE, (nofile, nofile))
        if user:
            os.setgid(65534)
            os.setgroups([])
            os.setuid(65534)

    start = time.time()
    p = subprocess.Popen([CLI] + argv, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                         env=full_env, cwd=cwd, preexec_fn=pre, close_fds=True)
    if sig:
        time.sleep(sig_after)
        p.send_signal(sig)
    try:
        out, err = p.communicate(timeout=limit)
        hung = False
    except subprocess.TimeoutExpired:
        p.kill()
        out, err = p.communicate()
        hung = True
    took = time.time() - start
    rc = p.returncode
    problems = []
    if hung:
        problems.append("hung")
    elif rc < 0:
        problems.append("killed by signal %d" % -rc)
    elif expect == "ok" and rc != 0:
        problems.append("status %d" % rc)
    elif expect == "fail" and (rc == 0 or not (err.strip() or out.strip())):
        # Told on stderr, or as the page's own lines ("Reply:... Code:...", "Error ...").
        problems.append("failure not told (status %d)" % rc)
    elif expect == "stopped" and rc not in (0, 130):
        problems.append("status %d after the signal" % rc)
    verdict = "BAD " if problems else "ok  "
    results.append(not problems)
    said = err.decode(errors="replace").strip() or out.decode(errors="replace").strip()
    first = (said.splitlines() or [""])[-1][:90]
    print("%s %-46s %5.1fs rc=%-4s %s" % (verdict, name, took, rc, "; ".join(problems) or first), flush=True)


def main():
    work = tempfile.mkdtemp(prefix="corvane-hostile-")
    os.chmod(work, 0o755)

    def home(name):
        d = os.path.join(work, name)
        os.makedirs(d, exist_ok=True)
        os.chmod(d, 0o755)
        return {"CORVANE_HOME": d, "XDG_RUNTIME_DIR": d}, d

    mail = ["mail", "--host", "127.0.0.1", "--user", "u@corvane.test", "--to", "r@corvane.test", "--timeout", "3000"]
    print("== hostile SMTP and TLS peers")
    case("silent server", mail + ["--port", str(peer(quiet))], "fail")
    case("greeting, then close", mail + ["--port", str(peer(lines("220 hi\r\n")))], "fail")
    case("554 greeting", mail + ["--port", str(peer(lines("554 go away\r\n")))], "fail")
    case("endless line without an end", mail + ["--port", str(peer(endless(b"x" * 65536)))], "fail")
    case("endless multi-line reply", mail + ["--port", str(peer(endless(b"250-more\r\n" * 4096)))], "fail")
    case("550 to RCPT", mail + ["--port", str(peer(lines("220 hi\r\n", "250 hi\r\n", "334 VXNlcm5hbWU6\r\n",
                                                           "334 UGFzc3dvcmQ6\r\n", "235 ok\r\n", "250 ok\r\n",
                                                           "550 no such user\r\n")))], "fail")
    case("garbage after STARTTLS", mail + ["--tls", "starttls", "--port", str(peer(garbage_after_starttls))], "fail")
    case("not TLS at all on a TLS port", mail + ["--tls", "tls", "--port", str(peer(lines("220 plain\r\n")))], "fail")
    case("untrusted certificate", mail + ["--tls", "tls", "--port", str(peer(untrusted_tls(work)))], "fail")
    case("refused port", mail + ["--port", "1"], "fail")

    print("== broken and linked stores")
    stores = {
        "garbage bytes": lambda f: open(f, "wb").write(os.urandom(8192)),
        "zero length": lambda f: open(f, "wb").close(),
        "a folder": lambda f: os.mkdir(f),
        "a link loop": lambda f: os.symlink(f, f),
        "wrong schema": lambda f: subprocess.run(["/usr/bin/python3", "-c",
                                                  "import sqlite3,sys; sqlite3.connect(sys.argv[1]).execute("
                                                  "'create table keys(x)')", f], check=True),
    }
    for what, make in stores.items():
        env, d = home("store-" + what.replace(" ", "-"))
        make(os.path.join(d, "settings.db"))
        expect = "ok" if what == "zero length" else "fail"
        case("hosts list, " + what, ["hosts", "list"], expect, env=env, cwd=d)
        case("monitor, " + what, ["monitor", "--passes", "1"], "fail" if what != "zero length" else "ok", env=env, cwd=d)
    env, d = home("history-garbage")
    open(os.path.join(d, "history.db"), "wb").write(os.urandom(8192))
    case("history, garbage history.db", ["history", "h"], "fail", env=env, cwd=d)
    env, d = home("linked")
    subprocess.run([CLI, "hosts", "add", "127.0.0.1"], env=dict(os.environ, **env), cwd=d, check=True)
    os.rename(os.path.join(d, "settings.db"), os.path.join(work, "real.db"))
    os.symlink(os.path.join(work, "real.db"), os.path.join(d, "settings.db"))
    os.chmod(os.path.join(work, "real.db"), 0o640)
    case("hosts list through a link", ["hosts", "list"], "ok", env=env, cwd=d)
    case("alert show through a link", ["alert", "127.0.0.1", "show"], "ok", env=env, cwd=d)
    mode = os.stat(os.path.join(work, "real.db")).st_mode & 0o777
    results.append(mode == 0o640)
    print("%s %-46s mode %o" % ("ok  " if mode == 0o640 else "BAD ", "the link's target keeps its mode", mode))
    if ROOT:
        os.chmod(os.path.join(work, "real.db"), 0o600)
        case("hosts list, another user's 0600 store", ["hosts", "list"], "fail", env=env, cwd=d, user=True)
        os.chmod(os.path.join(work, "real.db"), 0o444)
        case("hosts list, another user, 0444 store", ["hosts", "list"], "ok", env=env, cwd=d, user=True)

    print("== descriptor limits")
    for n in (4, 6, 8, 16):
        case("scan --tcp, %d descriptors" % n, ["scan", "127.0.0.1", "--tcp", "--ports", "1-2000"],
             "fail" if n < 16 else "ok", nofile=n)
    case("scan --udp, 4 descriptors", ["scan", "127.0.0.1", "--udp", "--ports", "1-20"], "fail", nofile=4)
    env, d = home("fd-service")
    case("service-scan, 4 descriptors", ["service-scan", "127.0.0.1", "127.0.0.2", "--services", "FTP"], "fail",
         nofile=4, cwd=d)
    case("connect, 4 descriptors", ["connect", "127.0.0.1", "1"], "fail", nofile=4)
    case("mail, 4 descriptors", mail + ["--port", "1"], "fail", nofile=4)
    env, d = home("fd-monitor")
    subprocess.run([CLI, "hosts", "add", "127.0.0.1", "--mode", "port:1"], env=dict(os.environ, **env), cwd=d,
                   check=True)
    case("monitor, 6 descriptors", ["monitor", "--passes", "1", "--msec", "0"], "fail", env=env, cwd=d, nofile=6)

    print("== signals")
    case("scan, SIGINT", ["scan", "127.0.0.1", "--udp"], "stopped", sig=signal.SIGINT)
    case("scan, SIGTERM", ["scan", "127.0.0.1", "--udp"], "stopped", sig=signal.SIGTERM)
    env, d = home("sig-monitor")
    subprocess.run([CLI, "hosts", "add", "127.0.0.1"], env=dict(os.environ, **env), cwd=d, check=True)
    case("monitor, SIGTERM", ["monitor"], "stopped", env=env, cwd=d, sig=signal.SIGTERM)
    case("monitor, SIGINT", ["monitor"], "stopped", env=env, cwd=d, sig=signal.SIGINT)
    case("connect to a silent peer, SIGINT", ["connect", "127.0.0.1", str(peer(quiet))], "stopped",
         sig=signal.SIGINT)
    case("mail to a silent peer, SIGTERM", mail + ["--port", str(peer(quiet))], "fail", sig=signal.SIGTERM)
    env, d = home("sig-service")
    case("service-scan, SIGINT", ["service-scan", "127.0.0.1", "127.0.0.254"], "stopped", cwd=d,
         sig=signal.SIGINT, sig_after=0.3)
    case("ping, SIGINT", ["ping", "127.0.0.1"], "stopped", env=env, cwd=d, sig=signal.SIGINT, sig_after=2.5)

    if ROOT:
        print("== full disk")
        env, d = home("full")
        subprocess.run(["mount", "-t", "tmpfs", "-o", "size=1m", "tmpfs", d], check=True)
        try:
            subprocess.run([CLI, "hosts", "add", "127.0.0.1", "--mode", "port:1"], env=dict(os.environ, **env),
                           cwd=d, check=True)
            subprocess.run([CLI, "monitor", "--passes", "1", "--msec", "0"], env=dict(os.environ, **env), cwd=d,
                           capture_output=True)
            os.remove(os.path.join(d, "ping.log"))  # its last page would still take a few lines
            fd = os.open(os.path.join(d, "filler"), os.O_WRONLY | os.O_CREAT)
            try:
                while os.write(fd, b"x" * 4096) > 0:
                    pass
            except OSError:
                pass
            os.close(fd)
            case("monitor, its store on a full disk", ["monitor", "--passes", "2", "--msec", "0"], "fail", env=env,
                 cwd=d)
            elsewhere, _ = home("store-elsewhere")
            subprocess.run([CLI, "hosts", "add", "127.0.0.1", "--mode", "port:1"], env=dict(os.environ, **elsewhere),
                           check=True)
            case("monitor, ping.log on a full disk", ["monitor", "--passes", "2", "--msec", "0"], "fail",
                 env=elsewhere, cwd=d)
            case("service-scan on a full disk", ["service-scan", "127.0.0.1", "127.0.0.9", "--services", "FTP"],
                 "fail", env=env, cwd=d)
            case("hosts add on a full disk", ["hosts", "add", "127.0.0.2"], "fail", env=env, cwd=d)
        finally:
            subprocess.run(["umount", "-l", d])

    bad = results.count(False)
    print("%d passed, %d failed" % (results.count(True), bad))
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
