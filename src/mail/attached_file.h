#pragma once
// The attachments of a mail message. Each item turns its bytes (Data, or
// else the file FileName) into base64 lines of 76 characters for the
// multipart body.
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace corvane {

class MailAttachment {
public:
    std::string AttachmentName;            // name= and filename= of the part
    std::string FileName;                  // file to attach when Data is empty
    std::vector<std::string> EncodedLines; // base64 text, one line per item
    std::string Data;                      // the attachment's bytes
    std::string ContentType;               // media type of the part; empty by default

    // Fills EncodedLines (replacing what was there) with the base64 form of
    // Data when it holds any byte, else of the file FileName, which is then
    // also loaded into Data. The text passes through a private temporary
    // file (mkstemp in the temp directory, removed at once). An unreadable
    // file or temporary file throws EFileStreamError. `processMessages`,
    // when set, runs once per 1024-byte block so a window stays responsive.
    void Encode(const std::function<void()>& processMessages = {});
};

// An ordered collection that owns its items.
class MailAttachments {
public:
    MailAttachment& Add();                  // appends a new, empty item
    MailAttachment& Items(std::size_t index); // 0-based; std::out_of_range past the end
    const MailAttachment& Items(std::size_t index) const;
    std::size_t Count() const { return items_.size(); }
    void Delete(std::size_t index);
    void Clear() { items_.clear(); }

private:
    std::vector<std::unique_ptr<MailAttachment>> items_;
};

} // namespace corvane
