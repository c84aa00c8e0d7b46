#pragma once
// The users allowed to scrape the metrics, one "USER:SHA256HEX" line each:
// the lowercase hex SHA-256 of the password, never the password itself.
// Blank lines and lines starting with '#' are skipped.
#include <array>
#include <map>
#include <string>

namespace corvane {

class AuthFile {
public:
    // Throws std::runtime_error naming the file and the line when it cannot
    // be read, holds a malformed line, or lists no user.
    static AuthFile load(const std::string& path);
    // The same for text already read; `where` names it in errors.
    static AuthFile parse(const std::string& text, const std::string& where);

    // Whether `password` is the user's. Takes the same time whatever the
    // password, and for an unknown user as for a known one.
    bool check(const std::string& user, const std::string& password) const;

    std::size_t size() const { return users_.size(); }

private:
    std::map<std::string, std::array<unsigned char, 32>> users_;
};

// The line for `user` with `password`, without a line feed. Throws
// std::invalid_argument for a user name the file cannot hold (empty, or
// with ':', '#' first, or a control character).
std::string authLine(const std::string& user, const std::string& password);

} // namespace corvane
