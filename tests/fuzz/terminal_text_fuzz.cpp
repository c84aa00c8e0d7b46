// Peer text made safe for the terminal: whatever comes in, what goes out
// holds no control character but tab, line feed and the CR of a CR LF, and
// no C1 control, neither raw nor in UTF-8.
#include "fuzz/fuzz_input.h"
#include "platform/terminal_text.h"

using namespace corvane;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string input = fuzz::text(data, size);
    const std::string out = terminalText(input);
    fuzz::require(out.size() >= input.size(), "escaping never drops a byte");
    for (size_t i = 0; i < out.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(out[i]);
        if (c == '\r') fuzz::require(i + 1 < out.size() && out[i + 1] == '\n', "a CR only before its LF");
        else if (c < 0x20) fuzz::require(c == '\t' || c == '\n', "no C0 control but tab and line feed");
        fuzz::require(c != 0x7f, "no DEL");
        // 0x80 to 0x9f only inside a longer UTF-8 sequence, never as U+0080 to U+009F.
        if (c >= 0x80 && c <= 0x9f) {
            const unsigned char before = i > 0 ? static_cast<unsigned char>(out[i - 1]) : 0;
            fuzz::require(before >= 0x80 && before != 0xc2, "no C1 control, raw or in UTF-8");
        }
    }
    return 0;
}
