#pragma once
// A real SMTP server for the alert tests: smtp_sink.py (Debian's aiosmtpd)
// run by /usr/bin/python3 on a loopback ephemeral port. It ends when this
// object goes away.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <sys/types.h>

#include "support/python_fixture.h"

namespace corvane::test {

class SmtpSink {
public:
    // `address`: the loopback address to listen on (127.0.0.1 or ::1).
    SmtpSink(const std::string& user, const std::string& password, const std::string& address = "127.0.0.1");
    SmtpSink(const SmtpSink&) = delete;
    SmtpSink& operator=(const SmtpSink&) = delete;

    bool running() const { return server_.running(); }
    std::uint16_t port() const { return server_.port(); }
    // Messages taken so far.
    int count() const;
    // The n-th message (from 1) as smtp_sink.py writes it, waiting up to
    // `limit`; empty when none came.
    std::string mail(int n, std::chrono::milliseconds limit) const;

private:
    PythonFixture server_;
};

} // namespace corvane::test
