#pragma once
// Operator messages ("IP Error!", "Input error", ...) go through one
// interface: message boxes in the program, a recorder in tests, stderr in
// the terminal front end. A call returns once the operator has answered.
#include <mutex>
#include <string>
#include <vector>

namespace corvane {

class Prompter {
public:
    virtual ~Prompter() = default;
    // An OK box. Blocks the caller until it is dismissed.
    virtual void showMessage(const std::string& text, const std::string& caption = {}) = 0;
    // A Yes/No box; true for Yes.
    virtual bool askYesNo(const std::string& text, const std::string& caption) = 0;
};

// Remembers every message; answers questions with a fixed reply.
class RecordingPrompter : public Prompter {
public:
    void showMessage(const std::string& text, const std::string& caption = {}) override {
        std::lock_guard lock(mutex_);
        messages_.push_back(text);
        captions_.push_back(caption);
    }
    bool askYesNo(const std::string& text, const std::string& caption) override {
        std::lock_guard lock(mutex_);
        questions_.push_back(text);
        return answer_;
    }
    void setAnswer(bool yes) { answer_ = yes; }
    std::vector<std::string> messages() const { std::lock_guard lock(mutex_); return messages_; }
    std::vector<std::string> captions() const { std::lock_guard lock(mutex_); return captions_; }
    std::vector<std::string> questions() const { std::lock_guard lock(mutex_); return questions_; }
    void clear() { std::lock_guard lock(mutex_); messages_.clear(); captions_.clear(); questions_.clear(); }

private:
    mutable std::mutex mutex_;
    std::vector<std::string> messages_, captions_, questions_;
    bool answer_ = true;
};

// Writes messages to standard error; answers No.
class StderrPrompter : public Prompter {
public:
    void showMessage(const std::string& text, const std::string& caption = {}) override;
    bool askYesNo(const std::string& text, const std::string& caption) override;
};

} // namespace corvane
