#include "prompter.h"

#include <cstdio>

namespace corvane {

void StderrPrompter::showMessage(const std::string& text, const std::string&) {
    std::fprintf(stderr, "%s\n", text.c_str());
}

bool StderrPrompter::askYesNo(const std::string& text, const std::string&) {
    std::fprintf(stderr, "%s\n", text.c_str());
    return false;
}

} // namespace corvane
