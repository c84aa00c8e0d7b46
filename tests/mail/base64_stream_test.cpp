// The base64 stream: RFC 2045 text, 76-character lines, carry across writes,
// the position-only seek rules and the closing quad.
#include <gtest/gtest.h>

#include <sstream>

#include "mail/base64_stream.h"
#include "mail/mail_errors.h"

namespace corvane {
namespace {

std::string encodeWhole(const std::string& bytes) {
    std::ostringstream out;
    {
        TBase64EncodingStream s(&out);
        s.Write(bytes);
    }
    return out.str();
}

std::string bytesUpTo(size_t n) {
    std::string s;
    for (size_t i = 0; i < n; ++i) s.push_back(static_cast<char>((i * 37 + 11) & 0xff));
    return s;
}

TEST(MailBase64Stream, MatchesRfc2045ApartFromLineBreaks) {
    struct Case {
        std::string in, out;
    } cases[] = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="},
        {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"},
        {std::string("\xff\xfe\x00", 3), "//4A"},
    };
    for (auto& c : cases) EXPECT_EQ(encodeWhole(c.in), c.out) << c.in;
}

TEST(MailBase64Stream, BreaksLinesAfter76CharactersOnly) {
    const std::string line57 = encodeWhole(bytesUpTo(57));
    ASSERT_EQ(line57.size(), 78u);
    EXPECT_EQ(line57.substr(76), "\r\n");

    const std::string text58 = encodeWhole(bytesUpTo(58));
    EXPECT_EQ(text58.substr(0, 78), line57);
    EXPECT_EQ(text58.size(), 82u); // the closing quad, no line break after it
    EXPECT_EQ(text58.substr(80), "==");

    const std::string text114 = encodeWhole(bytesUpTo(114));
    EXPECT_EQ(text114.size(), 2 * 78u);
    EXPECT_EQ(text114.substr(154), "\r\n");
    EXPECT_EQ(base64Decode(text114), bytesUpTo(114));
}

TEST(MailBase64Stream, PiecesEncodeAsOneWrite) {
    std::ostringstream out;
    {
        TBase64EncodingStream s(&out);
        s.Write("a");
        s.Write("b");
        s.Write("c");
    }
    EXPECT_EQ(out.str(), encodeWhole("abc"));

    // Uneven pieces across line boundaries.
    const std::string all = bytesUpTo(1000);
    std::ostringstream pieces;
    {
        TBase64EncodingStream s(&pieces);
        size_t at = 0, step = 1;
        while (at < all.size()) {
            size_t n = std::min(step, all.size() - at);
            s.Write(all.substr(at, n));
            at += n;
            step = step % 13 + 1;
        }
    }
    EXPECT_EQ(pieces.str(), encodeWhole(all));
}

TEST(MailBase64Stream, SeeksOnlyToAskThePosition) {
    std::ostringstream out;
    TBase64EncodingStream s(&out);
    EXPECT_EQ(s.Write("abc"), 4);
    EXPECT_EQ(s.Position(), 4);
    EXPECT_EQ(s.Size(), 4);
    EXPECT_EQ(s.Seek(4, TBase64EncodingStream::soFromBeginning), 4);
    EXPECT_EQ(s.Seek(0, TBase64EncodingStream::soFromCurrent), 4);
    EXPECT_EQ(s.Seek(0, TBase64EncodingStream::soFromEnd), 4);
    for (auto [offset, origin] : {std::pair<int, int>{0, 0}, {1, 1}, {-1, 2}, {5, 0}}) {
        try {
            s.Seek(offset, static_cast<std::uint16_t>(origin));
            ADD_FAILURE() << "seek " << offset << " from " << origin << " did not throw";
        } catch (const EStreamError& e) {
            EXPECT_STREQ(e.what(), "Invalid stream operation");
        }
    }
    char buf[4];
    try {
        s.Read(buf, 4);
        ADD_FAILURE() << "Read did not throw";
    } catch (const EStreamError& e) {
        EXPECT_STREQ(e.what(), "Invalid stream operation");
    }
}

TEST(MailBase64Stream, EmptyStreamWritesNothing) {
    std::ostringstream out;
    { TBase64EncodingStream s(&out); }
    EXPECT_EQ(out.str(), "");
}

// A target whose every write fails.
class BrokenBuf : public std::streambuf {
protected:
    int_type overflow(int_type) override { return traits_type::eof(); }
    std::streamsize xsputn(const char*, std::streamsize) override { return 0; }
};

TEST(MailBase64Stream, FailingTargetRestartsTheCountWithoutThrowing) {
    BrokenBuf broken;
    std::ostream out(&broken);
    TBase64EncodingStream s(&out);
    EXPECT_EQ(s.Write("abcdef"), 0);
    EXPECT_EQ(s.Position(), 0);
}

} // namespace
} // namespace corvane
