#include "loopback_namespace.h"

#include <gtest/gtest.h>

#include "support/netns.h"

namespace corvane::test {
namespace {

bool entered = false;

class PrivateLoopback : public ::testing::Environment {
public:
    void SetUp() override { entered = enterPrivateNetwork(); }
};

[[maybe_unused]] auto* environment = ::testing::AddGlobalTestEnvironment(new PrivateLoopback);

} // namespace

bool inPrivateLoopback() { return entered; }

} // namespace corvane::test
