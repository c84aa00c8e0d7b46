// The metrics endpoint on real loopback sockets, asked by a real HTTP
// client (libcurl): the answers, HTTPS with a CA of the test's own, basic
// auth, and the reasons it refuses to start.
#include <gtest/gtest.h>

#include <atomic>
#include <fstream>

#include "http_client.h"
#include "support/loopback_port.h"
#include "metrics/auth_file.h"
#include "metrics/metrics_server.h"
#include "support/temp_dir.h"
#include "support/test_ca.h"

using namespace corvane;
using namespace corvane::test;

namespace {

const std::string kBody = "# HELP corvane_up Up.\n# TYPE corvane_up gauge\ncorvane_up{host=\"a\",mode=\"ping\"} 1\n";
const std::string kContentType = "text/plain; version=0.0.4; charset=utf-8";

std::string render() { return kBody; }

std::string startError(const MetricsEndpoint& endpoint) {
    try {
        MetricsServer server(endpoint, render);
        return "started on port " + std::to_string(server.port());
    } catch (const std::runtime_error& e) {
        return e.what();
    }
}

} // namespace

TEST(MetricsServer, ServesTheMetricsOnEachLoopbackAddress) {
    struct Case {
        std::string listen, host;
    };
    std::vector<Case> cases = {{"127.0.0.1:0", "127.0.0.1"}, {"localhost:0", "localhost"}};
    const bool ipv6 = ipv6Loopback();
    if (ipv6) cases.push_back({"[::1]:0", "[::1]"});
    for (const Case& c : cases) {
        MetricsServer server({c.listen, "", "", ""}, render);
        ASSERT_GT(server.port(), 0) << c.listen;
        const std::string url = "http://" + c.host + ":" + std::to_string(server.port()) + "/metrics";
        const HttpReply get = httpFetch({url});
        EXPECT_EQ(get.status, 200) << c.listen << " " << get.error;
        EXPECT_EQ(get.header("content-type"), kContentType) << c.listen;
        EXPECT_EQ(get.body, kBody) << c.listen;
        const HttpReply head = httpFetch({url, "HEAD"});
        EXPECT_EQ(head.status, 200) << c.listen << " " << head.error;
        EXPECT_EQ(head.header("content-type"), kContentType) << c.listen;
        EXPECT_EQ(head.body, "") << c.listen;
    }
    if (!ipv6) GTEST_SKIP() << "no IPv6 loopback here: [::1] not tried";
}

TEST(MetricsServer, AnswersOtherPathsAndMethodsWithTheirStatus) {
    MetricsServer server({"127.0.0.1:0", "", "", ""}, render);
    const std::string base = "http://127.0.0.1:" + std::to_string(server.port());
    struct Case {
        std::string method, path;
        long status;
        std::string allow;
    };
    const Case cases[] = {
        {"GET", "/metrics?name[]=corvane_up", 200, ""},
        {"GET", "/", 404, ""},
        {"GET", "/metrics/", 404, ""},
        {"GET", "/favicon.ico", 404, ""},
        {"POST", "/metrics", 405, "GET, HEAD"},
        {"PUT", "/metrics", 405, "GET, HEAD"},
        {"DELETE", "/metrics", 405, "GET, HEAD"},
    };
    for (const Case& c : cases) {
        const HttpReply r = httpFetch({base + c.path, c.method});
        EXPECT_EQ(r.status, c.status) << c.method << " " << c.path << " " << r.error;
        EXPECT_EQ(r.header("allow"), c.allow) << c.method << " " << c.path;
        if (c.status != 200) {
            EXPECT_EQ(r.body.find("corvane_up"), std::string::npos);
        }
    }
}

TEST(MetricsServer, AFailingRenderAnswers500AndTheServerStaysUp) {
    std::atomic<bool> fail = true;
    MetricsServer server({"127.0.0.1:0", "", "", ""}, [&] {
        if (fail) throw std::runtime_error("registry unavailable");
        return kBody;
    });
    const std::string url = "http://127.0.0.1:" + std::to_string(server.port()) + "/metrics";
    const HttpReply bad = httpFetch({url});
    EXPECT_EQ(bad.status, 500) << bad.error;
    EXPECT_EQ(bad.body, "registry unavailable\n");
    fail = false;
    EXPECT_EQ(httpFetch({url}).body, kBody);
}

TEST(MetricsServer, RefusesToStartWithTheReason) {
    TempDir dir;
    std::ofstream(dir / "garbage.pem") << "-----BEGIN CERTIFICATE-----\nnot a certificate\n-----END CERTIFICATE-----\n";
    MetricsServer taken({"127.0.0.1:0", "", "", ""}, render);
    const std::string takenListen = "127.0.0.1:" + std::to_string(taken.port());
    struct Case {
        MetricsEndpoint endpoint;
        std::string error;
    };
    const Case cases[] = {
        {{"", "", "", ""}, "bad listen address \"\": expected HOST:PORT"},
        {{"127.0.0.1", "", "", ""}, "expected HOST:PORT"},
        {{"127.0.0.1:", "", "", ""}, "the port must be a number from 0 to 65535"},
        {{"127.0.0.1:65536", "", "", ""}, "the port must be a number from 0 to 65535"},
        {{"127.0.0.1:http", "", "", ""}, "the port must be a number from 0 to 65535"},
        {{"127.0.0.1:-1", "", "", ""}, "the port must be a number from 0 to 65535"},
        {{"::1:9469", "", "", ""}, "put an IPv6 address in brackets"},
        {{"[::1:9469", "", "", ""}, "no ']' after the IPv6 address"},
        {{"[::1]9469", "", "", ""}, "expected :PORT after ']'"},
        {{"[]:9469", "", "", ""}, "no host"},
        {{":9469", "", "", ""}, "no host"},
        {{"[127.0.0.1]:0", "", "", ""}, "cannot listen on [127.0.0.1]:0: "},
        // An address this machine does not have: refused without a packet sent.
        {{"192.0.2.1:0", "", "", ""}, "cannot listen on 192.0.2.1:0: Cannot assign requested address"},
        {{takenListen, "", "", ""}, "cannot listen on " + takenListen + ": Address already in use"},
        {{"127.0.0.1:0", (dir / "garbage.pem").string(), "", ""}, "HTTPS needs both a certificate file and a key file"},
        {{"127.0.0.1:0", "", (dir / "garbage.pem").string(), ""}, "HTTPS needs both a certificate file and a key file"},
        {{"127.0.0.1:0", (dir / "missing.pem").string(), (dir / "garbage.pem").string(), ""},
         "cannot read the certificate file " + (dir / "missing.pem").string() + ": No such file or directory"},
        {{"127.0.0.1:0", (dir / "garbage.pem").string(), (dir / "missing.key").string(), ""},
         "cannot read the key file " + (dir / "missing.key").string() + ": No such file or directory"},
        {{"127.0.0.1:0", "", "", (dir / "missing.users").string()}, "cannot read the users file"},
        {{"127.0.0.1:0", "", "", (dir / "garbage.pem").string()}, "line 1: expected USER:SHA256HEX"},
    };
    for (const Case& c : cases) {
        const std::string error = startError(c.endpoint);
        EXPECT_NE(error.find(c.error), std::string::npos) << c.endpoint.listen << ": " << error;
    }
}

TEST(MetricsServer, AStartThatFailsLeavesThePortFree) {
    TempDir dir;
    std::ofstream(dir / "garbage.pem") << "-----BEGIN CERTIFICATE-----\nnot a certificate\n-----END CERTIFICATE-----\n";
    const std::string listen = "127.0.0.1:" + std::to_string(freeLoopbackPort());
    for (int attempt = 0; attempt < 3; ++attempt) {
        const std::string error =
            startError({listen, (dir / "garbage.pem").string(), (dir / "garbage.pem").string(), ""});
        EXPECT_NE(error.find("cannot start the metrics endpoint on " + listen + ": "), std::string::npos) << error;
    }
    MetricsServer server({listen, "", "", ""}, render);
    EXPECT_EQ(httpFetch({"http://" + listen + "/metrics"}).body, kBody);
}

TEST(MetricsServerTls, ServesHttpsAndRefusesPlainHttp) {
    TestCa ca;
    if (!ca.ready()) GTEST_SKIP() << "openssl did not run";
    const ServerCertificate cert = ca.issue("metrics", {"DNS:localhost", "IP:127.0.0.1", "IP:::1"});
    ASSERT_FALSE(cert.chain.empty());
    MetricsServer server({"127.0.0.1:0", cert.chain.string(), cert.key.string(), ""}, render);
    const std::string where = "127.0.0.1:" + std::to_string(server.port()) + "/metrics";

    const HttpReply https = httpFetch({"https://" + where, "GET", "", "", ca.certificate().string()});
    EXPECT_EQ(https.status, 200) << https.error;
    EXPECT_EQ(https.header("content-type"), kContentType);
    EXPECT_EQ(https.body, kBody);

    const HttpReply plain = httpFetch({"http://" + where});
    EXPECT_NE(plain.status, 200);
    EXPECT_EQ(plain.body.find("corvane_up"), std::string::npos);

    // A client that trusts another CA does not get through.
    TestCa other;
    const HttpReply untrusted = httpFetch({"https://" + where, "GET", "", "", other.certificate().string()});
    EXPECT_EQ(untrusted.status, 0);
    EXPECT_NE(untrusted.error, "");
}

TEST(MetricsServerAuth, OnlyAListedUserWithTheRightPasswordGetsIn) {
    TempDir dir;
    std::ofstream(dir / "users") << "# who may scrape\n" << authLine("prometheus", "s3cret") << "\n";
    MetricsServer server({"127.0.0.1:0", "", "", (dir / "users").string()}, render);
    const std::string base = "http://127.0.0.1:" + std::to_string(server.port());
    struct Case {
        std::string path, user, password;
        long status;
    };
    const Case cases[] = {
        {"/metrics", "prometheus", "s3cret", 200},
        {"/metrics", "prometheus", "s3cret ", 401},
        {"/metrics", "prometheus", "", 401},
        {"/metrics", "grafana", "s3cret", 401},
        {"/metrics", "", "", 401},
        // Nothing, not even which paths exist, before the credentials.
        {"/other", "", "", 401},
        {"/other", "prometheus", "s3cret", 404},
    };
    for (const Case& c : cases) {
        const HttpReply r = httpFetch({base + c.path, "GET", c.user, c.password});
        EXPECT_EQ(r.status, c.status) << c.path << " " << c.user << ":" << c.password << " " << r.error;
        if (c.status == 401) {
            EXPECT_EQ(r.header("www-authenticate"), "Basic realm=\"corvane\"") << c.user;
            EXPECT_EQ(r.body.find("corvane_up"), std::string::npos);
        } else if (c.status == 200) {
            EXPECT_EQ(r.body, kBody);
        }
    }
}
