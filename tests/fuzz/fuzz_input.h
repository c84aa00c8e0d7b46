#pragma once
// Helpers of the fuzz targets: the input as text, split into fields, and a
// check that stops the run the way a crash does, so libFuzzer keeps the input.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace corvane::fuzz {

inline std::string text(const std::uint8_t* data, std::size_t size) {
    return std::string(reinterpret_cast<const char*>(data), size);
}

// The input cut at every NUL byte into at most `count` fields; the last
// field takes the rest. Missing fields are empty.
inline std::vector<std::string> fields(const std::string& input, std::size_t count) {
    std::vector<std::string> out;
    std::size_t start = 0;
    while (out.size() + 1 < count) {
        const std::size_t nul = input.find('\0', start);
        if (nul == std::string::npos) break;
        out.push_back(input.substr(start, nul - start));
        start = nul + 1;
    }
    out.push_back(start <= input.size() ? input.substr(start) : std::string());
    out.resize(count);
    return out;
}

[[noreturn]] inline void fail(const char* what) {
    std::fprintf(stderr, "fuzz: broken rule: %s\n", what);
    std::abort();
}

inline void require(bool rule, const char* what) {
    if (!rule) fail(what);
}

} // namespace corvane::fuzz
