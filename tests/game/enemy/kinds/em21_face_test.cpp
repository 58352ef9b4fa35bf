// em21's facing step: sixty frames of turning toward its target, then the think may choose again.
#include <gtest/gtest.h>

#include <algorithm>

#include "game/enemy/core/enemy.h"
#include "game/enemy/kinds/em21.h"
#include "kinds_fixture.h"

namespace {

using kindtest::KindWorld;

class Em21Face : public KindWorld {};

TEST_F(Em21Face, TheFacingStepTurnsSixteenAFrameForSixtyFramesThenLetsTheThinkChoose) {
  EnemyObject* e = spawn(0x21);
  ASSERT_NE(e, nullptr);
  // The player a quarter turn off its facing: sixty frames of sixteen do not close it.
  Vec4 at = e->position;
  obj_offset_rotated(at, Vec4{0.0f, 0.0f, 1500.0f, 1.0f}, e->angles.y + 1024);
  player->position = at;
  player->prev_position = at;
  e->busy = 1;
  enemy_state_set(e, 0, 2);
  for (int n = 0; n < 60; ++n) {
    EXPECT_EQ(e->busy, 1) << "frame " << n;
    const int32_t before = e->angles.y;
    run();
    const int32_t d = (e->angles.y - before) & 0xfff;
    EXPECT_EQ(std::min(d, 0x1000 - d), 16) << "frame " << n;
  }
  EXPECT_EQ(e->busy, 0);
  EXPECT_EQ(e->step, 2);
}

}  // namespace
