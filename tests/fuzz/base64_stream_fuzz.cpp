// The base64 stream: the input's first byte sets the sizes of the pieces
// the rest is written in. Whatever the pieces, the text equals the one-piece
// encoding laid out in lines of 76 characters, decodes to the input, and
// the stream's position counts the characters of complete groups.
#include <sstream>

#include "fuzz/fuzz_input.h"
#include "mail/base64_stream.h"
#include "mail/mail_errors.h"

using namespace corvane;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const size_t step = data[0] % 97 + 1; // pieces of 1 to 97 bytes, the last one shorter
    const std::string input = fuzz::text(data + 1, size - 1);

    std::ostringstream out;
    {
        TBase64EncodingStream stream(&out);
        size_t done = 0;
        std::int64_t written = 0;
        while (done < input.size()) {
            const size_t n = std::min(step, input.size() - done);
            written = stream.Write(input.data() + done, static_cast<std::int32_t>(n));
            done += n;
        }
        fuzz::require(written == stream.Position() && written == stream.Size(), "position and size agree");
        fuzz::require(static_cast<size_t>(written) == input.size() / 3 * 4, "the count is of complete groups");
        try {
            char byte;
            stream.Read(&byte, 1);
            fuzz::fail("reading the stream must throw");
        } catch (const EStreamError&) {
        }
        stream.Finish();
    }

    const std::string text = out.str();
    std::string bare;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find("\r\n", start);
        const std::string line = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        fuzz::require(line.size() <= 76, "lines of at most 76 characters");
        if (end != std::string::npos) fuzz::require(line.size() == 76, "only full lines are broken");
        bare += line;
        if (end == std::string::npos) break;
        start = end + 2;
    }
    fuzz::require(bare == base64Encode(input), "pieces give the one-piece text");
    fuzz::require(base64Decode(text) == input, "the text decodes to the input");
    return 0;
}
