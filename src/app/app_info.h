#pragma once
// Names and version the window, the about box and the command line show.
namespace corvane {

inline constexpr const char* kProductName = "Corvane";
inline constexpr const char* kProductVersion = "2.6";
inline constexpr const char* kWindowCaption = "Corvane V2.6 (K)";
inline constexpr const char* kTitleText = "Corvane Ver 2.6";
// The instance lock: a second start while it is held ends silently.
inline constexpr const char* kInstanceName = "corvane2002";

} // namespace corvane
