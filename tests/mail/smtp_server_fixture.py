#!/usr/bin/python3
"""A real SMTP server for the delivery tests: Debian's aiosmtpd on 127.0.0.1,
an ephemeral port, AUTH LOGIN required (over plain TCP, loopback only).

Usage: smtp_server_fixture.py OUTDIR   (user and password in the environment
variables FIXTURE_USER and FIXTURE_PASSWORD)

Prints "PORT <n>" once it listens and runs until its stdin closes. Every
message taken becomes a folder OUTDIR/msgN (renamed into place when complete):
  envelope      "from <addr>", "to <addr>" lines and "auth <login>"
  raw.eml       the data as received (dot-stuffing already undone)
  headers       "Name: value" lines, encoded words decoded by Python's parser
  text.bin      the decoded bytes of the text part
  attachN.name / attachN.type / attachN.bin   each attachment, decoded
"""
import asyncio
import email
import email.policy
import os
import sys

from aiosmtpd.smtp import SMTP, AuthResult

OUTDIR = sys.argv[1]
USER = os.environ["FIXTURE_USER"].encode()
PASSWORD = os.environ["FIXTURE_PASSWORD"].encode()


def write(path, data):
    with open(path, "wb") as f:
        f.write(data if isinstance(data, bytes) else data.encode("utf-8", "surrogateescape"))


class Handler:
    def __init__(self):
        self.count = 0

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
    ok = mechanism == "LOGIN" and auth_data.login == USER and auth_data.password == PASSWORD
    return AuthResult(success=ok, handled=False, auth_data=auth_data if ok else None)


async def main():
    loop = asyncio.get_running_loop()
    handler = Handler()
    server = await loop.create_server(
        lambda: SMTP(handler, hostname="fixture.test", authenticator=authenticator,
                     auth_required=True, auth_require_tls=False),
        "127.0.0.1", 0)
    print("PORT %d" % server.sockets[0].getsockname()[1], flush=True)
    await loop.run_in_executor(None, sys.stdin.read)
    server.close()


asyncio.run(main())
