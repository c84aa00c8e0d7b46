#include "support/test_ca.h"

#include <fcntl.h>
#include <fstream>
#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

namespace corvane::test {

bool runProgram(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // openssl talks on stderr; the tests look at the files it makes.
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    const int rc = ::posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) return false;
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid) return false;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

namespace {
const std::vector<std::string> kEcKey = {"-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes"};

std::vector<std::string> cat(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}
} // namespace

TestCa::TestCa() {
    ready_ = runProgram(cat(cat({"openssl", "req", "-x509"}, kEcKey),
                            {"-keyout", (dir_ / "ca.key").string(), "-out", certificate().string(), "-days", "2",
                             "-subj", "/CN=Corvane Test CA", "-addext", "basicConstraints=critical,CA:TRUE",
                             "-addext", "keyUsage=critical,keyCertSign,cRLSign"}));
}

ServerCertificate TestCa::issue(const std::string& stem, const std::vector<std::string>& names) {
    ServerCertificate out{dir_ / (stem + ".pem"), dir_ / (stem + ".key")};
    const auto csr = dir_ / (stem + ".csr");
    const auto ext = dir_ / (stem + ".ext");
    std::string alt;
    for (const std::string& n : names) alt += (alt.empty() ? "" : ",") + n;
    std::ofstream(ext) << "subjectAltName=" << alt << "\nbasicConstraints=CA:FALSE\nextendedKeyUsage=serverAuth\n";
    const bool ok =
        runProgram(cat(cat({"openssl", "req"}, kEcKey),
                       {"-keyout", out.key.string(), "-out", csr.string(), "-subj", "/CN=" + stem})) &&
        runProgram({"openssl", "x509", "-req", "-in", csr.string(), "-CA", certificate().string(), "-CAkey",
                    (dir_ / "ca.key").string(), "-CAcreateserial", "-out", out.chain.string(), "-days", "2",
                    "-extfile", ext.string()});
    if (!ok) out = {};
    return out;
}

} // namespace corvane::test
