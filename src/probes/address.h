#pragma once
// Turning a host text into an address: dotted IPv4, or IPv6 in its
// canonical text. The answer is a value:
// the address, or why there is none; nothing here talks to the operator.
// The job that resolves a text turns a fault into the words a front end
// shows ("IP Error!", "Input error!").
#include <string>

namespace corvane {

// The longest host text a host box takes: a DNS name's 253 characters
// (an IPv6 address with its zone needs at most 45 + the zone).
inline constexpr int kHostTextMaxLength = 253;

// What `corvane-cli resolve` prints for a text without an address.
inline const std::string kAddressError = "error";
// The words for a text of digits alone that is no dotted address.
inline constexpr const char* kIpErrorMessage = "IP Error!";

// Why a host text gives no address.
enum class HostTextFault {
    None,
    Blank,      // nothing but blanks: refused without a word
    IpError,    // checked as a dotted address and not one: "IP Error!"
    Unresolved, // the name lookup found no address
};

struct HostAddress {
    std::string text; // the address's canonical text, with the host text's "/" tail; empty on a fault
    HostTextFault fault = HostTextFault::None;
    bool ok() const { return fault == HostTextFault::None; }
};

// The address for `text`. A text of digits alone (or nothing) is checked
// as a dotted address; every other text goes through the name lookup.
// Never throws. Runs the lookup: call it on a job's thread.
HostAddress resolveHost(const std::string& text);

// False when resolving `text` cannot wait on DNS: blank, digits alone, or
// an address literal (IPv4 or IPv6) before any "/" tail. A command may then resolve
// on the front end's thread; otherwise the look-up goes to a worker.
bool mayWaitOnDns(const std::string& text);

// Checks an acceptable dotted address (the last part at most 254): None,
// Blank for a blank text, IpError otherwise.
HostTextFault checkDottedAddress(const std::string& text);

// The first address of the name before the first "/" (an IPv6 literal as
// it stands, in its canonical text), followed by the "/" tail trimmed of
// blanks; the empty string when the lookup fails.
std::string resolveHostName(const std::string& text);

// Blanks (spaces) trimmed from both ends, as the host boxes compare texts.
std::string trimBlanks(const std::string& text);

// The platform's dotted-address conversion: true and the address in network
// order when `text` is a dotted IPv4 address.
bool parseDotted(const std::string& text, unsigned int& networkOrderAddress);

} // namespace corvane
