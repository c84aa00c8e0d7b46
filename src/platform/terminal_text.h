#pragma once
// Text that came from a peer (a server's greeting, an SMTP reply), made
// safe to print on a terminal: a peer must not be able to move the cursor,
// clear the screen, retitle the window or recolour what follows.
#include <string>
#include <string_view>

namespace corvane {

// `text` with every control character shown as \xNN (two lower-case hex
// digits) except tab, line feed and a carriage return that ends a line
// (CR LF). Control characters are C0, DEL and C1, the last both as UTF-8
// (U+0080 to U+009F) and as single bytes outside a UTF-8 sequence, since
// an 8-bit terminal acts on those. All other bytes pass unchanged.
std::string terminalText(std::string_view text);

} // namespace corvane
