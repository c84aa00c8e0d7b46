#pragma once
// A whole file as it stands on disk, for the scan tests that compare logs.
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace corvane::test {

inline std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream all;
    all << in.rdbuf();
    return all.str();
}

} // namespace corvane::test
