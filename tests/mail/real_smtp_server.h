#pragma once
// Starts Debian's aiosmtpd (smtp_server_fixture.py, run by /usr/bin/python3)
// on a loopback ephemeral port with AUTH LOGIN required, and reads back
// what it received. The server ends when this object goes away.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <sys/types.h>
#include <vector>

#include "support/python_fixture.h"

namespace corvane::test {

struct ReceivedMail {
    std::vector<std::string> envelope;               // "from ...", "to ...", "auth ..."
    std::string raw;                                 // data as received
    std::multimap<std::string, std::string> headers; // decoded by Python's email parser
    std::string text;                                // decoded text part
    struct Attachment {
        std::string name, type, bytes;
    };
    std::vector<Attachment> attachments;
};

class RealSmtpServer {
public:
    // `extra`: the fixture's optional settings (FIXTURE_TLS, FIXTURE_CERT,
    // FIXTURE_KEY, FIXTURE_ONLY_PLAIN; see smtp_server_fixture.py).
    RealSmtpServer(const std::string& user, const std::string& password,
                   const std::vector<std::pair<std::string, std::string>>& extra = {});
    RealSmtpServer(const RealSmtpServer&) = delete;
    RealSmtpServer& operator=(const RealSmtpServer&) = delete;

    bool running() const { return server_.running(); }
    std::uint16_t port() const { return server_.port(); }
    // The n-th message (from 1), waiting for it up to `limit`; false when none came.
    bool mail(int n, ReceivedMail& out, std::chrono::milliseconds limit);
    // Folders of messages taken so far.
    int count() const;
    // The login attempts and MAIL FROM commands seen so far, in order:
    // "auth <MECH> <login> tls=0|1", "mail <addr> tls=0|1".
    std::vector<std::string> events() const;

private:
    PythonFixture server_;
};

std::string readFile(const std::filesystem::path& p);

} // namespace corvane::test
