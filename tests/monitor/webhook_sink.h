#pragma once
// A real HTTP (or HTTPS) server receiving webhooks: webhook_sink.py, run by
// /usr/bin/python3 on a loopback ephemeral port. Ends with this object.
#include <chrono>
#include <string>
#include <utility>
#include <vector>

#include "support/python_fixture.h"

namespace corvane::test {

class WebhookSink {
public:
    // `extra`: FIXTURE_CERT and FIXTURE_KEY for TLS, FIXTURE_FAIL_FIRST.
    explicit WebhookSink(const std::vector<std::pair<std::string, std::string>>& extra = {});
    bool running() const { return server_.running(); }
    int port() const { return server_.port(); }
    // The n-th request taken (from 1): path, headers, blank line, body;
    // empty when none came within `limit`.
    std::string request(int n, std::chrono::milliseconds limit) const;
    int count() const;

private:
    PythonFixture server_;
};

// The n-th file OUTDIR/n.txt of a recording fixture, waited for up to `limit`.
std::string recorded(const PythonFixture& fixture, int n, std::chrono::milliseconds limit);

} // namespace corvane::test
