// Tests provoke engine misuse on purpose (non-finite motions, bad layers) and check the logged
// line; in debug builds the default handler would stop the test program there instead.
#include <gtest/gtest.h>

#include "engine/Misuse.h"

namespace {
class LogMisuseInTests : public ::testing::Environment {
public:
    void SetUp() override { tiltyard::SetMisuseHandler(tiltyard::LogMisuse); }
};

const auto* const kInstalled = ::testing::AddGlobalTestEnvironment(new LogMisuseInTests);
}  // namespace
