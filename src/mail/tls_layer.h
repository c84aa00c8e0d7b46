#pragma once
// TLS over an open, non-blocking TCP connection, for the SMTP client's
// STARTTLS and TLS from the first byte. OpenSSL works on two memory
// buffers and this layer moves the bytes between them and the socket, so
// every wait is the caller's poll (deadline, stop request, window pump)
// and no write can raise SIGPIPE.
//
// The server's certificate is always verified against OpenSSL's default
// trust store (SSL_CERT_FILE and SSL_CERT_DIR move it), and its name
// against the host the operator gave (a dotted address against the
// certificate's IP entries). There is no way to turn that off.
#include <memory>
#include <string>
#include <string_view>

#include "smtp_socket.h"

namespace corvane {

class TlsLayer {
public:
    TlsLayer();
    ~TlsLayer();
    TlsLayer(const TlsLayer&) = delete;
    TlsLayer& operator=(const TlsLayer&) = delete;

    // Runs the client handshake on fd for the server `host`. On Failed,
    // `why` says what went wrong in words (certificate, name, protocol).
    IoStatus handshake(int fd, const std::string& host, const IoContext& io, int& error, std::string& why);

    // Encrypts and sends all of `bytes`.
    IoStatus send(int fd, std::string_view bytes, const IoContext& io, int& error);
    // Receives up to `size` decrypted bytes (at least one).
    IoStatus receive(int fd, char* buffer, size_t size, size_t& got, const IoContext& io, int& error);

    // Sends the closing alert if the socket takes it at once; never waits.
    void closeNotify(int fd);

    // The negotiated protocol, such as "TLSv1.3"; empty before the handshake.
    std::string protocol() const;

private:
    struct State;
    IoStatus flush(int fd, const IoContext& io, int& error);
    IoStatus fill(int fd, const IoContext& io, int& error);
    std::unique_ptr<State> s_;
};

} // namespace corvane
