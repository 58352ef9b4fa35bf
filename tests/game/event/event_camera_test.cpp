// Camera cuts, the focus keys and the skip of an event seen in an earlier game.
#include <array>
#include <cmath>

#include "class/c_pad.h"
#include "event_world.h"
#include "game/camera/camera.h"
#include "game/event/event_internal.h"
#include "game/screenfx/screenfx_services.h"

namespace eventtest {
namespace {

class CameraTest : public EventWorld {
 protected:
  // Plays one frame of an event whose only cut is an angle cut holding these channel values.
  const Camera* play_angle_cut(const std::array<float, 8>& values, uint8_t wide = 0) {
    fixture::EventCutSpec c;
    c.mode = 1;
    c.wide = wide;
    for (int i = 0; i < 8; ++i) c.channels[i].keys = {{0, 1, values[i]}};
    fixture::EventBlockSpec s;
    s.has_cuts = true;
    s.cuts = {c};
    s.script = cat({{9, 0}, op_wait(5)});
    add_block(s);
    request(0, 0);
    event_player_frame();
    return cam_game_camera();
  }
};

fixture::EventCutSpec cut_with_eye_x(std::vector<fixture::EventKeySpec> keys, uint16_t start = 0) {
  fixture::EventCutSpec c;
  c.channels[0].start = start;
  c.channels[0].keys = std::move(keys);
  c.channels[3].value = 0;
  c.channels[5].value = 100;  // a target ahead of the eye
  c.channels[7].value = 60;   // field of view
  for (auto& ch : c.channels)
    if (ch.keys.empty() && &ch != &c.channels[0]) ch.keys = {{0, 1, ch.value}};
  return c;
}

// The eye's x by event frame for keys that hold, run linear or run as Bezier with zero handles
// (a straight line), before the first key and after the last.
TEST_F(CameraTest, ChannelKeysGiveTheEyeByFrame) {
  struct Case {
    std::vector<fixture::EventKeySpec> keys;
    uint16_t start;
    std::vector<float> x;  // at event frames 1, 2, ...
  } cases[] = {
      {{{0, 2, 10}, {4, 2, 50}}, 0, {20, 30, 40, 50, 50}},
      {{{0, 1, 10}, {2, 2, 50}}, 0, {10, 50, 50}},
      {{{0, 3, 0}, {4, 3, 80}}, 0, {20, 40, 60, 80}},
      {{{0, 2, 7}, {2, 2, 9}}, 2, {7, 7, 8, 9}},
  };
  for (const Case& c : cases) {
    SetUp();
    fixture::EventBlockSpec s;
    s.has_cuts = true;
    s.cuts = {cut_with_eye_x(c.keys, c.start)};
    s.script = cat({{9, 0}, op_wait(50)});
    add_block(s);
    request(0, 0);
    for (size_t i = 0; i < c.x.size(); ++i) {
      event_player_frame();
      EXPECT_NEAR(cam_game_camera()->eye.x, c.x[i], 1e-3) << "frame " << i + 1;
    }
  }
}

// A Bezier segment's handles bend it: an out-handle on the value raises the curve's first half.
TEST(EventBezier, HandlesBendTheSegment) {
  const CutKey p{0, 3, 0, 0, 0, 0, 0}, q{10, 3, 100, 0, 0, 0, 0};
  EXPECT_NEAR(event_bezier_value(p, q, 5), 50, 1e-3);
  CutKey lifted = p;
  lifted.out_frames = 3;
  lifted.out_value = 60;
  EXPECT_GT(event_bezier_value(lifted, q, 3), 30 + 10);
  EXPECT_NEAR(event_bezier_value(lifted, q, 10), 100, 1e-2);
}

// An angle cut sets the 12-bit angles from its radians, so its direction takes effect.
TEST_F(CameraTest, AngleCutsReachTheTwelveBitAngles) {
  const Camera* cam = play_angle_cut({1, 2, 3, 0.5f, -1.0f, 0.25f, 0, 90}, 1);
  EXPECT_EQ(cam->pitch, uint16_t(int32_t(0.5f * 651.8986f) & 0xfff));
  EXPECT_EQ(cam->yaw, uint16_t(int32_t(-1.0f * 651.8986f) & 0xfff));
  EXPECT_FLOAT_EQ(cam->roll_rad, 0.25f);
  EXPECT_FLOAT_EQ(cam->distance, 1.0f);
  EXPECT_NEAR(cam->focal_length, 320.0f / std::tan(45.0f * 3.14159265f / 180.0f), 1e-2);
}

// An angle cut's radians are any floats from the block: far ones keep their angle below a turn,
// ones that are no number give 0, and none is an undefined conversion.
TEST_F(CameraTest, AngleCutsOfAnyFloatGiveTwelveBitAngles) {
  const float nan = std::nanf(""), inf = INFINITY;
  // Past 2^24 a float is a whole number of units, so its angle is its low 12 bits.
  auto units = [](float radians) { return uint16_t(int64_t(radians * 651.8986f) & 0xfff); };
  struct Case {
    float pitch, yaw;
    uint16_t want_pitch, want_yaw;
  } cases[] = {
      {nan, -inf, 0, 0},
      {inf, nan, 0, 0},
      // Past the int range, below 2^36 units: whole units that are not whole turns.
      {5e6f, -5e6f, 2816, 1280},
      {1e7f, 0.5f, 1536, uint16_t(int32_t(0.5f * 651.8986f))},
      {3e9f, -7e11f, units(3e9f), units(-7e11f)},
  };
  for (const Case& k : cases) {
    SetUp();
    const Camera* cam = play_angle_cut({1, 2, 3, k.pitch, k.yaw, 0, 0, 90});
    EXPECT_EQ(cam->pitch, k.want_pitch) << k.pitch;
    EXPECT_EQ(cam->yaw, k.want_yaw) << k.yaw;
  }
}

// A cut number whose entry or record is past the block steps over like a missing table.
TEST_F(CameraTest, CutsOutsideTheBlockStepOver) {
  fixture::EventBlockSpec s;
  s.has_cuts = true;
  s.cuts = {cut_with_eye_x({{0, 1, 5}})};
  s.script = cat({{9, 200}, op_flag(3, 2, true), op_wait(5)});
  add_block(s);
  request(0, 0);
  event_player_frame();
  EXPECT_EQ(progress().running_cut, 0u);
  EXPECT_TRUE(game_flag_test(258));
}

std::array<uint8_t, 96> focus_record(float f20, uint32_t w32, int8_t b40, uint8_t enable) {
  std::array<uint8_t, 96> r{};
  r[3] = enable;
  std::memcpy(&r[20], &f20, 4);
  std::memcpy(&r[32], &w32, 4);
  r[40] = uint8_t(b40);
  return r;
}

// The focus parameters run linearly between the two records and on after the window; the 32-bit
// words take the unsigned difference, the bytes the signed one; a window of 0 frames takes the
// second record at once.
TEST_F(CameraTest, FocusKeysInterpolateTheModule) {
  struct Case {
    std::array<uint8_t, 96> first, second;
    uint16_t frames;
    uint32_t passes;  // script passes from the key's frame on
    float f20;
    uint32_t w32;
    int8_t b40;
  } cases[] = {
      {focus_record(10, 0, -2, 1), focus_record(20, 8, 0, 0), 4, 3, 15, 4, -1},
      {focus_record(10, 0, -2, 1), focus_record(20, 8, 0, 0), 4, 7, 25, 12, 1},
      {focus_record(10, 0, -2, 1), focus_record(20, 8, 0, 0), 0, 1, 20, 8, 0},
      {focus_record(0, 8, 100, 1), focus_record(0, 0, -100, 0), 4, 3, 0, 0x80000004u, 0},
  };
  for (const Case& c : cases) {
    SetUp();
    fixture::EventBlockSpec s;
    s.focus_keys = {c.first, c.second};
    s.script = cat({op_wait(1), {23, 0, 1, 1, 2, uint8_t(c.frames), 0}, op_wait(50)});
    add_block(s);
    request(0, 0);
    event_player_frame();
    // The module the event would have added, when the post-effect list has none to give.
    ScreenEffectModule* m = emu::to_ptr<ScreenEffectModule>(progress().focus_module);
    if (!m) {
      m = emu::to_ptr<ScreenEffectModule>(place(Bytes(sizeof(ScreenEffectModule), 0)));
      progress().focus_module = emu::to_addr(m);
    }
    for (uint32_t i = 0; i < c.passes; ++i) event_player_frame();
    float f;
    uint32_t w;
    std::memcpy(&f, m->bytes() + 20, 4);
    std::memcpy(&w, m->bytes() + 32, 4);
    EXPECT_FLOAT_EQ(f, c.f20) << c.passes;
    EXPECT_EQ(w, c.w32) << c.passes;
    EXPECT_EQ(int8_t(m->bytes()[40]), c.b40) << c.passes;
    EXPECT_EQ(m->enable, 1);
  }
}

// The skip button counts from event frame 5 of an event seen in an earlier game; the skip
// script then runs whole in that frame, its waits passed at once.
TEST_F(CameraTest, SkipRunsTheSkipScriptAtOnce) {
  struct Case {
    uint32_t press_frame;
    bool seen;
    bool skipped;
  } cases[] = {{4, true, false}, {5, true, true}, {5, false, false}};
  for (const Case& c : cases) {
    SetUp();
    g_AreaState.area = 0x102;
    if (c.seen) progress().ever_copy[256 >> 5] |= game_flag_mask(256);  // E102A
    fixture::EventBlockSpec s;
    s.script = op_wait(100);
    s.skip_script = cat({op_wait(30), op_flag(3, 9, true), op_wait(30), op_end()});
    s.frame_count = 200;
    add_block(s);
    request(0, 0);
    // Call k of the player's frame ends with event frame k + 1.
    for (uint32_t k = 1; k < c.press_frame; ++k) {
      g_Pad.views[0].pressed = k + 1 == c.press_frame ? kEventSkipButton : 0;
      event_player_frame();
    }
    g_Pad.views[0].pressed = 0;
    EXPECT_EQ(game_flag_test(265), c.skipped) << c.press_frame << c.seen;
    EXPECT_EQ(progress().player_state, c.skipped ? kEventEnded : kEventRunning);
    if (c.skipped) EXPECT_EQ(progress().event_frame, 200);
  }
}

}  // namespace
}  // namespace eventtest
