// em04's charge steers toward its target through both of its motions: the wind-up and the run.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "game/enemy/core/enemy_act_common.h"
#include "game/object/obj_angle_heading.h"
#include "kinds_fixture.h"

namespace kindtest {
namespace {

constexpr uint16_t kWindUp = 0xd0, kRun = 0xd9;

class Em04Charge : public KindWorld {
 protected:
  // The player a quarter turn off the enemy's facing, so that a turn never closes in a few frames.
  void player_aside(EnemyObject* e) {
    Vec4 at = e->position;
    obj_offset_rotated(at, Vec4{0.0f, 0.0f, 1000.0f, 1.0f}, e->angles.y + 1024);
    player->position = at;
    player->prev_position = at;
  }
  static int32_t turned(int32_t before, int32_t after) {
    const int32_t d = (after - before) & 0xfff;
    return std::min(d, 0x1000 - d);
  }
};

TEST_F(Em04Charge, BothMotionsOfTheChargeTurnThirtyAFrameWhileTheyAskToSteer) {
  std::vector<MotionScript> m = every_motion(kMotionFrames);
  for (uint16_t w : {kWindUp, kRun}) m[w].keys.assign(kMotionFrames, act::kKeySteer);
  motion = FakeMotion(m);
  for (uint8_t kind : {uint8_t(0x04), uint8_t(0x1f)}) {
    EnemyObject* e = spawn(kind);
    ASSERT_NE(e, nullptr);
    e->think_mode = 1;
    e->busy = 1;
    enemy_state_set(e, 2, 1);
    run();
    ASSERT_EQ(motion_of(e), kWindUp) << "kind " << int(kind);
    for (uint16_t phase : {kWindUp, kRun}) {
      player_aside(e);
      for (int n = 0; n < 4; ++n) {
        const int32_t before = e->angles.y;
        run();
        EXPECT_EQ(turned(before, e->angles.y), 30)
            << "kind " << int(kind) << " motion " << std::hex << phase << " frame " << n;
      }
      // On to the run: the wind-up of 60 frames ends it.
      for (int n = 0; n < 100 && phase == kWindUp && motion_of(e) != kRun; ++n) run();
      ASSERT_EQ(motion_of(e), kRun) << "kind " << int(kind);
    }
    enemy_remove(e);
    frame(2);
  }
}

}  // namespace
}  // namespace kindtest
