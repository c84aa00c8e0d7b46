#pragma once
// -4 and -6: which family a name's addresses are taken from first, for
// the commands that resolve host texts. One place for every such command.
#include "cli_command.h"

namespace corvane::cli {

// Takes "-4" and "-6" out of `args` and sets the process's preferred
// family (the last one given wins); the other arguments stay in order.
Args takeFamilyOption(const Args& args);

} // namespace corvane::cli
