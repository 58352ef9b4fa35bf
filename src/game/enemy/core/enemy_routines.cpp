// The class-2 dispatcher and its routines other than the routine main: set-up, dying, freeing
// and removal, and the release of what an enemy holds before its memory goes back.
#include "base/rand.h"
#include "class/c_model_ops.h"
#include "class/c_system.h"
#include "diag/dbg_output.h"
#include "game/enemy/core/enemy.h"
#include "game/enemy/core/enemy_actions.h"
#include "game/enemy/core/enemy_object.h"
#include "game/enemy/core/enemy_seams.h"
#include "game/enemy/core/enemy_tables.h"
#include "game/enemy/enemy_services.h"
#include "game/flow/trigger_records.h"
#include "game/object/hit_volume.h"
#include "game/object/obj_dispose.h"
#include "game/object/obj_vertex_copy.h"
#include "game/object/object_code.h"
#include "game/object/object_manager.h"
#include "game/object/object_shared.h"
#include "game/object/targeting.h"
#include "game/player/character_records.h"
#include "game/player/player_object.h"
#include "game/record/game_record.h"
#include "game/stage/shadow.h"
#include "game/trigger/triggers.h"

namespace {

constexpr uint32_t kSignalSetUp = 0x80000000;
constexpr uint8_t kThinkEventHeld = 3;
constexpr uint8_t kReactionState = 3;
constexpr uint8_t kSplitReaction = 13;
constexpr uint8_t kStartNoHitFrames = 2;
constexpr uint32_t kModelFlagSetUp = 0x20;
constexpr uint16_t kObjEnding = kObjTakenAway | kObjHidden;
constexpr int32_t kDownTimerBase = 180;
constexpr uint32_t kShadowModeEnemy = 1;
constexpr uint32_t kHiddenGroup = 1;

// The mask keeps the value within 0 to 3, as it indexes tables directly.
uint8_t difficulty() { return game_record().difficulty & 3; }
uint8_t hp_band() { return game_record().hp_band & 3; }

// These enemies take their hp from the row of kind 0x29 and get an extra kind flag, while the rest
// of their record stays their own.
bool draws_again_from_0x29(const GameObject* o) {
  return o->kind >= 0x21 && o->kind <= 0x24 && o->sub == 1;
}

// A kind's routines come with the object when its creator set them; otherwise from the tables.
bool bind_kind(EnemyObject* e) {
  if (e->first_call != 0 || e->per_frame != 0) return true;
  EnemyKindCodes codes{};
  if (!enemy_kind_routine(e->kind, &codes)) {
    DbgReportOnce("enemy kind without routines", e->kind);
    return false;
  }
  e->first_call = codes.init;
  e->per_frame = codes.main;
  e->post_hook = codes.extra;
  return true;
}

// The model's reference point is the translation row of the record's joint.
void set_reference_joint(Model* m, uint8_t joint) {
  // Without world matrices, or with a joint past the model's count, the old reference point is
  // kept.
  if (m->world == 0 || joint >= m->joint_count) return;
  m->bound_centre = emu::to_addr(&model_world_matrix(m, joint)->row[3]);
}

}  // namespace

// Fills the enemy from its kind's record, with difficulty choosing the column. A kind outside the
// table returns with nothing written.
void enemy_params_setup(GameObject* o) {
  EnemyObject* e = enemy_of(o);
  if (e->kind >= kEnemyKinds) return;
  const EnemyParamRecord& r = EnemyParamTable[e->kind];
  const uint8_t d = difficulty();
  // No object carries a stage-effect record yet, so there are no colour vectors to reset.
  e->trail_flags = 0;
  e->drop_done = 0;
  e->effect_words[0] = e->effect_words[1] = 0;
  e->attack_level = AttackLevelTable[d][hp_band()];
  const uint32_t state = frand_step(g_System.fast_random[0]);
  e->timer_vol4 = 0;
  e->window_count = 0;
  // Adds 0 to 63 to the base, giving 180 to 243 frames: a state of 0x1234 gives 18, so 198.
  e->down_timer = int16_t(kDownTimerBase + ((state >> 8) & 63));
  e->scale = Vec4{r.scale, r.scale, r.scale, 0.0f};
  e->player_hit_byte = r.player_hit_byte[d];
  e->class_row2 = r.class_row2;
  e->class_row = r.class_row;
  obj_dispose_setup(e, uint16_t(r.fade_step), uint16_t(r.fade_length));
  const HpRow& row = draws_again_from_0x29(e) ? EnemyParamTable[0x29].hp[d] : r.hp[d];
  // The low four random bits pick one of 16 entries, and the enemy starts at full hp.
  e->hp_max = e->hp = row[rand_int32() & 15];
  if (Model* m = e->model.get()) {
    set_reference_joint(m, r.joint);
    m->bound_radius = r.size;
    m->flags |= kModelFlagSetUp;
  }
  e->grab_joints[0] = r.grab_joint_a;
  e->grab_joints[1] = r.grab_joint_b;
  for (uint32_t t = 0; t < 4; ++t) e->grab_tables[t] = enemy_grab_table(e->kind, t);
  if (!(e->kind_flags & kKindSplitHalf)) enemy_feet_setup(e);
  // Added to the existing flags, so a bit set before the set-up, as enemy_clone() does, survives.
  e->kind_flags |= KindFlagTable[e->kind];
  if (draws_again_from_0x29(e)) e->kind_flags |= kKindVariantOne;
}

// Created during an event hold, a split half waits in the passive routine like any other: the
// hold wins, and its special-attack set-up is left to the event's release.
void enemy_routine_init(GameObject* o) {
  EnemyObject* e = enemy_of(o);
  if (!bind_kind(e)) {
    enemy_remove(e);
    return;
  }
  enemy_params_setup(e);
  e->signal_flags = kSignalSetUp;
  if (ShadowRecord* s = e->shadow_records.get()) {
    shadow_off(s);
    shadow_set_mode(s, kShadowModeEnemy);
  }
  if (Model* m = e->model.get()) model_hide_group(m, kHiddenGroup);
  target_update(e);
  e->strike_window_cb = enemy_window_cb_register(enemy_strike_window_test);
  // All defaults are written before first_call runs, so the kind's set-up can put its own
  // callbacks and values over them.
  e->grab_cb = e->damage_cb = e->extra_cb = 0;
  e->hit_reaction = obj_code_register([](GameObject* g) { (void)enemy_hit_callback_default(g); });
  e->stun = 0;
  e->kind_switch = 0;
  e->coll_hit = 0;
  e->timer_a = e->timer_b = e->timer_c = 0;
  e->main_mode = 0;
  e->vanish_phase = 0;
  e->no_hit_frames = kStartNoHitFrames;
  obj_code_call(e->first_call, e);
  // Tested after first_call, so a strong flag set there counts too; such an enemy uses the last
  // column whatever the hp band.
  if (e->kind_flags & kKindStrong) e->attack_level = AttackLevelTable[difficulty()][3];
  e->routine = kRoutineMain;
  enemy_state_set(e, 0);
  if (e->flags & kObjEventHeld) {
    e->routine = kRoutinePassive;
    enemy_state_set(e, 0);
    enemy_reveal(e);
    enemy_think_set(e, kThinkEventHeld);
    e->target = nullptr;
    obj_model_step(e);
    return;
  }
  // A split half skips the usual start: it is visible and busy at once, has target level 0 and
  // begins in reaction 13.
  if (e->kind_flags & kKindSplitHalf) {
    e->flags |= kObjVisible;
    e->busy = 1;
    e->target_level = 0;
    enemy_state_set(e, kReactionState, kSplitReaction);
  }
}

// Runs one routine per call. A routine that changes the routine field takes effect on the next
// call, and an unknown value does nothing.
void enemy_state_dispatch(GameObject* o) {
  switch (o->routine) {
    case kRoutineInit:
      enemy_routine_init(o);
      break;
    case kRoutineMain:
      enemy_routine_main(o);
      break;
    case kRoutineEnd:
      enemy_dying_step(o);
      break;
    case kRoutineFree:
      enemy_free_step(o);
      break;
    case kRoutinePassive:
      obj_model_step(o);
      break;
    default:
      break;
  }
}

// State 0 waits for the disposal to finish; state 1 skips it and makes the feet drop, unless
// drop_done says it was made. Either way the enemy then moves on to freeing, and other states stay
// where they are.
void enemy_dying_step(GameObject* o) {
  EnemyObject* e = enemy_of(o);
  switch (e->state) {
    case 0:
      if (enemy_dispose_step(e) == 0) return;
      break;
    case 1:
      if (e->drop_done == 0) {
        enemy_feet_spawn(e);
        e->drop_done = 1;
      }
      break;
    default:
      return;
  }
  // The freeing routine reads state as its own phase, so it must start from 0.
  enemy_state_set(e, 0);
  e->routine = kRoutineFree;
}

// Takes two calls: the first only flags the object as ending, the second releases and destroys it.
// The object thus still exists, flagged, between the two.
void enemy_free_step(GameObject* o) {
  if (o->state == 0) {
    o->flags |= kObjEnding;
    o->state = 1;
    return;
  }
  enemy_unlink(o);
  obj_destroy(o);
}

// Does nothing for an enemy already dying or being freed, since resetting its state would restart
// that routine.
void enemy_remove(GameObject* o) {
  if (o->routine == kRoutineEnd || o->routine == kRoutineFree) return;
  enemy_of(o)->busy = 1;
  o->routine = kRoutineFree;
  enemy_state_set(o, 0);
}

namespace {
// One hook shared by all kinds; installing another replaces it, and null means none.
ObjCodeFn g_kind_release = nullptr;
}  // namespace

void enemy_kind_release_install(ObjCodeFn release) { g_kind_release = release; }

// A player hold step reads the enemy through the interaction link every frame: the hold ends
// before the enemy's memory goes back.
void enemy_unlink(GameObject* o) {
  EnemyObject* e = enemy_of(o);
  obj_vertex_copy_free(e);
  hit_volume_detach_all(e);
  // Taken out of the trigger list before the enemy goes, so the list keeps no node belonging to
  // it; the cleared link stops a second removal.
  if (TriggerNode* node = e->interaction_point.get()) {
    trigger_remove(&g_MapTriggers, node);
    e->interaction_point = nullptr;
  }
  GameObject* player = obj_player();
  // Only a hold on this very enemy is ended; an interaction with another object goes on.
  if (player != nullptr && pl_block_of(player)->interact_object.get() == o)
    pl_interact_end(player, 0);
  if (g_kind_release) g_kind_release(o);
}

// Returns the new hp, kept between -1 and hp_max. The sum is made in 64 bits so that it cannot
// overflow. From hp 10, -25 gives -1; from 90 of 100, +30 gives 100.
int32_t enemy_add_hp(GameObject* o, int32_t amount) {
  EnemyObject* e = enemy_of(o);
  int64_t hp = int64_t(e->hp) + amount;
  if (hp < 0) hp = -1;
  if (hp > e->hp_max) hp = e->hp_max;
  e->hp = int32_t(hp);
  return e->hp;
}

void enemy_mark_slot_spawned(GameObject* o) {
  // The class is checked first because enemy_of() casts without a test, and the field exists only
  // in class-2 records.
  if (o != nullptr && o->class_id == 2) enemy_of(o)->slot_spawned = 1;
}
