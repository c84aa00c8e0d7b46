#pragma once
// A scripted SMTP server on a loopback ephemeral port for exact dialogue
// tests. It records every line the client sends and answers each command
// with a default reply unless the test's responder supplies another.
// Replies may hold several lines; "<pause>" inside a reply splits it into
// separate sends with a short pause, so a reply arrives in pieces.
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace corvane::test {

class ScriptedSmtpPeer {
public:
    // Special replies of a responder.
    static inline const std::string kSilent = "<silent>"; // answer nothing
    static inline const std::string kClose = "<close>";   // close the connection

    // Gets each command line (without line end); nullopt means the default.
    using Responder = std::function<std::optional<std::string>(const std::string& line)>;

    explicit ScriptedSmtpPeer(std::string greeting = "220 peer ready\r\n", Responder responder = {});
    ~ScriptedSmtpPeer();
    ScriptedSmtpPeer(const ScriptedSmtpPeer&) = delete;
    ScriptedSmtpPeer& operator=(const ScriptedSmtpPeer&) = delete;

    std::uint16_t port() const { return port_; }

    // Every line received, in order, command and data lines alike.
    std::vector<std::string> lines() const;
    // Only the command lines (outside DATA).
    std::vector<std::string> commands() const;
    // The data lines of each transaction, without the final ".".
    std::vector<std::vector<std::string>> messages() const;
    // Waits until the client has closed its connection; false on time-out.
    bool waitClosed(std::chrono::milliseconds limit);
    int connections() const;

private:
    void run();
    void serve(int fd);
    std::string defaultReply(const std::string& line);

    std::string greeting_;
    Responder responder_;
    int listenFd_ = -1;
    std::uint16_t port_ = 0;
    std::thread thread_;
    mutable std::mutex lock_;
    std::condition_variable changed_;
    bool stopping_ = false;
    bool closed_ = false;
    int connections_ = 0;
    int authStep_ = 0;
    bool inData_ = false;
    std::vector<std::string> lines_;
    std::vector<std::string> commands_;
    std::vector<std::vector<std::string>> messages_;
};

} // namespace corvane::test
