// Thrown by the player: slid to the landing point, landed, then up again or dissolved.
#include "class/c_motion.h"
#include "game/enemy/core/enemy_hit_record.h"
#include "game/enemy/core/enemy_seams.h"
#include "game/enemy/core/enemy_special_common.h"
#include "game/enemy/core/enemy_special_throw.h"
#include "game/object/obj_angle_heading.h"
#include "game/object/obj_vertex_copy.h"
#include "game/object/object_manager.h"

namespace {

using namespace special;

constexpr uint32_t kHsOffGround = 0x3;
constexpr uint8_t kTargetLying = 1;
constexpr int16_t kLyingFrames = 60;
constexpr int16_t kCopyWait = 8;

enum : uint8_t { kStart, kFlying, kGetUp, kLying, kRising, kCopy, kDissolve };

void start(GameObject* o, const ActThrown* r) {
  EnemyObject* e = enemy_of(o);
  // Cleared first, so an attack without a slide, or a missing player, leaves throw_slide_step
  // adding 0.
  e->move_vel = Vec4{0, 0, 0, 0};
  float x = 0, z = 0;
  switch (hit_attack_id(o)) {
    case kThrowForward:
      motion_start(o, r->thrown_motion, 3, 0, kModeRoot);
      throw_point_ahead(o, kThrowLanding, &x, &z);
      throw_slide_to(o, x, z);
      break;
    // The enemy is shifted back and then slid to the player's place. At yaw 0 with the player at z
    // = 100 and the enemy at 200, the shift of -253.4 puts it at -53.4, and the slide covers 153.4
    // in 15 frames.
    case kThrowBack:
      motion_start(o, r->thrown_motion, 0, 0, kModeRoot);
      throw_point_ahead(o, kThrowBackStart, &x, &z);
      if (const GameObject* p = obj_player()) {
        // The offset is turned by the player's yaw but starts from the enemy's place.
        o->position.x += x - p->position.x;
        o->position.z += z - p->position.z;
        throw_slide_to(o, p->position.x, p->position.z);
      }
      break;
    default:
      motion_start(o, r->thrown_motion, 3, 0, kModeRoot);
      break;
  }
  throw_setup(o);
  o->step = kFlying;
}

// The end of the motion is noted before the landing is handled, because the landing may switch to
// kCopy. The last test then leaves that step alone, even when both fall on the same frame.
void flying(GameObject* o) {
  EnemyObject* e = enemy_of(o);
  throw_slide_step(o);
  const bool ended = motion_advance(o);
  if (throw_landing(o)) {
    enemy_shake_request(0, 0, 1024, 18);
    if (e->hp < 0) {
      near_detail(o);
      if (obj_vertex_copy_init(o) != 0) {
        o->step = kCopy;
        e->turn_count = kCopyWait;
      }
      enemy_rumble(0, 6);
    } else {
      enemy_rumble(0, 1);
    }
  }
  if (ended && o->step == kFlying) o->step = kGetUp;
}

int32_t get_up(GameObject* o, const ActThrown* r) {
  EnemyObject* e = enemy_of(o);
  // A body without a vertex copy never gets up: disposal takes it as it lies.
  if (e->hp < 0) return body_end(o);
  // The mask keeps the angle within 0 to 4095 after the half turn.
  if (hit_attack_id(o) == kThrowBack) obj_set_yaw_matrix(o, (o->angles.y + kHalfTurn) & 0xfff);
  // The motion is started here but this action does not advance it until kRising, so the enemy
  // stays on its first frame through the 60 calls of kLying.
  motion_start(o, r->get_up_motion, 8, 0, kModeRoot);
  if (MotionController* c = o->motion_links.motion_current.get()) motion_posture_reset(c);
  e->hit_state &= ~kHsOffGround;
  e->target_level = kTargetLying;
  e->turn_count = kLyingFrames;
  o->step = kLying;
  return 0;
}

}  // namespace

int32_t enemy_act_thrown(GameObject* o, const ActThrown* r) {
  EnemyObject* e = enemy_of(o);
  e->no_hit_frames = kNoHitSpecial;
  switch (o->step) {
    case kStart:
      start(o, r);
      return 0;
    case kFlying:
      flying(o);
      return 0;
    case kGetUp:
      return get_up(o, r);
    case kLying:
      if (--e->turn_count <= 0) o->step = kRising;
      return 0;
    case kRising:
      enemy_hit_state_by_motion(o, 1);
      if (!motion_advance(o)) return 0;
      e->busy = 0;
      return 1;
    case kCopy:
      // The wait of 8 set at landing runs on while the copy is being made, and kDissolve uses up
      // the rest. If the flip succeeds on the third call, 5 remain, and disposal starts on the
      // sixth call of kDissolve.
      if (e->turn_count > 0) --e->turn_count;
      if (obj_vertex_copy_flip(o) != 0) o->step = kDissolve;
      return 0;
    default:
      if (e->turn_count > 0) {
        --e->turn_count;
        return 0;
      }
      if (enemy_dispose_step(o) == 0) return 0;
      return body_end(o);
  }
}
