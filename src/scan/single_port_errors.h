#pragma once
// Socket errors as the single-port page reports them: Windows Sockets
// error numbers, which operators know from the original tool, and the
// texts of the four it explains.
namespace corvane {

// The Windows Sockets number nearest to a POSIX errno (ECONNREFUSED 10061,
// ETIMEDOUT 10060, ...); 10107 (a system call failed) for one without a
// counterpart.
int singlePortErrorCode(int posixErrno);

// The same for a getaddrinfo failure (EAI_NONAME 11001, EAI_AGAIN 11002, ...).
int winsockLookupErrorCode(int addrinfoError, int posixErrno);

// "Network is down" (10050), "Network is unreachable" (10051), "Connection
// refused" (10061), "No route to host" (10065); null for every other code.
const char* winsockErrorText(int code);

} // namespace corvane
