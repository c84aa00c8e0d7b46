#pragma once
// Turning a host text into a dotted IPv4 address.
#include <string>

namespace corvane {

class Prompter;

// The failure value of resolveAddress; callers compare against it.
inline const std::string kAddressError = "error";

// The address text for `text`, or "error". A text of digits alone (or
// nothing) is checked as a dotted address; every other text goes through
// the name lookup. Never throws.
std::string resolveAddress(const std::string& text, Prompter& prompter);

// True for an acceptable dotted address (the last part at most 254).
// Shows "IP Error!" for an invalid text that is not blank.
bool validateAddress(const std::string& text, Prompter& prompter);

// The first IPv4 address of the name before the first "/", dotted, followed
// by the "/" tail trimmed of blanks; the empty string when the lookup fails.
std::string resolveHostName(const std::string& text);

// Blanks (spaces) trimmed from both ends, as the host boxes compare texts.
std::string trimBlanks(const std::string& text);

// The platform's dotted-address conversion: true and the address in network
// order when `text` is a dotted IPv4 address.
bool parseDotted(const std::string& text, unsigned int& networkOrderAddress);

} // namespace corvane
