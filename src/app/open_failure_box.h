#pragma once
// When the desktop's opener could not open a file (no program for it, the
// file missing), the operator is told so in a box that gives the file's
// full path, so they can open it themselves.
#include <string>

class QObject;

namespace corvane {

class DesktopOpener;
class Prompter;

std::string openFailureText(const std::string& target);

// From now on each failure of `opener` shows a box through `prompter`, on
// the thread of `uiObject` (the opener reports from a background thread).
void reportOpenFailures(DesktopOpener& opener, Prompter& prompter, QObject* uiObject);

} // namespace corvane
