#include "service_table.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace corvane {

namespace {
constexpr std::array<ServiceSpec, 27> kServices{{
    {"ChkA15", "WINS", 42, 'A', 14},
    {"ChkC4", "ICQ", 40000, 'C', 3},
    {"ChkC3", "PCANYWHEREdata", 5631, 'C', 2},
    {"ChkC2", "QQ", 6000, 'C', 1},
    {"ChkC1", "Wingate ", 1080, 'C', 0},
    {"ChkB5", "MySQL", 3306, 'B', 4},
    {"ChkB4", "Sybase", 1498, 'B', 3},
    {"ChkB3", "MSSQLServer", 1433, 'B', 2},
    {"ChkB2", "IBM-DB2", 523, 'B', 1},
    {"ChkB1", "Oracle", 1521, 'B', 0},
    {"ChkA9", "Gopher", 70, 'A', 8},
    {"ChkA8", "DNS", 53, 'A', 7},
    {"ChkA7", "Whois", 43, 'A', 6},
    {"ChkA6", "SMTP", 25, 'A', 5},
    {"ChkA5", "Telnet", 23, 'A', 4},
    {"ChkA4", "SSH", 22, 'A', 3},
    {"ChkA3", "FTP", 21, 'A', 2},
    {"ChkA2", "Daytime", 13, 'A', 1},
    {"ChkA14", "SNMP", 161, 'A', 13},
    {"ChkA13", "NETBIOS Name Service", 139, 'A', 12},
    {"ChkA12", "Pop3", 110, 'A', 11},
    {"ChkA11", "WWW", 80, 'A', 10},
    {"ChkA10", "Finger", 79, 'A', 9},
    {"ChkA1", "Echo", 7, 'A', 0},
    {"ChkC5", "MS Win2000 Terminal client", 40000, 'C', 4},
    {"ChkC6", "Message Send Protocol", 18, 'C', 5},
    {"ChkC7", "Tomcat", 8080, 'C', 6},
}};

bool sameIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

std::string_view trimmed(std::string_view s) {
    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    return s;
}
} // namespace

std::span<const ServiceSpec> serviceTable() { return kServices; }

ServiceSelection::ServiceSelection() {
    for (std::string_view name : kSelectAllNames) boxes_.push_back({name});
    for (const ServiceSpec& s : kServices) boxes_.push_back({s.component});
}

bool ServiceSelection::isChecked(std::string_view component) const {
    for (const Box& b : boxes_)
        if (b.name == component) return b.checked;
    return false;
}

void ServiceSelection::setChecked(std::string_view component, bool checked) {
    for (Box& b : boxes_)
        if (b.name == component) b.checked = checked;
}

void ServiceSelection::selectAll(std::string_view selectAllName) {
    const bool state = isChecked(selectAllName);
    for (Box& b : boxes_)
        if (b.name.substr(0, selectAllName.size()) == selectAllName) b.checked = state;
}

ServiceLists ServiceSelection::chosen() const {
    ServiceLists lists;
    for (const ServiceSpec& s : kServices) {
        if (!isChecked(s.component)) continue;
        lists.names.emplace_back(s.caption);
        lists.ports.push_back(std::to_string(s.port));
    }
    return lists;
}

bool chooseServices(const std::vector<std::string>& names, ServiceLists& lists, std::string& unknown) {
    ServiceSelection selection;
    for (const std::string& name : names) {
        bool found = false;
        for (const ServiceSpec& s : kServices) {
            if (name == s.component || sameIgnoringCase(trimmed(name), trimmed(s.caption))) {
                selection.setChecked(s.component, true);
                found = true;
            }
        }
        if (!found) {
            unknown = name;
            return false;
        }
    }
    lists = selection.chosen();
    return true;
}

} // namespace corvane
