// Screen shakes: the slot choice, the decay, the sign pattern and the display offset.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "class/c_pause.h"
#include "class/c_system.h"
#include "game/screenfx/screenfx_services.h"

namespace {

class ScreenShake : public ::testing::Test {
 protected:
  void SetUp() override {
    g_ScreenFilter = ScreenFilter{};
    g_System.buffer_index = 0;
    state_word_0() = 0;
    sys_set_display_offset_c(0x55, 0x55);
  }
  // One frame as the system frame runs it: the shake applied, then the buffers swapped.
  std::pair<int16_t, int16_t> frame() {
    screfc_shake_apply();
    const std::pair<int16_t, int16_t> at{g_System.display_offset[2][0],
                                         g_System.display_offset[2][1]};
    g_System.buffer_index ^= 1;
    return at;
  }
};

TEST_F(ScreenShake, SeventeenthRequestReplacesSlotZeroWhenAllRemainEqual) {
  for (int i = 0; i < 16; ++i) screfc_shake_request(0, 0x100 + i, 0, 20);
  screfc_shake_request(0, 0x3000, 0, 20);
  EXPECT_EQ(g_ScreenFilter.slots[0].x_amplitude, 0x3000);
  for (int i = 1; i < 16; ++i) EXPECT_EQ(g_ScreenFilter.slots[i].x_amplitude, 0x100 + i);
}

TEST_F(ScreenShake, ReplacementTakesTheSlotNearestItsEndButNeverAnEndlessOne) {
  struct Case {
    int16_t slot0;
    int16_t others;
    int16_t short_one;  // remaining frames of slot 9
    uint32_t replaced;
  };
  const Case cases[] = {
      {-1, 20, 20, 0},  // slot 0 endless: nothing is below -1, so slot 0 goes
      {20, -1, -1, 0},  // endless slots 1-15 are never chosen
      {20, 20, 5, 9},   // the shortest non-negative time wins
      {3, 20, 5, 0},    // unless slot 0 is shorter still
  };
  for (const Case& c : cases) {
    SetUp();
    for (int i = 0; i < 16; ++i) screfc_shake_request(0, 0x100, 0x100, 10);
    for (int i = 0; i < 16; ++i)
      g_ScreenFilter.slots[i].remaining = i == 0 ? c.slot0 : i == 9 ? c.short_one : c.others;
    screfc_shake_request(0, 0x2222, 0, 10);
    for (uint32_t i = 0; i < 16; ++i)
      EXPECT_EQ(g_ScreenFilter.slots[i].x_amplitude == 0x2222, i == c.replaced)
          << "slot0 " << c.slot0 << " slot " << i;
  }
}

TEST_F(ScreenShake, EndlessShakeAtFullAmplitudeUntilStopped) {
  screfc_shake_request(0, 0x9000, 0x9000, 0);  // limited to 0x4000: 64 pixels
  EXPECT_EQ(g_ScreenFilter.slots[0].remaining, -1);
  EXPECT_EQ(g_ScreenFilter.slots[0].duration, -1);
  for (int n = 0; n < 40; ++n) {
    const auto [x, y] = frame();
    EXPECT_EQ(std::abs(x), 64) << n;
    EXPECT_EQ(std::abs(y), 64) << n;
  }
  screfc_shake_stop();
  EXPECT_EQ(frame(), std::make_pair(int16_t(0), int16_t(0)));
}

TEST_F(ScreenShake, DecaysLinearlyAndFreesTheSlotOnTheLastFrame) {
  screfc_shake_request(1, 0, 0x400, 4);  // 4 pixels: 3, 2, 1 then free
  std::vector<int16_t> ys;
  for (int n = 0; n < 5; ++n) ys.push_back(std::abs(frame().second));
  EXPECT_EQ(ys, (std::vector<int16_t>{3, 2, 1, 0, 0}));
  EXPECT_EQ(g_ScreenFilter.slots[0].active, 0);
  EXPECT_EQ(g_ScreenFilter.flags & kFilterShaking, 0u);
}

TEST_F(ScreenShake, LargestOffsetOfRunningSlotsWins) {
  screfc_shake_request(0, 0x200, 0x800, 0);
  screfc_shake_request(0, 0x600, 0x100, 0);
  const auto [x, y] = frame();
  EXPECT_EQ(x, -6);
  EXPECT_EQ(y, -8);
}

TEST_F(ScreenShake, SignModeFollowsSecondRequestAndFlipsEveryOtherFrame) {
  screfc_shake_stop();
  screfc_shake_request(3, 0x800, 0x800, 0);  // first after a stop: the mode is not taken
  EXPECT_EQ(frame(), std::make_pair(int16_t(-8), int16_t(-8)));
  screfc_shake_request(2, 0x800, 0x800, 0);
  g_System.buffer_index = 0;
  std::vector<std::pair<int16_t, int16_t>> seen;
  for (int n = 0; n < 4; ++n) seen.push_back(frame());
  const std::vector<std::pair<int16_t, int16_t>> want = {{-8, 8}, {-8, 8}, {8, -8}, {8, -8}};
  EXPECT_EQ(seen, want);
}

TEST_F(ScreenShake, OffsetIsZeroWithoutAShakeAndUntouchedWhileSuspended) {
  EXPECT_EQ(frame(), std::make_pair(int16_t(0), int16_t(0)));
  screfc_shake_request(0, 0x800, 0, 3);
  state_word_0() |= 0x40000000;
  sys_set_display_offset_c(7, 7);
  EXPECT_EQ(frame(), std::make_pair(int16_t(7), int16_t(7)));
  EXPECT_EQ(g_ScreenFilter.slots[0].remaining, 3);  // no step while suspended
  state_word_0() = 0;
  frame();
  frame();
  EXPECT_EQ(frame(), std::make_pair(int16_t(0), int16_t(0)));
}

}  // namespace
