#include "attached_file.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <stdexcept>
#include <streambuf>
#include <unistd.h>

#include "base64_stream.h"
#include "mail_errors.h"
#include "mail_util.h"

namespace corvane {
namespace {

constexpr size_t kBlock = 1024;

// Closes a descriptor on every path.
struct Fd {
    int fd = -1;
    ~Fd() {
        if (fd >= 0) ::close(fd);
    }
};

// An output buffer straight onto a file descriptor; a failed write makes
// the stream bad, which the encoder notices.
class FdBuf : public std::streambuf {
public:
    explicit FdBuf(int fd) : fd_(fd) {}

protected:
    std::streamsize xsputn(const char* s, std::streamsize n) override {
        std::streamsize done = 0;
        while (done < n) {
            ssize_t w = ::write(fd_, s + done, static_cast<size_t>(n - done));
            if (w < 0 && errno == EINTR) continue;
            if (w <= 0) return done;
            done += w;
        }
        return done;
    }
    int_type overflow(int_type c) override {
        if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
        char ch = traits_type::to_char_type(c);
        return xsputn(&ch, 1) == 1 ? c : traits_type::eof();
    }

private:
    int fd_;
};

std::string fileError(const std::string& what, const std::string& path, int err) {
    return what + " \"" + path + "\". " + std::strerror(err);
}

// Reads up to `size` bytes, retrying short reads, so only the end of the
// source gives fewer than asked.
ssize_t readBlock(int fd, char* buf, size_t size) {
    size_t got = 0;
    while (got < size) {
        ssize_t n = ::read(fd, buf + got, size - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return -1;
        if (n == 0) break;
        got += static_cast<size_t>(n);
    }
    return static_cast<ssize_t>(got);
}

} // namespace

void MailAttachment::Encode(const std::function<void()>& processMessages) {
    const bool fromData = !Data.empty();
    Fd source;
    if (!fromData) {
        source.fd = ::open(FileName.c_str(), O_RDONLY | O_CLOEXEC);
        if (source.fd < 0) throw EFileStreamError(fileError("Cannot open file", FileName, errno));
    }

    // A private temporary file: unique name, mode 0600, and unlinked at
    // once, so nothing in the shared folder can be planted or left behind.
    std::string pattern;
    try {
        pattern = (std::filesystem::temp_directory_path() / "mox_b64e.XXXXXX").string();
    } catch (const std::exception&) {
        pattern = "/tmp/mox_b64e.XXXXXX";
    }
    Fd temp;
    temp.fd = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (temp.fd < 0) throw EFileStreamError(fileError("Cannot create file", pattern, errno));
    ::unlink(pattern.c_str());

    std::string loaded;
    {
        FdBuf buf(temp.fd);
        std::ostream out(&buf);
        TBase64EncodingStream encoder(&out);
        char block[kBlock];
        size_t offset = 0;
        for (;;) {
            if (processMessages) processMessages();
            size_t n;
            if (fromData) {
                n = std::min(kBlock, Data.size() - offset);
                std::memcpy(block, Data.data() + offset, n);
                offset += n;
            } else {
                ssize_t r = readBlock(source.fd, block, kBlock);
                if (r < 0) throw EFileStreamError(fileError("Cannot read file", FileName, errno));
                n = static_cast<size_t>(r);
                loaded.append(block, n);
            }
            encoder.Write(block, static_cast<std::int32_t>(n));
            if (n < kBlock) break;
        }
        encoder.Finish();
        out.flush();
        if (!out) throw EFileStreamError(fileError("Cannot write file", pattern, EIO));
    }

    std::string text;
    if (::lseek(temp.fd, 0, SEEK_SET) != 0)
        throw EFileStreamError(fileError("Cannot read file", pattern, errno));
    char block[4096];
    for (;;) {
        ssize_t n = readBlock(temp.fd, block, sizeof block);
        if (n < 0) throw EFileStreamError(fileError("Cannot read file", pattern, errno));
        text.append(block, static_cast<size_t>(n));
        if (static_cast<size_t>(n) < sizeof block) break;
    }
    EncodedLines = splitCrlf(text);
    if (!fromData) Data = std::move(loaded);
}

MailAttachment& MailAttachments::Add() {
    items_.push_back(std::make_unique<MailAttachment>());
    return *items_.back();
}

MailAttachment& MailAttachments::Items(std::size_t index) {
    if (index >= items_.size()) throw std::out_of_range("List index out of bounds");
    return *items_[index];
}

const MailAttachment& MailAttachments::Items(std::size_t index) const {
    if (index >= items_.size()) throw std::out_of_range("List index out of bounds");
    return *items_[index];
}

void MailAttachments::Delete(std::size_t index) {
    if (index >= items_.size()) throw std::out_of_range("List index out of bounds");
    items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(index));
}

} // namespace corvane
