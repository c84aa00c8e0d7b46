#pragma once
// Standard output of corvane-cli: line by line on a terminal, where the
// operator watches it; fully buffered into a pipe or a file, where a write
// call per line would cost more than the work behind it. Whatever is
// buffered goes out when the command ends (normally or after Ctrl-C).
namespace corvane::cli {

// Chooses the buffering once, before anything is printed.
void setUpStandardOutput();
// True when standard output is a terminal.
bool outputIsTerminal();
// Flushes standard output on a terminal only: a command that prints as it
// goes calls this where a watching operator should see the lines.
void flushForTerminal();

} // namespace corvane::cli
