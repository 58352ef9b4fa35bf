/*
 * Checks the 18-byte pad report and the status calls that answer for the controller. A read gives
 * the idle report until a source is installed with Pad2SetSource. The source in the test is a
 * local object, so it has to be taken out again before the test ends.
 */
#include "sdk/pad2.h"

#include <gtest/gtest.h>

#include <cstring>

#include "box_recorder.h"
#include "record_pad_source.h"

namespace {

// Only 8 bytes are listed, so the other 10 are zero and comparing 18 bytes also checks the tail.
const uint8_t kIdle[18] = {0xFF, 0xFF, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80};

TEST(Pad2, ReadWithoutAnInputDeviceIsIdle) {
  uint8_t out[18];
  std::memset(out, 0x5A, sizeof out);
  EXPECT_EQ(Pad2Read(1, out), 18);
  EXPECT_EQ(0, std::memcmp(out, kIdle, 18));
}

TEST(Pad2, ReadInvertsTheButtonWordAndKeepsTheSticks) {
  test::RecordPadSource source;
  Pad2SetSource(&source);
  uint8_t out[18];
  EXPECT_EQ(Pad2Read(1, out), 18);
  EXPECT_EQ(0, std::memcmp(out, kIdle, 18));

  source.record.buttons = pad_bits::kOk | pad_bits::kSelect | pad_bits::kUp;
  source.record.right_x = 1;
  source.record.right_y = 2;
  source.record.left_x = 254;
  source.record.left_y = 255;
  std::memset(source.record.zero, 0x77, sizeof source.record.zero);  // never shown
  EXPECT_EQ(Pad2Read(1, out), 18);
  // Pressed buttons are clear bits: 0xEE and 0xDF are the complements of 0x11 and 0x20. The sticks
  // follow, right before left.
  const uint8_t want[18] = {0xEE, 0xDF, 1, 2, 254, 255, 128, 128};
  EXPECT_EQ(0, std::memcmp(out, want, 18));
  Pad2SetSource(nullptr);
}

TEST(Pad2, StatusCallsReportAReadyAnalogControllerThatRefusesMotors) {
  const Pad2Socket socket = {2, 0};
  uint8_t buffer[256];
  EXPECT_EQ(Pad2OpenPort(&socket, buffer), 1);
  EXPECT_EQ(Pad2GetState(1), 1);
  uint8_t info[4] = {};
  EXPECT_EQ(Pad2GetButtonInfo(1, info), 4);
  EXPECT_EQ(0, std::memcmp(info, "\xFF\xFF\xFF\xFF", 4));
  std::memset(info, 0, 4);
  EXPECT_EQ(Pad2GetButtonInfoAlt(1, info), 4);
  EXPECT_EQ(0, std::memcmp(info, "\xFF\xFF\xFF\xFF", 4));
  const uint8_t motors[2] = {1, 0xFF};
  EXPECT_EQ(Pad2SendActuatorData(1, 0, motors, 2), 0);
}

TEST(Pad2, InitReportsOnlyOnce) {
  test::BoxRecorder boxes;
  testing::internal::CaptureStderr();
  EXPECT_EQ(Pad2InitUnimplemented(), 0);
  EXPECT_EQ(Pad2InitUnimplemented(), 0);
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(boxes.reports("libpad2", 22), 1u);
  EXPECT_EQ(boxes.count(), 1u);
}

}  // namespace
