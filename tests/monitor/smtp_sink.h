#pragma once
// A real SMTP server for the alert tests: smtp_sink.py (Debian's aiosmtpd)
// run by /usr/bin/python3 on a loopback ephemeral port. It ends when this
// object goes away.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <sys/types.h>

namespace corvane::test {

class SmtpSink {
public:
    SmtpSink(const std::string& user, const std::string& password);
    ~SmtpSink();
    SmtpSink(const SmtpSink&) = delete;
    SmtpSink& operator=(const SmtpSink&) = delete;

    bool running() const { return port_ != 0; }
    std::uint16_t port() const { return port_; }
    // Messages taken so far.
    int count() const;
    // The n-th message (from 1) as smtp_sink.py writes it, waiting up to
    // `limit`; empty when none came.
    std::string mail(int n, std::chrono::milliseconds limit) const;

private:
    std::filesystem::path dir_;
    pid_t pid_ = -1;
    int stdinFd_ = -1;
    std::uint16_t port_ = 0;
};

} // namespace corvane::test
