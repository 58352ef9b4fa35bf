// The sinking platform: under the heavy enemy it shudders, sinks a stage, waits, shudders and
// sinks again; without the enemy it rises; in its last sink the player dies below y 65. An
// enemy outside the region or off its height does not weigh on it.
#include <gtest/gtest.h>

#include "game/enemy/core/enemy_object.h"
#include "game/object/object_manager.h"
#include "game/stage/area_state.h"
#include "game/stageobj/river_kinds.h"
#include "stageobj_world.h"

namespace {

using sotest::KindCase;
using sotest::StageObjWorld;

constexpr uint8_t kShudder = 1, kSinking = 2, kLast = 3, kRising = 4, kWaiting = 5, kHeld = 6;

class SinkingPlatform : public StageObjWorld {
 protected:
  void SetUp() override {
    StageObjWorld::SetUp();
    player = sotest::console_player(Vec4{0, 0, 0, 1});
    ASSERT_NE(player, nullptr);
    player->hp = 10;
    g_AreaState.area = 0xa01;
    KindCase c;
    c.kind = 0x4c;
    c.position = Vec4{4730, 500, 5750, 1};
    platform = place(c);
    ASSERT_NE(platform, nullptr);
    step(platform, 1);
    enemy = enemy_of(make(2, 0x0b));
    ASSERT_NE(enemy, nullptr);
    enemy->hp = 100;
    enemy->position = Vec4{4730, 500, 5750, 1};
  }
  void TearDown() override {
    obj_player_set(nullptr);
    g_AreaState.area = 0;
    StageObjWorld::TearDown();
  }
  // One frame with the enemy riding on the platform (or standing far away).
  uint8_t frame(bool on) {
    enemy->position = on ? Vec4{4730, platform->position.y, 5750, 1} : Vec4{0, 0, 0, 1};
    step(platform, 1);
    return platform->state;
  }
  // Frames the platform spends in the state it is in now.
  int frames_in(bool on) {
    const uint8_t s = platform->state;
    int n = 0;
    while (n < 2000 && frame(on) == s) ++n;
    return n + 1;
  }
  CharacterObject* player = nullptr;
  GameObject* platform = nullptr;
  EnemyObject* enemy = nullptr;
};

TEST_F(SinkingPlatform, SinksAStageAtATimeUnderTheEnemyAndKillsInItsLastSink) {
  ASSERT_EQ(frame(true), kShudder);
  EXPECT_EQ(frames_in(true), 43);
  ASSERT_EQ(platform->state, kSinking);
  const float y = platform->position.y;
  frame(true);
  EXPECT_FLOAT_EQ(platform->position.y, y - 10);
  while (platform->state == kSinking) frame(true);
  EXPECT_EQ(platform->state, kWaiting);
  EXPECT_LT(platform->position.y, 420);
  EXPECT_EQ(frames_in(true), 181);
  EXPECT_EQ(frame(true), kShudder);
  EXPECT_EQ(frames_in(true), 43);
  while (platform->state == kSinking) frame(true);
  EXPECT_EQ(platform->state, kHeld);
  EXPECT_LT(platform->position.y, 320);
  // The enemy steps off: the platform rises; back on, it sinks on to its last stage.
  EXPECT_EQ(frame(false), kRising);
  const float low = platform->position.y;
  frame(false);
  EXPECT_FLOAT_EQ(platform->position.y, low + 1.5f);
  EXPECT_EQ(frame(true), kSinking);
  while (platform->state == kSinking) frame(true);
  ASSERT_EQ(platform->state, kLast);
  while (platform->state == kLast) {
    EXPECT_GT(player->hp, 0) << platform->position.y;
    frame(true);
  }
  EXPECT_LT(platform->position.y, 65);
  EXPECT_LT(player->hp, 0);
}

TEST_F(SinkingPlatform, RisesBackToTheTopWhenTheEnemyLeaves) {
  frame(true);
  frames_in(true);
  while (platform->state == kSinking) frame(true);
  ASSERT_EQ(platform->state, kWaiting);
  EXPECT_EQ(frame(false), kRising);
  while (platform->state == kRising) frame(false);
  EXPECT_EQ(platform->state, 0);
  EXPECT_FLOAT_EQ(platform->position.y, 500);
  EXPECT_EQ(frame(false), 0) << "stays up";
}

TEST_F(SinkingPlatform, AnEnemyOffTheRegionOrItsHeightDoesNotWeigh) {
  for (const Vec4 at : {Vec4{4300, 500, 5750, 1}, Vec4{4730, 560, 5750, 1}}) {
    enemy->position = at;
    step(platform, 1);
    EXPECT_EQ(platform->state, 0);
  }
}

}  // namespace
