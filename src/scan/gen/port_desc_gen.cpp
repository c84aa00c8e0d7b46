// Build-time tool: turns the port registry text and our local values into
// the compiled-in description tables (a C++ source file).
//
//   port_desc_gen REGISTRY LOCAL OUTPUT.cpp
//
// Derivation, per port and protocol:
//  - a registry row is "keyword  PORT[-LAST][/tcp|/udp]  description";
//    a range without a protocol applies to both; continuation lines and
//    references (lines beginning with "#" that name no port) are skipped;
//  - the entry is one blank, the description's first line, the blanks that
//    follow it on the line (tabs dropped) and one more blank;
//  - rows whose description begins with "Unassigned" leave no entry;
//  - where several services share a port, the last one with a description
//    wins; a port registered without any description holds three blanks;
//  - then the local file's values apply (see its header).
// Every rule is deterministic, so the output is the same on every build.
#include <algorithm>
#include <array>
#include <cctype>
#include <cstdlib>
#include <cstdio>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr int kPorts = 65536;
enum Proto { Tcp = 0, Udp = 1 };

struct Entry {
    bool filled = false;
    std::string text;
    int date = 0; // year * 100 + month of the newest reference, 0 when undated
};

using Table = std::array<Entry, kPorts>;

[[noreturn]] void fail(const std::string& what) {
    std::fprintf(stderr, "port_desc_gen: %s\n", what.c_str());
    std::exit(1);
}

bool isBlank(char c) { return c == ' ' || c == '\t'; }

int monthNumber(const std::string& word) {
    static const char* names[] = {"January", "February", "March",     "April",   "May",      "June",
                                  "July",    "August",   "September", "October", "November", "December"};
    for (int i = 0; i < 12; ++i)
        if (word == names[i]) return i + 1;
    return 0;
}

// The newest "Month YYYY" in a reference line, as year * 100 + month.
int referenceDate(const std::string& line) {
    int best = 0;
    std::istringstream in(line);
    std::string prev, word;
    while (in >> word) {
        std::string bare = prev;
        if (!bare.empty() && bare.back() == ',') bare.pop_back();
        int month = monthNumber(bare);
        if (month && word.size() >= 4 && std::isdigit(static_cast<unsigned char>(word[0])) &&
            std::all_of(word.begin(), word.begin() + 4, [](char c) { return std::isdigit(static_cast<unsigned char>(c)); })) {
            best = std::max(best, std::stoi(word.substr(0, 4)) * 100 + month);
        }
        prev = word;
    }
    return best;
}

struct Row {
    int first = 0, last = 0;
    bool tcp = false, udp = false;
    bool commented = false;
    std::string desc; // description with the blanks that follow it, without the leading ones
    int date = 0;
};

// Parses "keyword  PORT[-LAST][/proto]  description"; nullopt for other lines.
std::optional<Row> parseRow(const std::string& line) {
    size_t i = 0;
    while (i < line.size() && !isBlank(line[i])) ++i; // keyword, possibly empty or "#..."
    const bool commented = !line.empty() && line[0] == '#';
    if (i == 0 && !line.empty() && !isBlank(line[0])) return std::nullopt;
    size_t j = i;
    while (j < line.size() && isBlank(line[j])) ++j;
    if (j == i) return std::nullopt;
    auto number = [&](size_t& k, int& out) {
        size_t start = k;
        while (k < line.size() && std::isdigit(static_cast<unsigned char>(line[k]))) ++k;
        if (k == start || k - start > 5) return false;
        out = std::stoi(line.substr(start, k - start));
        return out < kPorts;
    };
    Row row;
    row.commented = commented;
    if (!number(j, row.first)) return std::nullopt;
    row.last = row.first;
    bool ranged = false;
    if (j < line.size() && line[j] == '-') {
        ++j;
        if (!number(j, row.last) || row.last < row.first) return std::nullopt;
        ranged = true;
    }
    if (line.compare(j, 4, "/tcp") == 0) {
        row.tcp = true;
        j += 4;
    } else if (line.compare(j, 4, "/udp") == 0) {
        row.udp = true;
        j += 4;
    } else if (ranged && !commented) {
        row.tcp = row.udp = true;
    } else {
        return std::nullopt;
    }
    if (j < line.size() && !isBlank(line[j])) return std::nullopt;
    while (j < line.size() && isBlank(line[j])) ++j;
    std::string desc = line.substr(j);
    // Trailing blanks stay, trailing tabs go.
    size_t end = desc.size();
    while (end > 0 && isBlank(desc[end - 1])) --end;
    std::string tail;
    for (size_t k = end; k < desc.size(); ++k)
        if (desc[k] == ' ') tail += ' ';
    row.desc = desc.substr(0, end) + tail;
    if (end == 0) row.desc.clear();
    return row;
}

void deriveFromRegistry(const std::string& path, Table (&tables)[2]) {
    std::ifstream in(path, std::ios::binary);
    if (!in) fail("cannot read " + path);
    std::vector<Row> rows;
    std::vector<size_t> group; // rows awaiting their reference lines
    bool afterReference = false;
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (auto row = parseRow(line)) {
            if (afterReference) {
                group.clear();
                afterReference = false;
            }
            group.push_back(rows.size());
            rows.push_back(*row);
        } else if (!line.empty() && line[0] == '#') {
            afterReference = true;
            if (int date = referenceDate(line))
                for (size_t r : group) rows[r].date = std::max(rows[r].date, date);
        }
    }
    // Per port: the last row with a description wins; rows without one only
    // register the port.
    for (const Row& row : rows) {
        if (row.desc.rfind("Unassigned", 0) == 0) continue;
        if (row.commented && row.desc.empty()) continue;
        for (int p = row.first; p <= row.last; ++p) {
            for (Proto proto : {Tcp, Udp}) {
                if ((proto == Tcp && !row.tcp) || (proto == Udp && !row.udp)) continue;
                Entry& e = tables[proto][p];
                if (!row.desc.empty()) {
                    e.text = " " + row.desc + " ";
                    e.date = row.date;
                } else if (!e.filled) {
                    e.text = "   ";
                    e.date = row.date;
                }
                e.filled = true;
            }
        }
    }
    for (Table& t : tables) t[0] = Entry{};
}

struct Local {
    std::set<int> touched;
    std::set<int> only[2];
    int count[2] = {-1, -1};
};

std::vector<Proto> protosOf(const std::string& word, int lineNo) {
    if (word == "tcp") return {Tcp};
    if (word == "udp") return {Udp};
    if (word == "both") return {Tcp, Udp};
    fail("local line " + std::to_string(lineNo) + ": expected tcp, udp or both");
}

void rangeOf(const std::string& word, int lineNo, int& first, int& last) {
    size_t dash = word.find('-');
    try {
        first = std::stoi(word.substr(0, dash));
        last = dash == std::string::npos ? first : std::stoi(word.substr(dash + 1));
    } catch (...) {
        fail("local line " + std::to_string(lineNo) + ": bad port " + word);
    }
    if (first < 0 || last >= kPorts || last < first) fail("local line " + std::to_string(lineNo) + ": bad port range");
}

Local applyLocal(const std::string& path, Table (&tables)[2]) {
    std::ifstream in(path, std::ios::binary);
    if (!in) fail("cannot read " + path);
    Local local;
    std::string line;
    int lineNo = 0;
    while (std::getline(in, line)) {
        ++lineNo;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == '#') continue;
        std::istringstream words(line);
        std::string verb, proto, ports;
        words >> verb >> proto;
        if (verb == "set" || verb == "clear") {
            words >> ports;
            int first = 0, last = 0;
            rangeOf(ports, lineNo, first, last);
            std::string text;
            if (verb == "set") {
                size_t open = line.find('"'), close = line.rfind('"');
                if (open == std::string::npos || close == open) fail("local line " + std::to_string(lineNo) + ": text in quotes expected");
                text = line.substr(open + 1, close - open - 1);
            }
            for (Proto p : protosOf(proto, lineNo))
                for (int port = first; port <= last; ++port) {
                    Entry& e = tables[p][port];
                    e.filled = verb == "set";
                    e.text = text;
                    e.date = 0;
                    local.touched.insert(port);
                }
        } else if (verb == "only") {
            auto protos = protosOf(proto, lineNo);
            if (protos.size() != 1) fail("local line " + std::to_string(lineNo) + ": only takes tcp or udp");
            while (words >> ports) {
                int first = 0, last = 0;
                rangeOf(ports, lineNo, first, last);
                for (int port = first; port <= last; ++port) local.only[protos[0]].insert(port);
            }
        } else if (verb == "count") {
            auto protos = protosOf(proto, lineNo);
            if (protos.size() != 1 || !(words >> local.count[protos[0]]))
                fail("local line " + std::to_string(lineNo) + ": count takes tcp or udp and a number");
        } else {
            fail("local line " + std::to_string(lineNo) + ": unknown verb " + verb);
        }
    }
    return local;
}

int filledCount(const Table& t) {
    return static_cast<int>(std::count_if(t.begin(), t.end(), [](const Entry& e) { return e.filled; }));
}

void reconcile(const Local& local, Table (&tables)[2]) {
    // A port filled in one table only is a later registration unless declared.
    for (int port = 1; port < kPorts; ++port) {
        for (Proto p : {Tcp, Udp}) {
            const Proto other = p == Tcp ? Udp : Tcp;
            if (local.only[p].count(port)) {
                if (!tables[p][port].filled) fail("port " + std::to_string(port) + " declared one-sided but empty");
                tables[other][port] = Entry{};
            }
        }
        const bool t = tables[Tcp][port].filled, u = tables[Udp][port].filled;
        if (t != u && !local.only[Tcp].count(port) && !local.only[Udp].count(port)) {
            tables[Tcp][port] = Entry{};
            tables[Udp][port] = Entry{};
        }
    }
    if (local.count[Tcp] < 0 || local.count[Udp] < 0) return;
    // Leave out the newest registrations, one port (both tables) at a time.
    std::vector<std::pair<int, int>> candidates; // (date, port)
    for (int port = 1; port < kPorts; ++port) {
        if (local.touched.count(port) || local.only[Tcp].count(port) || local.only[Udp].count(port)) continue;
        const Entry& t = tables[Tcp][port];
        const Entry& u = tables[Udp][port];
        if (!t.filled || !u.filled) continue;
        const int date = std::max(t.date, u.date);
        if (date > 200106) candidates.emplace_back(date, port);
    }
    std::sort(candidates.rbegin(), candidates.rend());
    size_t next = 0;
    while (filledCount(tables[Tcp]) > local.count[Tcp] && next < candidates.size()) {
        const int port = candidates[next++].second;
        tables[Tcp][port] = Entry{};
        tables[Udp][port] = Entry{};
    }
    for (Proto p : {Tcp, Udp})
        if (filledCount(tables[p]) != local.count[p])
            fail(std::string(p == Tcp ? "tcp" : "udp") + " table holds " + std::to_string(filledCount(tables[p])) +
                 " entries, expected " + std::to_string(local.count[p]));
    if (next > 0)
        std::fprintf(stderr, "port_desc_gen: left out %zu registrations dated %d/%02d or later\n", next,
                     candidates[next - 1].first / 100, candidates[next - 1].first % 100);
}

std::string cLiteral(const std::string& text) {
    std::string out = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\') out += '\\';
        if (c == '?') { out += "\\?"; continue; } // no trigraphs
        out += c;
    }
    return out + "\"";
}

void writeSource(const std::string& path, const Table (&tables)[2]) {
    std::map<std::string, int> ids; // text -> id; id 0 is the empty text
    std::vector<std::string> texts{""};
    std::vector<int> index[2];
    for (Proto p : {Tcp, Udp}) {
        index[p].resize(kPorts, 0);
        for (int port = 0; port < kPorts; ++port) {
            const Entry& e = tables[p][port];
            if (!e.filled) continue;
            auto [it, added] = ids.emplace(e.text, static_cast<int>(texts.size()));
            if (added) texts.push_back(e.text);
            index[p][port] = it->second;
        }
    }
    if (texts.size() > 65535) fail("too many distinct texts");
    std::ofstream out(path, std::ios::binary);
    if (!out) fail("cannot write " + path);
    out << "// Generated by port_desc_gen from data/iana-port-numbers-*.txt and\n"
           "// data/port-desc-local.txt at build time. Do not edit.\n"
           "#include \"scan/port_desc_data.h\"\n\n"
           "namespace corvane::port_desc_data {\n\n";
    out << "const std::uint32_t kTextCount = " << texts.size() << ";\n";
    out << "const std::uint32_t kTcpFilled = " << filledCount(tables[Tcp]) << ";\n";
    out << "const std::uint32_t kUdpFilled = " << filledCount(tables[Udp]) << ";\n\n";
    out << "const char kTexts[] =\n";
    std::vector<size_t> offsets;
    size_t offset = 0;
    for (const std::string& t : texts) {
        offsets.push_back(offset);
        offset += t.size();
        out << "    " << cLiteral(t) << "\n";
    }
    offsets.push_back(offset);
    out << "    ;\n\n";
    out << "const std::uint32_t kOffsets[] = {";
    for (size_t i = 0; i < offsets.size(); ++i) out << (i % 12 ? " " : "\n    ") << offsets[i] << ",";
    out << "\n};\n\n";
    const char* names[] = {"kTcpIndex", "kUdpIndex"};
    for (Proto p : {Tcp, Udp}) {
        out << "const std::uint16_t " << names[p] << "[65536] = {";
        for (int port = 0; port < kPorts; ++port) out << (port % 16 ? " " : "\n    ") << index[p][port] << ",";
        out << "\n};\n\n";
    }
    out << "} // namespace corvane::port_desc_data\n";
    if (!out) fail("cannot write " + path);
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 4) fail("usage: port_desc_gen REGISTRY LOCAL OUTPUT.cpp");
    static Table tables[2];
    deriveFromRegistry(argv[1], tables);
    const Local local = applyLocal(argv[2], tables);
    reconcile(local, tables);
    writeSource(argv[3], tables);
    return 0;
}
