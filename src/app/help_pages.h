#pragma once
// The help pages shipped with the program: index.html explains the window
// page by page, home.html is the product's home page with the about text.
#include <QString>

namespace corvane {

// The folder holding the pages: next to the program (build tree), or the
// installed share folder. Empty when neither exists.
QString findHelpDir();

} // namespace corvane
