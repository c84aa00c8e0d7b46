#pragma once
// When the desktop's opener could not open a file (no program for it), a
// file that is there is shown in the program's own read-only viewer; one
// that is not is named in a box with its full path.
#include <string>

class QObject;

namespace corvane {

class DesktopOpener;
class Prompter;

std::string openFailureText(const std::string& target);

// From now on each failure of `opener` shows the viewer (owned by
// `uiObject`'s window when it is a widget) or a box through `prompter`, on
// the thread of `uiObject` (the opener reports from a background thread).
void reportOpenFailures(DesktopOpener& opener, Prompter& prompter, QObject* uiObject);

} // namespace corvane
