#pragma once
// Operator messages ("IP Error!", "Input error", ...) go through one
// interface: message boxes in the program, a recorder in tests, stderr in
// the terminal front end. A call returns once the operator has answered.
#include <mutex>
#include <stop_token>
#include <string>
#include <vector>

namespace corvane {

class Prompter {
public:
    virtual ~Prompter() = default;
    // An OK box for something that went wrong (the operator's input, a
    // file, a server). Blocks the caller until it is dismissed.
    virtual void showMessage(const std::string& text, const std::string& caption = {}) = 0;
    // An OK box that reports, with nothing wrong (a test mail's reply).
    virtual void showInformation(const std::string& text, const std::string& caption = {}) {
        showMessage(text, caption);
    }
    // A Yes/No box; true for Yes.
    virtual bool askYesNo(const std::string& text, const std::string& caption) = 0;
    // The OK box a job shows: the job waits for it, but gives up when
    // `stop` is requested, so stopping the job never waits for the operator.
    virtual void showMessageFromJob(const std::string& text, const std::string& caption, std::stop_token stop) {
        showMessage(text, caption);
    }
};

// What a job holds to ask the operator: every box it shows gives up when
// `stop` is requested.
class JobPrompter : public Prompter {
public:
    JobPrompter(Prompter& operatorBoxes, std::stop_token stop) : inner_(operatorBoxes), stop_(std::move(stop)) {}
    void showMessage(const std::string& text, const std::string& caption = {}) override {
        inner_.showMessageFromJob(text, caption, stop_);
    }
    bool askYesNo(const std::string& text, const std::string& caption) override {
        return inner_.askYesNo(text, caption);
    }

private:
    Prompter& inner_;
    std::stop_token stop_;
};

// Writes messages to standard error; answers No.
class StderrPrompter : public Prompter {
public:
    void showMessage(const std::string& text, const std::string& caption = {}) override;
    bool askYesNo(const std::string& text, const std::string& caption) override;
};

} // namespace corvane
