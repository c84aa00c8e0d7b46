#pragma once
// Text that came from a peer (a server's greeting, an SMTP reply), made
// safe to print on a terminal: a peer must not be able to move the cursor,
// clear the screen, retitle the window or recolour what follows.
#include <string>
#include <string_view>

namespace corvane {

// `text` with every control character shown as \xNN (two lower-case hex
// digits) except tab, line feed and a carriage return that ends a line
// (CR LF). Control characters are C0, DEL and C1 (U+0080 to U+009F), and
// the bidirectional formatting characters (U+061C, U+200E, U+200F, U+202A
// to U+202E, U+2066 to U+2069), which can make a line read in an order
// other than the one its bytes have. Every byte outside a well-formed UTF-8
// sequence is escaped too: an 8-bit terminal acts on 0x80 to 0x9f, and a
// stray byte can swallow the ones after it. All other text passes unchanged.
// `oneLine` is for a field of a line, such as a host text in a list: tab,
// line feed and carriage return are escaped too, so it cannot break the line.
std::string terminalText(std::string_view text, bool oneLine = false);

} // namespace corvane
