// em0e's kind main, its hit step, its think routines and its state table with the hover, move
// and reaction steps.
#include <cmath>

#include "base/calc.h"
#include "class/c_model.h"
#include "game/effect/area_effects_pending.h"
#include "game/effect/effect_services.h"
#include "game/enemy/core/enemy.h"
#include "game/enemy/core/enemy_act_common.h"
#include "game/enemy/core/enemy_damage.h"
#include "game/enemy/core/enemy_hit_record.h"
#include "game/enemy/core/enemy_special.h"
#include "game/enemy/kinds/em0e_internal.h"
#include "game/enemy/core/kind_common.h"
#include "game/object/collision_probe.h"
#include "game/object/collision_world.h"
#include "game/object/hit_volume.h"
#include "game/object/obj_angle_heading.h"
#include "game/object/object_manager.h"
#include "game/object/object_shared.h"
#include "game/object/targeting.h"
#include "game/player/character_records.h"
#include "game/player/player_object.h"
#include "game/record/game_record.h"
#include "game/sound/sound_services.h"

namespace {

using namespace em0e;

// Runs an em0e for one frame and decides what it does next. em0e_main undoes the last scaling,
// packs the orbs, applies a hit, lets the enemy think if it is free, then runs the state and the
// ring. Thinks and hits only choose a state through enemy_state_set; the work is done by the step
// tables, indexed by state and then by sub-state. The block carries the orb count, ring mode, sink
// timer and bob angle between these parts, so the order of calls in em0e_main matters.
constexpr uint32_t kVolumeGuard = 0x8;
constexpr uint32_t kFlagBreaksGuard = 0x400;
// A hit with any of these flags does not provoke the counter in em0e_hit_step.
constexpr uint32_t kNoCounterFlags = 0x1 | 0x40000000 | 0x80000000;
constexpr uint8_t kReactGuard = 33;
constexpr uint32_t kVoiceJoint = 7;
constexpr float kSinkStep = 5.0f;
constexpr uint16_t kBobStep = 60;

// --- Records ---

constexpr ActMotionMove kHover{0x0018, 20, 0x100, 1};
constexpr ActMotionTimed kHoverTimed[3] = {
    {0x0018, 40, 30, 0x100, 1}, {0x0018, 70, 30, 0x100, 1}, {0x0018, 110, 30, 0x100, 1}};
constexpr ActMotionMove kMove[2] = {{0x0020, 32, 0x100, 1}, {0x0021, 10, 0x100, 1}};
constexpr ActMotionThink kWake{0x18, 1, 0, 0, 512, 500, 200};
constexpr ActFlinch kFlinch[4] = {
    {0x80, 0, 0, 0xb8, 0, 0, 10, 7},
    {0x81, 0, 0, 0xb8, 0, 0, 10, 7},
    {0x82, 0, 0, 0xb8, 0, 0, 8, 6},
    {0x83, 0, 0, 0xb8, 0, 0, 8, 6},
};
constexpr ActKnockdown kKnockdown[2] = {{0x0084, 0, 0x00c1, 45, 10, 4},
                                        {0x0085, 1, 0x00c0, 45, 10, 4}};
constexpr ActKnockdown kKnockdown15[2] = {{0x0087, 0, 0x00c1, 30, 0, 0},
                                          {0x0086, 0, 0x00c1, 30, 0, 0}};
constexpr ActDownMotion kFall[2] = {{0x008b, 0x00c1, 3}, {0x008a, 0x00c0, 3}};
constexpr ActFlinchPush kFlinchPush{0x88, 5, 55, 1, 0x00c0, 60, 10, 4};
constexpr ActStagger kStagger{0x8d, 0x8c};
constexpr ActLimbDeath kSplitA{0x87, 9, 10, {5, {0, 11}}, {255, {255, 255}}, 0x8b};
constexpr ActLimbDeath kSplitB{0xb8, 9, 10, {5, {0, 11}}, {255, {255, 255}}, 0x8b};

// --- Hits ---

Vec4 volume_point(GameObject* o) {
  // The start of the attacking volume, or the attacker's position when the hit names no volume.
  const HitVolume* v = o->last_hit.attack_volume.get();
  return v != nullptr ? v->world_start : o->last_hit.attacker_position;
}

bool guarded(EnemyObject* e) {
  const HitVolume* v = e->hit_volumes[0].get();
  // Guards only while the first volume carries the guard flag and the hit lacks the flag that
  // breaks it.
  return v != nullptr && (v->flags & kVolumeGuard) && !(hit_flags(e) & kFlagBreaksGuard);
}

void hit_sounds(EnemyObject* e) {
  const int32_t id = int32_t(e->last_hit.param20);
  // -1 stands for no sound of the hit's own; the common hit sound and the voice play anyway.
  if (id != -1) {
    const Vec4 at = volume_point(e);
    se_request(uint32_t(id), 0, &at, 0, 0, 0, 0);
  }
  enemy_se_hit(e);
  enemy_se_voice(e, kVoiceJoint);
}

// --- Thinks ---

void think_start(GameObject* o) {
  EnemyObject* e = enemy_of(o);
  // Moves on to think 1, so this start runs once; the low four bits of spawn_mode choose how the
  // enemy appears.
  enemy_think_set(e, 1);
  enemy_state_set(e, kStateAppear, e->spawn_mode & 15);
}

void think(GameObject* o) {
  EnemyObject* e = enemy_of(o);
  if (e->target.get() == nullptr) target_update(e);
  // Non-zero means the way is blocked and a move has already been set, which a think would
  // overwrite.
  if (em0e_sight_check(e) != 0) return;
  // Read after the sight check, which may just have changed it.
  if (e->think_sub == 0)
    em0e_think_near(e);
  else if (e->think_sub == 1)
    em0e_think_far(e);
}

constexpr EnemyStep kThinks[4] = {think_start, think, think, think};

void ring_attack(EnemyObject* e) {
  const GameObject* t = e->target.get();
  // A target of kind 2 gets ring sub-state 1, others and no target sub-state 0.
  enemy_state_set(e, kStateAttack, t != nullptr && t->kind == 2 ? 1 : 0);
}

bool drain_test(EnemyObject* e) {
  // Needs something to collect, a won toss and difficulty 2 or more. On true the state is already
  // set, so the caller must not set another.
  if (effect_collectable_count() == 0 || !(rnd() & 1) || game_record().difficulty < 2) return false;
  enemy_state_set(e, kStateSpecial, 4);
  return true;
}

bool player_has_gauge() {
  GameObject* p = obj_player();
  if (p == nullptr) return false;
  const WeaponInfo* w = pl_weapon_info(p->kind, pl_block_of(p)->weapon_kind);
  return w != nullptr && w->gauge > 0;
}

// --- States ---

void hover(GameObject* o) { enemy_act_motion_move(o, &kHover, 0); }
void hover_timed(GameObject* o) {
  enemy_act_motion_timed(o, &kind_record(kHoverTimed, o->parameter), 0);
}
void move(GameObject* o) { enemy_act_motion_move(o, &kind_record(kMove, o->parameter), 0); }
void wake(GameObject* o) { enemy_act_motion_think(o, &kWake); }

bool dead(const GameObject* o) { return static_cast<const ActorObject*>(o)->hp < 0; }

void flinch(GameObject* o) {
  enemy_act_flinch(o, &kFlinch[hit_side(o) & 3]);
  // Renewed on each run, so a dead enemy goes on sinking while it flinches; sink() takes one off
  // and lowers it by 5 each frame.
  if (dead(o)) work(o).sink_timer = 2;
}

// The knock-down of reaction 15 and of the counter flinch, started with blend 4 from a frame of
// its own.
void knockdown_from(EnemyObject* e, const ActKnockdown& r, uint32_t frame) {
  // Noted before the call, which may advance step. The motion is restarted only on the run that
  // leaves step 0; otherwise it would start over each frame.
  const bool first = e->step == 0;
  enemy_act_knockdown(e, &r, 8, 0);
  if (first && e->step != 0) act::motion_start(e, r.fall_motion, 4, frame, act::kModeRoot);
}

void counter_flinch(GameObject* o) {
  EnemyObject* e = enemy_of(o);
  Em0eWork& w = work(e);
  e->signal_flags |= kEm0eHurt;
  if (e->step == 0) {
    // The bar is 160 to 191, half that of em0e_hit_step: a draw of 40 gives 180, so a stun of 181
    // turns the flinch into a teleport. The dead do not escape.
    if ((320 + (rnd() & 63)) / 2 < e->stun && e->hp >= 0) {
      act::face(e, act::angle_to_attacker(e));
      counter_teleport(e, 0x84);
      return;
    }
    const int32_t to = act::angle_to_attacker(e);
    // The result picks the knock-down as well as the facing: 1 adds 0x800, half of the 0x1000
    // circle, so the enemy turns its back to the attacker.
    e->parameter = obj_turn_step(e, to, 0x400) != 0 ? 1 : 0;
    act::face(e, to + e->parameter * 0x800);
  }
  w.sink_timer = 2;
  knockdown_from(e, kKnockdown[e->parameter & 1], 7);
}

void react_fall(GameObject* o) {
  enemy_act_down_motion(o, &kFall[enemy_of(o)->act_index & 1]);
  enemy_of(o)->signal_flags |= kEm0eHurt;
}

void react_push(GameObject* o) {
  enemy_act_flinch_push(o, &kFlinchPush);
  enemy_of(o)->signal_flags |= kEm0eHurt;
  work(o).sink_timer = 2;
}

void react_teleport(GameObject* o) { counter_teleport(enemy_of(o), 0xc8); }

void react_heavy(GameObject* o) {
  // A dead enemy dies down or flinches by flag 0x40000000; a living one staggers or flinches by
  // flag 0x80000000.
  if (dead(o)) {
    if (hit_flags(o) & 0x40000000)
      enemy_act_down_die(o);
    else
      flinch(o);
  } else if (hit_flags(o) & 0x80000000) {
    enemy_act_stagger(o, &kStagger);
  } else {
    flinch(o);
  }
}

void react_attr(GameObject* o) {
  // Attribute class 9 kills outright; the others end in the counter flinch.
  if (hit_attr_class(o) == 9)
    enemy_act_down_die(o);
  else
    counter_flinch(o);
}

void react_cut(GameObject* o) {
  const uint8_t id = hit_attack_id(o);
  // These two attacks only knock the enemy about; any other attack that brings this reaction
  // splits it.
  if (id == 0x71 || id == 0x99)
    counter_flinch(o);
  else
    enemy_act_split_death(o, enemy_option_finish_effect() ? &kSplitA : &kSplitB);
}

void react_spin(GameObject* o) {
  EnemyObject* e = enemy_of(o);
  e->signal_flags |= kEm0eHurt;
  if (e->step == 0) {
    const uint8_t s = hit_swing(e) % 3;
    // The remainder of the swing chooses the side: 0 and 1 directly, 2 by a toss.
    e->parameter = s == 0 ? 0 : s == 1 ? 1 : uint8_t(rnd() & 1);
    act::face(e, act::angle_to_attacker(e));
  }
  work(e).sink_timer = 2;
  knockdown_from(e, kKnockdown15[e->parameter & 1], 5);
}

void react_rise(GameObject* o) {
  enemy_of(o)->signal_flags |= kEm0eHurt;
  work(o).sink_timer = 2;
  enemy_act_down_rise(o);
}

// Indexed by the hit's reaction number, which em0e_hit_step stores as the sub-state. The guard's
// 33 lands on a plain flinch.
constexpr EnemyStep kReactions[39] = {
    flinch,     counter_flinch, counter_flinch, react_fall, react_push, flinch, react_teleport,
    flinch,     flinch,         react_heavy,    flinch,     flinch,     react_attr, react_cut,
    flinch,     react_spin,     flinch,         flinch,     flinch,     react_rise, flinch,
    flinch,     flinch,         flinch,         flinch,     flinch,     flinch,     flinch,
    flinch,     flinch,         flinch,         flinch,     flinch,     flinch,     flinch,
    flinch,     flinch,         flinch,         flinch,
};

constexpr EnemyStep kHoverSteps[] = {hover, hover_timed};
constexpr EnemyStep kMoveSteps[] = {move, sidestep, sidestep};
constexpr EnemyStep kAttackSteps[] = {ring_summon, ring_summon, ring_summon, shot_chain,
                                      single_shot};
constexpr EnemyStep kAppearSteps[] = {wake, grow_in, grow_in, grow_in};
constexpr EnemyStep kSpecialSteps[] = {ring_raise, ring_raise, teleport,
                                       teleport,   drain_pose, grow_in};

// The order must match the kState numbers, which index this table.
constexpr EnemyStep kStates[6] = {state_hover,    state_move,   state_attack,
                                  state_reaction, state_appear, state_special};

// Last frame's scaling undone: the rotation rows back to unit length, the height back.
void unscale(EnemyObject* e, const Em0eWork& w) {
  Model* m = e->model.get();
  if (m == nullptr) return;
  for (int r = 0; r < 3; ++r) {
    Vec4& row = m->root.row[r];
    const float n = std::sqrt(row.x * row.x + row.y * row.y + row.z * row.z);
    // A scale of 0 leaves a row without length; it is skipped, since dividing by 0 would spoil the
    // matrix.
    if (n > 0.0f) {
      row.x /= n;
      row.y /= n;
      row.z /= n;
    }
  }
  // The height em0e_extra saved before it scaled the root.
  m->root.row[3].y = w.saved_root_y;
}

// The live orbs moved down to slots 0.., each told its slot.
void recount_orbs(EnemyObject* e, Em0eWork& w) {
  w.orb_count = 0;
  for (auto& slot : e->children) {
    GameObject* c = slot.get();
    if (c == nullptr) continue;
    // An object that is no longer valid loses its slot and is not counted.
    if (!obj_is_valid(c)) {
      slot = nullptr;
      continue;
    }
    // Cleared before the write below, because both may be the same slot and the other order would
    // drop the orb. With orbs in slots 0 and 2, the second moves to slot 1 and slot 2 ends up
    // empty.
    slot = nullptr;
    e->children[w.orb_count] = c;
    // The key is what part_find looks orbs up by, so it must follow the slot. Only class 4 objects
    // have one.
    if (c->class_id == 4) static_cast<PartObject*>(c)->part_key = w.orb_count;
    ++w.orb_count;
  }
}

void sink(EnemyObject* e, Em0eWork& w) {
  if (w.sink_timer == 0) return;
  --w.sink_timer;
  // A timer of 5, as a hit sets it, lowers the enemy by 25 in all unless the floor stops it.
  e->position.y -= kSinkStep;
  clamp_to_floor(e);
}

bool bobs(const EnemyObject* e) {
  // Hovering, moving and the drain pose drift up and down; elsewhere the height is left to the
  // state.
  return e->state == kStateHover || e->state == kStateMove ||
         (e->state == kStateSpecial && e->sub_state == 4);
}

}  // namespace

namespace em0e {

void state_hover(GameObject* o) { enemy_step_run(o, enemy_steps(kHoverSteps), o->sub_state); }

void state_move(GameObject* o) {
  enemy_step_run(o, enemy_steps(kMoveSteps), o->sub_state);
  clamp_to_floor(o);
}

void state_attack(GameObject* o) { enemy_step_run(o, enemy_steps(kAttackSteps), o->sub_state); }

void state_reaction(GameObject* o) {
  EnemyObject* e = enemy_of(o);
  // Set on each run, which keeps em0e_main from thinking while the reaction lasts.
  e->busy = 1;
  // Hit stop freezes the reaction's step; the death check and the floor clamp still run.
  if (e->hit_stop == 0) enemy_step_run(e, enemy_steps(kReactions), e->sub_state);
  if (e->hp < 0) e->signal_flags |= kEm0eHurt;
  clamp_to_floor(e);
}

void state_appear(GameObject* o) {
  enemy_of(o)->busy = 1;
  enemy_step_run(o, enemy_steps(kAppearSteps), o->sub_state);
  clamp_to_floor(o);
  obj_lod_refresh(o);
}

void state_special(GameObject* o) {
  enemy_step_run(o, enemy_steps(kSpecialSteps), o->sub_state);
  clamp_to_floor(o);
}

void clamp_to_floor(GameObject* o) {
  CollisionWorld* world = collision_world();
  float floor = 0.0f;
  // Only lifts the enemy: without a world, without ground or when above the floor, the height
  // stays.
  if (world != nullptr && collision_ground_height(world, o->position, &floor, nullptr) == 0 &&
      floor > o->position.y)
    o->position.y = floor;
}

void counter_teleport(EnemyObject* e, uint16_t motion) {
  enemy_state_set(e, kStateSpecial, 2, 19);
  // Enters the teleport at step 2 rather than at its beginning, since the motion and the sound are
  // started right here.
  e->step = 2;
  e->target_level = 0;
  e->busy = 1;
  e->turn_count = 128;
  e->hit_state |= act::kHsReaction;
  se_request(kSoundTeleport, 0, &e->position, 0, 0, 0, 0);
  act::motion_start(e, motion, 0, 0, act::kModeRoot);
}

}  // namespace em0e

// Returns 0 when the enemy may still think this frame, and 1 or -1 when a hit has chosen its
// state.
int32_t em0e_hit_step(GameObject* o) {
  EnemyObject* e = enemy_of(o);
  if (e->hits_taken == 0) return 0;
  e->body_flags &= ~act::kBodyNoPush;
  if (guarded(e)) {
    e->hit_stop = 0;
    enemy_state_set(e, kStateReaction, kReactGuard);
    fx00_spawn_sparks(volume_point(e));
    // A guarded hit stops here: no damage, no hit sounds, only sparks and the guard reaction.
    return -1;
  }
  Em0eWork& w = work(e);
  int32_t result = 0;
  if (enemy_take_hit(e, 1) == 0) {
    w.bob_angle = 0;
    // Five frames of sinking; the bob restarts from angle 0, so it resumes without a jump.
    w.sink_timer = 5;
    enemy_state_set(e, kStateReaction, hit_reaction(e));
    target_retaliate(e);
    result = 1;
  }
  if (e->hp < 0) {
    GameObject* player = obj_player();
    // A player held in an interaction with this enemy must be let go when it dies.
    if (player != nullptr && e->target.get() == player &&
        pl_block_of(player)->interact_object.get() == e)
      pl_interact_end(player, 0);
    e->target_level = 0;
    e->last_hit.direction_class =
        obj_turn_toward(e, act::angle_to_attacker(e), 0x400) != 0 ? 1 : 0;
  } else if (hit_reaction(e) == 0 || hit_reaction(e) == 9) {
    // Reaction 9 sets the stun to 640 or more. The bar below is at most 383, so the counter then
    // follows unless the hit's flags forbid it.
    if (hit_reaction(e) == 9) e->stun = uint16_t(640 + 2 * (rnd() & 63));
    // The bar is 320 to 383: a stun of 350 beats 30 of the 64 draws.
    if (!(hit_flags(e) & kNoCounterFlags) && 320 + (rnd() & 63) < e->stun) {
      // Replaces the reaction set above; the stun is then spent, so the next counter has to build
      // up again.
      enemy_state_set(e, kStateSpecial, 3, 1);
      e->stun = 0;
      result = 1;
    }
  }
  hit_sounds(e);
  return result;
}

int32_t em0e_sight_check(GameObject* o) {
  EnemyObject* e = enemy_of(o);
  if (enemy_los_blocked(e)) {
    kind_target_point_route(e);
    // Blocked sight means walking along the route instead of thinking.
    enemy_state_set(e, kStateMove, 0, 0);
    return 1;
  }
  kind_target_point_on_target(e);
  // Slots 0 and 1 get the near think, slot 2 gets it one time in four, and the rest stay far.
  const uint8_t slot = target_slot_index(e);
  uint8_t sub = 1;
  if (slot == 0 || slot == 1)
    sub = 0;
  else if (slot == 2)
    sub = (rnd() & 3) != 0 ? 1 : 0;
  // Only a change of role restarts the think.
  if (sub != e->think_sub) enemy_think_set(e, 1, sub);
  return 0;
}

void em0e_think_near(GameObject* o) {
  EnemyObject* e = enemy_of(o);
  Em0eWork& w = work(e);
  // A default that the cases below may replace.
  enemy_state_set(e, kStateHover, 1);
  switch (e->think_param) {
    case 0: {
      // think_param walks 0, 1, 2 and back to 0: take position, pause, act.
      e->think_param = 1;
      const double d = e->target_distance;
      const double r = rnd_real();
      // The random part blurs the borders between the distance bands a little.
      if (d < 250.0 + r) {
        if (rnd() & 1)
          enemy_state_set(e, kStateMove, 0, 1);
        else
          enemy_state_set(e, kStateSpecial, 2, 1);
      } else if (d < 500.0 + r) {
        enemy_state_set(e, kStateMove, 1, 2);
      } else if (d < 800.0 + r) {
        switch (rnd() & 3) {
          case 0:
            enemy_state_set(e, kStateMove, 0, 0);
            break;
          case 1:
            enemy_state_set(e, kStateSpecial, 0);
            break;
          case 2:
            enemy_state_set(e, kStateSpecial, 1);
            break;
          default:
            enemy_state_set(e, kStateHover, 1);
            break;
        }
        // This band leaves out the pause and acts on the next think.
        e->think_param = 2;
      } else {
        enemy_state_set(e, kStateHover, 0);
      }
      break;
    }
    case 1: {
      // Out of 8 draws, 3 hover one way, 3 the other and 2 sidestep.
      constexpr uint8_t kPick[8] = {0, 0, 0, 1, 1, 1, 2, 2};
      e->think_param = 2;
      switch (kPick[rnd() & 7]) {
        case 0:
          enemy_state_set(e, kStateHover, 1);
          break;
        case 1:
          enemy_state_set(e, kStateHover, 1, 1);
          break;
        default:
          enemy_state_set(e, kStateMove, 2, 2);
          break;
      }
      break;
    }
    default: {
      // Out of 16 draws, 6 choose the plain attack, 5 the ring, 3 the teleport and 2 the sidestep.
      constexpr uint8_t kPick[16] = {0, 1, 2, 3, 0, 1, 2, 0, 3, 2, 1, 0, 0, 1, 0, 1};
      e->think_param = 0;
      const uint32_t pick = kPick[rnd() & 15];
      // Leaves the whole case, so the orb check at its end does not replace the drain.
      if (drain_test(e)) break;
      switch (pick) {
        case 0:
          enemy_state_set(e, kStateAttack, 1);
          break;
        case 1:
          // The ring needs a player whose weapon has a gauge or more than one target slot in use;
          // otherwise the plain attack takes its place.
          if (player_has_gauge() || target_slot_count(255) > 1)
            ring_attack(e);
          else
            enemy_state_set(e, kStateAttack, 1);
          break;
        case 2:
          enemy_state_set(e, kStateSpecial, 2, 3);
          break;
        default:
          enemy_state_set(e, kStateMove, 1, 2);
          break;
      }
      // While orbs are out and not in orbit, the enemy moves instead of starting another attack.
      if (w.orb_count != 0 && w.ring_mode != kRingOrbit && pick <= 1)
        enemy_state_set(e, kStateMove, 0, 1);
      break;
    }
  }
}

void em0e_think_far(GameObject* o) {
  EnemyObject* e = enemy_of(o);
  const Em0eWork& w = work(e);
  enemy_state_set(e, kStateHover, 1, 1);
  if (drain_test(e)) return;
  // Three thinks in four keep the hover set above.
  if ((rnd() & 3) != 0) return;
  if (w.orb_count == 0) {
    // Without orbs, one in sixteen of the thinks that get past the drain is the plain attack and
    // three in sixteen are the ring.
    if ((rnd() & 3) == 0)
      enemy_state_set(e, kStateAttack, 1);
    else
      ring_attack(e);
  } else if (w.ring_mode == kRingOrbit) {
    // Orbs in orbit are put to use; in any other ring mode the enemy goes on hovering.
    ring_attack(e);
  }
}

void em0e_main(GameObject* o) {
  EnemyObject* e = enemy_of(o);
  Em0eWork& w = work(e);
  // Comes first, so the steps below see the model's true height and unit axes.
  unscale(e, w);
  // Before hits, thinks and states, which rely on the orb count and on keys without gaps.
  recount_orbs(e, w);
  // Thinking needs both no hit that took over and an enemy that is not busy. The hit step runs
  // even for a busy one.
  if (em0e_hit_step(e) == 0 && e->busy == 0) kind_call(kThinks, e->think_mode, e);
  obj_push_step(e);
  // Before the state, so the clamp in most states has the last word on the height.
  sink(e, w);
  kind_call(kStates, e->state, e);
  ring_step(e);
  if (bobs(e)) {
    e->position.y += calc_sin(w.bob_angle);
    // 60 out of 4096 a frame, so one bob takes about 68 frames; the mask keeps the angle within a
    // circle.
    w.bob_angle = uint16_t((w.bob_angle + kBobStep) & 0xfff);
  }
  // Written last, so the states and ring_step still see the count of the frame before.
  w.orb_count_prev = w.orb_count;
}
