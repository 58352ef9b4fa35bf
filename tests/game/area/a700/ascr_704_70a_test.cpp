// Stage 7's rooms 0x704-0x70A: the shaft's sinking lift and scrolling wall, the watched spot of
// 0x705, the second lift's rooms 0x706 and 0x708 and the room 0x707 whose lights fade.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

#include "../a404/stage4b_fixture.h"
#include "class/c_motion_services.h"
#include "class/c_pause.h"
#include "emu/memory/console_memory.h"
#include "game/area/ascr_stage7.h"
#include "game/camera/camera_controller.h"
#include "game/effect/effect_core.h"
#include "game/effect/effect_services.h"
#include "game/effect/fx03_described.h"
#include "game/event/event_controllers.h"
#include "game/flow/item_inventory.h"
#include "game/flow/progress.h"
#include "game/object/game_object.h"
#include "game/object/object_manager.h"
#include "game/record/game_record.h"
#include "game/sound/sound_manager.h"
#include "game/stage/area_state.h"
#include "game/stage/light.h"
#include "sdk/vu0_math.h"
#include "stage7_descriptions.h"

namespace {

class Stage7Rooms : public areatest::FlagsClearedArea {
 protected:
  Stage7Rooms() : FlagsClearedArea({130, 455, 515, 2600, 3072, 3073, 3076, 3079}) {}
  void SetUp() override {
    FlagsClearedArea::SetUp();
    saved_lights_ = g_LightManager;
  }
  void TearDown() override {
    g_LightManager = saved_lights_;
    FlagsClearedArea::TearDown();
  }
  // Runs the active controllers on event frames first .. last.
  static void event_frames(uint16_t first, uint16_t last) {
    progress().script_status = 1;
    for (uint32_t f = first; f <= last; ++f) {
      progress().event_frame = uint16_t(f);
      controllers_run();
    }
  }
  // One point light at height y, as the current set's only point.
  static LightPointRecord* one_point(float y) {
    auto* p =
        static_cast<LightPointRecord*>(emu::console_static_bytes(sizeof(LightPointRecord), 16));
    std::memset(p, 0, sizeof *p);
    p->y = y;
    g_LightManager.points = emu::to_addr(p);
    g_LightManager.point_count = 1;
    return p;
  }
  LightManager saved_lights_;
};

uint32_t family_count(uint8_t family) {
  uint32_t n = 0;
  for (const EffectInstance* e = g_EffectManager.active_head.get(); e; e = e->next.get())
    n += uint8_t(e->id >> 16) == family;
  return n;
}

// The wall slides down to -315 and stays there; the controller never ends, so the flag-3079 hide
// still acts on every call after the wall stopped.
TEST_F(Stage7Rooms, T704bScrollStopsAtItsDepthAndKeepsHidingTheWall) {
  stage_models();
  enter(0x704);
  load();
  evop_controller_on(1);
  event_to(30);
  EXPECT_EQ(ascr_704_scroll_matrix().row[3].y, 0.0f);
  event_frames(31, 40);
  const float y = ascr_704_scroll_matrix().row[3].y;
  EXPECT_LT(y, 0.0f);
  EXPECT_GT(y, -315.0f);
  event_frames(41, 400);
  const float stopped = ascr_704_scroll_matrix().row[3].y;
  EXPECT_LE(stopped, -315.0f);
  EXPECT_GT(stopped, -315.0f - 1.5f - 0.02f);
  event_frames(401, 420);
  EXPECT_EQ(ascr_704_scroll_matrix().row[3].y, stopped);
  EXPECT_EQ(progress().controllers[1].active, 1);
  flag(3079);
  for (uint16_t f : {421, 422}) {
    set_groups(0xff);
    event_frames(f, f);
    for (uint32_t slot = 0; slot < 2; ++slot) {
      EXPECT_FALSE(stage_group_shown(slot, 2)) << slot << " " << f;
      EXPECT_FALSE(stage_group_shown(slot, 3)) << slot << " " << f;
      EXPECT_TRUE(stage_group_shown(slot, 1)) << slot << " " << f;
    }
  }
}

// The shaft's tests with side effects: the used item shows the wall again (the set-up hid it),
// the puzzle without a region takes back its try, and the way to stage 0xB forgets that stage's
// marks.
TEST_F(Stage7Rooms, TheShaftsAcceptanceTestsAndTheirSideEffects) {
  stage_models();
  enter(0x704);
  load();
  EXPECT_FALSE(stage_group_shown(0, 2));
  EXPECT_EQ(ascr_704_accept_item_check(), 0);
  item_add(1, 396, 1);  // character 1's
  EXPECT_EQ(ascr_704_accept_item_check(), 1);
  EXPECT_TRUE(stage_group_shown(0, 2));
  EXPECT_TRUE(stage_group_shown(1, 2));
  item_count_set(396, 1, 0);
  flag(2600);
  EXPECT_EQ(ascr_704_accept_puzzle(), 0);  // nothing tried yet
  flag(3080);
  EXPECT_EQ(ascr_704_accept_puzzle(), 1);
  EXPECT_FALSE(game_flag_test(3080));
  for (uint32_t f = 1169; f <= 1183; ++f) flag(f);
  EXPECT_EQ(ascr_704_accept_exit_b00(), 0);
  EXPECT_TRUE(game_flag_test(1169));
  flag(3181);
  EXPECT_EQ(ascr_704_accept_exit_b00(), 1);
  for (uint32_t f = 1169; f <= 1182; ++f) EXPECT_FALSE(game_flag_test(f)) << f;
  EXPECT_TRUE(game_flag_test(1183));  // not the stage's
  for (uint32_t f : {1183u, 3181u}) flag(f, false);
}

// The rising lift's light follows the speed after each frame's raise: after n moving frames it
// has moved 0.02 n further than the lift and the player.
TEST_F(Stage7Rooms, T708aLightMovesByTheRaisedSpeed) {
  for (uint16_t n : {1, 40, 100}) {
    SCOPED_TRACE(n);
    enter(0x708);
    load();
    LightPointRecord* light = one_point(100);
    evop_controller_on(0);
    event_to(60);  // the lift starts
    const float player_y = game_player().position.y;
    event_frames(61, uint16_t(60 + n));
    const float lift = game_player().position.y - player_y;
    EXPECT_GT(lift, 0.0f);
    EXPECT_NEAR(light->y - 100.0f - lift, 0.02f * n, 1e-3f);
  }
}

// The sinking lifts of 0x704 (first model, light 1) and 0x706 (second model, light 4) carry the
// player and their own light down alike and stop at frame 300.
TEST_F(Stage7Rooms, TheSinkingLiftsMoveThePlayerAndTheirLight) {
  struct Case {
    uint16_t area;
    uint32_t light;
  } cases[] = {{0x704, 1}, {0x706, 4}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.area);
    enter(c.area);
    load();
    auto* points =
        static_cast<LightPointRecord*>(emu::console_static_bytes(5 * sizeof(LightPointRecord), 16));
    std::memset(points, 0, 5 * sizeof(LightPointRecord));
    g_LightManager.points = emu::to_addr(points);
    g_LightManager.point_count = 5;
    evop_controller_on(0);
    event_to(60);
    const float y = game_player().position.y;
    event_frames(61, 62);
    EXPECT_NEAR(game_player().position.y - y, -0.5f - 0.52f, 1e-3f);
    EXPECT_NEAR(points[c.light].y, -0.5f - 0.52f, 1e-4f);
    for (uint32_t other = 0; other < 5; ++other)
      if (other != c.light) EXPECT_EQ(points[other].y, 0.0f) << other;
    event_frames(63, 300);
    EXPECT_EQ(progress().controllers[0].active, 0);
  }
}

// ---- 0x705: the watched spot.

class WatchedSpot : public Stage7Rooms {
 protected:
  void SetUp() override {
    Stage7Rooms::SetUp();
    for (uint32_t f : {514u, 561u}) flag(f, false);
    stage_object_set(5, 210, 0);
    for (uint8_t bank : {1, 2, 3}) effect_data(bank, 0);  // the orbs'
    enter(0x705);
    load();
    hidden_ = obj_find_numbered(5, 210, 0, 0);
    ASSERT_NE(hidden_, nullptr);
  }
  void TearDown() override {
    game_player().state = kIdle;
    pause_source_clear(kPauseE, kBit29);
    for (uint32_t f : {514u, 561u}) flag(f, false);
    Stage7Rooms::TearDown();
  }
  static void stand(float x, float z, uint8_t state) {
    CharacterObject& p = game_player();
    p.position = Vec4{x, 1000, z, 1};
    p.state = state;
  }
  static void on_spot(uint8_t state = kStill) { stand(12175, 8555, state); }
  static bool frozen() { return (state_word_b() & kBit29) != 0; }
  static constexpr uint8_t kStill = 7, kIdle = 0;  // states of class 2 and of another class
  static constexpr uint32_t kBit29 = 0x20000000;
  GameObject* hidden_ = nullptr;
};

TEST_F(WatchedSpot, StandingStillCountsInsideKeepsOutsideAndRestartsInAnotherState) {
  on_spot();
  frame(500);
  EXPECT_EQ(ascr_705_watch_count(), 500);
  stand(12000, 8555, kStill);  // off the spot
  frame(20);
  EXPECT_EQ(ascr_705_watch_count(), 500);
  on_spot(kIdle);
  frame();
  EXPECT_EQ(ascr_705_watch_count(), 0);
  on_spot();
  frame(900);
  EXPECT_EQ(ascr_705_watch_step(), 0);
  EXPECT_FALSE(frozen());
  frame();
  EXPECT_EQ(ascr_705_watch_step(), 1);
  EXPECT_EQ(ascr_705_watch_count(), 0);
  EXPECT_TRUE(frozen());
  EXPECT_TRUE(pause_source(kPauseE) & kBit29);
}

TEST_F(WatchedSpot, TheObjectTooFarOrAnEnemyAliveHoldsTheWatch) {
  hidden_->position.x = 12175 - 600;  // 600 away: not near enough
  on_spot();
  frame(950);
  EXPECT_EQ(ascr_705_watch_step(), 0);
  EXPECT_EQ(ascr_705_watch_count(), 950);
  GameObject* enemy = obj_create(ObjectCreateParams{2, 1, 0, 1, 0, 0, 0});
  ASSERT_NE(enemy, nullptr);
  frame(5);
  EXPECT_EQ(ascr_705_watch_count(), 950);
  obj_destroy(enemy);
  obj_remove_marked_all();
  hidden_->position.x = 12175 - 599;
  frame();
  EXPECT_EQ(ascr_705_watch_step(), 1);
}

// The reveal camera holds until the object is wholly in view; only then do the orbs come, and
// 121 frames later the flag is set and the world moves again.
TEST_F(WatchedSpot, TheRevealWaitsForTheObjectInViewThenEndsWithFlag561) {
  on_spot();
  frame(901);
  ASSERT_EQ(ascr_705_watch_step(), 1);
  const Vec4 placed = hidden_->position;
  hidden_->position = Vec4{placed.x, placed.y + 1e6f, placed.z, 1};  // far above any view
  const uint32_t orbs = family_count(6);
  frame(10);
  EXPECT_EQ(ascr_705_watch_step(), 1);
  EXPECT_EQ(family_count(6), orbs);
  const Camera* cam = cam_game_camera();
  ASSERT_NE(cam, nullptr);
  EXPECT_FLOAT_EQ(cam->eye.x, 12357.9f);
  EXPECT_EQ(cam->yaw, 1012);
  const Vec4 d = cam->direction;
  hidden_->position =
      Vec4{cam->eye.x - 500 * d.x, cam->eye.y - 500 * d.y, cam->eye.z - 500 * d.z, 1};
  frame();  // behind the camera
  EXPECT_EQ(ascr_705_watch_step(), 1);
  hidden_->position = placed;  // where the room puts it, in the reveal's view
  frame();
  EXPECT_EQ(ascr_705_watch_step(), 2);
  EXPECT_EQ(family_count(6), orbs + 8);
  frame(120);
  EXPECT_FALSE(game_flag_test(561));
  EXPECT_TRUE(frozen());
  frame();
  EXPECT_TRUE(game_flag_test(561));
  EXPECT_FALSE(frozen());
  EXPECT_EQ(pause_source(kPauseE) & kBit29, 0u);
  const uint32_t after = family_count(6);
  frame(5);  // the watch never runs again
  EXPECT_EQ(family_count(6), after);
  EXPECT_EQ(ascr_705_watch_count(), 121);
}

// ---- 0x707: the room whose lights fade.

class FadingRoom : public Stage7Rooms {
 protected:
  static constexpr uint32_t kLights = 24;
  void SetUp() override {
    Stage7Rooms::SetUp();
    effect_data(9, 3);
  }
  // The area's 24 described lights, every third a quad, as its file would give them.
  static void descriptions() {
    EffectDescription* d = areatest::area_descriptions(kLights);
    ASSERT_NE(d, nullptr);
    for (uint32_t i = 0; i < kLights; ++i) {
      d[i].kind = i % 3 == 0 ? 2 : 0;
      d[i].colour = 0x80404040;
    }
  }
  void load_lit() {
    enter(0x707);
    load();
    descriptions();
    g_AreaState.step = 0;
    ascr_707_main();
  }
  static std::vector<EffectInstance*> lights() {
    std::vector<EffectInstance*> out;
    for (EffectInstance* e = g_EffectManager.active_head.get(); e; e = e->next.get())
      if (uint8_t(e->id >> 16) == 0xff) out.push_back(e);
    return out;
  }
  static void update(EffectInstance* e) { effect_routine(e->update)(e); }
  static uint8_t fade_state(const EffectInstance* e) { return uint8_t(e->family_word); }
  bool requested_after_load(uint32_t param) const {
    for (const areatest::SoundRow& s : sounds)
      if (s.frame > 0 && s.param == param) return true;
    return false;
  }
};

TEST_F(FadingRoom, BeforeTheLiftEventTheLightsGlowAndFadeFromFrame420) {
  load_lit();
  EXPECT_EQ(g_EffectManager.layer_switch, 254);
  std::vector<EffectInstance*> all = lights();
  ASSERT_EQ(all.size(), kLights);
  EXPECT_EQ(all[0]->id >> 24, 2u);  // the first description is a quad
  EXPECT_EQ(all[1]->id >> 24, 0u);
  EXPECT_EQ(all[0]->category, 0x10000001u);
  for (EffectInstance* e : {all[0], all[1]}) {
    SCOPED_TRACE(e->id >> 24);
    update(e);
    EXPECT_EQ(fade_state(e), 0);  // nothing before the flag
    flag(455);
    progress().event_frame = 419;
    update(e);
    update(e);
    EXPECT_EQ(fade_state(e), 1);
    const uint8_t start = fx03::alpha(e);
    ASSERT_GT(start, 0);
    progress().event_frame = 420;
    update(e);
    EXPECT_EQ(fade_state(e), 2);
    for (int i = 0; i < 30; ++i) update(e);
    EXPECT_EQ(fx03::alpha(e), start * 30 / 60);
    EXPECT_FALSE(e->flags & kEffectKillAfter);
    for (int i = 0; i < 30; ++i) update(e);
    EXPECT_EQ(fx03::alpha(e), 0);
    EXPECT_TRUE(e->flags & kEffectKillAfter);
    flag(455, false);
  }
}

// Once the lift event has been seen: no lights made, the room dark and the script's sounds
// silent from the first frame.
TEST_F(FadingRoom, AfterTheLiftEventNothingGlowsAndNothingSounds) {
  flag(455);
  load_lit();
  EXPECT_TRUE(lights().empty());
  EXPECT_EQ(g_EffectManager.layer_switch, 1);
  sound_manager().stop_count = 0;
  frame(3);
  for (uint32_t param : {0x7070u, 0x7071u, 0x7072u}) EXPECT_FALSE(requested_after_load(param));
  EXPECT_EQ(sound_manager().stop_count, 0u);
}

// The flag set while in the room: its sounds stopped once, each by the pair it was requested
// with, and kept no more.
TEST_F(FadingRoom, TheLiftFlagStopsTheSoundsOnceByTheirOwnPairs) {
  load_lit();
  frame();
  EXPECT_TRUE(requested_after_load(0x7071));
  flag(455);
  sound_manager().stop_count = 0;
  sounds.clear();
  frame(2);
  ASSERT_EQ(sound_manager().stop_count, 3u);
  const std::pair<uint32_t, int32_t> want[] = {
      {0x1006080f, 0x7070}, {0xd005, 0x7071}, {0x0100d005, 0x7072}};
  for (uint32_t i = 0; i < 3; ++i) {
    EXPECT_EQ(sound_manager().stops[i].id, want[i].first) << i;
    EXPECT_EQ(sound_manager().stops[i].param, want[i].second) << i;
  }
  EXPECT_TRUE(sounds.empty());
}

}  // namespace
