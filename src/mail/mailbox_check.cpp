#include "mailbox_check.h"

#include "mail_util.h"

namespace corvane {

namespace {
// Characters that end or change an address in MAIL FROM and RCPT TO, or
// that belong only to quoted or commented forms this client never sends.
constexpr std::string_view kRefused = "<>()[],;:\\\"";
} // namespace

std::optional<std::string> mailboxProblem(std::string_view address) {
    if (address.empty()) return "the address is empty";
    for (char c : address) {
        const auto u = static_cast<unsigned char>(c);
        if (u <= 0x20 || u == 0x7f) return "the address holds a blank or a control character";
        if (kRefused.find(c) != std::string_view::npos)
            return std::string("the address holds \"") + c + "\", which no plain address has";
    }
    const size_t at = address.find('@');
    if (at == std::string_view::npos) return "the address has no \"@\"";
    if (address.find('@', at + 1) != std::string_view::npos) return "the address has more than one \"@\"";
    if (at == 0) return "the address has nothing before its \"@\"";
    const std::string_view domain = address.substr(at + 1);
    if (domain.empty()) return "the address has no domain after its \"@\"";
    if (domain.front() == '.' || domain.back() == '.' || domain.find("..") != std::string_view::npos)
        return "the address's domain has an empty label";
    if (address.size() > 254) return "the address is longer than 254 characters";
    return std::nullopt;
}

std::optional<std::string> mailboxListProblem(const std::string& list) {
    if (HasLineBreak(list)) return "the address holds a line break";
    const auto addresses = SplitAddressList(list);
    if (addresses.empty()) return "the address is empty";
    for (const std::string& a : addresses)
        if (auto problem = mailboxProblem(a)) return problem;
    return std::nullopt;
}

} // namespace corvane
