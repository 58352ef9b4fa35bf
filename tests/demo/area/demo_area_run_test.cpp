// New Game on the made folder, played with injected keys over the program's own frame loop: the
// player lands on the floor of area 0x209, runs forward, climbs the ramp, is stopped
// by the walls, and attacks; the camera keeps to its zones.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "demo_area_program.h"
#include "game/screenfx/screenfx_services.h"

namespace {

using namespace demo_area_test;
using namespace demo_area;
namespace dik = input::dik;

constexpr float kOnFloor = 2.0f;  // the height the player may stand off the made floor

TEST_F(DemoArea, NewGameStandsThePlayerOnTheFloorWithTheCameraInItsZone) {
  testing::internal::CaptureStderr();
  new_game();
  frames(60);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(err.find("cannot open file Area"), std::string::npos) << err;
  EXPECT_EQ(err.find("cannot open file Pld"), std::string::npos) << err;
  const Vec4 p = position();
  // The script's entry point, 20 above the floor: the player has come down onto it.
  EXPECT_NEAR(p.x, 5730, 1);
  EXPECT_NEAR(p.z, 7640, 1);
  EXPECT_NEAR(above_ground(p), 0, kOnFloor) << p.y;
  ASSERT_NE(player().model.get(), nullptr);
  EXPECT_EQ(zone(), 1);
  // The camera stands above and behind the player's cross-section and looks down at it.
  const Camera& c = camera();
  EXPECT_GT(c.eye.y, p.y + 0.5f * kEyeUp);
  EXPECT_GT(c.eye.z, p.z);
  EXPECT_LT(c.target.z, c.eye.z);
  // Standing: the stand motion of the weapon's bank (1) or the restart motion of the hero's.
  const Playing now = playing();
  EXPECT_TRUE((now.bank == 1 && now.motion == kMotionStand) ||
              (now.bank == 0 && now.motion == kMotionRestart))
      << now.bank << " " << now.motion;
}

// The area's effect set replaces the list the area load reset: BASE and the LIGHT GLARE, and no
// EDGE ANTIALIASE any more.
TEST_F(DemoArea, TheAreasEffectSetGivesItsPostEffectModules) {
  new_game();
  frames(60);
  const ScreenEffectList* l = screfc_list();
  ASSERT_NE(l, nullptr);
  EXPECT_EQ(l->slots[0].kind, kScreenEffectBase);
  EXPECT_EQ(l->slots[1].kind, kScreenEffectLightGlare);
  EXPECT_EQ(l->slots[1].pass, 13);
  EXPECT_EQ(l->slots[1].word_count, 27);
  EXPECT_FLOAT_EQ(l->slots[1].at<float>(24), 7200.0f);
  EXPECT_EQ(screfc_find_module(kScreenEffectEdgeAntialiase, nullptr), nullptr);
  // The in-area frame draws the list: the glare recorded its packet for both frame buffers, and
  // the camera at the start sees its light, so the packet is called.
  const ScreenEffectCacheRecord* r = screfc_record_of(l->slots[1].cache);
  ASSERT_NE(r, nullptr);
  EXPECT_NE(r->block[0], 0u);
  EXPECT_NE(r->block[1], 0u);
  EXPECT_FALSE(l->slots[1].flags & kScreenEffectNoCall);
}

TEST_F(DemoArea, HoldingForwardRunsUpTheRampAndTheCameraFollowsThroughItsZones) {
  new_game();
  frames(60);
  const Vec4 start = position();
  key(true, dik::kUp);
  float travelled = 0;
  Vec4 last = start;
  bool ran = false;
  float highest = start.y;
  for (int i = 0; i < 120; ++i) {
    frame();
    const Vec4 p = position();
    travelled += std::hypot(p.x - last.x, p.z - last.z);
    last = p;
    highest = std::max(highest, p.y);
    const Playing now = playing();
    ran |= now.bank == 0 && now.motion == kMotionRun;
    // On the floor or the ramp the whole way, inside the walls.
    ASSERT_NEAR(above_ground(p), 0, 3 * kOnFloor) << "frame " << i << " at z " << p.z;
    ASSERT_GT(p.x, kRoomX0);
    ASSERT_LT(p.x, kRoomX1);
    // The camera's eye keeps to its zone's eye points: behind the player inside the room, and
    // above the ground below him by the zones' lift (the ramp's rise lifts it with him).
    const Camera& c = camera();
    ASSERT_GT(c.eye.z, p.z) << "frame " << i;
    ASSERT_LT(c.eye.z, kRoomZ1 - kEyeWallGap + 1) << "frame " << i;
    ASSERT_NEAR(c.eye.y - ground_height(p.x, p.z), kEyeUp, 0.25f * kEyeUp) << "frame " << i;
  }
  key(false, dik::kUp);
  const Vec4 end = position();
  EXPECT_TRUE(ran);
  // Forward is away from the camera: toward -z, and nearly straight.
  EXPECT_LT(end.z, start.z - 600);
  EXPECT_LT(std::fabs(end.x - start.x), 0.1f * (start.z - end.z));
  // The keys deflect the stick fully, which runs: 120 frames at the run's speed at most, and more
  // than the walk's speed would carry (the first frames turn the player round to face away).
  EXPECT_LE(travelled, 120 * kRunSpeed * 1.05f);
  EXPECT_GT(travelled, 120 * kWalkSpeed);
  // Up the ramp: the player stands above the floor, and on the ramp's slope.
  EXPECT_LT(end.z, kRampZ1);
  EXPECT_GT(highest, kFloorY + 20);
  EXPECT_EQ(zone(), 2);
}

TEST_F(DemoArea, TheWallsStopThePlayer) {
  new_game();
  frames(30);
  // Right, into the side wall at kRoomX1, for long enough to cross the room twice.
  key(true, dik::kRight);
  for (int i = 0; i < 400; ++i) {
    frame();
    ASSERT_LT(position().x, kRoomX1) << "frame " << i;
  }
  key(false, dik::kRight);
  EXPECT_GT(position().x, kRoomX1 - 200) << "the player reached the wall";
  // Back toward the camera, into the near wall at kRoomZ1.
  key(true, dik::kDown);
  for (int i = 0; i < 300; ++i) {
    frame();
    ASSERT_LT(position().z, kRoomZ1) << "frame " << i;
  }
  key(false, dik::kDown);
}

// The weapon part the player holds (none before the weapon is drawn): a blade, not one of the
// body parts the hero also carries.
const PartObject* held_weapon() {
  for (const auto& c : game_player().children)
    if (c.get() != nullptr && c->class_id == 4 && c->kind >= 0x0d && c->kind <= 0x0f)
      return static_cast<const PartObject*>(c.get());
  return nullptr;
}

TEST_F(DemoArea, TheAttackButtonPlaysTheAttackMotionsFramesAndOpensTheWeaponsWindow) {
  new_game();
  frames(60);
  const PartObject* weapon = held_weapon();
  ASSERT_NE(weapon, nullptr);
  press_in_next_frame(dik::kJ);
  int32_t first = -1, last = -1;
  // The attack frames on which the weapon's attack window stood open.
  int32_t open_first = -1, open_last = -1;
  for (int i = 0; i < 40; ++i) {
    const Playing now = playing();
    if (now.bank == 1 && now.motion == kMotionAttack) {
      if (first < 0) first = now.frame;
      last = std::max(last, now.frame);
      if (weapon->attack_latch) {
        if (open_first < 0) open_first = now.frame;
        open_last = now.frame;
      }
    }
    frame();
  }
  ASSERT_GE(first, 0) << "the attack never played";
  EXPECT_LE(first, 2);
  EXPECT_GE(last, 20) << "the attack stopped at frame " << last;
  // The part reads the event word its owner's motion played last: a frame behind the strike.
  ASSERT_GE(open_first, 0) << "the weapon's attack window never opened";
  EXPECT_GE(open_first, int32_t(kHeroStrikeFirst));
  EXPECT_LE(open_last, int32_t(kHeroStrikeLast) + 1);
}

// The figure's joint j in the world, against the floor below it.
float joint_above_ground(uint32_t j) {
  const Mat4* w = model_world_matrix(game_player().model.get(), j);
  return w ? above_ground(w->row[3]) : -1e9f;
}

TEST_F(DemoArea, AfterTheTurnAndTheRunTheFigureStandsOnItsFeet) {
  constexpr uint32_t kHips = 0, kFeet[] = {11, 14};
  constexpr float kHipsHeight = 90, kFootHeight = 6;  // the made skeleton at rest
  constexpr uint32_t kMotionTurnRight = 59, kMotionTurnLeft = 60;
  new_game();
  frames(60);
  // Forward turns the player round (the hero's turn, which twists the body) and runs on.
  key(true, dik::kUp);
  bool turned = false, ran = false;
  for (int i = 0; i < 60; ++i) {
    frame();
    const Playing now = playing();
    turned |= now.bank == 0 && (now.motion == kMotionTurnRight || now.motion == kMotionTurnLeft);
    ran |= now.bank == 0 && now.motion == kMotionRun;
    // The run keeps the hips at their height; only the legs swing.
    ASSERT_NEAR(joint_above_ground(kHips), kHipsHeight, 4) << "frame " << i;
  }
  key(false, dik::kUp);
  ASSERT_TRUE(turned);
  ASSERT_TRUE(ran);
  frames(60);
  EXPECT_NEAR(joint_above_ground(kHips), kHipsHeight, 2);
  for (uint32_t f : kFeet) EXPECT_NEAR(joint_above_ground(f), kFootHeight, 2) << "foot " << f;
}

}  // namespace
