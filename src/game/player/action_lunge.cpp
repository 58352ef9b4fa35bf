// The lunge toward the locked target: facing it at once, the playback factor that stretches the
// swing over the distance, the sidestep around its front, the lock on what the weapon struck, and
// the elevation and height of the locked point the aim blends and lunges read.
#include <algorithm>
#include <cmath>

#include "base/calc.h"
#include "class/c_model.h"
#include "game/object/hit_volume.h"
#include "game/object/obj_angle_heading.h"
#include "game/object/object_manager.h"
#include "game/part/part.h"
#include "game/player/player_action_util.h"
#include "game/player/player_actions.h"
#include "game/player/player_lockon.h"
#include "game/player/player_services.h"

using namespace pl_action;

namespace {

// Each cap falls due near one distance: cap times base is about 799 to 800 for the first three
// records and about 700 for kType3. Beyond that the swing stretches no further.
struct LungeReach {
  float base;  // below it the swing plays at normal speed
  float cap;   // the largest factor
};
constexpr LungeReach kHeroFollow = {204.453f, 3.91f};
constexpr LungeReach kHeroFirst = {187.584f, 4.26f};
constexpr LungeReach kChainCharacter = {163.218f, 4.9f};
constexpr LungeReach kType3 = {118.57f, 5.9f};

constexpr uint8_t kSideUnset = 0, kSideLeft = 1, kSideRight = 2, kSideStop = 3;
// A full turn is 4096 units, so 138 is about 12.1 degrees and 3958 is the same turn the other way
// (4096 - 138).
constexpr int32_t kSideTurnLeft = 138, kSideTurnRight = 3958;
constexpr int32_t kSideFront = 1920;
constexpr uint8_t kSideStepsMax = 12;
constexpr float kSideGap = 10.0f;
constexpr float kSideSpeed = 21.2712f;
constexpr uint32_t kStruckAnyVolume = 0x20;
constexpr uint8_t kStruckInvuln = 10;
constexpr uint8_t kCompanionClass = 1, kDuelCompanionKind = 3;
constexpr float kDegreesPerRadian = 180.0f / 3.14159265358979f;

MotionController* controller(GameObject* player) { return player->motion_links.motion.get(); }

// Returns false for the other kinds and leaves out untouched, so pl_lunge_scale keeps its factor
// of 1.
bool lunge_reach(const GameObject* player, uint8_t combo_step, LungeReach* out) {
  switch (player->kind) {
    case 0:
    case 4:
      *out = combo_step != 0 ? kHeroFollow : kHeroFirst;
      return true;
    case 1:
      *out = kChainCharacter;
      return true;
    case 3:
      *out = kType3;
      return true;
    default:
      return false;
  }
}

// The offset turned about the vertical axis by the 12-bit angle.
Vec4 turned(const Vec4& v, int32_t angle) {
  // A positive angle carries +z toward +x; y and w pass through unturned.
  const float s = calc_sin(angle), c = calc_cos(angle);
  return Vec4{v.z * s + v.x * c, v.y, v.z * c - v.x * s, v.w};
}

}  // namespace

// Writes the whole turn in one call. Without a valid lock it returns 0 and the yaw stays as it
// was, and the target is not read before that test.
int32_t pl_face_target_now(GameObject* player) {
  if (!pl_lockon_target_valid(player)) return 0;
  const GameObject* t = pl_block_of(player)->lockon_target.get();
  obj_set_yaw(player, obj_angle_to_point(player, t->position.x, t->position.z));
  return 1;
}

// Measures to the start point of the locked volume, not to the target's own position. On a 0
// return the distance is left unwritten, and the caller may pass null to ask only whether there is
// one.
int32_t pl_lock_volume_distance(GameObject* player, float* distance) {
  const CharacterBlock* b = pl_block_of(player);
  const HitVolume* v = b->lock_volume.get();
  if (!pl_lockon_target_valid(player) || v == nullptr) return 0;
  if (distance) *distance = horizontal_distance(player->position, v->world_start);
  return 1;
}

// The factor grows with the distance over the base. For kind 0 on combo step 0, a distance of 300
// gives 300 / 187.584, about 1.6, while 1000 would give 5.33 and is held at 4.26.
float pl_lunge_scale(GameObject* player) {
  CharacterBlock* b = pl_block_of(player);
  float factor = 1.0f;
  LungeReach reach{};
  float d = 0.0f;
  // The order of the tests matters: reach and d are filled by the last two calls, and the body
  // reads them only once both have succeeded.
  if (b->act.strike_variant == 0 && pl_lockon_target_valid(player) &&
      lunge_reach(player, b->act.combo_step, &reach) && pl_lock_volume_distance(player, &d)) {
    if (d >= reach.base) factor = std::min(d / reach.base, reach.cap);
    // Set even when the target is nearer than the base and the factor stays 1.
    b->action_flags[1] |= kAct2LungeScaled;
  }
  // Written on every path, so a swing without a usable lock also replaces the scale an earlier
  // lunge left behind.
  if (MotionController* c = controller(player)) c->scale = factor;
  return factor;
}

// Moves the player one step around a ring centred on the target. Returns 0 without a valid target
// or its model, 1 after a step, and 2 once the sidestep is over.
int32_t pl_lunge_slide(GameObject* player) {
  CharacterBlock* b = pl_block_of(player);
  PlActionRecord& a = b->act;
  if (!pl_lockon_target_valid(player)) return 0;
  GameObject* t = b->lockon_target.get();
  if (!t->model) return 0;
  // The side is picked on the first call and kept, so the player cannot swap direction midway. A
  // turn of exactly zero goes right.
  if (a.lunge_side == kSideUnset)
    a.lunge_side = obj_turn_step_to_point(t, player->position.x, player->position.z, 1) < 0
                       ? kSideLeft
                       : kSideRight;
  if (a.lunge_side == kSideStop) return 2;
  // The angle is tested first, so a call that stops on it does not count a step. Twelve steps pass
  // and the thirteenth call stops.
  if (obj_angle_off_point(t, player->position.x, player->position.z) > kSideFront ||
      ++a.lunge_steps > kSideStepsMax) {
    a.lunge_side = kSideStop;
    return 2;
  }
  Vec4 away{player->position.x - t->position.x, 0.0f, player->position.z - t->position.z, 0.0f};
  const float len = std::sqrt(away.x * away.x + away.z * away.z);
  // Standing on the target's own point there is no side to step round: stay put.
  if (len == 0.0f) {
    a.lunge_side = kSideStop;
    return 2;
  }
  float own = 0.0f, other = 0.0f;
  body_radius(player, &own);
  body_radius(t, &other);
  // The ring's radius is both body radii plus the gap. Rescaling the offset to it also draws the
  // player in or pushes them out while they circle.
  const float r = own + kSideGap + other;
  away = Vec4{away.x / len * r, 0.0f, away.z / len * r, 0.0f};
  const Vec4 offset = turned(away, a.lunge_side == kSideLeft ? kSideTurnLeft : kSideTurnRight);
  float mx = t->position.x + offset.x - player->position.x;
  float mz = t->position.z + offset.z - player->position.z;
  const float m = std::sqrt(mx * mx + mz * mz);
  // Limits the travel of one call. On a ring of radius 120 the 12.1 degree turn spans about 25.4
  // units, which is cut to 21.27 with its direction kept.
  if (m > kSideSpeed) {
    mx *= kSideSpeed / m;
    mz *= kSideSpeed / m;
  }
  player->position.x += mx;
  player->position.z += mz;
  // Taken after the move, so the player faces the target from the new spot.
  obj_set_yaw(player, obj_angle_to_point(player, t->position.x, t->position.z));
  return 1;
}

// Needed before another sidestep: once the side is kSideStop, pl_lunge_slide returns 2 on each
// call with a valid target until this clears it.
void pl_lunge_reset(GameObject* player) {
  PlActionRecord& a = pl_block_of(player)->act;
  a.lunge_side = kSideUnset;
  a.lunge_steps = 0;
}

// Moves the lock to what the weapon part struck, provided a hit has landed and the struck object
// is still valid and of an accepted class. On a 0 return the lock and the invulnerability timer
// are unchanged.
int32_t pl_lock_struck(GameObject* player, uint8_t key) {
  CharacterBlock* b = pl_block_of(player);
  if (!(b->action_flags[0] & kActHitLanded)) return 0;
  PartObject* p = weapon_part(player, key);
  GameObject* s = p ? p->struck.get() : nullptr;
  if (s == nullptr || !obj_is_valid(s)) return 0;
  const bool enemy = s->class_id == 2;
  const bool duel = s->class_id == kCompanionClass && s->kind == kDuelCompanionKind;
  if (!enemy && !duel) return 0;
  // With this flag the lock is requested with index -1 in place of the struck volume's own index.
  const int32_t index = (p->struck_volume_flags & kStruckAnyVolume) ? -1 : p->struck_volume_index;
  pl_lockon_set(player, s, index);
  pl_lockon_hold(player);
  b->invuln_timer = kStruckInvuln;
  return 1;
}

// The angle in degrees, positive when the point lies above. A rise of 50 over a straight distance
// of 100 gives asin(0.5), or 30. A locked volume is required even when use_volume is false;
// without one the answer is 0.
float pl_lock_elevation(GameObject* player, int32_t joint, bool use_volume, float y_offset) {
  const CharacterBlock* b = pl_block_of(player);
  const HitVolume* v = b->lock_volume.get();
  if (!pl_lockon_target_valid(player) || v == nullptr) return 0.0f;
  Vec4 to = use_volume ? v->world_start : b->lockon_target.get()->position;
  to.y += y_offset;
  Vec4 from = player->position;
  // A negative joint, or a model or matrix that is absent, leaves the player's own position as the
  // starting point.
  if (joint >= 0) {
    const Model* m = player->model.get();
    if (const Mat4* j = m ? model_world_matrix(m, uint32_t(joint)) : nullptr) from = j->row[3];
  }
  const float d = calc_vec_distance(from, to);
  // Level at no distance, and a ratio pushed past one by rounding stays a real angle.
  if (d == 0.0f) return 0.0f;
  const float ratio = std::clamp((to.y - from.y) / d, -1.0f, 1.0f);
  return std::asin(ratio) * kDegreesPerRadian;
}

// The height is relative to the player's position, so a point below it gives a negative value. The
// fallback is returned unchanged.
float pl_lock_point_height(GameObject* player, float fallback) {
  const CharacterBlock* b = pl_block_of(player);
  const Vec4* p = b->lock_point.get();
  if (!pl_lockon_target_valid(player) || p == nullptr) return fallback;
  return p->y - player->position.y;
}

// Acts on the falling edge: the event was present before and is gone now. That ends the stretch
// pl_lunge_scale put on the controller and leaves the scale alone at other times.
void pl_motion_event_speed_reset(GameObject* player, uint32_t bit) {
  MotionControllerLayers* l = pl_layers(player);
  MotionController* c = controller(player);
  if (l == nullptr || c == nullptr) return;
  if ((motion_get_prev_event(l, 0) & bit) && !(motion_get_event(l, 0) & bit)) c->scale = 1.0f;
}
