#pragma once
// A listener whose accept queue is full: it drops further handshakes, so a
// connect to it stays under way. Not full when this kernel answers anyway.
#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <netinet/in.h>
#include <unistd.h>
#include <vector>

#include "monitor/loopback.h"
#include "probes/nonblocking_connect.h"

namespace corvane {

struct FullListener {
    test::Listener listener{"127.0.0.1", 0};
    std::vector<int> held;
    bool full = false;
    FullListener() {
        for (int i = 0; i < 8 && !full; ++i) {
            int error = 0;
            const int fd = connectTcp(htonl(INADDR_LOOPBACK), static_cast<unsigned short>(listener.port()), {},
                                      std::chrono::milliseconds(300), error);
            if (fd >= 0) held.push_back(fd);
            full = error == ETIMEDOUT;
        }
    }
    int port() const { return listener.port(); }
    ~FullListener() {
        for (int fd : held) ::close(fd);
    }
};

} // namespace corvane
