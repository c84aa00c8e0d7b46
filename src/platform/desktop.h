#pragma once
// Desktop services: opening a file or address with the desktop's opener,
// and the short alert tone. Interfaces so tests can put fakes in.
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace corvane {

class Opener {
public:
    virtual ~Opener() = default;
    // Opens a file in its editor or an address in the browser. False when
    // no opener could be started.
    virtual bool open(const std::string& target) = 0;
};

// Starts xdg-open with an argument vector (never through a shell) and reaps it.
class DesktopOpener : public Opener {
public:
    // Told, on a background thread, about a target the opener could not
    // open (xdg-open ended with a failure: no program for the file, the
    // file missing, the program failing). Not called once this is gone.
    using FailureHandler = std::function<void(const std::string& target)>;

    DesktopOpener();
    ~DesktopOpener() override;
    void onFailure(FailureHandler handler);

    bool open(const std::string& target) override;

private:
    struct Shared;
    std::shared_ptr<Shared> shared_;
};

class Tone {
public:
    virtual ~Tone() = default;
    // A 500 Hz tone of 100 ms.
    virtual void beep() = 0;
};

// Plays the tone through the sound server (paplay, pw-play or aplay);
// where none is there, calls `fallback` (the desktop bell), or rings the
// terminal bell when no fallback is set.
class SoundTone : public Tone {
public:
    using Fallback = void (*)();
    explicit SoundTone(Fallback fallback = nullptr) : fallback_(fallback) {}
    void beep() override;

private:
    Fallback fallback_;
};

// Starts `argv[0]` found on PATH with the given arguments, without a shell,
// optionally writing `input` to its standard input; the child is reaped in
// the background. False when it could not be started.
bool spawnDetached(const std::vector<std::string>& argv, const std::string& input = {});
// The same, and `ended` is called on the reaping thread with the child's
// exit code (128 + the signal number when a signal ended it).
bool spawnDetached(const std::vector<std::string>& argv, const std::string& input,
                   std::function<void(int exitCode)> ended);
// Whether a program of that name is on PATH.
bool onPath(const std::string& program);

} // namespace corvane
