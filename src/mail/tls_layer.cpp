#include "tls_layer.h"

#include <cerrno>
#include <chrono>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>
#include <sys/socket.h>

#include "mail_util.h"

namespace corvane {
namespace {

constexpr size_t kChunk = 16 * 1024;

// The newest OpenSSL error in words, or `fallback` when there is none.
std::string sslError(const char* fallback) {
    unsigned long code = ERR_peek_last_error();
    ERR_clear_error();
    if (code == 0) return fallback;
    const char* reason = ERR_reason_error_string(code);
    return reason ? std::string(reason) : std::string(fallback);
}

// A server that keeps sending records that carry no data for the reader
// (session tickets, say) never makes a read wait, so the reply deadline
// and the stop request are looked at on every pass of a read loop, not
// only while waiting; a window's pump runs there too.
IoStatus passCheck(const IoContext& io) {
    if (io.pump && *io.pump) (*io.pump)();
    if (io.stop.stop_requested()) return IoStatus::Stopped;
    if (std::chrono::steady_clock::now() >= io.deadline) return IoStatus::Timeout;
    return IoStatus::Ok;
}

} // namespace

struct TlsLayer::State {
    SSL_CTX* ctx = nullptr;
    SSL* ssl = nullptr;
    BIO* in = nullptr;  // bytes from the server, for OpenSSL to read
    BIO* out = nullptr; // bytes OpenSSL wrote, for the server
    ~State() {
        if (ssl) SSL_free(ssl); // frees both buffers
        if (ctx) SSL_CTX_free(ctx);
    }
};

TlsLayer::TlsLayer() : s_(std::make_unique<State>()) {}
TlsLayer::~TlsLayer() = default;

IoStatus TlsLayer::flush(int fd, const IoContext& io, int& error) {
    char chunk[kChunk];
    for (;;) {
        const int n = BIO_read(s_->out, chunk, sizeof chunk);
        if (n <= 0) return IoStatus::Ok;
        IoStatus st = sendAllFd(fd, std::string_view(chunk, static_cast<size_t>(n)), io, error);
        if (st != IoStatus::Ok) return st;
    }
}

IoStatus TlsLayer::fill(int fd, const IoContext& io, int& error) {
    char chunk[kChunk];
    size_t got = 0;
    IoStatus st = receiveFd(fd, chunk, sizeof chunk, got, io, error);
    if (st != IoStatus::Ok) return st;
    BIO_write(s_->in, chunk, static_cast<int>(got));
    return IoStatus::Ok;
}

IoStatus TlsLayer::handshake(int fd, const std::string& host, const IoContext& io, int& error,
                             std::string& why) {
    error = 0;
    why.clear();
    auto failed = [&](std::string text) {
        why = std::move(text);
        error = EPROTO;
        return IoStatus::Failed;
    };
    if (host.empty()) return failed("no server name to check the certificate against");
    State& s = *s_;
    s.ctx = SSL_CTX_new(TLS_client_method());
    if (!s.ctx) return failed(sslError("TLS is not available"));
    SSL_CTX_set_min_proto_version(s.ctx, TLS1_2_VERSION);
    // The system's trust store; SSL_CERT_FILE and SSL_CERT_DIR move it.
    SSL_CTX_set_default_verify_paths(s.ctx);
    SSL_CTX_set_verify(s.ctx, SSL_VERIFY_PEER, nullptr);
    s.ssl = SSL_new(s.ctx);
    s.in = BIO_new(BIO_s_mem());
    s.out = BIO_new(BIO_s_mem());
    if (!s.ssl || !s.in || !s.out) {
        if (s.in) BIO_free(s.in);
        if (s.out) BIO_free(s.out);
        s.in = s.out = nullptr;
        return failed(sslError("TLS is not available"));
    }
    SSL_set_bio(s.ssl, s.in, s.out);
    SSL_set_connect_state(s.ssl);
    X509_VERIFY_PARAM* param = SSL_get0_param(s.ssl);
    if (IsDottedAddress(host)) {
        X509_VERIFY_PARAM_set1_ip_asc(param, host.c_str());
    } else {
        SSL_set_tlsext_host_name(s.ssl, host.c_str());
        SSL_set_hostflags(s.ssl, X509_CHECK_FLAG_NO_PARTIAL_WILDCARDS);
        SSL_set1_host(s.ssl, host.c_str());
    }

    for (;;) {
        if (IoStatus pass = passCheck(io); pass != IoStatus::Ok) return pass;
        ERR_clear_error();
        const int r = SSL_connect(s.ssl);
        const int code = r == 1 ? SSL_ERROR_NONE : SSL_get_error(s.ssl, r);
        // What OpenSSL wrote goes out first, a closing alert included.
        IoStatus st = flush(fd, io, error);
        if (st == IoStatus::Ok && code == SSL_ERROR_WANT_READ) st = fill(fd, io, error);
        if (st == IoStatus::Timeout || st == IoStatus::Stopped) return st;
        if (code == SSL_ERROR_NONE && st == IoStatus::Ok) return IoStatus::Ok;
        if (code == SSL_ERROR_WANT_READ && st == IoStatus::Ok) continue;
        if (code != SSL_ERROR_SSL && st != IoStatus::Ok)
            return failed("the server closed the connection during the TLS handshake");
        const long verified = SSL_get_verify_result(s.ssl);
        if (verified != X509_V_OK)
            return failed(std::string("the server's certificate was not accepted: ") +
                          X509_verify_cert_error_string(verified));
        return failed("the TLS handshake failed: " + sslError("protocol error"));
    }
}

IoStatus TlsLayer::send(int fd, std::string_view bytes, const IoContext& io, int& error) {
    error = 0;
    if (bytes.empty()) return IoStatus::Ok;
    ERR_clear_error();
    // A memory buffer takes every byte at once.
    const int r = SSL_write(s_->ssl, bytes.data(), static_cast<int>(bytes.size()));
    if (r <= 0) {
        error = EPROTO;
        return IoStatus::Failed;
    }
    return flush(fd, io, error);
}

IoStatus TlsLayer::receive(int fd, char* buffer, size_t size, size_t& got, const IoContext& io, int& error) {
    got = 0;
    error = 0;
    for (;;) {
        if (IoStatus pass = passCheck(io); pass != IoStatus::Ok) return pass;
        ERR_clear_error();
        const int r = SSL_read(s_->ssl, buffer, static_cast<int>(size));
        if (r > 0) {
            got = static_cast<size_t>(r);
            return IoStatus::Ok;
        }
        const int code = SSL_get_error(s_->ssl, r);
        IoStatus st = flush(fd, io, error); // a key update may need an answer
        if (st != IoStatus::Ok) return st;
        if (code == SSL_ERROR_ZERO_RETURN) return IoStatus::Closed;
        if (code != SSL_ERROR_WANT_READ) {
            error = EPROTO;
            return IoStatus::Failed;
        }
        st = fill(fd, io, error);
        if (st != IoStatus::Ok) return st;
    }
}

void TlsLayer::closeNotify(int fd) {
    if (!s_->ssl || !SSL_is_init_finished(s_->ssl)) return;
    SSL_shutdown(s_->ssl);
    char chunk[kChunk];
    const int n = BIO_read(s_->out, chunk, sizeof chunk);
    if (n > 0) [[maybe_unused]] auto sent = ::send(fd, chunk, static_cast<size_t>(n), MSG_NOSIGNAL | MSG_DONTWAIT);
    ERR_clear_error();
}

std::string TlsLayer::protocol() const {
    if (!s_->ssl || !SSL_is_init_finished(s_->ssl)) return {};
    return SSL_get_version(s_->ssl);
}

} // namespace corvane
