#pragma once
// Exceptions of the mail components. Every one is a std::runtime_error whose
// what() is the text to show; catch EMailError to catch them all. None of
// them ever carries a user name or password.
#include <stdexcept>
#include <string>

namespace corvane {

class EMailError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Misuse of the SMTP client: "Not connected.", "\"From\" field not
// specified.", "\"SendTo\" field not specified.".
class EMoxSMTPError : public EMailError {
public:
    using EMailError::EMailError;
};

// A message that cannot be composed: "\"From\" address not complete.".
class EMoxMsgError : public EMailError {
public:
    using EMailError::EMailError;
};

// A carriage return or line feed inside an address, header field or command
// argument. Refused before anything goes on the wire, because it would
// start a new command or header there.
class ELineBreakError : public EMailError {
public:
    using EMailError::EMailError;
};

// The connection failed after it was open: the server closed it, no
// complete reply came within TimeOut, or a send or receive failed.
class ESocketError : public EMailError {
public:
    using EMailError::EMailError;
};

// The caller's stop token was triggered during a session; the connection
// has been closed without QUIT and nothing was reported through OnError.
class ESmtpStopped : public EMailError {
public:
    ESmtpStopped() : EMailError("The mail session was stopped.") {}
};

// "Invalid stream operation": reading from, or seeking in, the forward-only
// base64 stream.
class EStreamError : public EMailError {
public:
    using EMailError::EMailError;
};

// An attachment file or temporary file that cannot be opened or written.
class EFileStreamError : public EMailError {
public:
    using EMailError::EMailError;
};

} // namespace corvane
