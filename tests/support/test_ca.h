#pragma once
// A certificate authority made for one test with the openssl command, and
// server certificates it signs, so TLS tests trust exactly this CA
// (through SSL_CERT_FILE) and nothing on the machine.
#include <filesystem>
#include <string>
#include <vector>

#include "support/temp_dir.h"

namespace corvane::test {

struct ServerCertificate {
    std::filesystem::path chain; // the server's certificate (PEM)
    std::filesystem::path key;   // its private key (PEM)
};

class TestCa {
public:
    TestCa();
    // False when the openssl command failed (not installed).
    bool ready() const { return ready_; }
    // The CA certificate, for SSL_CERT_FILE.
    std::filesystem::path certificate() const { return dir_ / "ca.pem"; }
    // A server certificate for `names`: "DNS:localhost", "IP:127.0.0.1".
    ServerCertificate issue(const std::string& stem, const std::vector<std::string>& names);

private:
    TempDir dir_;
    bool ready_ = false;
};

// Runs a program (searched on PATH) with arguments; true when it exits 0.
bool runProgram(const std::vector<std::string>& argv);

} // namespace corvane::test
