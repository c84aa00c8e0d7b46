#pragma once
// Descriptions of the services registered on each TCP and UDP port, as the
// scan lists show them. The tables are compiled in, shared and read-only, so
// any thread may read them at any time.
#include <string_view>

namespace corvane {

// The entry for `port` exactly as stored, leading and trailing blanks
// included; empty for a port without an entry, for port 0 and for any
// number outside 1 to 65535. Constant time.
std::string_view TcpPortDesc(long port);
std::string_view UdpPortDesc(long port);

// Makes the tables ready. They are built into the program, so this costs
// nothing; it stays for the window's creation sequence, which calls it once.
void FillPortTables();

// Number of filled entries in each table.
int filledTcpPortEntries();
int filledUdpPortEntries();

} // namespace corvane
