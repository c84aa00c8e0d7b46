#pragma once
// Names and version the window, the about box and the command line show.
#include "corvane/version.h"

namespace corvane {

inline constexpr const char* kProductName = "Corvane";
inline constexpr const char* kProductVersion = CORVANE_VERSION;
inline constexpr const char* kWindowCaption = "Corvane V" CORVANE_VERSION " (K)";
inline constexpr const char* kTitleText = "Corvane Ver " CORVANE_VERSION;
// The instance lock: a second start while it is held ends silently.
inline constexpr const char* kInstanceName = "corvane2002";

} // namespace corvane
