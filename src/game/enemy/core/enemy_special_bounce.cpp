// The swing of a part that flies off and its bounces on the floor.
#include <cmath>

#include "base/rand.h"
#include "game/enemy/core/enemy_object.h"
#include "game/enemy/core/enemy_special.h"
#include "game/object/collision_probe.h"
#include "game/object/collision_world.h"

namespace {

constexpr int32_t kSwingLimit = 1000;
constexpr float kSwingBounce = 1.4f;
constexpr float kRestHeight = 15.0f;
constexpr float kKeepX = 0.61f, kKeepZ = 0.57f, kKeepY = -0.43f;
constexpr float kSettleSpeed = 2.0f;

}  // namespace

// turn_count is the swing's position and turn_angle its change per frame. A non-zero bounce first
// reverses that change and makes it 1.4 times as large, so 100 becomes -140. From 950 a change of
// 100 would give 1050, which is held at 1000 and answered with 2.
int32_t enemy_swing_step(GameObject* o, int32_t bounce) {
  EnemyObject* e = enemy_of(o);
  if (bounce != 0) e->turn_angle = int16_t(int32_t(float(-e->turn_angle) * kSwingBounce));
  const int32_t swing = int32_t(e->turn_count) + e->turn_angle;
  if (swing < -(kSwingLimit - 1)) {
    e->turn_count = int16_t(-kSwingLimit);
    return 1;
  }
  if (swing >= kSwingLimit) {
    e->turn_count = int16_t(kSwingLimit);
    return 2;
  }
  e->turn_count = int16_t(swing);
  return 0;
}

int32_t enemy_part_bounce(Vec4* position, Vec4* velocity, const Vec4* acceleration,
                          int32_t with_floor) {
  int32_t code = 0;
  if (with_floor != 0) {
    float floor = 0.0f;
    // Without a floor the function leaves before the move below, so position and velocity stay
    // untouched.
    if (collision_ground_height(collision_world_get(), *position, &floor, nullptr) != 0) {
      return -2;
    }
    if (position->y < floor + kRestHeight) {
      // Reversing first and scaling after gives the same speeds as the other order.
      code = (rand_int32() & 3) == 0 ? 2 : 1;
      // One bounce in four on average also turns back in x and z; the others keep their direction
      // and only lose speed.
      if (code == 2) {
        velocity->x = -velocity->x;
        velocity->z = -velocity->z;
      }
      velocity->x *= kKeepX;
      velocity->z *= kKeepZ;
      position->y = floor + kRestHeight;
      velocity->y *= kKeepY;
      // A fall at -10 rebounds at 4.3 and goes on; one at -4 rebounds at 1.72, under the limit, so
      // -1 replaces the bounce code. The move below still runs on that frame.
      if (std::fabs(velocity->y) < kSettleSpeed) code = -1;
    }
  }
  position->x += velocity->x;
  position->y += velocity->y;
  position->z += velocity->z;
  velocity->x += acceleration->x;
  velocity->y += acceleration->y;
  velocity->z += acceleration->z;
  return code;
}
