// The hero's procedural animation: the ease, the hinge's opening, closing and meshes, and the
// string's line record.
#include <gtest/gtest.h>

#include <cstring>

#include "base/calc.h"
#include "class/c_model.h"
#include "class/c_pause.h"
#include "class/c_prim_list.h"
#include "class/c_system.h"
#include "game/player/pl00_anim.h"
#include "hero_world.h"
#include "sdk/vu0_math.h"

namespace {

TEST(HeroEase, IncrementsSumToTheTotalWithinTheTruncations) {
  struct Case {
    int32_t n, a;
  } cases[] = {{2, 400}, {8, 400}, {16, 250}, {32, 500}, {50, 500}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.n);
    int32_t sum = 0;
    for (int32_t t = 1; t <= c.n; ++t) sum += pl00_ease_step(t, c.n, c.a);
    EXPECT_LE(sum, c.a);
    EXPECT_GT(sum, c.a - c.n);
    EXPECT_EQ(pl00_ease_step(0, c.n, c.a), 0);
    EXPECT_EQ(pl00_ease_step(-3, c.n, c.a), 0);
  }
}

class HeroAnimTest : public herotest::HeroWorld {
 protected:
  void SetUp() override {
    HeroWorld::SetUp();
    // The hero again, on a model with the joints the procedural animation turns.
    switchtest::g_models[0] = skeleton_model();
    start(0);
    b = pl_block_of(player);
    player->routine = kRoutineMain;
    ASSERT_NE(model_joint(player->model.get(), 31), nullptr);
    Pl00State& s = pl00_state();
    s.hinge_state = 0;
    s.hinge_flags = 1;
    s.hinge_mode = 0;
    s.hinge_blink = 0;
  }
  // 40 parts and 36 joints in a chain, each 5 above its parent.
  static fixture::Bytes skeleton_model() {
    fixture::ModelChunkSpec spec;
    spec.parts.assign(40, fixture::ModelPartSpec{});
    for (uint8_t j = 0; j < 36; ++j)
      spec.joints.push_back({uint8_t(j == 0 ? 255 : j - 1), 2, 0.0f, j == 0 ? 0.0f : 5.0f, 0.0f});
    return fixture::model_chunk(spec);
  }
  // The frame routine's end with the toggle button pressed, as variant 2.
  void toggle() {
    switchtest::g_variant = 2;
    b->input_pressed = 0x8000000;
    pl00_hinge_toggle_check(player);
    b->input_pressed = 0;
    switchtest::g_variant = 0;
  }
  // Frames of the hinge until its state is `until`, at most 40.
  int frames_to(uint8_t until) {
    for (int n = 1; n <= 40; ++n) {
      pl00_hinge_update(player);
      if (pl00_state().hinge_state == until) return n;
    }
    return -1;
  }
  bool shown(uint32_t part) const {
    return !(model_part(player->model.get(), part)->flags & kPartHidden);
  }
};

TEST_F(HeroAnimTest, HingeOpensAndClosesInFourteenFramesAndTheModeWraps) {
  Pl00State& s = pl00_state();
  toggle();
  pl00_hinge_update(player);  // the request is taken
  EXPECT_EQ(s.hinge_state, 1);
  EXPECT_EQ(frames_to(2), 14);
  EXPECT_EQ(s.hinge_angle, 2305);
  EXPECT_EQ(s.hinge_flags, 1);
  toggle();
  pl00_hinge_update(player);
  EXPECT_EQ(s.hinge_mode, 1);
  EXPECT_EQ(s.hinge_state, 3);
  EXPECT_EQ(frames_to(0), 14);
  EXPECT_EQ(s.hinge_angle, 0);
  // From either half of the blinking mesh a closing goes back to the first mesh.
  for (uint8_t mode : {3, 4}) {
    SCOPED_TRACE(int(mode));
    s.hinge_state = 2;
    s.hinge_mode = mode;
    s.hinge_flags = 1;
    toggle();
    pl00_hinge_update(player);
    EXPECT_EQ(s.hinge_mode, 0);
    EXPECT_TRUE(shown(31));
  }
}

TEST_F(HeroAnimTest, AToggleWhileTheHingeMovesIsLost) {
  Pl00State& s = pl00_state();
  toggle();
  pl00_hinge_update(player);
  pl00_hinge_update(player);
  // Opening: the ready bit is clear, so the press is not taken.
  toggle();
  EXPECT_EQ(s.hinge_flags, 0);
  EXPECT_EQ(frames_to(2), 13);
  for (int n = 0; n < 3; ++n) pl00_hinge_update(player);
  EXPECT_EQ(s.hinge_state, 2);
  EXPECT_EQ(s.hinge_mode, 0);
}

TEST_F(HeroAnimTest, BlinkingMeshesAlternateEveryFiveFrames) {
  Pl00State& s = pl00_state();
  s.hinge_mode = 3;
  std::string seen;
  for (int n = 0; n < 15; ++n) {
    pl00_hinge_mesh_select(player);
    ASSERT_NE(shown(34), shown(35));
    for (uint32_t p : {31u, 32u, 33u}) EXPECT_FALSE(shown(p));
    seen += shown(34) ? 'a' : 'b';
  }
  EXPECT_EQ(seen, "aaaaabbbbbaaaaa");
}

TEST_F(HeroAnimTest, StringLineRecordAndFullArena) {
  Vu0IdentityMatrix(CameraScreenMatrix);
  CameraScreenMatrix.row[2].z = 100.0f;
  Vu0IdentityMatrix(CameraClipMatrix);
  const uint32_t start = (g_System.packet_cursor + 15) & ~15u;
  pl00_string_line(Vec4{0.5f, 0.25f, 0.5f, 1.0f}, Vec4{-0.25f, 0.5f, 0.25f, 1.0f});
  ASSERT_EQ(g_System.packet_cursor, start + 32);
  uint32_t w[8];
  std::memcpy(w, emu::to_ptr<void>(start), sizeof(w));
  EXPECT_EQ(w[1], 0x2c1b2041u);
  EXPECT_EQ(w[2], 0x40808080u);
  EXPECT_EQ(w[3], 0x40000000u);
  EXPECT_EQ(w[4], (4u << 16) | 8u);
  EXPECT_EQ(w[5], 50u);
  EXPECT_EQ(w[6], (8u << 16) | 0xfffcu);
  EXPECT_EQ(w[7], 25u);
  // A point outside the clip volume draws nothing.
  pl00_string_line(Vec4{5.0f, 0.0f, 0.5f, 1.0f}, Vec4{0.0f, 0.0f, 0.5f, 1.0f});
  EXPECT_EQ(g_System.packet_cursor, start + 32);
  // With the arena full the line is skipped and nothing else changes.
  const uint32_t end = g_System.packet_end;
  g_System.packet_end = g_System.packet_cursor;
  const uint32_t count = g_PrimLists[kPrimListMain].count;
  pl00_string_line(Vec4{0.5f, 0.25f, 0.5f, 1.0f}, Vec4{-0.25f, 0.5f, 0.25f, 1.0f});
  EXPECT_EQ(g_System.packet_cursor, start + 32);
  EXPECT_EQ(g_PrimLists[kPrimListMain].count, count);
  g_System.packet_end = end;
}

// The test model's string vertices lie on the origin, so the string's middle is the origin.
TEST_F(HeroAnimTest, ReleasedStringSpringsToItsMiddleAndRestsThere) {
  model_part(player->model.get(), 23)->flags &= ~kPartHidden;  // the bow is out
  Vec4 p[4];
  pl00_string_points(player, p);
  ASSERT_EQ(p[0].x + p[3].x, 0.0f);
  Pl00State& s = pl00_state();
  s.string_point = Vec4{10.0f, 0.0f, 0.0f, 1.0f};
  s.string_vel = Vec4{};
  s.string_state = 2;
  pl00_string_update(player);
  EXPECT_FLOAT_EQ(s.string_point.x, 2.0f);
  EXPECT_FLOAT_EQ(s.string_vel.x, -8.0f);
  pl00_string_update(player);
  EXPECT_FLOAT_EQ(s.string_point.x, -1.2f);
  EXPECT_FLOAT_EQ(s.string_vel.x, -3.2f);
  // On the middle itself there is nothing to pull.
  s.string_point = Vec4{0.0f, 0.0f, 0.0f, 1.0f};
  s.string_vel = Vec4{};
  pl00_string_update(player);
  EXPECT_EQ(s.string_point.x, 0.0f);
  EXPECT_EQ(s.string_vel.x, 0.0f);
  EXPECT_FALSE(std::isnan(s.string_point.y));
  // The bow put away forces the string to rest.
  model_part(player->model.get(), 23)->flags |= kPartHidden;
  pl00_string_update(player);
  EXPECT_EQ(s.string_state, 0);
}

}  // namespace

namespace {

TEST_F(HeroAnimTest, GripTwirlWaitsOutActionsWithoutItsAlwaysBit) {
  Pl00State& s = pl00_state();
  s.grip_state = 0;
  b->weapon_flags = 0x100;
  player->state = 8;
  pl00_grip_twirl(player);
  EXPECT_EQ(s.grip_state, 0);
  player->state = 0;
  pl00_grip_twirl(player);
  EXPECT_EQ(s.grip_state, 1);
  EXPECT_EQ((s.grip_index - 60) % 60, 0);
  EXPECT_LE(s.grip_index, 600);
  // The wait runs out, then the swing plays its fifteen angles and rests again.
  s.grip_index = 1;
  pl00_grip_twirl(player);
  EXPECT_EQ(s.grip_state, 2);
  int frames = 0;
  while (s.grip_state == 2 && frames < 40) {
    pl00_grip_twirl(player);
    ++frames;
  }
  EXPECT_EQ(frames, 15);
  EXPECT_EQ(s.grip_state, 0);
}

TEST_F(HeroAnimTest, TypeFourRunsNoPostFrameHook) {
  Pl00State& s = pl00_state();
  s.grip_state = 0;
  b->weapon_flags = 0x400;
  player->kind = 4;
  pl00_post_frame(player);
  EXPECT_EQ(s.grip_state, 0);
  player->kind = 0;
  pl00_post_frame(player);
  EXPECT_EQ(s.grip_state, 1);
}

// The idle channels of a class-0 object stand still while the objects are paused, and move
// their joints otherwise.
TEST_F(HeroAnimTest, IdleChannelsMoveTheirJointsUnlessPaused) {
  pl00_idle_motion_reset(player);
  Pl00IdleChannel* c = pl00_idle_channels();
  ASSERT_NE(c, nullptr);
  c[0].period = 500;
  c[0].mode = 1;
  pause_source_set(kPauseE, 0x8000000);
  for (int n = 0; n < 40; ++n) pl00_idle_motion_update(player);
  EXPECT_EQ(c[0].sub, 0);
  pause_source_clear(kPauseE, 0x8000000);
  for (int n = 0; n < 22; ++n) pl00_idle_motion_update(player);
  EXPECT_GE(c[0].sub, 2);
  EXPECT_NE(c[0].angles[0][0], 0);
  const ModelJoint* j = model_joint(player->model.get(), 27);
  ASSERT_NE(j, nullptr);
  EXPECT_NE(j->local.row[1].y, 1.0f);
}

// The idle channels run for the hero and for the room characters that borrow them; any other
// class's object leaves them where they are.
TEST_F(HeroAnimTest, IdleChannelsRunOnlyForTheHeroAndRoomCharacters) {
  struct Case {
    uint8_t class_id;
    bool runs;
  } cases[] = {{0, true}, {3, true}, {1, false}, {2, false}};
  for (const Case& k : cases) {
    SCOPED_TRACE(int(k.class_id));
    pl00_idle_motion_reset(player);
    Pl00IdleChannel* c = pl00_idle_channels();
    ASSERT_NE(c, nullptr);
    c[0].period = 500;
    c[0].mode = 1;
    player->class_id = k.class_id;
    for (int n = 0; n < 22; ++n) pl00_idle_motion_update(player);
    player->class_id = 0;
    EXPECT_EQ(c[0].period, k.runs ? 478 : 500);
    EXPECT_EQ(c[0].sub >= 2, k.runs);
  }
}

}  // namespace
