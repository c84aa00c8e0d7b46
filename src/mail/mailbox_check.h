#pragma once
// Whether an envelope address would pass a standard server: checked when
// an alert configuration is stored and again before a session opens, so
// a bad address is refused before anything (a login least of all) goes
// on the wire.
#include <optional>
#include <string>
#include <string_view>

namespace corvane {

// Why `address` (a bare address, as ExtractAddress leaves it) is no
// usable mailbox, or nullopt when it is one: one "@" between a non-empty
// local part and a domain of dot-separated labels, no blank, control
// character, angle bracket or other character that would end the command
// or the address early. The address itself is not repeated in the text.
std::optional<std::string> mailboxProblem(std::string_view address);

// The same for every address of a comma-separated list (SplitAddressList);
// an empty piece (two commas in a row, a trailing comma) is a problem too.
std::optional<std::string> mailboxListProblem(const std::string& list);

} // namespace corvane
