#include "auth_file.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <glib.h>
#include <sstream>
#include <stdexcept>

namespace corvane {

namespace {

using Digest = std::array<unsigned char, 32>;

Digest sha256(const std::string& text) {
    Digest d{};
    GChecksum* sum = g_checksum_new(G_CHECKSUM_SHA256);
    g_checksum_update(sum, reinterpret_cast<const guchar*>(text.data()), static_cast<gssize>(text.size()));
    gsize length = d.size();
    g_checksum_get_digest(sum, d.data(), &length);
    g_checksum_free(sum);
    return d;
}

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

bool parseDigest(const std::string& hex, Digest& into) {
    if (hex.size() != 64) return false;
    for (std::size_t i = 0; i < 32; ++i) {
        const int hi = hexValue(hex[2 * i]), lo = hexValue(hex[2 * i + 1]);
        if (hi < 0 || lo < 0) return false;
        into[i] = static_cast<unsigned char>(hi * 16 + lo);
    }
    return true;
}

const char* userProblem(const std::string& user) {
    if (user.empty()) return "the user name is empty";
    if (user[0] == '#') return "a user name cannot start with '#'";
    for (const char c : user) {
        if (c == ':') return "a user name cannot hold ':'";
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) return "a user name cannot hold control characters";
    }
    return nullptr;
}

} // namespace

AuthFile AuthFile::load(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read the users file " + path + ": " + std::strerror(errno));
    std::ostringstream text;
    text << in.rdbuf();
    if (in.bad()) throw std::runtime_error("cannot read the users file " + path);
    return parse(text.str(), path);
}

AuthFile AuthFile::parse(const std::string& text, const std::string& where) {
    AuthFile file;
    std::istringstream in(text);
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const std::size_t first = line.find_first_not_of(" \t");
        if (first == std::string::npos || line[first] == '#') continue;
        line = line.substr(first, line.find_last_not_of(" \t") + 1 - first);
        const auto fail = [&](const std::string& why) {
            throw std::runtime_error(where + ", line " + std::to_string(number) + ": " + why);
        };
        const std::size_t colon = line.rfind(':');
        if (colon == std::string::npos) fail("expected USER:SHA256HEX");
        const std::string user = line.substr(0, colon);
        if (const char* problem = userProblem(user)) fail(problem);
        Digest digest;
        if (!parseDigest(line.substr(colon + 1), digest))
            fail("the password hash must be 64 lowercase hex digits (the SHA-256 of the password)");
        if (!file.users_.emplace(user, digest).second) fail("user " + user + " is listed twice");
    }
    if (file.users_.empty()) throw std::runtime_error(where + " lists no user");
    return file;
}

bool AuthFile::check(const std::string& user, const std::string& password) const {
    // An unknown user is compared with a hash no password has, so the time
    // taken does not tell which user names exist.
    static const Digest none = [] {
        Digest d;
        d.fill(0);
        return d;
    }();
    const auto it = users_.find(user);
    const Digest& expected = it == users_.end() ? none : it->second;
    const Digest offered = sha256(password);
    unsigned char difference = 0;
    for (std::size_t i = 0; i < offered.size(); ++i) {
        // volatile keeps the compiler from ending the loop at the first difference.
        volatile unsigned char d = offered[i] ^ expected[i];
        difference |= d;
    }
    return difference == 0 && it != users_.end();
}

std::string authLine(const std::string& user, const std::string& password) {
    if (const char* problem = userProblem(user)) throw std::invalid_argument(problem);
    static const char digits[] = "0123456789abcdef";
    std::string line = user + ':';
    for (const unsigned char b : sha256(password)) {
        line += digits[b >> 4];
        line += digits[b & 0xf];
    }
    return line;
}

} // namespace corvane
