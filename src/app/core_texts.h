#pragma once
// Texts the Qt-free core hands to the window (refusals, grid headers, box
// names). The core keeps them English, as its logs and the
// command line need; the window shows them through shownText(), which
// finds the fixed ones in the program's translation under the context
// "corvane" and passes any other text (one with a host or a number in
// it) as it is.
#include <string>

#include <QString>

namespace corvane {

QString shownText(const std::string& coreText);
QString shownText(const char* coreText);

} // namespace corvane
