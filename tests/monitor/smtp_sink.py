#!/usr/bin/python3
"""Debian's aiosmtpd on 127.0.0.1, an ephemeral port, AUTH LOGIN required
over plain TCP (loopback only), for the alert mail tests.

Usage: smtp_sink.py OUTDIR, with SINK_USER and SINK_PASSWORD in the
environment (and SINK_ADDRESS, the loopback address to listen on, ::1 for
IPv6; 127.0.0.1 without it). Prints "PORT <n>" once it listens; runs until stdin closes.
Recipients in the domain refused.test are refused (550).
Each message becomes OUTDIR/N.txt (renamed into place when complete):
"from", "to" and "auth" lines, a "subject" line decoded, a blank line,
then the decoded text part.
"""
import asyncio
import email
import email.policy
import os
import sys

from aiosmtpd.smtp import SMTP, AuthResult

OUTDIR = sys.argv[1]
USER = os.environ["SINK_USER"].encode()
PASSWORD = os.environ["SINK_PASSWORD"].encode()
ADDRESS = os.environ.get("SINK_ADDRESS", "127.0.0.1")


class Handler:
    def __init__(self):
        self.count = 0

    async def handle_RCPT(self, server, session, envelope, address, rcpt_options):
        # A mailbox the server refuses, for the refused-recipient tests.
        if address.endswith("@refused.test"):
            return "550 5.1.1 Mailbox unavailable"
        envelope.rcpt_tos.append(address)
        return "250 OK"

    async def handle_DATA(self, server, session, envelope):
        self.count += 1
        msg = email.message_from_bytes(envelope.original_content, policy=email.policy.default)
        body = msg.get_body(preferencelist=("plain",))
        login = session.auth_data.login.decode() if session.authenticated and session.auth_data else ""
        lines = ["from " + envelope.mail_from] + ["to " + r for r in envelope.rcpt_tos]
        lines += ["auth " + login, "subject " + str(msg.get("Subject", "")), ""]
        text = "\n".join(lines) + "\n" + (body.get_content() if body else "")
        path = os.path.join(OUTDIR, "%d.txt" % self.count)
        with open(path + ".part", "w") as f:
            f.write(text)
        os.rename(path + ".part", path)
        return "250 2.0.0 Message accepted for delivery"


def authenticator(server, session, envelope, mechanism, auth_data):
    ok = mechanism == "LOGIN" and auth_data.login == USER and auth_data.password == PASSWORD
    return AuthResult(success=ok, handled=False, auth_data=auth_data if ok else None)


async def main():
    handler = Handler()
    server = await asyncio.get_running_loop().create_server(
        lambda: SMTP(handler, hostname="sink.test", authenticator=authenticator,
                     auth_required=True, auth_require_tls=False),
        ADDRESS, 0)
    print("PORT %d" % server.sockets[0].getsockname()[1], flush=True)
    await asyncio.get_running_loop().run_in_executor(None, sys.stdin.read)
    server.close()


asyncio.run(main())
