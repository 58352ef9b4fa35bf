/*
 * Gives the enemy action steps their shared operations on the motion controller, the hit state and
 * the death of an enemy. The motion helpers fetch the object's current controller and cope with
 * its absence: a start fails, a frame reads 0, an advance reports the end. A reaction opens with
 * reaction_begin, calls motion_advance once per frame and leaves through reaction_end, which picks
 * the death path or finish by hp.
 */
#include "game/enemy/core/enemy_act_common.h"

#include "base/rand.h"
#include "class/c_motion.h"
#include "game/enemy/core/enemy_damage.h"
#include "game/enemy/core/enemy_hit_record.h"
#include "game/enemy/core/enemy_motion.h"
#include "game/object/obj_angle_heading.h"
#include "game/object/object_shared.h"

namespace act {

namespace {

constexpr uint8_t kLayered = 1;
constexpr uint32_t kBankShift = 8;
constexpr uint8_t kDissolveClassA = 4, kDissolveClassB = 5;
constexpr int16_t kDissolveFadeStep = 2;
constexpr int32_t kFullTurn = 4096;

// The cast is made only once kind confirms the layered type; a null answer sends the caller to the
// plain controller's own fields.
MotionControllerLayers* layers_of(MotionController* c) {
  return c != nullptr && c->kind == kLayered ? static_cast<MotionControllerLayers*>(c) : nullptr;
}

}  // namespace

MotionController* controller(GameObject* o) { return o->motion_links.motion_current.get(); }

bool motion_start(GameObject* o, uint32_t word, uint32_t blend, uint32_t frame, uint32_t mode) {
  MotionController* c = controller(o);
  if (c == nullptr) return false;
  // The mask keeps the index within four slots: word 0x203 picks slot 2, and 0x503 would pick slot
  // 1.
  const uint32_t bank = c->motion_bank[(word >> kBankShift) & 3];
  return motion_ops(c).start(c, bank, motion_code(word, blend, frame), mode) != 0;
}

bool motion_advance(GameObject* o) {
  MotionController* c = controller(o);
  if (c == nullptr) return true;
  // Bit 0 of the result is the end signal; the other bits are dropped.
  return (motion_ops(c).keep(c, 0) & 1u) != 0;
}

int32_t motion_frame(GameObject* o) {
  MotionController* c = controller(o);
  if (c == nullptr) return 0;
  if (MotionControllerLayers* l = layers_of(c)) return motion_get_frame(l, 0);
  return c->frame;
}

int32_t motion_length(GameObject* o) {
  MotionController* c = controller(o);
  if (c == nullptr) return 0;
  if (MotionControllerLayers* l = layers_of(c)) return motion_get_end_frame(l, 0);
  return c->last_frame;
}

uint32_t motion_keys(GameObject* o) { return enemy_motion_flags(controller(o)); }

bool steer(GameObject* o, int32_t step, int32_t offset, int32_t* turn) {
  // On false *turn stays untouched, so the caller has to preset it.
  if (!(motion_keys(o) & kKeySteer)) return false;
  const EnemyObject* e = enemy_of(o);
  *turn = obj_turn_toward(o, int32_t(e->target_angle) + offset, step);
  return true;
}

uint32_t hit_mode(GameObject* o) {
  // The hit flag has the same value as kModeRoot but the opposite sense: set, it selects a start
  // without root motion.
  return (hit_flags(o) & kModeRoot) ? kModeNoRoot : kModeRoot;
}

int32_t angle_to_attacker(GameObject* o) {
  const Vec4& from = o->last_hit.attacker_position;
  return obj_angle_to_point(o, from.x, from.z);
}

bool attacker_ahead(GameObject* o) {
  return obj_turn_step(o, angle_to_attacker(o), kFacingWindow) == 0;
}

// The mask wraps sums and negative angles into 0 to 4095, so callers may add a half turn freely:
// 3000 + 2048 = 5048 becomes 952.
void face(GameObject* o, int32_t angle) { obj_set_yaw_matrix(o, angle & 0xfff); }

void reaction_begin(EnemyObject* e) {
  e->hit_state |= kHsReaction;
  e->hit_stop = hit_stun(e);
  e->busy = 1;
}

void push(GameObject* o, int32_t distance, uint8_t frames) {
  obj_push_start(o, float(distance), frames, kPushFromAttacker);
}

int32_t finish(EnemyObject* e) {
  e->busy = 0;
  e->hit_state = 0;
  return 1;
}

// For an enemy whose death has not been started yet. Steps that called enemy_death_start earlier
// leave through body_end, which does not start it again.
int32_t death_path(GameObject* o) {
  enemy_death_start(o);
  o->routine = kRoutineEnd;
  enemy_state_set(o, 0);
  return 1;
}

bool dissolve_at_once(GameObject* o) {
  const EnemyObject* e = enemy_of(o);
  const uint8_t c = hit_attr_class(o);
  // Dead means hp below 0; an enemy at exactly 0 still counts as alive here and in reaction_end.
  if (e->hp >= 0 || (c != kDissolveClassA && c != kDissolveClassB)) return false;
  enemy_death_start(o);
  fade_count_set(o, 0);
  o->dispose.param_a = uint16_t(kDissolveFadeStep);
  return true;
}

int32_t dissolve_step(GameObject* o) {
  // The advance is stored first so that motion and disposal both move on every frame, whichever
  // finishes first.
  const bool ended = motion_advance(o);
  if (enemy_dispose_step(o) == 0 && !ended) return 0;
  return body_end(o);
}

float fx_level(GameObject* o) {
  const float* record = emu::to_ptr<float>(o->mesh_shadow.addr);
  return record != nullptr ? *record : 0.0f;
}

void shape_standing(GameObject* o, int32_t frames) { enemy_shape_standing(o, frames); }
void shape_lying(GameObject* o, int32_t frames) { enemy_shape_lying(o, frames); }

int32_t reaction_end(GameObject* o) {
  return enemy_of(o)->hp < 0 ? death_path(o) : finish(enemy_of(o));
}

int32_t body_end(GameObject* o) {
  o->routine = kRoutineEnd;
  enemy_state_set(o, 0);
  return 1;
}

// The masked random part is 0 to 31, so a record with 60 frames gives 60 to 91.
int16_t lying_time(uint16_t frames) { return int16_t((rand_int32() & 31) + frames); }

void ease_turn(EnemyObject* e) {
  if (e->turn_count <= 0) return;
  // The ease gets the frames still left, this one included: a count of 8 passes 8, 7 and so on
  // down to 1, after which the call does nothing.
  obj_turn_ease(e, e->turn_angle, e->turn_count, kFullTurn);
  --e->turn_count;
}

}  // namespace act
