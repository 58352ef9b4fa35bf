// em00's grab refusal, its damage rule and the shake and debris of its heavy blows.
#include "game/effect/effect_services.h"
#include "game/effect/joint_position.h"
#include "game/enemy/core/enemy_hit_record.h"
#include "game/enemy/core/enemy_seams.h"
#include "game/enemy/kinds/em00_internal.h"
#include "game/object/obj_angle_heading.h"
#include "game/object/object_manager.h"

namespace {
constexpr int32_t kGrabWindow = 1280, kBehindWindow = 1536;
constexpr uint8_t kReactDown = 3;
constexpr uint16_t kJoint17 = 0x8000 | 17;
constexpr float kDebrisAhead = 131.0f;
}  // namespace

// Refuses (0) only at difficulty 2 or 3, in the idle or walk state, with the player inside the
// turning window. With no player the grab is allowed. Classify turns a refusal into the push-back.
int32_t em00_grab_allowed(GameObject* o) {
  if (em00::difficulty() < 2) return 1;
  if (o->state != em00::kStateIdle && o->state != em00::kStateWalk) return 1;
  GameObject* player = obj_player();
  if (player == nullptr) return 1;
  return obj_turn_step_to_point(o, player->position.x, player->position.z, kGrabWindow) == 0 ? 0
                                                                                             : 1;
}

// With the second part gone, a hit from outside the window costs half as much again, rounded down:
// 25 becomes 37. A down reaction keeps the plain damage.
int32_t em00_damage_adjust(GameObject* o, int32_t d) {
  if (!em00::second_gone(o) || hit_reaction(o) == kReactDown) return d;
  const Vec4& from = o->last_hit.attacker_position;
  const bool outside =
      hit_side(o) == 1 || obj_turn_step_to_point(o, from.x, from.z, kBehindWindow) != 0;
  return outside ? d * 3 / 2 : d;
}

void em00_motion_event(GameObject* o) {
  enemy_shake_request(0, 0x200, 0x400, 10);
  Vec4 at = o->position;
  joint_world_position(o, kJoint17, &at);
  // Moves the point 131 units forward along the enemy's yaw, so the debris rises ahead of the
  // joint.
  obj_offset_rotated(at, Vec4{0.0f, 0.0f, kDebrisAhead, 1.0f}, o->angles.y);
  fx08_spawn_debris(&at, nullptr, 0x70808080, 6.0f, 8.0f, 100, 0x40000, 50, 0, 0, 0);
}
