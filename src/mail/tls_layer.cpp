#include "tls_layer.h"

#include <cerrno>
#include <chrono>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>
#include <sys/socket.h>

#include "mail_util.h"
#include "platform/lazy_library.h"

namespace corvane {
namespace {

constexpr size_t kChunk = 16 * 1024;

// OpenSSL's functions, from the library opened with the first TLS session
// rather than at start (it was a visible part of every start). Two of the
// calls below are macros over SSL_ctrl and SSL_CTX_ctrl.
struct OpenSsl {
    decltype(&TLS_client_method) clientMethod;
    decltype(&SSL_CTX_new) ctxNew;
    decltype(&SSL_CTX_free) ctxFree;
    decltype(&SSL_CTX_ctrl) ctxCtrl;
    decltype(&SSL_CTX_set_default_verify_paths) defaultVerifyPaths;
    decltype(&SSL_CTX_set_verify) setVerify;
    decltype(&SSL_new) sslNew;
    decltype(&SSL_free) sslFree;
    decltype(&SSL_ctrl) ctrl;
    decltype(&SSL_set_bio) setBio;
    decltype(&SSL_set_connect_state) setConnectState;
    decltype(&SSL_get0_param) param;
    decltype(&SSL_set_hostflags) setHostflags;
    decltype(&SSL_set1_host) setHost;
    decltype(&SSL_connect) connect;
    decltype(&SSL_get_error) getError;
    decltype(&SSL_get_verify_result) verifyResult;
    decltype(&SSL_write) write;
    decltype(&SSL_read) read;
    decltype(&SSL_shutdown) shutdown;
    decltype(&SSL_is_init_finished) initFinished;
    decltype(&SSL_get_version) version;
    decltype(&BIO_new) bioNew;
    decltype(&BIO_s_mem) bioMemory;
    decltype(&BIO_read) bioRead;
    decltype(&BIO_write) bioWrite;
    decltype(&BIO_free) bioFree;
    decltype(&ERR_peek_last_error) errPeekLast;
    decltype(&ERR_clear_error) errClear;
    decltype(&ERR_reason_error_string) errReason;
    decltype(&X509_verify_cert_error_string) verifyErrorText;
    decltype(&X509_VERIFY_PARAM_set1_ip_asc) paramSetIp;
};

const OpenSsl* openSsl(std::string& why) {
    static OpenSsl o{};
    // libssl brings libcrypto, whose functions are found through it.
    static LazyLibrary library("libssl.so.3");
    const bool ok = library.load(why, [](LazyLibrary& l) {
        return l.resolve("TLS_client_method", o.clientMethod) && l.resolve("SSL_CTX_new", o.ctxNew) &&
               l.resolve("SSL_CTX_free", o.ctxFree) && l.resolve("SSL_CTX_ctrl", o.ctxCtrl) &&
               l.resolve("SSL_CTX_set_default_verify_paths", o.defaultVerifyPaths) &&
               l.resolve("SSL_CTX_set_verify", o.setVerify) && l.resolve("SSL_new", o.sslNew) &&
               l.resolve("SSL_free", o.sslFree) && l.resolve("SSL_ctrl", o.ctrl) &&
               l.resolve("SSL_set_bio", o.setBio) && l.resolve("SSL_set_connect_state", o.setConnectState) &&
               l.resolve("SSL_get0_param", o.param) && l.resolve("SSL_set_hostflags", o.setHostflags) &&
               l.resolve("SSL_set1_host", o.setHost) && l.resolve("SSL_connect", o.connect) &&
               l.resolve("SSL_get_error", o.getError) && l.resolve("SSL_get_verify_result", o.verifyResult) &&
               l.resolve("SSL_write", o.write) && l.resolve("SSL_read", o.read) &&
               l.resolve("SSL_shutdown", o.shutdown) && l.resolve("SSL_is_init_finished", o.initFinished) &&
               l.resolve("SSL_get_version", o.version) && l.resolve("BIO_new", o.bioNew) &&
               l.resolve("BIO_s_mem", o.bioMemory) && l.resolve("BIO_read", o.bioRead) &&
               l.resolve("BIO_write", o.bioWrite) && l.resolve("BIO_free", o.bioFree) &&
               l.resolve("ERR_peek_last_error", o.errPeekLast) && l.resolve("ERR_clear_error", o.errClear) &&
               l.resolve("ERR_reason_error_string", o.errReason) &&
               l.resolve("X509_verify_cert_error_string", o.verifyErrorText) &&
               l.resolve("X509_VERIFY_PARAM_set1_ip_asc", o.paramSetIp);
    });
    return ok ? &o : nullptr;
}

// The newest OpenSSL error in words, or `fallback` when there is none.
std::string sslError(const OpenSsl& lib, const char* fallback) {
    unsigned long code = lib.errPeekLast();
    lib.errClear();
    if (code == 0) return fallback;
    const char* reason = lib.errReason(code);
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
    const OpenSsl* lib = nullptr; // set by the handshake
    SSL_CTX* ctx = nullptr;
    SSL* ssl = nullptr;
    BIO* in = nullptr;  // bytes from the server, for OpenSSL to read
    BIO* out = nullptr; // bytes OpenSSL wrote, for the server
    ~State() {
        if (ssl) lib->sslFree(ssl); // frees both buffers
        if (ctx) lib->ctxFree(ctx);
    }
};

TlsLayer::TlsLayer() : s_(std::make_unique<State>()) {}
TlsLayer::~TlsLayer() = default;

IoStatus TlsLayer::flush(int fd, const IoContext& io, int& error) {
    char chunk[kChunk];
    for (;;) {
        const int n = s_->lib->bioRead(s_->out, chunk, sizeof chunk);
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
    s_->lib->bioWrite(s_->in, chunk, static_cast<int>(got));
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
    std::string missing;
    s.lib = openSsl(missing);
    if (!s.lib) return failed("TLS is not available: " + missing);
    const OpenSsl& lib = *s.lib;
    s.ctx = lib.ctxNew(lib.clientMethod());
    if (!s.ctx) return failed(sslError(lib, "TLS is not available"));
    // SSL_CTX_set_min_proto_version
    lib.ctxCtrl(s.ctx, SSL_CTRL_SET_MIN_PROTO_VERSION, TLS1_2_VERSION, nullptr);
    // The system's trust store; SSL_CERT_FILE and SSL_CERT_DIR move it.
    lib.defaultVerifyPaths(s.ctx);
    lib.setVerify(s.ctx, SSL_VERIFY_PEER, nullptr);
    s.ssl = lib.sslNew(s.ctx);
    s.in = lib.bioNew(lib.bioMemory());
    s.out = lib.bioNew(lib.bioMemory());
    if (!s.ssl || !s.in || !s.out) {
        if (s.in) lib.bioFree(s.in);
        if (s.out) lib.bioFree(s.out);
        s.in = s.out = nullptr;
        return failed(sslError(lib, "TLS is not available"));
    }
    lib.setBio(s.ssl, s.in, s.out);
    lib.setConnectState(s.ssl);
    X509_VERIFY_PARAM* param = lib.param(s.ssl);
    if (IsDottedAddress(host)) {
        lib.paramSetIp(param, host.c_str());
    } else if (const std::string ipv6 = Ipv6LiteralText(host); !ipv6.empty()) {
        // An address is checked against the certificate's IP entries, and
        // sent as no server name.
        lib.paramSetIp(param, ipv6.c_str());
    } else {
        // SSL_set_tlsext_host_name
        lib.ctrl(s.ssl, SSL_CTRL_SET_TLSEXT_HOSTNAME, TLSEXT_NAMETYPE_host_name, const_cast<char*>(host.c_str()));
        lib.setHostflags(s.ssl, X509_CHECK_FLAG_NO_PARTIAL_WILDCARDS);
        lib.setHost(s.ssl, host.c_str());
    }

    for (;;) {
        if (IoStatus pass = passCheck(io); pass != IoStatus::Ok) return pass;
        lib.errClear();
        const int r = lib.connect(s.ssl);
        const int code = r == 1 ? SSL_ERROR_NONE : lib.getError(s.ssl, r);
        // What OpenSSL wrote goes out first, a closing alert included.
        IoStatus st = flush(fd, io, error);
        if (st == IoStatus::Ok && code == SSL_ERROR_WANT_READ) st = fill(fd, io, error);
        if (st == IoStatus::Timeout || st == IoStatus::Stopped) return st;
        if (code == SSL_ERROR_NONE && st == IoStatus::Ok) return IoStatus::Ok;
        if (code == SSL_ERROR_WANT_READ && st == IoStatus::Ok) continue;
        if (code != SSL_ERROR_SSL && st != IoStatus::Ok)
            return failed("the server closed the connection during the TLS handshake");
        const long verified = lib.verifyResult(s.ssl);
        if (verified != X509_V_OK)
            return failed(std::string("the server's certificate was not accepted: ") +
                          lib.verifyErrorText(verified));
        return failed("the TLS handshake failed: " + sslError(lib, "protocol error"));
    }
}

IoStatus TlsLayer::send(int fd, std::string_view bytes, const IoContext& io, int& error) {
    error = 0;
    if (bytes.empty()) return IoStatus::Ok;
    s_->lib->errClear();
    // A memory buffer takes every byte at once.
    const int r = s_->lib->write(s_->ssl, bytes.data(), static_cast<int>(bytes.size()));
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
        s_->lib->errClear();
        const int r = s_->lib->read(s_->ssl, buffer, static_cast<int>(size));
        if (r > 0) {
            got = static_cast<size_t>(r);
            return IoStatus::Ok;
        }
        const int code = s_->lib->getError(s_->ssl, r);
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
    if (!s_->ssl || !s_->lib->initFinished(s_->ssl)) return;
    s_->lib->shutdown(s_->ssl);
    char chunk[kChunk];
    const int n = s_->lib->bioRead(s_->out, chunk, sizeof chunk);
    if (n > 0) [[maybe_unused]] auto sent = ::send(fd, chunk, static_cast<size_t>(n), MSG_NOSIGNAL | MSG_DONTWAIT);
    s_->lib->errClear();
}

std::string TlsLayer::protocol() const {
    if (!s_->ssl || !s_->lib->initFinished(s_->ssl)) return {};
    return s_->lib->version(s_->ssl);
}

} // namespace corvane
