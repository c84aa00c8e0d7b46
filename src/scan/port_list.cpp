#include "port_list.h"

#include <algorithm>
#include <sstream>

namespace corvane {

std::vector<int> portRange(int first, int last) {
    first = std::clamp(first, 0, 65535);
    last = std::clamp(last, 0, 65535);
    std::vector<int> ports;
    for (int p = first; p <= last; ++p) ports.push_back(p);
    return ports;
}

namespace {
std::string trimmed(const std::string& s) {
    const auto b = s.find_first_not_of(' ');
    if (b == std::string::npos) return {};
    return s.substr(b, s.find_last_not_of(' ') - b + 1);
}

std::optional<int> portNumber(const std::string& text) {
    const std::string t = trimmed(text);
    if (t.empty() || t.size() > 5 || !std::all_of(t.begin(), t.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    const int v = std::stoi(t);
    if (v > 65535) return std::nullopt;
    return v;
}
} // namespace

std::optional<std::vector<int>> parsePortList(const std::string& text) {
    std::vector<bool> chosen(65536, false);
    std::stringstream in(text);
    std::string part;
    bool any = false;
    while (std::getline(in, part, ',')) {
        const auto dash = part.find('-');
        const auto first = portNumber(part.substr(0, dash));
        const auto last = dash == std::string::npos ? first : portNumber(part.substr(dash + 1));
        if (!first || !last || *last < *first) return std::nullopt;
        for (int p = *first; p <= *last; ++p) chosen[static_cast<size_t>(p)] = true;
        any = true;
    }
    if (!any || (!text.empty() && text.back() == ',')) return std::nullopt;
    std::vector<int> ports;
    for (int p = 0; p <= 65535; ++p)
        if (chosen[static_cast<size_t>(p)]) ports.push_back(p);
    return ports;
}

} // namespace corvane
