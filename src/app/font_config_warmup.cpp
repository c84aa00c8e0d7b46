#include "font_config_warmup.h"

#include <fontconfig/fontconfig.h>

namespace corvane {

// FcInit is safe to call from any thread and more than once: the first
// finished configuration becomes the current one for every later caller.
FontConfigWarmup::FontConfigWarmup() : thread_([] { FcInit(); }) {}

FontConfigWarmup::~FontConfigWarmup() {
    if (thread_.joinable()) thread_.join();
}

} // namespace corvane
