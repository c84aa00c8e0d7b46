#pragma once
// Fontconfig reads its configuration and font caches (several
// milliseconds) the first time a widget measures text, in the middle of
// building the window. Started on a thread of its own as the program
// starts, that work runs beside the X connection and the style set-up
// instead of after them; Qt's own later call then finds it done.
#include <thread>

namespace corvane {

class FontConfigWarmup {
public:
    FontConfigWarmup();
    ~FontConfigWarmup(); // waits for the thread, which is long done by then

    FontConfigWarmup(const FontConfigWarmup&) = delete;
    FontConfigWarmup& operator=(const FontConfigWarmup&) = delete;

private:
    std::thread thread_;
};

} // namespace corvane
