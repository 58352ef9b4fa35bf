// em15's wall test before a perch: the probe rises from 20 above its feet to 140 above a point 120
// ahead, and a wall it meets counts only while the meeting point lies within 155.56 of the feet.
#include <gtest/gtest.h>

#include <algorithm>

#include "game/enemy/core/enemy.h"
#include "game/enemy/kinds/em15.h"
#include "game/enemy/kinds/em15_internal.h"
#include "kinds_fixture.h"

namespace kindtest {
namespace {

class Em15Wall : public KindWorld {};

// A wall d ahead meets the probe d + 20 high: 97 ahead lies within reach (152.0), 102 ahead
// beyond it (159.0), and 130 ahead the probe falls short of it.
TEST_F(Em15Wall, AWallCountsAsAheadWithinTheProbesReachOnly) {
  struct Case {
    float distance;
    bool ahead;
  } const cases[] = {{97.0f, true}, {102.0f, false}, {130.0f, false}};
  float x = kEnemyAt.x;
  for (const Case& c : cases) {
    EnemyObject* e = spawn(kEm15Kind);
    ASSERT_NE(e, nullptr);
    e->position.x = x;
    e->angles.y = 0;
    Vec4 ahead = e->position;
    obj_offset_rotated(ahead, Vec4{0.0f, 0.0f, c.distance, 1.0f}, 0);
    const float beyond = ahead.z + (ahead.z > e->position.z ? 200.0f : -200.0f);
    wall_box(x - 200.0f, std::min(ahead.z, beyond), x + 200.0f, std::max(ahead.z, beyond));
    EXPECT_EQ(em15::wall_ahead(e), c.ahead) << c.distance;
    enemy_remove(e);
    frame(2);
    x += 1000.0f;
  }
}

}  // namespace
}  // namespace kindtest
