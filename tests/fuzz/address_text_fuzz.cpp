// The host text as the operator types it: blanks trimmed, the dotted
// address conversion, the check behind "IP Error!", and resolving a text of
// digits (the one kind that never reaches the name lookup, so no query
// leaves the machine).
#include <cctype>

#include "fuzz/fuzz_input.h"
#include "platform/prompter.h"
#include "probes/address.h"
#include "support/test_doubles.h"

using namespace corvane;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string input = fuzz::text(data, size);

    const std::string trimmed = trimBlanks(input);
    fuzz::require(trimmed.size() <= input.size(), "trimming never grows a text");
    fuzz::require(trimmed.empty() || (static_cast<unsigned char>(trimmed.front()) > ' ' &&
                                      static_cast<unsigned char>(trimmed.back()) > ' '),
                  "a trimmed text has no blank at either end");
    fuzz::require(trimBlanks(trimmed) == trimmed, "trimming twice changes nothing");

    unsigned int address = 0;
    (void)parseDotted(trimmed, address);

    const HostTextFault fault = checkDottedAddress(input);
    if (trimmed.empty()) {
        fuzz::require(fault == HostTextFault::Blank, "a blank text is refused without a message");
    } else {
        fuzz::require(fault != HostTextFault::Blank, "\"IP Error!\" exactly for an invalid text");
    }

    bool digitsOnly = true;
    for (char c : trimmed)
        if (!std::isdigit(static_cast<unsigned char>(c))) digitsOnly = false;
    if (digitsOnly) {
        const HostAddress answer = resolveHost(input);
        fuzz::require(answer.ok() ? answer.text == input : answer.text.empty() && answer.fault != HostTextFault::Unresolved,
                      "digits resolve to themselves, or are checked and refused without a lookup");
    }
    return 0;
}
