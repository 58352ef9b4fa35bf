#include "platform/os/message_box.h"

#include <gtest/gtest.h>

#include <chrono>

#include "box_recorder.h"

namespace {

TEST(MessageBox, HeadlessBoxIsWrittenAndNeverBlocks) {
  ASSERT_TRUE(os::headless());
  test::BoxRecorder boxes;
  int before = os::message_box_count();
  auto start = std::chrono::steady_clock::now();
  testing::internal::CaptureStderr();
  int result = os::message_box(nullptr, "text", "caption", os::BoxIcon::Error);
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
  EXPECT_EQ(result, os::kBoxOk);
  EXPECT_EQ(os::message_box_count(), before + 1);
  EXPECT_NE(err.find("text"), std::string::npos);
  ASSERT_EQ(boxes.count(), 1u);
  EXPECT_EQ(boxes.boxes()[0].caption, "caption");
}

TEST(MessageBox, NoDebuggerIsAttachedToTests) { EXPECT_FALSE(os::debugger_attached()); }

}  // namespace
