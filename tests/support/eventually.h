#pragma once
// Waits for something another thread makes true, polling every 2 ms.
#include <chrono>
#include <functional>
#include <thread>

namespace corvane::test {

inline bool eventually(const std::function<bool()>& pred, std::chrono::seconds limit = std::chrono::seconds(20)) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!pred()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

} // namespace corvane::test
