// em30's set-up, its main around the command step, its shielded hit step and its draw hook,
// which builds the model's matrices itself so that the spin turns the model alone.
#include "base/rand.h"
#include "class/c_model.h"
#include "diag/dbg_output.h"
#include "game/effect/effect_services.h"
#include "game/enemy/core/enemy_act_common.h"
#include "game/enemy/core/enemy_damage.h"
#include "game/enemy/core/enemy_hit_player.h"
#include "game/enemy/core/enemy_hit_record.h"
#include "game/enemy/kinds/em30.h"
#include "game/enemy/kinds/em30_internal.h"
#include "game/enemy/core/kind_common.h"
#include "game/enemy/core/kind_setup.h"
#include "game/object/hit_reception.h"
#include "game/object/object_code.h"
#include "game/object/object_manager.h"
#include "game/object/object_shared.h"
#include "game/part/em1d_parts.h"
#include "game/player/player_states.h"
#include "game/sound/sound_services.h"

namespace {

using namespace em30;

constexpr uint16_t kObjFlags = 0x46;
constexpr uint16_t kShown = 0x42;
constexpr uint32_t kCollNoFloorNoPush = 3;
constexpr KindVolume kVolume{0, {0.0f, 0.0f, 0.0f, 1.0f}, 50.0f, 0};
// Keeps the low half, where the spin request waits for the draw, and drops the two movement bits,
// which have to be set again each frame.
constexpr uint32_t kMflagsKeptBits = 0xffff;
constexpr uint32_t kSignalBits = kEm30BeamFiring | kEm30BeamCharging | kEm30Holding;
constexpr uint32_t kPlayerSpecial = 0x8000;
constexpr uint8_t kWeaponBreaksShield = 58;
constexpr uint32_t kHitFlagShielded = 0x200, kHitFlagExtraFlash = 0x80000,
                   kHitFlagHurtSound = 0x1000;
constexpr uint16_t kFlashLife = 600;
constexpr float kPushSpeed = 20.0f;
constexpr uint8_t kPushFrames = 10;
constexpr uint8_t kCommandNoHit = 8;
constexpr uint8_t kStateChase = 2, kStateEscort = 4, kStateAttack = 3, kStateDie = 5;
constexpr uint8_t kBusyDormant = 2;
constexpr uint32_t kLoopMode = 4;

// The class-2 row of kind 0x30 gives its extra work this size.
static_assert(sizeof(Em30KindWork) <= 368);

Em30KindWork g_none{};

// Compares the bit in two successive frames: newly set requests the sound once, still set requests
// it again in loop mode, and just cleared stops it.
void sound_edge(uint32_t before, uint32_t now, uint32_t bit, uint32_t id, const Vec4* at) {
  const bool was = (before & bit) != 0, is = (now & bit) != 0;
  if (was && is)
    se_request(id, 0, at, kLoopMode, 0, 0, 0);
  else if (was)
    se_stop(id, 0);
  else if (is)
    se_request(id, 0, at, 0, 0, 0, 0);
}

bool attacker_is_projectile(GameObject* o) {
  GameObject* a = hit_attacker(o);
  return a != nullptr && obj_is_valid(a) && a->class_id == 4 && a->kind == kEm30ProjectilePart;
}

// Draws one flash, plus one for the extra-flash hit flag and one for a projectile attacker, so up
// to three. The burst source keeps emitting through the push that em30_hit_step starts afterwards.
void shield_flash(EnemyObject* e) {
  fx06_spawn_variant(e->position, 0, kFlashLife);
  em30_fx_create(e, kFxBurst);
  em30_fx_create(e, kFxShards);
  se_request(kSoundShield, 0, &e->position, 0, 0, 0, 0);
  if (hit_flags(e) & kHitFlagExtraFlash) fx06_spawn_variant(e->position, 0, kFlashLife);
  if (attacker_is_projectile(e)) fx06_spawn_variant(e->position, 0, kFlashLife);
  pad_vibrate_preset(3, 4);
}

}  // namespace

namespace em30 {

GameObject* summoner_of(GameObject* o) {
  GameObject* s = o != nullptr ? o->owner.get() : nullptr;
  return s != nullptr && obj_is_valid(s) ? s : nullptr;
}

void set_spot(Em30KindWork& w, const Vec4& v) {
  w.spot_x = v.x;
  w.spot_y = v.y;
  w.spot_z = v.z;
}

}  // namespace em30

// The reference is never null. Objects without extra work share one block that is cleared on each
// such call, so nothing written there lasts.
Em30KindWork& em30_kw(GameObject* o) {
  if (o != nullptr && o->extra_work.get() != nullptr)
    return *reinterpret_cast<Em30KindWork*>(o->extra_work.get());
  DbgReportOnce("em30 without kind work", o != nullptr ? o->kind : 0);
  g_none = Em30KindWork{};
  return g_none;
}

Em30SummonerBlock* em30_summoner_block(GameObject* s) {
  if (s == nullptr || s->class_id != 2 || s->kind != kEm30SummonerKind) return nullptr;
  return reinterpret_cast<Em30SummonerBlock*>(s->extra_work.get());
}

Vec4 em30_formation_row(uint32_t row) { return kind_record(kFormation, row); }

void em30_init(GameObject* o) {
  EnemyObject* e = enemy_of(o);
  e->flags |= kObjFlags;
  e->coll_flags = 0;
  e->coll_flags |= kCollNoFloorNoPush;
  e->hit_state = 0;
  e->target_level = act::kTargetStanding;
  // Keeps the regular object step from building the matrices, which em30_draw_cb does after
  // applying the spin.
  if (Model* m = e->model.get()) m->flags |= kModelFlagWorldFrozen;
  for (const auto& c : e->children)
    if (GameObject* part = c.get()) part->flags &= uint16_t(~kShown);
  e->frame_hook = obj_code_register(em30_draw_cb);
  e->grab_cb = enemy_grab_cb_register(em30_no_grab);
  kind_bind_motion(e, KindMotionBinding{0, 0x1ff, 0, uint32_t(-0x1ff), 3});
  kind_volumes_setup(e, &kVolume, 1);
  Em30KindWork& w = em30_kw(e);
  w = Em30KindWork{};
  w.mflags = 1;
  // Both come from kind_bits, so minions of one summoner need different values there or they would
  // share a command bit.
  w.slot = w.cmd_bit = e->kind_bits;
  // Random speeds of 3 to 5 and amplitudes of 10 to 14 keep the minions from bobbing in step.
  w.bob_speed = 3.0f + float(rand_int32() % 3);
  w.bob_amp = 10.0f + float(rand_int32() % 5);
  enemy_state_set(e, 0);
  e->busy = 0;
  enemy_think_set(e, 1);
  e->effect_params[0] = 10;
  e->effect_params[1] = e->effect_params[2] = e->effect_params[3] = 0;
  e->effect_data[0] = e->effect_data[1] = e->effect_data[2] = {};
  e->hit_effect = {};
  // Has to follow enemy_state_set, since the row depends on the sub-state. The order is still 0
  // here, so this is the first row of the sub-state's group of four; order 1 in sub-state 2 would
  // be row 9.
  set_spot(w, em30_formation_row(order_row(w) + 4u * e->sub_state));
}

// Without a valid summoner the minion takes the death path. Otherwise it draws its order number,
// handles hits, takes a command, and then runs its push or its state. The routine is tested twice
// because a hit, a command or the state itself may have ended the minion.
void em30_main(GameObject* o) {
  EnemyObject* e = enemy_of(o);
  GameObject* s = summoner_of(e);
  Em30SummonerBlock* b = em30_summoner_block(s);
  if (b == nullptr) {
    act::death_path(e);
    return;
  }
  Em30KindWork& w = em30_kw(e);
  // Taken before the count goes up, so the first minion to run after a reset gets 0 and the next
  // 1.
  w.order = b->minion_running;
  b->minion_running = uint8_t(b->minion_running + 1);
  const uint32_t before = w.mflags;
  w.mflags &= kMflagsKeptBits;
  // The states set the effects' bits again on every frame they hold.
  e->signal_flags &= ~kSignalBits;
  if (w.delay != 0) --w.delay;
  if (em30_hit_step(e) == 0) {
    // A dormant minion wakes once its bit in command_taken is clear, meaning a command is waiting,
    // and takes it in this same frame.
    if (e->busy == kBusyDormant && (b->command_taken & (1u << (w.cmd_bit & 7))) == 0) e->busy = 0;
    if (e->busy == 0) em30_command_step(e);
  }
  if (e->routine != kRoutineMain) return;
  obj_push_step(e);
  // During a push no state runs, so the movement bits cleared above stay clear and sound_edge
  // stops the movement sounds.
  if (e->push_frames == 0) state_step(e);
  if (e->routine != kRoutineMain) return;
  sound_edge(before, w.mflags, kEm30MovingFast, kSoundMove, &e->position);
  sound_edge(before, w.mflags, kEm30Moving, kind_record(kSoundSlot, w.slot), &e->position);
}

// A cmd_bit of 2 owns bit 0x04 of command_taken. Setting that bit marks the command as used by
// this minion alone, and the others still see it.
void em30_command_step(GameObject* o) {
  EnemyObject* e = enemy_of(o);
  Em30SummonerBlock* b = em30_summoner_block(summoner_of(e));
  if (b == nullptr) return;
  const uint8_t bit = uint8_t(1u << (em30_kw(e).cmd_bit & 7));
  // With the command already used, the minion turns to the chase, unless it is in the escort state
  // or in state 0 with a non-zero sub-state, or the player query returns non-zero.
  if (b->command_taken & bit) {
    if (e->state == kStateEscort || (e->state == 0 && e->sub_state != 0)) return;
    if (pl_state_query(obj_player(), 0) == 0) enemy_state_set(e, kStateChase);
    return;
  }
  b->command_taken |= bit;
  // Codes 0, 4, 1 and 7 choose attack sub-states 0, 1, 2 and 3 in that order. An unknown code is
  // treated like 3, a return to formation sub-state 0.
  switch (b->command_code) {
    case 0:
      enemy_state_set(e, kStateAttack, 0);
      break;
    case 1:
      enemy_state_set(e, kStateAttack, 2);
      break;
    case 2:
      enemy_state_set(e, kStateEscort);
      break;
    case 3:
      enemy_state_set(e, 0, 0);
      break;
    case 4:
      enemy_state_set(e, kStateAttack, 1);
      break;
    case 5:
      enemy_state_set(e, 0, 1);
      break;
    case 6:
      enemy_state_set(e, kStateDie);
      break;
    case 7:
      enemy_state_set(e, kStateAttack, 3);
      break;
    default:
      enemy_state_set(e, 0, 0);
      break;
  }
  const uint8_t c = b->command_code;
  if (c == 0 || c == 1 || c == 4 || c == 7) e->no_hit_frames = kCommandNoHit;
}

// Only a player in the special state or holding weapon kind 58 gets through to enemy_take_hit;
// other hits end in shield_flash. Either way a surviving minion is pushed, and the return of 1
// makes em30_main skip the command step.
int32_t em30_hit_step(GameObject* o) {
  EnemyObject* e = enemy_of(o);
  if (e->hits_taken == 0) return 0;
  hit_flags(e) |= kHitFlagShielded;
  GameObject* p = obj_player();
  const bool special =
      p != nullptr && ((pl_block_of(p)->player_flags & kPlayerSpecial) != 0 ||
                       player_weapon_kind(p) == kWeaponBreaksShield);
  if (special)
    enemy_take_hit(e, 1);
  else
    shield_flash(e);
  // Death needs hp below 0; a minion at exactly 0 goes on.
  if (e->hp < 0) {
    act::death_path(e);
    se_request(kSoundDeath, 0, &e->position, 0, 0, 0, 0);
    return 1;
  }
  obj_push_start(e, kPushSpeed, kPushFrames, kPushFromAttacker);
  // A param20 of -1 in the hit record silences the hurt sound, but the push still happens.
  if (int32_t(e->last_hit.param20) != -1)
    se_request((hit_flags(e) & kHitFlagHurtSound) ? kSoundHurtFlagged : kSoundHurt, 0,
               &e->position, 0, 0, 0, 0);
  return 1;
}

int32_t em30_no_grab(GameObject*) { return 0; }

void em30_draw_cb(GameObject* o) {
  EnemyObject* e = enemy_of(o);
  Em30KindWork& w = em30_kw(e);
  if (Model* m = e->model.get()) {
    // The request is used up here, so a state has to set it again for every drawn frame that
    // should spin.
    if (w.mflags & kEm30SpinNow) {
      w.mflags &= ~kEm30SpinNow;
      if (m->joint_count > 0) {
        ModelJoint* root = model_joint(m, 0);
        // The rotation is written over the joint's local matrix, so the translation row is saved
        // and put back to keep the joint in place. The enemy's own angles are not touched, and its
        // heading stays as it was.
        const Vec4 keep = root->local.row[3];
        calc_rot_matrix_xyz(root->local, AngleVec{0, int16_t(w.spin_angle & 0xfff), 0});
        root->local.row[3] = keep;
      }
    }
    // The model skips the object step's matrices (its flag 0x40): they are built here, after
    // the spin.
    m->flags &= ~kModelFlagWorldFrozen;
    model_compute_world_matrices(m, e->position, e->angles);
    m->flags |= kModelFlagWorldFrozen;
  }
  kind_volumes_refresh(e);
}
