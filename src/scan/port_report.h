#pragma once
// The scan report "port.log": the two result lists as text, written on the
// operator's request and opened in the desktop's text editor.
#include <filesystem>
#include <string>
#include <vector>

#include "platform/local_time.h"
#include "scan/port_scan_lists.h"

namespace corvane {

class Opener;

inline constexpr const char* kPortReportName = "port.log";

// The report's text: CR LF line ends, rows in list order, no quoting.
std::string formatPortReport(const std::string& hostBoxText, const std::vector<PortRow>& tcpRows,
                             const std::vector<PortRow>& udpRows, SystemTime now);

// The Save button: with a blank host box nothing happens (false). Otherwise
// "port.log" in `folder` is deleted, and the report is written to a new
// file, or appended to the old one when it could not be deleted. On an
// input/output failure the answer carries the words the front end shows
// ("I/O error: ...") and the editor is not opened; what was written stays.
struct PortReportSaved {
    bool written = false; // written and handed to the opener
    std::string error;    // empty unless writing failed
};
PortReportSaved savePortReport(const std::filesystem::path& folder, const std::string& hostBoxText,
                               const PortScanLists& lists, SystemTime now, Opener& opener);
// The same into `file`, a name the operator chose.
PortReportSaved savePortReportAs(const std::filesystem::path& file, const std::string& hostBoxText,
                                 const PortScanLists& lists, SystemTime now, Opener& opener);

} // namespace corvane
