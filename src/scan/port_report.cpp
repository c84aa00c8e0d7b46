#include "port_report.h"

#include <cerrno>
#include <cstring>
#include <unistd.h>

#include "platform/desktop.h"
#include "platform/safe_file.h"
#include "probes/address.h"

namespace corvane {
namespace {

void line(std::string& out, const std::string& text = {}) {
    out += text;
    out += "\r\n";
}

void rows(std::string& out, const std::vector<PortRow>& list) {
    for (const PortRow& row : list) line(out, row.caption() + "," + row.state() + "," + row.desc);
}

// Writes all of `text`; false with errno set on a failure.
bool writeAll(int fd, const std::string& text) {
    size_t done = 0;
    while (done < text.size()) {
        ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

} // namespace

std::string formatPortReport(const std::string& hostBoxText, const std::vector<PortRow>& tcpRows,
                             const std::vector<PortRow>& udpRows, SystemTime now) {
    std::string out;
    line(out, "Date and Time:" + shortDate(now) + " " + longTime(now) + " ");
    line(out);
    line(out, "IP:" + hostBoxText);
    line(out);
    line(out, "Tcp Port Report");
    line(out, "TcpPort,Desc,Service(Default)");
    line(out);
    rows(out, tcpRows);
    line(out);
    line(out, "Total(Tcp Port):" + std::to_string(tcpRows.size()));
    for (int i = 0; i < 4; ++i) line(out);
    line(out, "Udp Port Report");
    line(out, "UdpPort,Desc,Service(Default)");
    rows(out, udpRows);
    line(out);
    line(out, "Total(Udp Port):" + std::to_string(udpRows.size()));
    return out;
}

PortReportSaved savePortReport(const std::filesystem::path& folder, const std::string& hostBoxText,
                               const PortScanLists& lists, SystemTime now, Opener& opener) {
    return savePortReportAs(folder / kPortReportName, hostBoxText, lists, now, opener);
}

PortReportSaved savePortReportAs(const std::filesystem::path& path, const std::string& hostBoxText,
                                 const PortScanLists& lists, SystemTime now, Opener& opener) {
    if (trimBlanks(hostBoxText).empty()) return {};
    ::unlink(path.c_str());
    // Appends when the old report survived the deletion, creates it
    // otherwise; never through a link, never into another user's file.
    int error = 0;
    int fd = openOwnFileForAppend(path, error);
    if (fd < 0) return {false, "I/O error: " + ownFileCategory().message(error)};
    const std::string text = formatPortReport(hostBoxText, lists.tcpRows(), lists.udpRows(), now);
    bool ok = writeAll(fd, text);
    error = errno;
    if (::close(fd) != 0 && ok) {
        ok = false;
        error = errno;
    }
    if (!ok) return {false, std::string("I/O error: ") + std::strerror(error)};
    opener.open(std::filesystem::absolute(path).string());
    return {true, {}};
}

} // namespace corvane
