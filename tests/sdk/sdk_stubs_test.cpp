/*
 * Checks that the stubs return 0 and that a callback handed to the stream stub is not run by the
 * stream calls after it.
 */
#include "sdk/sdk_stubs.h"

#include <gtest/gtest.h>

namespace {

int g_callback_calls = 0;
void counting_callback(int32_t) { ++g_callback_calls; }

TEST(SdkStubs, FixedResults) {
  EXPECT_EQ(EmuStreamSetupStub(nullptr), 0);
  EXPECT_EQ(EmuStreamServerNoOp(), 0);
  EXPECT_EQ(EmuVblankStub(), 0);
}

TEST(SdkStubs, StreamCallbackIsNeverCalled) {
  EmuStreamCallbackStub(counting_callback, 0);
  EmuStreamServerNoOp();
  EmuStreamSetupStub(nullptr);
  EXPECT_EQ(g_callback_calls, 0);
}

}  // namespace
