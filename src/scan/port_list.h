#pragma once
// The ports a scan covers: by default every port from 0 to 65535, or an
// operator's list such as "1-1024,8080", always ascending without repeats.
#include <optional>
#include <string>
#include <vector>

namespace corvane {

// Ports from `first` to `last` (each clamped to 0..65535).
std::vector<int> portRange(int first, int last);

// "1-1024,8080": comma-separated ports and ranges, each 0 to 65535, blanks
// around the parts allowed; sorted and without repeats. nullopt for any
// other text, an empty list or a range whose end is below its start.
std::optional<std::vector<int>> parsePortList(const std::string& text);

} // namespace corvane
