#include "base64_stream.h"

#include <algorithm>

#include "mail_errors.h"

namespace corvane {
namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr int kQuadsPerLine = 19; // 76 characters

void encodeGroup(const unsigned char* b, char* out) {
    out[0] = kAlphabet[b[0] >> 2];
    out[1] = kAlphabet[((b[0] & 3) << 4) | (b[1] >> 4)];
    out[2] = kAlphabet[((b[1] & 15) << 2) | (b[2] >> 6)];
    out[3] = kAlphabet[b[2] & 63];
}

// The quad of a last group of 1 or 2 bytes, with "=" fill.
std::string closingQuad(std::string_view rest) {
    if (rest.empty()) return {};
    unsigned char b[3] = {static_cast<unsigned char>(rest[0]),
                          static_cast<unsigned char>(rest.size() > 1 ? rest[1] : 0), 0};
    char out[4];
    encodeGroup(b, out);
    if (rest.size() == 1) out[2] = '=';
    out[3] = '=';
    return std::string(out, 4);
}

} // namespace

TBase64EncodingStream::TBase64EncodingStream(std::ostream* target) : target_(target) {}

TBase64EncodingStream::~TBase64EncodingStream() {
    try {
        Finish();
    } catch (...) {
        // a destructor must not throw; the text is incomplete
    }
}

std::int64_t TBase64EncodingStream::Write(std::string_view bytes) {
    // Pieces below 2 GB each, so any size goes through the 32-bit count.
    constexpr size_t kPiece = 1u << 30;
    std::int64_t out = outputCount_;
    for (size_t at = 0; at < bytes.size(); at += kPiece) {
        const size_t n = std::min(kPiece, bytes.size() - at);
        out = Write(bytes.data() + at, static_cast<std::int32_t>(n));
        if (out == 0 && n > 0) return 0;
    }
    return out;
}

std::int64_t TBase64EncodingStream::Write(const void* buffer, std::int32_t count) {
    if (count <= 0) return outputCount_;
    inputTotal_ += count;
    carry_.append(static_cast<const char*>(buffer), static_cast<size_t>(count));
    try {
        size_t at = 0;
        char quad[4];
        for (; carry_.size() - at >= 3; at += 3) {
            encodeGroup(reinterpret_cast<const unsigned char*>(carry_.data() + at), quad);
            if (!target_ || !target_->write(quad, 4)) throw EStreamError("target failed");
            outputCount_ += 4;
            if (outputCount_ % (4 * kQuadsPerLine) == 0 && !target_->write("\r\n", 2))
                throw EStreamError("target failed");
        }
        carry_.erase(0, at);
    } catch (...) {
        carry_.clear();
        outputCount_ = 0;
        return 0;
    }
    return outputCount_;
}

std::int32_t TBase64EncodingStream::Read(void*, std::int32_t) {
    throw EStreamError("Invalid stream operation");
}

std::int64_t TBase64EncodingStream::Seek(std::int64_t offset, std::uint16_t origin) {
    const bool query = ((origin == soFromCurrent || origin == soFromEnd) && offset == 0) ||
                       (origin == soFromBeginning && offset == outputCount_);
    if (!query) throw EStreamError("Invalid stream operation");
    return outputCount_;
}

void TBase64EncodingStream::Finish() {
    if (finished_) return;
    finished_ = true;
    // The carry holds the last inputTotal mod 3 bytes.
    const std::string quad = closingQuad(carry_);
    carry_.clear();
    if (target_ && !quad.empty()) target_->write(quad.data(), 4);
}

std::string base64Encode(std::string_view bytes) {
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    char quad[4];
    size_t at = 0;
    for (; bytes.size() - at >= 3; at += 3) {
        encodeGroup(reinterpret_cast<const unsigned char*>(bytes.data() + at), quad);
        out.append(quad, 4);
    }
    out += closingQuad(bytes.substr(at));
    return out;
}

std::string base64Decode(std::string_view text) {
    std::string out;
    unsigned int bits = 0;
    int have = 0;
    for (char c : text) {
        int v;
        if (c >= 'A' && c <= 'Z') v = c - 'A';
        else if (c >= 'a' && c <= 'z') v = c - 'a' + 26;
        else if (c >= '0' && c <= '9') v = c - '0' + 52;
        else if (c == '+') v = 62;
        else if (c == '/') v = 63;
        else continue;
        bits = (bits << 6) | static_cast<unsigned int>(v);
        have += 6;
        if (have >= 8) {
            have -= 8;
            out.push_back(static_cast<char>((bits >> have) & 0xff));
        }
    }
    return out;
}

} // namespace corvane
