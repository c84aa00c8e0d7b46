// Peer text made safe for the terminal: whatever comes in, what goes out
// holds no control character but tab, line feed and the CR of a CR LF, and
// no C1 control, neither raw nor in UTF-8, and nothing but well-formed UTF-8.
#include "fuzz/fuzz_input.h"
#include "platform/terminal_text.h"
#include "platform/utf8_sequence.h"

using namespace corvane;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string input = fuzz::text(data, size);
    const std::string out = terminalText(input);
    fuzz::require(out.size() >= input.size(), "escaping never drops a byte");
    for (size_t i = 0; i < out.size();) {
        const unsigned char c = static_cast<unsigned char>(out[i]);
        if (c >= 0x80) {
            const size_t n = utf8SequenceLength(out, i);
            fuzz::require(n > 0, "no byte outside a well-formed UTF-8 sequence");
            fuzz::require(!(n == 2 && c == 0xc2 && static_cast<unsigned char>(out[i + 1]) <= 0x9f),
                          "no C1 control in UTF-8");
            fuzz::require(out.compare(i, 3, "\xe2\x80\xae") != 0, "no right-to-left override");
            i += n ? n : 1;
            continue;
        }
        if (c == '\r') fuzz::require(i + 1 < out.size() && out[i + 1] == '\n', "a CR only before its LF");
        else if (c < 0x20) fuzz::require(c == '\t' || c == '\n', "no C0 control but tab and line feed");
        fuzz::require(c != 0x7f, "no DEL");
        ++i;
    }
    return 0;
}
