#include <gtest/gtest.h>
#include "platform/settings_store.h"
TEST(Placeholder, Builds) { SUCCEED(); }
