#include "cli_output.h"

#include <cstdio>
#include <unistd.h>

namespace corvane::cli {

namespace {
bool terminal = true;
}

void setUpStandardOutput() {
    terminal = ::isatty(STDOUT_FILENO) == 1;
    if (terminal) std::setvbuf(stdout, nullptr, _IOLBF, 0);
    else std::setvbuf(stdout, nullptr, _IOFBF, 1 << 16);
}

bool outputIsTerminal() { return terminal; }

void flushForTerminal() {
    if (terminal) std::fflush(stdout);
}

} // namespace corvane::cli
