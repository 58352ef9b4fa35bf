// Kind sb00's main: the first-frame placement, the targeting with the area-0x500 ledge rule, the
// follow sub-modes of mode 0 with their area exits, the fight and guard modes, and the attack
// and counter choices.
#include <cmath>

#include "base/rand.h"
#include "class/c_pause.h"
#include "class/c_system.h"
#include "game/object/obj_angle_heading.h"
#include "game/object/object_manager.h"
#include "game/player/character_records.h"
#include "game/player/pl_hit.h"
#include "game/player/player_actions.h"
#include "game/player/player_states.h"
#include "game/player/sb00.h"
#include "game/player/sb_fighter.h"
#include "game/player/sb_kinds.h"
#include "game/player/sb_react.h"
#include "game/player/sb_shared.h"
#include "game/player/sb_target.h"
#include "game/player/sb_work.h"
#include "game/player/sb_world.h"
#include "game/stage/area_state.h"

namespace {

// Decides once per frame what the companion does next. sb00_main restores the hit points, updates
// the target and, while busy is 0, lets run_mode choose a state word; sb00_state_step then acts on
// it in the same frame. The word packs the state in its low byte, the sub-state in the next and a
// row or sequence number in the third, so 0x30102 is state 2, sub-state 1, sequence 3. The modes
// share enemy_ready, engaged and the target point, so the targeting runs before them.
constexpr int32_t kKeptHp = 4736;
constexpr uint8_t kFixedSubMode = 16;
constexpr float kCountRange = 600.0f;
constexpr float kBusyRelease = 200.0f;
constexpr uint16_t kLedgeArea = 0x500;
constexpr Vec4 kLedgeSpot{4623.0f, 0.0f, 4245.0f, 1.0f};
constexpr Vec4 kLedgeTop{4738.0f, 399.0f, 4438.0f, 1.0f};
constexpr float kLedgeRise = 100.0f, kLedgeNear = 200.0f;
constexpr int32_t kFaceStep = 512;
constexpr uint32_t kHitStateDown = 0x2, kHitStateAttacking = 0x4, kHitStateHolding = 0x20,
                   kHitStateStunned = 0x40;
constexpr uint32_t kSetCountRule = 0x200;
constexpr float kFarReach = 900.0f, kHighReach = 150.0f, kStrikeHeight = 100.0f;
constexpr uint8_t kNoAttack = 0xff;
constexpr uint8_t kCounterMasks[4] = {0xff, 0xf, 0xf, 0xf};
constexpr uint16_t kCounterWaits[4] = {90, 120, 120, 120};

uint32_t next_random() { return frand_step(g_System.fast_random[0]); }

// The area exits of the follow and the fight while no enemy is ready: true when the character
// stands still (state word 0) for the area's rule.
bool area_hold(SbWork* w, const Sb00Work* k) {
  if (w->sb.enemy_ready) return false;
  const GameObject* player = obj_player();
  if (player == nullptr) return false;
  const float dy = std::fabs(w->position.y - player->position.y);
  // Area 0x101 goes by the player's absolute height, the others by the height difference. A
  // missing work record counts as no ledge rule; while the rule holds, sub_follow does the
  // standing still itself.
  switch (area_current_code()) {
    case 0x101:
      return player->position.y > 1200.0f;
    case 0x307:
      return dy > 300.0f;
    case 0x500:
    case 0x502:
      return (k == nullptr || k->ledge_rule == 0) && dy > 300.0f;
    default:
      return false;
  }
}

// Turning round comes first, then distance: at 320 the word is 0x10101, at 200 it is 1, and at 100
// it is 0 unless a route is being followed, which gives 1.
void follow_step(SbWork* w) {
  if (sb00_needs_turn(w)) pl_state_word_set(w, 0x20201);
  else if (w->sb.player_dist > 300.0f) pl_state_word_set(w, 0x10101);
  else if (w->sb.player_dist > 150.0f || w->sb.routing) pl_state_word_set(w, 1);
  else pl_state_word_set(w, 0);
}

// The door hold in area 0x304 wins even over a ready enemy. Otherwise a ready enemy just switches
// the mode: this frame still follows, and sb00_mode_fight takes over the next time run_mode is
// called.
void sub_follow(SbWork* w, Sb00Work* k) {
  w->sb.use_home = 0;
  if (area_current_code() == 0x304 && g_AreaState.door == 1 && w->sb.player_dist > 300.0f)
    return pl_state_word_set(w, 0);
  if (area_hold(w, k)) return pl_state_word_set(w, 0);
  if (w->sb.enemy_ready) w->sb.mode = 1;
  if (k && k->ledge_rule) return pl_state_word_set(w, 0);
  follow_step(w);
}

// Unlike sub_follow this leaves the mode alone, so a ready enemy does not start the fight from
// here.
void sub_follow_simple(SbWork* w) {
  w->sb.use_home = 0;
  const GameObject* player = obj_player();
  if (area_current_code() == 0x101 && !w->sb.enemy_ready && player &&
      player->position.y > 1200.0f)
    return pl_state_word_set(w, 0);
  follow_step(w);
}

void sub_watch_home(SbWork* w) {
  if (sb_watch_home(w, 0xa00) >= 0) pl_state_word_set(w, 0);
}

// Pins the position again on each run; word 0x40400 is state 0, sub-state 4, idle row 4. sb00_main
// does no targeting in this sub-mode.
void sub_fixed(SbWork* w) {
  w->position = kSbFixedPoint;
  sb_block(w)->invuln_timer = 255;
  pl_state_word_set(w, 0x40400);
}

void mode0(SbWork* w, Sb00Work* k) {
  const uint8_t weapon = sb_block(w)->weapon_kind;
  // Weapons 1-3 make the character stand. The stored sub-mode is overwritten, so a weapon change
  // alone does not bring the old one back; back_to_mode0 does, from the number.
  if (weapon == 1 || weapon == 2 || weapon == 3) w->sb.sub_mode = 3;
  switch (w->sb.sub_mode) {
    case 1:
      return sb_sub_stay(w, 50.0f);
    case 2:
      return sb_sub_home(w);
    case 3:
      w->sb.use_home = 0;
      return pl_state_word_set(w, 0);
    case 4:
      return sub_follow_simple(w);
    case 5:
      return sub_watch_home(w);
    case kFixedSubMode:
      return sub_fixed(w);
    default:
      // 0 and 6-15 follow; so does a sub-mode past the table.
      return sub_follow(w, k);
  }
}

void back_to_mode0(SbWork* w) {
  w->sb.mode = 0;
  w->sb.sub_mode = w->number;
  w->sb.engaged = 0;
  pl_state_word_set(w, 0);
}

// Above 350 one random bit picks between moving and the stance. Above 200 and up to 350 the word
// is 0x10103, stance sequence 9, and at 200 or less it is 3, stance sequence 8.
void approach(SbWork* w) {
  if (w->target_distance > 350.0f)
    return pl_state_word_set(w, (next_random() & 0x100) ? 0x10101 : 0x10103);
  pl_state_word_set(w, w->target_distance > 200.0f ? 0x10103 : 3);
}

// True means the state word is set and the caller must stop there. The first call of a fight just
// takes the stance, and later ones give way to a route in progress.
bool engage_first(SbWork* w) {
  if (!w->sb.engaged) {
    w->sb.engaged = 1;
    pl_state_word_set(w, 3);
    return true;
  }
  if (w->sb.routing) {
    pl_state_word_set(w, 0x10101);
    return true;
  }
  return false;
}

void run_mode(SbWork* w, Sb00Work* k) {
  switch (w->sb.mode) {
    case 0:
      return mode0(w, k);
    case 1:
      return sb00_mode_fight(w);
    case 2:
      return sb00_mode_guard(w);
    case 3:
      return pl_state_word_set(w, 0x300);
    default:
      return;
  }
}

}  // namespace

void sb00_place(GameObject* o) { sb_hero_place(o); }

void sb00_area500_rule(GameObject* o) {
  SbWork* w = sb_of(o);
  Sb00Work* k = sb00_work(w);
  if (k == nullptr) return;
  k->ledge_rule = 0;
  GameObject* player = obj_player();
  if (w->sb.enemy_ready || player == nullptr || area_current_code() != kLedgeArea) return;
  if (player->position.y - w->position.y <= kLedgeRise) return;
  if (sb_flat_distance(player->position, kLedgeSpot) > kLedgeNear ||
      sb_flat_distance(w->position, kLedgeSpot) > kLedgeNear)
    return;
  k->ledge_rule = 1;
  // target_point is set to the character's own home_point, which loses its former value; sb00_main
  // calls this after sb_target_update so that the ledge wins.
  w->sb.home_point = kLedgeTop;
  w->target_point = &w->sb.home_point;
  sb_aim_at(w, w->sb.home_point);
}

bool sb00_needs_turn(GameObject* o) {
  SbWork* w = sb_of(o);
  GameObject* t = w->target.get();
  const Vec4* p = w->target_point.get();
  if (t == nullptr || p == nullptr) return false;
  // A full turn is 4096 units. With the target's yaw at 1900 and the own one at 3900, -2000 wraps
  // to 2096, which lies between 1024 and 3072: the two headings are more than a quarter turn
  // apart.
  const int32_t d = (t->angles.y - w->angles.y) & 0xfff;
  return d > 1024 && d < 3072 && obj_turn_step_to_point(w, p->x, p->z, 1024) != 0;
}

void sb00_mode_fight(GameObject* o) {
  SbWork* w = sb_of(o);
  w->sb.use_home = 0;
  if (area_hold(w, sb00_work(w))) return pl_state_word_set(w, 0);
  if (sb00_needs_turn(w)) return pl_state_word_set(w, 0x20201);
  if (engage_first(w)) return;
  if (!w->sb.enemy_ready) return back_to_mode0(w);
  if (sb00_counter_check(w)) return sb00_counter_attack(w);
  if (sb00_attack_pick(w)) return sb00_attack_start(w);
  approach(w);
}

void sb00_mode_guard(GameObject* o) {
  SbWork* w = sb_of(o);
  w->sb.use_home = 0;
  if (engage_first(w)) return;
  if (!w->sb.enemy_ready || !sb_near_home(w, w->sb.home_radius)) {
    back_to_mode0(w);
    w->sb.use_home = 1;
    return;
  }
  if (sb00_attack_pick(w)) return sb00_attack_start(w);
  if (w->target_distance > 200.0f) return approach(w);
  pl_state_word_set(w, obj_turn_step(w, w->sb.goal_angle, kFaceStep) == 0 ? 3 : 0x10103);
}

// Leaves the choice in attack_kind and answers whether it can start now. After false the field may
// hold a kind that is out of reach, so sb00_attack_start depends on a true answer.
bool sb00_attack_pick(GameObject* o) {
  SbWork* w = sb_of(o);
  Sb00Work* k = sb00_work(w);
  GameObject* t = w->target.get();
  GameObject* player = obj_player();
  if (k == nullptr || w->sb.enemy.get() == nullptr || t == nullptr) return false;
  if ((t->class_id == kSbClass && t->kind == 3) || w->sb.place_weapon == 0 || t == player ||
      sb_target_gone(t))
    return false;
  const uint32_t hs = sb_hit_state_of(t);
  k->attack_kind = sb00_attack_table(w->sb.lone_enemy, sb_situation_row(hs), (next_random() >> 8) & 31);
  const float h = sb_flat_distance(w->position, t->position);
  const float dy = std::fabs(t->position.y - w->position.y);
  if (h > kFarReach || dy > kHighReach) {
    // st_shoot sets this timer after a bow shot, and while it runs it rules out the next one. The
    // character turns to the player and drops the enemy, though the caller may still approach this
    // frame.
    if (w->sb.no_air_timer != 0) {
      if (player) {
        w->target = player;
        w->target_point = const_cast<Vec4*>(sb_zone_route_next(w, player));
        if (const Vec4* p = w->target_point.get()) sb_aim_at(w, *p);
      }
      w->sb.enemy_ready = 0;
      return false;
    }
    // A target this far off gets the shot if it is faced; one not faced falls through to the reach
    // tests.
    if (sb_facing_test(w, t) != 0) {
      k->attack_kind = 8;
      return true;
    }
  }
  const bool window = pl_enemy_strike_window(t) == kStrikeOpen;
  if (state_word_a() & kSetCountRule) {
    if (window) {
      k->attack_kind = 5;
      return true;
    }
    if (k->attack_kind == 7) return false;
  }
  const uint8_t a = k->attack_kind;
  // Must come before sb00_reach, whose kinds end at 7, while kNoAttack is 0xff.
  if (a == 6 || a == kNoAttack) return false;
  if (h > sb00_reach(a) || dy > kStrikeHeight) return false;
  if (a == 4) {
    const float ranged = sb00_ranged_reach(sb_block(w)->weapon_kind);
    // Kind 4 has to pass both its own reach above and the weapon's ranged reach, where 0 means
    // none.
    return w->sb.kind_flag != 0 && ranged > 0.0f && h <= ranged;
  }
  if (a == 5) return window;
  return true;
}

void sb00_attack_start(GameObject* o) {
  SbWork* w = sb_of(o);
  Sb00Work* k = sb00_work(w);
  if (k == nullptr) return;
  sb_action_begin(w);
  const uint8_t weapon = sb_block(w)->weapon_kind;
  // Weapons 13-15 each have their own combo; the other fighting weapons take weapon 13's.
  const uint8_t seq = weapon == 14 ? 1 : weapon == 15 ? 2 : 0;
  const bool short_combo = weapon == 14 || weapon == 15;
  switch (k->attack_kind) {
    case 0:
    case 1:
      // Weapon 14 with kind 1 gets 3 - 1 = 2 follow-ups and word 0x10002, state 2 with sequence 1.
      k->combo_left = uint8_t((k->attack_kind == 0 ? 2 : 3) - (short_combo ? 1 : 0));
      return pl_state_word_set(w, uint32_t(seq) << 16 | 0x002);
    case 2:
      return pl_state_word_set(w, (next_random() & 0x100) ? 0x60802 : 0x50702);
    case 3:
      k->combo_left = 0;
      return pl_state_word_set(w, 0x30102);
    case 4:
      if (weapon == 13) return pl_state_word_set(w, 0x302);
      if (weapon == 14) return pl_state_word_set(w, 0x402);
      if (weapon == 15) return pl_state_word_set(w, 0x502);
      return;
    case 5:
      return pl_state_word_set(w, 0x70902);
    case 6:
      return pl_state_word_set(w, 9);
    case 7:
      return pl_state_word_set(w, 0x602);
    case 8:
      return pl_state_word_set(w, 0x202);
    default:
      return;
  }
}

bool sb00_counter_check(GameObject* o) {
  SbWork* w = sb_of(o);
  Sb00Work* k = sb00_work(w);
  GameObject* t = w->target.get();
  if (k == nullptr || t == nullptr || !(t->class_id == kSbClass || t->kind == 3)) return false;
  if (t->state == 10 || t->state == 11) return false;
  const uint8_t d = pl_hit_difficulty();
  if (t->class_id == kSbClass) {
    const CharacterBlock* tb = pl_block_of(t);
    // The cast makes the timer signed: 0xffc0 reads as -64 and passes.
    if ((tb->hit_state & kHitStateHolding) && int16_t(tb->move_timer) <= -64 &&
        sb_mask_chance(kCounterMasks[d & 3]))
      return true;
  }
  GameObject* player = obj_player();
  if (w->target_distance < 250.0f && player && pl_state_query(player, 0) == 7) return true;
  if (k->counter_wait != 0) {
    --k->counter_wait;
    return false;
  }
  // 1 shifted right by 0-31 leaves bit 0 set for a shift of 0 alone, so 1 column in 32 passes.
  if (!((0x1u >> ((next_random() >> 8) & 31)) & 1)) return false;
  k->counter_wait = kCounterWaits[d & 3];
  return true;
}

void sb00_counter_attack(GameObject* o) {
  SbWork* w = sb_of(o);
  Sb00Work* k = sb00_work(w);
  if (k == nullptr) return;
  if ((next_random() & 0x100) && w->target_distance < 150.0f) {
    k->combo_left = 0;
    return pl_state_word_set(w, 0x30102);
  }
  const uint8_t weapon = sb_block(w)->weapon_kind;
  uint8_t left = uint8_t((next_random() >> 8) & 3);
  if ((weapon == 14 || weapon == 15) && left > 2) left = 2;
  k->combo_left = left;
  const uint8_t step = weapon == 13 ? 0 : weapon == 14 ? 1 : weapon == 15 ? 2 : w->parameter;
  pl_state_word_set(w, uint32_t(step) << 16 | 0x2);
}

void sb00_main(GameObject* o) {
  SbWork* w = sb_of(o);
  Sb00Work* k = sb00_work(w);
  w->hp = kKeptHp;
  sb00_place(w);
  if (w->hits_taken == 0) {
    if (w->sb.sub_mode != kFixedSubMode) {
      sb_enemy_count_near_player(w, kCountRange);
      sb_target_update(w);
      sb00_area500_rule(w);
    }
    GameObject* t = w->target.get();
    // A near target cuts busy 2 short, and the mode then runs in this same frame; other nonzero
    // values wait for a state handler to clear them.
    if (w->busy == 2 && t && (t->class_id == 0 || t->class_id == kSbEnemyClass) &&
        w->target_distance < kBusyRelease)
      w->busy = 0;
    if (w->busy == 0) run_mode(w, k);
  }
  sb00_state_step(w);
  sb_model_groups_update(w);
}
