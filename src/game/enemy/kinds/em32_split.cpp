// em32's split: the chance a hit gives, the clone that springs off the struck one, and the end of
// the pair when the clone's move ends.
#include <initializer_list>

#include "base/rand.h"
#include "class/c_model.h"
#include "class/c_model_ops.h"
#include "game/enemy/core/enemy.h"
#include "game/enemy/core/enemy_hit_record.h"
#include "game/enemy/kinds/em01_internal.h"
#include "game/enemy/kinds/em32.h"
#include "game/object/object_manager.h"
#include "game/part/part.h"
#include "game/sound/sound_services.h"
#include "game/stage/area_state.h"
#include "game/stage/shadow.h"

namespace {

constexpr uint8_t kKind = 0x32;
constexpr uint8_t kReactFinish = 12;
constexpr uint32_t kFlagSplitless = 0x2;
constexpr uint16_t kGuardedArea = 0x0a02;
constexpr uint8_t kGuardedDoor = 2, kGuardedDefeat = 3;
constexpr uint8_t kBlinks[4] = {60, 70, 80, 90};
constexpr uint32_t kShadowMode = 1;
constexpr uint32_t kHiddenGroup = 1;
constexpr uint8_t kHalfTurnSequence = 10;
constexpr uint32_t kSoundSplit = 0x2a000102;
constexpr uint32_t kSoundJoint = 24;
constexpr uint16_t kObjShadow = 0x40, kObjShown = 0x42;
constexpr uint32_t kHsHeld = 0x20;

// The chance bands of the hit points left, in per cent of the maximum, taken in this order.
struct ChanceBand {
  uint16_t at_most;
  uint32_t chance;
};
// The first match wins: 50 per cent or less gives 60, 51 to 75 gives 40 and 76 to 100 gives 20.
// Anything above 100 takes kChanceOutside.
constexpr ChanceBand Em32SplitChance[3] = {{50, 60}, {75, 40}, {100, 20}};
constexpr uint32_t kChanceOutside = 60;

bool finishing(GameObject* o) { return o->sub_state == 12 || o->sub_state == 13; }

// The twin of a pair, while it is still that em32: a freed slot taken by another object is not.
Em32Work* live_twin(GameObject* twin) {
  if (twin == nullptr || !obj_is_valid(twin) || twin->class_id != 2 || twin->kind != kKind)
    return nullptr;
  // A new, unpaired em32 in a reused slot passes the kind test above; paired turns it away.
  Em32Work* w = em32_work(twin);
  return w != nullptr && w->paired ? w : nullptr;
}

// Clearing paired lets this one split again. kObjShown includes the shadow bit, which em32_split
// may have taken from it.
void resolve(GameObject* o, Em32Work* w) {
  w->paired = w->blink_count = w->is_clone = 0;
  o->flags |= kObjShown;
}

void free_enemy(EnemyObject* e) {
  e->hit_state &= ~kHsHeld;
  e->state = e->sub_state = e->parameter = 0;
  e->routine = kRoutineFree;
}

// This overwrites the defeat id, so em32_split has to copy the id to the clone before the struck
// one is passed here.
void make_decoy(EnemyObject* e) {
  e->drop_done = 1;
  e->placed_flags = 1;
  e->defeat_id = 255;
}

}  // namespace

// The division cuts down: 151 of 200 is 75.5, read as 75, for a chance of 40. A maximum of zero
// skips the division and counts as 100 per cent, for a chance of 20.
uint32_t em32_split_percent_chance(int32_t hp, int32_t hp_max) {
  // A killing hit's negative hit points read as 16 bits lie in no band.
  const uint16_t percent = hp_max == 0 ? 100 : uint16_t(hp * 100 / hp_max);
  for (const ChanceBand& b : Em32SplitChance)
    if (percent <= b.at_most) return b.chance;
  return kChanceOutside;
}

bool em32_split_chance(GameObject* o) {
  EnemyObject* e = enemy_of(o);
  const Em32Work* w = em32_work(e);
  const uint8_t attr = hit_attr_class(e);
  if (w == nullptr || hit_reaction(e) == kReactFinish || (hit_flags(e) & kFlagSplitless) ||
      attr == 3 || attr == 6 || attr == 9 || w->paired)
    return false;
  // Area, door and defeat id must all match; any other em32 in that area can still split.
  if (g_AreaState.area == kGuardedArea && g_AreaState.door == kGuardedDoor &&
      e->defeat_id == kGuardedDefeat)
    return false;
  return rand_int32() % 100 < em32_split_percent_chance(e->hp, e->hp_max);
}

// Leaves the struck one unchanged when no clone or work memory is to be had. Otherwise the two
// stay paired until turn_round_end hands the clone to em32_unpair.
void em32_split(GameObject* o) {
  EnemyObject* e = enemy_of(o);
  Em32Work* w = em32_work(e);
  if (w == nullptr || w->paired) return;
  auto* c = static_cast<EnemyObject*>(obj_create(ObjectCreateParams{2, kKind, 0, 1, 0, 0, 1}));
  if (c == nullptr) return;
  Em32Work* cw = emu::cptr<Em32Work>(emu::to_addr(c->extra_work.get())).get();
  if (cw == nullptr) {
    obj_destroy(c);
    return;
  }
  c->kind_work = emu::to_addr(cw);
  const uint8_t blinks = kBlinks[rand_int32() & 3];
  w->paired = cw->paired = 1;
  // With the same count both flicker in step. em32_flicker shows a body on even counts, so the end
  // at 0 leaves it visible.
  w->blink_count = cw->blink_count = blinks;
  cw->seq.limb_pose = 1;
  cw->twin = o;
  cw->is_clone = 1;
  c->first_call = e->first_call;
  c->per_frame = e->per_frame;

  enemy_params_setup(c);
  if (ShadowRecord* s = c->shadow_records.get()) {
    shadow_off(s);
    shadow_set_mode(s, kShadowMode);
  }
  em32_init(c);
  for (uint32_t key : {0u, 1u})
    if (PartObject* p = part_create(c, em01::kWeaponKind, 0, 1, 0, 0, 0)) p->part_key = uint8_t(key);
  if (Model* m = c->model.get()) model_hide_group(m, kHiddenGroup);

  // Copied after em32_init, so the struck one's values replace whatever the set-up left in these
  // fields.
  c->strike_window_cb = e->strike_window_cb;
  c->grab_cb = e->grab_cb;
  c->damage_cb = e->damage_cb;
  c->extra_cb = e->extra_cb;
  c->hit_reaction = e->hit_reaction;
  c->target_point = e->target_point;
  c->position = e->position;
  c->angles = e->angles;
  c->routine = e->routine;
  c->state = e->state, c->sub_state = e->sub_state, c->parameter = e->parameter;
  c->stun = e->stun;
  c->kind_switch = e->kind_switch;
  c->coll_hit = e->coll_hit;
  c->timer_a = e->timer_a;
  c->main_mode = e->main_mode;
  c->vanish_phase = e->vanish_phase;
  c->drop_index = e->drop_index;

  c->no_hit_frames = 255;
  c->body_flags &= ~0x1u;
  c->busy = 1;
  enemy_state_set(c, em01::kStateWalk, em01::kSubSequence, 10);
  // The sequence number sits above the low byte: 10 << 8 is 0xa00, the start of sequence 10. Its
  // end is what resolves the pair.
  cw->seq.seq_first = cw->seq.seq_cur = uint32_t(kHalfTurnSequence) << 8;
  cw->seq.limb_pose = 2;
  em01::limbs_open(c);

  EnemyObject* decoy = e;
  // With negative hit points the struck one is dying, so the clone has to be the real one and take
  // the defeat id. Otherwise a coin toss decides.
  if (e->hp < 0 || (rand_int32() & 1)) {
    cw->is_real = 1;
    c->defeat_id = e->defeat_id;
    // The decoy loses its shadow, except when it is the dying struck one: then the clone goes
    // without.
    if (e->hp < 0)
      c->flags &= ~kObjShadow;
    else
      e->flags &= ~kObjShadow;
  } else {
    w->is_real = 1;
    c->flags &= ~kObjShadow;
    decoy = c;
  }
  make_decoy(decoy);
  const Model* m = e->model.get();
  // A model with 24 joints or fewer has no joint 24, so the sound then comes from the object's
  // position.
  const Mat4* j = m != nullptr && kSoundJoint < m->joint_count ? model_world_matrix(m, kSoundJoint)
                                                              : nullptr;
  se_request(kSoundSplit, 0, j != nullptr ? &j->row[3] : &e->position, 0, 0, 0, 0);
}

void em32_unpair(GameObject* o) {
  EnemyObject* clone = enemy_of(o);
  Em32Work* w = em32_work(clone);
  if (w == nullptr) return;
  GameObject* twin = w->twin.get();
  // Looked up before anything is written, since the twin's slot may have been freed or reused
  // since the split.
  Em32Work* tw = live_twin(twin);
  // A decoy clone is freed and the struck one made whole; a real clone takes the struck one's
  // place instead. Neither is freed while in sub-state 12 or 13.
  if (!w->is_real && obj_is_valid(clone) && !finishing(clone)) {
    free_enemy(clone);
    if (tw != nullptr) resolve(twin, tw);
    return;
  }
  if (tw != nullptr && !finishing(twin)) free_enemy(enemy_of(twin));
  resolve(clone, w);
}
