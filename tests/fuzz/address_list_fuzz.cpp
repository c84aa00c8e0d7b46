// The mail address routines: a recipient list split into addresses, one
// mailbox text reduced to its address, the dotted-address test, the
// line-break guard and the CR LF line splitter.
#include "fuzz/fuzz_input.h"
#include "mail/mail_util.h"

using namespace corvane;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string input = fuzz::text(data, size);

    for (const std::string& address : SplitAddressList(input)) {
        fuzz::require(address.find(' ') == std::string::npos, "no blank inside a listed address");
        fuzz::require(address.find('"') == std::string::npos, "no quote inside a listed address");
        fuzz::require(address.find(',') == std::string::npos, "no comma inside a listed address");
        for (char c : address) fuzz::require(c < 'A' || c > 'Z', "listed addresses are lower case");
    }

    const std::string extracted = ExtractAddress(input);
    fuzz::require(extracted.size() <= input.size(), "an extracted address is never longer than its text");

    if (IsDottedAddress(input)) {
        int dots = 0;
        for (char c : input) {
            if (c == '.') ++dots;
            else fuzz::require(c >= '0' && c <= '9', "a dotted address holds digits and dots only");
        }
        fuzz::require(dots == 3, "a dotted address has four parts");
    }

    fuzz::require(HasLineBreak(input) == (input.find_first_of("\r\n") != std::string::npos),
                  "the line-break guard sees every CR and LF");

    const std::vector<std::string> lines = splitCrlf(input);
    std::string joined;
    for (size_t i = 0; i < lines.size(); ++i) {
        fuzz::require(lines[i].find("\r\n") == std::string::npos, "a split line holds no CR LF");
        joined += (i ? "\r\n" : "") + lines[i];
    }
    if (input.size() >= 2 && input.compare(input.size() - 2, 2, "\r\n") == 0) joined += "\r\n";
    fuzz::require(joined == input, "the split lines join back into the text");
    return 0;
}
