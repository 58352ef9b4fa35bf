/*
 * Runs the pad code one frame at a time against a scripted controller. A test edits the record in
 * source_, calls pad_read() for each frame, and inspects the view, port and system words that
 * result. The fixture clears the globals g_Pad and g_System that the tests share, and start() then
 * maps the buttons, opens the port and spends the detection frame. Vibration slots are also
 * stepped directly, without a frame, to check their levels and lifetimes.
 */
#include "class/c_pad.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "class/c_pause.h"
#include "class/c_system.h"
#include "record_pad_source.h"

namespace {

// The language set-up's button words L1-L6 of the two groups.
struct LanguageWords {
  uint32_t l[6];
};
// A word with several bits answers to any one of those buttons. Here l[0] is 0xA000, so either
// circle (0x2000) or square (0x8000) alone gives kGameConfirm; in kOthers it is 0x4000, cross
// only.
constexpr LanguageWords kWideGlyph = {{0xA000, 0x4000, 0x4000, 0x2000, 0x2000, 0x2000}};
constexpr LanguageWords kOthers = {{0x4000, 0x3000, 0x2000, 0x4000, 0x4000, 0x4000}};

// The 28 entries the start-up maps on port 0; a negative mask is language word -mask.
constexpr int64_t kMap[28][2] = {
    {0x1, -1},          {0x2, -2},          {0x4, 0x20010},    {0x8, 0x80040},   {0x10, 0x100080},
    {0x20, 0x40020},    {0x40, 1},          {0x80, 8},         {0x100, 0x100},   {0x200, 0x800},
    {0x400, 0x400},     {0x800, -3},        {0x1000, -4},      {0x2000, 0x8000}, {0x4000, 0x1000},
    {0x8000, 0x10},     {0x10000, 0x40},    {0x20000, 0x80},   {0x40000, 0x20},  {0x80000, 0x200},
    {0x100000, -5},     {0x200000, -6},     {0x400000, 0x100}, {0x800000, 4},    {0x1000000, 0x200},
    {0x2000000, 0x400}, {0x4000000, 0x800}, {0x8000000, 0x100}};

class PadTest : public testing::Test {
 protected:
  void SetUp() override {
    // g_Pad is global and outlives each test, so an open port, a held button or a running ramp
    // would otherwise carry over.
    std::memset(&g_Pad, 0, sizeof g_Pad);
    g_System.state_a = 0;
    std::memset(g_System.freeze, 0, sizeof g_System.freeze);
    Pad2SetSource(&source_);
  }
  // The installed source is a member of the fixture, so it is taken out before the fixture is
  // destroyed.
  void TearDown() override { Pad2SetSource(nullptr); }

  // What the start-up does: the map on port 0, then port 0 opened into view 0.
  void start(const LanguageWords& words = kOthers) {
    pad_init();
    pad_clear_map(0);
    for (const auto& e : kMap) {
      // Mask -1 selects l[0] and -6 selects l[5]; any mask that is not negative is used as it
      // stands.
      const uint32_t mask = e[1] < 0 ? words.l[-e[1] - 1] : uint32_t(e[1]);
      pad_map_button(0, uint32_t(e[0]), mask);
    }
    ASSERT_TRUE(pad_open(0, 0, 0));
    // This frame reports no buttons whatever is held, so tests set their input after start() and
    // see it on the next read.
    pad_read();  // detection
  }
  PadInput& view() { return g_Pad.views[0]; }
  void hold(uint16_t buttons) { source_.record.buttons = buttons; }

  test::RecordPadSource source_;
};

TEST_F(PadTest, DetectionTakesOneFrameThenTheControllerIsAnalogWithVibration) {
  pad_clear_map(0);
  ASSERT_TRUE(pad_open(0, 0, 0));
  EXPECT_FALSE(pad_open(0, 0, 0));
  EXPECT_FALSE(pad_open(2, 1, 0));
  // The button is already down during detection, yet it shows only on the second read, where it
  // counts as a new press as well as held.
  hold(pad_bits::kOk);
  pad_read();
  EXPECT_EQ(view().buttons, 0u);
  EXPECT_EQ(g_Pad.ports[0].phase, 1);
  EXPECT_EQ(g_Pad.ports[0].capabilities, 7u);
  pad_read();
  EXPECT_EQ(view().buttons, uint32_t(pad_button::kCircle));
  EXPECT_EQ(view().pressed, uint32_t(pad_button::kCircle));
  EXPECT_EQ(view().port, 0u);
  // Only port 0 is open, into view 0: the other views stay cleared.
  for (int v = 1; v < kPadViewCount; ++v) {
    EXPECT_EQ(g_Pad.views[v].buttons, 0u);
    // SetUp zeroed this field, so 128, the stick's centre, has been written by the pad code: an
    // unused view reads as a stick at rest, not one pushed fully left.
    EXPECT_EQ(g_Pad.views[v].left_x, 128);
  }
}

TEST_F(PadTest, HeldButtonRepeatsOnFrames0_20_23_26_29) {
  start();
  hold(pad_bits::kNo);
  std::vector<int> frames;
  for (int f = 0; f < 30; ++f) {
    pad_read();
    if (view().repeat & pad_button::kCross) frames.push_back(f);
    // The game's repeat word must follow the raw one's timing: confirm may repeat only on a frame
    // where cross does.
    if (view().game_repeat & kGameConfirm) {
      EXPECT_TRUE(view().repeat & pad_button::kCross);
    }
  }
  // The press itself counts as frame 0, the first repeat comes 20 frames later, and the rest
  // follow every 3 frames.
  EXPECT_EQ(frames, (std::vector<int>{0, 20, 23, 26, 29}));
  hold(0);
  pad_read();
  hold(pad_bits::kNo);
  pad_read();
  EXPECT_TRUE(view().repeat & pad_button::kCross);  // a new press repeats at once
}

TEST_F(PadTest, ButtonMapFollowsTheLanguageGroup) {
  struct Case {
    const LanguageWords* words;
    uint16_t button;
    uint32_t game;
  };
  const Case cases[] = {
      {&kOthers, pad_bits::kNo, kGameConfirm | kGameLang4 | kGameLang5 | kGameLang6},
      {&kOthers, pad_bits::kOk, kGameCancel | kGameLang3},
      {&kOthers, pad_bits::kTriangle, kGameCancel | kGameTriangle},
      {&kWideGlyph, pad_bits::kNo, kGameCancel | kGameLang3},
      {&kWideGlyph, pad_bits::kOk, kGameConfirm | kGameLang4 | kGameLang5 | kGameLang6},
      {&kWideGlyph, pad_bits::kSquare, kGameConfirm | kGameSquare},
      {&kOthers, pad_bits::kUp, kGameUp | kGameDpadUp},
      {&kOthers, pad_bits::kL2, kGameL2 | kGameL2Alt | kGameL2Alt2},
      {&kOthers, pad_bits::kR3, kGameR3},
  };
  for (const Case& c : cases) {
    // pad_open refuses a port that is already open, so each case needs a cleared g_Pad before
    // start() can open port 0 again.
    std::memset(&g_Pad, 0, sizeof g_Pad);
    hold(0);
    start(*c.words);
    hold(c.button);
    pad_read();
    EXPECT_EQ(view().game_held, c.game) << std::hex << c.button;
    // Nothing was held on the frame before, so every held bit is also a new press.
    EXPECT_EQ(view().game_pressed, c.game) << std::hex << c.button;
  }
}

TEST_F(PadTest, SticksGiveDirectionBitsBeyondTheThreshold) {
  start();
  struct Case {
    uint8_t left_x, left_y;
    uint32_t bits;
  };
  // The distance from the centre, 128, must exceed 64: bytes 64 and 192 are exactly 64 away and
  // give nothing, while 63 and 193 are 65 away and set a bit.
  const Case cases[] = {{128, 128, 0},
                        {64, 192, 0},
                        {63, 128, pad_button::kLeftStickLeft},
                        {193, 128, pad_button::kLeftStickRight},
                        {128, 0, pad_button::kLeftStickUp},
                        {128, 255, pad_button::kLeftStickDown}};
  for (const Case& c : cases) {
    source_.record.left_x = c.left_x;
    source_.record.left_y = c.left_y;
    pad_read();
    EXPECT_EQ(view().buttons, c.bits) << int(c.left_x) << "," << int(c.left_y);
    EXPECT_EQ(view().left_x, c.left_x);
  }
  source_.record.left_y = 0;
  pad_read();
  EXPECT_TRUE(view().game_held & kGameUp);  // the stick's up is the game's up
  source_.record.right_x = 0;
  pad_read();
  EXPECT_TRUE(view().buttons & pad_button::kRightStickLeft);
}

TEST_F(PadTest, FreezeZeroesTheGameWordsWhileTheRawWordsUpdate) {
  start();
  hold(pad_bits::kNo);
  pad_read();
  ASSERT_EQ(view().game_pressed & kGameConfirm, uint32_t(kGameConfirm));
  pause_source_set(kPauseM, 0x40000000);  // the world's pad input
  for (int f = 0; f < 3; ++f) {
    pad_read();
    EXPECT_EQ(view().game_held | view().game_pressed | view().game_released | view().game_repeat |
                  view().game_changed,
              0u);
    EXPECT_EQ(view().buttons, uint32_t(pad_button::kCross));
    // The first frozen frame still moves the last held word into game_prev before held is zeroed;
    // from the second on, that zero is what moves across.
    if (f == 0) {
      EXPECT_NE(view().game_prev, 0u);  // the held word of the last free frame
    } else {
      EXPECT_EQ(view().game_prev, 0u);
    }
  }
  // Start goes down during the freeze, so the raw words see its press while the game words do not.
  hold(pad_bits::kNo | pad_bits::kStart);
  pad_read();
  EXPECT_EQ(view().pressed, uint32_t(pad_button::kStart));
  pause_source_clear(kPauseM, 0x40000000);
  pad_read();
  // Held through the freeze: held at once, never pressed again.
  EXPECT_TRUE(view().game_held & kGameConfirm);
  EXPECT_TRUE(view().game_held & kGameStart);
  // game_prev is 0 after the frozen frames, so comparing held with it would report confirm and
  // start as new. The expected 0 means a press that happened under the freeze is lost to the game,
  // not delayed.
  EXPECT_EQ(view().game_pressed, 0u);
  hold(pad_bits::kNo | pad_bits::kStart | pad_bits::kSelect);
  pad_read();
  EXPECT_EQ(view().game_pressed, uint32_t(kGameSelect));
}

TEST_F(PadTest, MissingPadBitNeedsSixFramesWithoutAPort) {
  // Port 0 never opened: its library state stays 0.
  for (int f = 1; f <= 7; ++f) {
    pad_read();
    // Bit 0x4 is raised on the sixth read in a row without a port; five are tolerated.
    EXPECT_EQ((g_System.state_a & 0x4) != 0, f >= 6) << f;
  }
  // The seventh read leaves the counter at 6, so it stops at the threshold instead of running on.
  EXPECT_EQ(g_Pad.missing_counter, 6);
  ASSERT_TRUE(pad_open(0, 0, 0));
  pad_read();
  EXPECT_EQ(g_System.state_a & 0x4, 0u);
  EXPECT_EQ(g_Pad.missing_counter, 0);
}

TEST_F(PadTest, RampsStepAndTheMotorLevelIsTheHighest) {
  start();
  PadPort& p = g_Pad.ports[0];
  pad_vibrate_ramp(0, 255, 0, 255);
  // The step is in 1/256 of a level: falling from 255 to 0 over 255 frames is -1 a frame, stored
  // as -256.
  EXPECT_EQ(p.large_motor[0].step, -256);
  EXPECT_EQ(pad_motor_step(p.large_motor), 254);
  EXPECT_EQ(pad_motor_step(p.large_motor), 253);
  pad_vibrate_ramp(0, 10, 10, 2);
  // Both ramps advance, but the motor gets the highest level, not the sum: 252 from the first wins
  // over the constant 10.
  EXPECT_EQ(pad_motor_step(p.large_motor), 252);
  // A request of 0 frames holds its level: its count wraps to 65535 at the first step.
  pad_vibrate(0, 0);
  EXPECT_EQ(pad_motor_step(p.small_motor), 1);
  EXPECT_EQ(p.small_motor[0].frames_left, 65535);
  EXPECT_EQ(p.small_motor[0].in_use, 1);
  pad_act_init(0);
  EXPECT_EQ(pad_motor_step(p.small_motor), 0);
  EXPECT_EQ(pad_motor_step(p.large_motor), 0);
  // A ramp frees its slot after its last step.
  pad_vibrate(0, 1);
  // The count drops from 1 to 0 on this step, which still returns the level before the slot
  // becomes free. A count of 0 misses that end by wrapping past it.
  EXPECT_EQ(pad_motor_step(p.small_motor), 1);
  EXPECT_EQ(p.small_motor[0].in_use, 0);
}

TEST_F(PadTest, NinthRequestReplacesTheSlotClosestToItsEnd) {
  start();
  PadPort& p = g_Pad.ports[0];
  const int frames[8] = {50, 40, 30, 30, 60, 32767, 70, 80};
  for (int f : frames) pad_vibrate_ramp(0, 0, 0, f);
  // With all eight slots taken, the one with the fewest frames left gives way. Slots 2 and 3 tie
  // at 30, and the lower index is chosen.
  pad_vibrate_ramp(0, 100, 100, 5);
  EXPECT_EQ(p.large_motor[2].frames_left, 5);  // the lower of the two 30s
  EXPECT_EQ(p.large_motor[3].frames_left, 30);
  // Every slot a long hold: the request is dropped.
  pad_act_init(0);
  for (int i = 0; i < 8; ++i) pad_vibrate_ramp(0, 0, 0, 40000);
  pad_vibrate_ramp(0, 100, 100, 5);
  for (const VibrationRamp& r : p.large_motor) EXPECT_EQ(r.frames_left, 40000);
}

TEST_F(PadTest, VibrationIsRefusedWhileSwitchedOffAndResentEveryThirdFrame) {
  start();
  PadPort& p = g_Pad.ports[0];
  // This bit makes pad_vibrate refuse the request outright, so no slot is taken and nothing starts
  // once the bit is cleared.
  g_System.state_a = 0x200000;
  pad_vibrate(0, 10);
  EXPECT_EQ(p.small_motor[0].in_use, 0);
  g_System.state_a = 0;
  pad_vibrate(0, 100);
  std::vector<int> sends;
  for (int f = 0; f < 10; ++f) {
    // The countdown has to be sampled before the read, since a send shows only as its change from
    // 0 to 2. It then runs 2, 1, 0 over frames 0 to 2, and frame 3 sends again.
    const uint8_t before = p.actuator.retry_countdown;
    pad_read();
    // A send that the library refuses arms the retry countdown.
    if (before == 0 && p.actuator.retry_countdown == 2) sends.push_back(f);
  }
  EXPECT_EQ(sends, (std::vector<int>{0, 3, 6, 9}));
  EXPECT_EQ(p.actuator.motors_on, 1);
  EXPECT_EQ(p.actuator.motor_data, 1);
}

TEST_F(PadTest, StickHelpersScaleBeyondTheDeadZone) {
  start();
  struct Case {
    uint8_t byte;
    int range;
    int16_t want;
  };
  // The dead zone reaches 42 from the centre: 170 and 86 give 0, while 171 and 85 give the first
  // step. Byte 200 is 30 beyond it, which at range 7 lies between 2 and 3 and drops its fraction.
  // A range of 0 still gives 1 at byte 255.
  const Case cases[] = {{255, 100, 100}, {0, 100, -100}, {170, 100, 0}, {171, 100, 1}, {86, 100, 0},
                        {85, 100, -1},   {128, 100, 0},  {255, 0, 1},   {200, 7, 2}};
  for (const Case& c : cases) {
    source_.record.left_x = c.byte;
    source_.record.right_y = c.byte;
    pad_read();
    // Starting from 99 shows that an axis at rest is written as 0, not left untouched.
    int16_t x = 99, y = 99;
    pad_analog_axis(&view(), 0, &x, &y, c.range);
    EXPECT_EQ(x, c.want) << int(c.byte) << " range " << c.range;
    EXPECT_EQ(y, 0);
    pad_analog_axis(&view(), 1, &x, &y, c.range);
    EXPECT_EQ(y, c.want);
  }
  float angle = 0, magnitude = 0;
  // The angle is 0 for up and grows toward left. Full up is 128 from the centre, less the dead
  // zone of 42, which leaves the whole 86 and so the full magnitude.
  pad_analog_polar(&view(), 128, 0, &angle, &magnitude, 10.0f);  // up
  EXPECT_NEAR(angle, 0.0f, 1e-6);
  EXPECT_NEAR(magnitude, 10.0f * 86 / 86, 1e-4);
  pad_analog_polar(&view(), 0, 128, &angle, &magnitude, 10.0f);  // left
  EXPECT_NEAR(angle, float(M_PI / 2), 1e-6);
  // The corner is about 181 from the centre, farther than a straight push can reach, so the
  // magnitude is held at 10.
  pad_analog_polar(&view(), 0, 0, &angle, &magnitude, 10.0f);  // up-left, clamped
  EXPECT_NEAR(magnitude, 10.0f, 1e-6);
  // The offsets 22 and -18 make a distance of about 28, below 42.
  pad_analog_polar(&view(), 150, 110, &angle, &magnitude, 10.0f);  // inside the dead zone
  EXPECT_EQ(magnitude, 0.0f);
}

TEST_F(PadTest, AnalogChangedOnNewPressesAndSectorChanges) {
  start();
  pad_read();
  EXPECT_FALSE(pad_analog_changed(&view()));
  // The push also sets a stick bit in the raw buttons, but the answer stays false: stick bits are
  // not among the presses that count here.
  source_.record.left_y = 0;  // up: sector 0, already stored
  pad_read();
  EXPECT_FALSE(pad_analog_changed(&view()));
  source_.record.left_y = 128;
  source_.record.left_x = 0;  // left: angle pi/2, sector 2
  pad_read();
  EXPECT_TRUE(pad_analog_changed(&view()));
  // The call stores the new sector in the view, which is why the same position on the next frame
  // is no longer a change.
  EXPECT_EQ(view().left_sector, 2);
  pad_read();
  EXPECT_FALSE(pad_analog_changed(&view()));  // the sector word persists
  source_.record.left_x = 255;                // right: the same sector
  pad_read();
  EXPECT_FALSE(pad_analog_changed(&view()));
  hold(pad_bits::kStart);  // bit 3: not one of bits 4-15
  pad_read();
  EXPECT_FALSE(pad_analog_changed(&view()));
  hold(pad_bits::kUp);
  pad_read();
  EXPECT_TRUE(pad_analog_changed(&view()));
}

}  // namespace
