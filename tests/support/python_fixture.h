#pragma once
// A helper server written in Python (Debian's /usr/bin/python3, which sees
// Debian's packages such as aiosmtpd) run for one test: it gets a private
// output folder as its argument and extra environment, prints "PORT n" when
// it listens, and ends when its standard input closes — when this object
// goes away (killed if it lingers).
#include <cstdint>
#include <filesystem>
#include <string>
#include <sys/types.h>
#include <utility>
#include <vector>

namespace corvane::test {

class PythonFixture {
public:
    PythonFixture(const std::filesystem::path& script,
                  const std::vector<std::pair<std::string, std::string>>& environment);
    ~PythonFixture();
    PythonFixture(const PythonFixture&) = delete;
    PythonFixture& operator=(const PythonFixture&) = delete;

    bool running() const { return port_ != 0; }
    std::uint16_t port() const { return port_; }
    // The folder the script writes into; removed with the object.
    const std::filesystem::path& dir() const { return dir_; }

private:
    std::filesystem::path dir_;
    pid_t pid_ = -1;
    int stdinFd_ = -1;
    std::uint16_t port_ = 0;
};

} // namespace corvane::test
