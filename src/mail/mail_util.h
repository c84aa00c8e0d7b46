#pragma once
// Helpers of the mail components: the Date header, Message-Id and boundary
// texts, the address routines of the SMTP client and the line-break guard.
#include <chrono>
#include <ctime>
#include <string>
#include <string_view>
#include <vector>

namespace corvane {

// "Mon, 1 Jan 2024 00:00:00 +0100": English names whatever the locale, day
// and year without leading zeros, two-digit time, then FormatZoneOffset of
// the local zone at `when`.
std::string FormatMailDate(std::chrono::system_clock::time_point when);
// The same for a broken-down local time and its offset east of UTC.
std::string FormatMailDate(const std::tm& local, long utcOffsetSeconds);

// "GMT" for UTC, else "+hhmm" east of UTC or "-hhmm" west (+0530, -0500).
std::string FormatZoneOffset(long utcOffsetSeconds);
// The local zone now.
std::string FormatZoneOffset();

// "<MOX.2024.03.05.abcdefghijklmnop@Domain>": today's local date and 16
// letters from a to t.
std::string MakeMessageId(const std::string& domain);
// "--_MOX_bound_" and 12 letters from a to y.
std::string MakeBoundary();

// Exactly four "."-separated decimal numbers, each 0 to 255.
bool IsDottedAddress(std::string_view s);
// The IPv6 address a server text names (bracketed or not; without its
// zone), in canonical text; empty for any other text.
std::string Ipv6LiteralText(std::string_view s);
// The address of a mailbox text: comments in parentheses dropped, blanks
// and control characters trimmed, the part inside <...> when present.
std::string ExtractAddress(std::string s);
// The addresses of a comma-separated list: spaces and quoted display names
// removed, lower-cased, each piece through ExtractAddress. Empty pieces
// give empty addresses; an all-blank text gives an empty list.
std::vector<std::string> SplitAddressList(std::string s);

// True when `s` holds a carriage return or line feed.
bool HasLineBreak(std::string_view s);
// Throws ELineBreakError naming `field` when `value` holds a line break.
// The value itself is never put into the message.
void RefuseLineBreak(std::string_view field, std::string_view value);

// Throws EMoxSMTPError naming `field` when an envelope address holds a
// control character or an angle bracket: either would change the MAIL FROM
// or RCPT TO command it goes into. The address itself is not repeated.
void RefuseBadAddress(std::string_view field, std::string_view address);

// The lines of `text`, split at "\r\n"; no empty last line.
std::vector<std::string> splitCrlf(const std::string& text);

} // namespace corvane
