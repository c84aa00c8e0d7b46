#pragma once
// TBase64EncodingStream: a forward-only output stream. Bytes written to it
// come out on the target stream as base64 text (RFC 2045 alphabet) in lines
// of 76 characters, each followed by "\r\n". Bytes that do not yet make a
// group of three wait in a carry buffer, so writing a sequence in pieces of
// any size gives the same text as writing it at once. The closing quad of a
// partial last group is written by Finish() or the destructor; it is never
// followed by "\r\n".
#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>

namespace corvane {

class TBase64EncodingStream {
public:
    enum Origin : std::uint16_t { soFromBeginning = 0, soFromCurrent = 1, soFromEnd = 2 };

    // `target` is not owned and must outlive this stream (or Finish() must
    // have run); nullptr discards the closing quad.
    explicit TBase64EncodingStream(std::ostream* target);
    ~TBase64EncodingStream();
    TBase64EncodingStream(const TBase64EncodingStream&) = delete;
    TBase64EncodingStream& operator=(const TBase64EncodingStream&) = delete;

    // Encodes `count` bytes and returns the output count. A target that fails
    // does not raise here: the count restarts at 0, 0 is returned and the
    // bytes not yet encoded are dropped (the text is then incomplete).
    // The counts are 64-bit, so streams past 2 GB of text keep their line
    // breaks and a true count.
    std::int64_t Write(const void* buffer, std::int32_t count);
    std::int64_t Write(std::string_view bytes);

    // Always throws EStreamError "Invalid stream operation".
    [[noreturn]] std::int32_t Read(void* buffer, std::int32_t count);

    // Only asks where the stream is: origin 1 or 2 with offset 0, or origin
    // 0 with offset equal to the output count, return the output count.
    // Anything else throws EStreamError "Invalid stream operation".
    std::int64_t Seek(std::int64_t offset, std::uint16_t origin);

    // Position and size both read as the output count: the base64
    // characters written for complete groups, line breaks not counted.
    std::int64_t Position() { return Seek(0, soFromCurrent); }
    std::int64_t Size() { return Seek(0, soFromEnd); }

    // Writes the closing quad now (once); the destructor then writes nothing.
    void Finish();

private:
    std::ostream* target_;
    std::string carry_; // 0 to 2 bytes waiting for a complete group
    std::int64_t inputTotal_ = 0;
    std::int64_t outputCount_ = 0;
    bool finished_ = false;
};

// The base64 form of `bytes` in one piece, without line breaks.
std::string base64Encode(std::string_view bytes);

// The bytes of a base64 text; characters outside the alphabet (line
// breaks) are skipped. For tests and tools.
std::string base64Decode(std::string_view text);

} // namespace corvane
