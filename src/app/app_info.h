#pragma once
// Names and version the window, the about box and the command line show.
#include "corvane/version.h"

namespace corvane {

inline constexpr const char* kProductName = "Corvane";
inline constexpr const char* kProductVersion = CORVANE_VERSION;
// The instance lock: a second start while it is held ends silently.
inline constexpr const char* kInstanceName = "corvane2002";

} // namespace corvane
