#pragma once
// An SMTP password for the terminal commands: the first line of a file, or
// of standard input for "-", never an argument (arguments show in the
// process list).
#include <stop_token>
#include <string>

namespace corvane::cli {

// A password line longer than this is refused rather than read on.
inline constexpr std::size_t kMaxPasswordLine = 1024;

// The first line of `path` ("-": standard input, not echoed on a terminal),
// at most kMaxPasswordLine bytes, read without blocking the stop: Ctrl-C
// ends the wait on a FIFO that nobody writes. Throws std::runtime_error.
std::string readPassword(const std::string& path, std::stop_token stop);

} // namespace corvane::cli
