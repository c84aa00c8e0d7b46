#!/usr/bin/python3
"""A real SMTP server for the delivery tests: Debian's aiosmtpd on 127.0.0.1,
an ephemeral port, a login required (AUTH LOGIN or PLAIN).

Usage: smtp_server_fixture.py OUTDIR   (user and password in the environment
variables FIXTURE_USER and FIXTURE_PASSWORD)
Optional environment:
  FIXTURE_TLS         "starttls": STARTTLS offered and required before any
                      login or mail; "tls": TLS from the first byte;
                      unset: plain TCP (loopback only)
  FIXTURE_CERT, FIXTURE_KEY   the server's certificate chain and key (PEM)
  FIXTURE_ONLY_PLAIN  set: the server offers AUTH PLAIN and not LOGIN
  FIXTURE_ADDRESS     the loopback address it listens on (127.0.0.1; ::1)

Prints "PORT <n>" once it listens and runs until its stdin closes. Every
message taken becomes a folder OUTDIR/msgN (renamed into place when complete):
  envelope      "from <addr>", "to <addr>" lines and "auth <login>"
  raw.eml       the data as received (dot-stuffing already undone)
  headers       "Name: value" lines, encoded words decoded by Python's parser
  text.bin      the decoded bytes of the text part
  attachN.name / attachN.type / attachN.bin   each attachment, decoded
and OUTDIR/events gets one line per login attempt and MAIL FROM, with
whether the session was under TLS then: "auth <MECH> <login> tls=0|1",
"mail <addr> tls=0|1".
"""
import asyncio
import email
import email.policy
import os
import ssl
import sys

from aiosmtpd.smtp import SMTP, AuthResult

OUTDIR = sys.argv[1]
USER = os.environ["FIXTURE_USER"].encode()
PASSWORD = os.environ["FIXTURE_PASSWORD"].encode()
TLS = os.environ.get("FIXTURE_TLS", "")
ONLY_PLAIN = bool(os.environ.get("FIXTURE_ONLY_PLAIN"))
ADDRESS = os.environ.get("FIXTURE_ADDRESS", "127.0.0.1")


def event(line):
    with open(os.path.join(OUTDIR, "events"), "a") as f:
        f.write(line + "\n")


def under_tls(server):
    return "tls=1" if server.transport.get_extra_info("ssl_object") is not None else "tls=0"


def write(path, data):
    with open(path, "wb") as f:
        f.write(data if isinstance(data, bytes) else data.encode("utf-8", "surrogateescape"))


class Handler:
    def __init__(self):
        self.count = 0

    async def handle_MAIL(self, server, session, envelope, address, mail_options):
        event("mail %s %s" % (address, under_tls(server)))
        envelope.mail_from = address
        envelope.mail_options.extend(mail_options)
        return "250 OK"

    async def handle_DATA(self, server, session, envelope):
        self.count += 1
        final = os.path.join(OUTDIR, "msg%d" % self.count)
        part = final + ".part"
        os.makedirs(part)
        login = session.auth_data.login.decode() if session.authenticated else ""
        lines = ["from " + envelope.mail_from] + ["to " + r for r in envelope.rcpt_tos] + ["auth " + login]
        write(os.path.join(part, "envelope"), "\n".join(lines) + "\n")
        content = envelope.original_content
        write(os.path.join(part, "raw.eml"), content)
        msg = email.message_from_bytes(content, policy=email.policy.default)
        write(os.path.join(part, "headers"), "".join("%s: %s\n" % (k, v) for k, v in msg.items()))
        n = 0
        for p in msg.walk():
            if p.is_multipart():
                continue
            if p.get_filename():
                n += 1
                write(os.path.join(part, "attach%d.name" % n), p.get_filename())
                write(os.path.join(part, "attach%d.type" % n), p.get_content_type())
                write(os.path.join(part, "attach%d.bin" % n), p.get_payload(decode=True))
            else:
                write(os.path.join(part, "text.bin"), p.get_payload(decode=True) or b"")
        os.rename(part, final)
        return "250 2.0.0 Message accepted for delivery"


def authenticator(server, session, envelope, mechanism, auth_data):
    event("auth %s %s %s" % (mechanism, auth_data.login.decode(errors="replace"), under_tls(server)))
    ok = mechanism in ("LOGIN", "PLAIN") and auth_data.login == USER and auth_data.password == PASSWORD
    return AuthResult(success=ok, handled=False, auth_data=auth_data if ok else None)


async def main():
    loop = asyncio.get_running_loop()
    handler = Handler()
    context = None
    if TLS:
        context = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
        context.load_cert_chain(os.environ["FIXTURE_CERT"], os.environ["FIXTURE_KEY"])
    options = dict(hostname="fixture.test", authenticator=authenticator, auth_required=True,
                   auth_require_tls=False, auth_exclude_mechanism=["LOGIN"] if ONLY_PLAIN else None)
    if TLS == "starttls":
        options.update(tls_context=context, require_starttls=True, auth_require_tls=True)
    server = await loop.create_server(
        lambda: SMTP(handler, **options), ADDRESS, 0, ssl=context if TLS == "tls" else None)
    print("PORT %d" % server.sockets[0].getsockname()[1], flush=True)
    await loop.run_in_executor(None, sys.stdin.read)
    server.close()


asyncio.run(main())
