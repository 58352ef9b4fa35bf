/*
 * Checks that a headless process gets its message box answered at once, with the box counted,
 * recorded and its text put on stderr, and that wrapped text keeps within a given number of
 * columns. The box counter may already hold earlier boxes, so only its growth by one is compared.
 */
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

TEST(MessageBox, LongTextIsWrappedWithinTheColumns) {
  struct Case {
    const char* text;
    size_t columns;
    const char* wrapped;
  };
  // With 16 columns the path breaks after the backslash that fills column 16, as it has no space
  // to break at; with 6, sixteen unbroken letters split into 6, 6 and 4.
  const Case cases[] = {
      {"short", 10, "short"},
      {"cannot open file here", 10, "cannot\nopen file\nhere"},
      {"one two\nthree four five", 10, "one two\nthree four\nfive"},
      {"in /tmp/data/Image\\Etc\\game00.ldt", 16, "in\n/tmp/data/Image\\\nEtc\\game00.ldt"},
      {"abcdefghijklmnop", 6, "abcdef\nghijkl\nmnop"},
      {"exactly10!", 10, "exactly10!"},
  };
  for (const Case& c : cases) {
    const std::string out = os::wrap_box_text(c.text, c.columns);
    EXPECT_EQ(out, c.wrapped) << c.text;
    size_t line = 0;
    for (char ch : out) {
      line = ch == '\n' ? 0 : line + 1;
      EXPECT_LE(line, c.columns) << c.text;
    }
  }
}

TEST(MessageBox, NoDebuggerIsAttachedToTests) { EXPECT_FALSE(os::debugger_attached()); }

}  // namespace
