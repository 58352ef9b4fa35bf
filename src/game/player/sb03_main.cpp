// Kind sb03's main: the duel's timer, the follow choice of the duel opponent, the two mode
// columns (variant 0 and the others) and the attack rules that pick the duel's actions.
#include <cmath>

#include "base/rand.h"
#include "class/c_system.h"
#include "game/object/obj_angle.h"
#include "game/object/obj_angle_heading.h"
#include "game/object/object_manager.h"
#include "game/player/character_records.h"
#include "game/player/player_states.h"
#include "game/player/sb03.h"
#include "game/player/sb_kinds.h"
#include "game/player/sb_react.h"
#include "game/player/sb_shared.h"
#include "game/player/sb_target.h"
#include "game/player/sb_work.h"
#include "game/stage/area_state.h"

namespace {

constexpr uint32_t kHitStateAttacking = 0x4;
constexpr uint16_t kRuleTarget = 1, kRuleAlly = 2, kRuleJump = 8, kRuleStunned = 32,
                   kRuleAttacks = 48, kRuleAlways = 240;
constexpr uint16_t kLess = 16;
constexpr int32_t kAttackFacing = 1251;
constexpr int32_t kFaceStep = 0x200;
constexpr float kClose = 200.0f;

uint32_t next_random() { return frand_step(g_System.fast_random[0]); }

bool in_reaction(const GameObject* o) { return o->state == 10 || o->state == 11 || o->state == 19; }

// Any code other than 16 means greater than, and equal values fail both ways.
bool compare(uint16_t cmp, float a, float b) { return cmp == kLess ? a < b : a > b; }

bool needs_turn(SbWork* w) {
  GameObject* t = w->target.get();
  const Vec4* p = w->target_point.get();
  if (t == nullptr || p == nullptr) return false;
  const int32_t d = (t->angles.y - w->angles.y) & 0xfff;
  // The difference is masked to 0-4095, so it is not symmetric: a target yaw 1280 ahead passes,
  // and one 100 behind passes as 3996. The second test, on the direction to the point, then
  // decides whether a turn is really needed.
  return d > 1024 && obj_turn_step_to_point(w, p->x, p->z, 1024) != 0;
}

// Follows the player, or takes the fight when an enemy is ready.
void sub_follow(SbWork* w) {
  w->sb.use_home = 0;
  if (w->sb.enemy_ready) {
    // Only the mode changes here. The main has already chosen its branch, so the fight logic
    // starts with a later call and the present state runs on.
    w->sb.mode = 1;
    return;
  }
  if (needs_turn(w)) pl_state_word_set(w, 0x20201);
  else if (w->sb.player_dist > 400.0f) pl_state_word_set(w, 0x10101);
  else if (w->sb.player_dist > 250.0f || w->sb.routing) pl_state_word_set(w, 1);
  else pl_state_word_set(w, 0);
}

// Clearing engaged makes the next fight open with state 3 again. While an enemy is ready nothing
// changes and the caller goes on.
bool back_to_follow(SbWork* w) {
  if (w->sb.enemy_ready) return false;
  w->sb.mode = 0;
  w->sb.sub_mode = w->number;
  w->sb.engaged = 0;
  return true;
}

// The fight of variant 0. It picks only movement and stance words, so it never starts an action of
// state 2.
void fight_ready(SbWork* w) {
  if (!w->sb.engaged) {
    w->sb.engaged = 1;
    return pl_state_word_set(w, 3);
  }
  if (w->sb.routing) return pl_state_word_set(w, 0x10101);
  if (back_to_follow(w)) return;
  if (w->target_distance > 400.0f) {
    // One random bit chooses between moving up and the turning stance when the target is more than
    // 400 away.
    return pl_state_word_set(w, (next_random() & 0x100) ? 0x10101 : 0x10103);
  }
  if (w->target_distance > 250.0f) return pl_state_word_set(w, 0x10103);
  pl_state_word_set(w, obj_turn_step(w, w->sb.goal_angle, kFaceStep) == 0 ? 3 : 0x10103);
}

bool target_attacks_from_side(SbWork* w) {
  GameObject* t = w->target.get();
  if (t == nullptr) return false;
  // Only these two classes are read as having a character block; for any other target the hit
  // state counts as zero.
  const uint32_t hs = (t->class_id == 0 || t->class_id == kSbClass) ? pl_block_of(t)->hit_state : 0;
  if (!(hs & kHitStateAttacking)) return false;
  const int32_t to = obj_angle_to_point(w, t->position.x, t->position.z);
  // The tolerance of 1251 units is about 110 degrees, so an attacker counts only when it stands
  // well round to the side or behind.
  return angle_turn_step(w->angles.y & 0xfff, to, kAttackFacing) != 0;
}

// Returns 1 or 0 so that sb03_rule_pick can add it to the first condition. An unknown type gives 0
// and thus blocks its rule.
int32_t second_condition(SbWork* w, const Sb03Rule& r) {
  switch (r.type2) {
    case kRuleTarget:
      return compare(r.cmp2, w->target_distance, r.value2) ? 1 : 0;
    case kRuleAlly:
      return compare(r.cmp2, w->sb.ally_dist, r.value2) ? 1 : 0;
    case kRuleStunned: {
      GameObject* t = w->target.get();
      return t && t->state == 19 ? 1 : 0;
    }
    case kRuleAttacks:
      return target_attacks_from_side(w) ? 1 : 0;
    case kRuleAlways:
      // A value of 0 makes the condition hold at any distance; otherwise it is a distance test
      // like the target type.
      return r.value2 == 0.0f || compare(r.cmp2, w->target_distance, r.value2) ? 1 : 0;
    default:
      return 0;
  }
}

// Rule actions 64 to 75 map to state words: 64 gives 0x90902, the catch, and 73 gives 0xa0a02, the
// charge. Zero stands for no action and makes the caller skip the rule.
uint32_t action_word(uint32_t action) {
  static constexpr uint32_t kWords[12] = {0x90902, 0x10102, 0x20202, 0x30302, 0x40402, 0x50502,
                                          0x60602, 0x70702, 0x80802, 0xa0a02, 0xb0b02, 0xc0c02};
  return action >= 64 && action <= 75 ? kWords[action - 64] : 0;
}

}  // namespace

// Walks the area's list from the top and takes the first rule whose two conditions hold and whose
// chance comes up, so the order of the rows is their priority. The list has to close with the end
// type, since no length is checked.
bool sb03_rule_pick(GameObject* o) {
  SbWork* w = sb_of(o);
  const Sb03Rule* rules = sb03_rules(area_current_code());
  for (uint32_t i = 0; rules[i].type1 != kSb03RuleEnd;) {
    if (rules[i].type1 == kRuleJump) {
      // A jump row's cmp1 sets the shortest jump plus one: 3 gives a least of 2, so the draw
      // repeats until it is 2 or 3. Values above 4 must not be used, as the draw never exceeds 3
      // and the loop could not finish.
      const uint32_t least = rules[i].cmp1 > 0 ? rules[i].cmp1 - 1u : 0u;
      uint32_t ahead = next_random() & 3;
      while (ahead < least) ahead = next_random() & 3;
      // A jump onto or past the end rule ends the list with no rule fired.
      for (uint32_t n = 0; n < ahead; ++n)
        if (rules[++i].type1 == kSb03RuleEnd) return false;
      // A draw of 0 still has to leave the jump row, so 0 and 1 both land on the row after it.
      if (ahead == 0) ++i;
      continue;
    }
    // The index moves on before the tests, so each continue below goes to the next row.
    const Sb03Rule& r = rules[i++];
    int32_t c = 0;
    switch (r.type1) {
      case kRuleTarget:
        c = compare(r.cmp1, w->target_distance, r.value1) ? 1 : 0;
        break;
      case kRuleAlly:
        c = compare(r.cmp1, w->sb.ally_dist, r.value1) ? 1 : 0;
        break;
      case kRuleAlways:
        c = r.value1 == 0.0f || compare(r.cmp1, w->target_distance, r.value1) ? 1 : 0;
        break;
      default:
        break;
    }
    c += second_condition(w, r);
    // Both conditions must hold, which makes the sum 2. The chance is drawn only then, so failed
    // rows use up no random numbers.
    if (c != 2 || !sb03_chance(Sb03Chance(r.chance))) continue;
    const uint32_t word = action_word(r.action);
    if (word == 0) continue;
    pl_state_word_set(w, word);
    // Action 66 turns the character away, and the choice of whom to follow goes with the distance
    // that fired it: 0 for the target, 1 for the ally.
    if (r.action == 66) {
      if (r.type1 == kRuleTarget) w->sb.follow_ally = 0;
      else if (r.type1 == kRuleAlly) w->sb.follow_ally = 1;
    }
    return true;
  }
  return false;
}

void sb03_fight(GameObject* o) {
  SbWork* w = sb_of(o);
  // Two random bits give 0, 30, 60 or 90, which blurs the close range: at a distance of 150 the
  // draws 0 and 30 count as close, while 60 and 90 do not.
  const float r = float(((next_random() >> 8) & 3) * 30);
  w->sb.use_home = 0;
  if (!w->sb.engaged) {
    w->sb.engaged = 1;
    return pl_state_word_set(w, 3);
  }
  if (w->sb.routing) return pl_state_word_set(w, 1);
  if (back_to_follow(w)) return;
  if (w->target_distance + r < kClose) {
    // The first call asks whether the goal lies outside the 45-degree tolerance; the second, with
    // a tolerance of 1, is used for its sign and picks the side to move to.
    if (obj_turn_step(w, w->sb.goal_angle, kFaceStep) != 0)
      return pl_state_word_set(w, obj_turn_step(w, w->sb.goal_angle, 1) >= 0 ? 0x70001 : 0x60001);
    return pl_state_word_set(w, 0x50001);
  }
  if (sb03_chance(kChanceA)) {
    // When no rule fires the stance is taken, so a successful chance always leaves a fresh state
    // word.
    if (!sb03_rule_pick(w)) pl_state_word_set(w, 3);
    return;
  }
  if (w->target_distance > 400.0f) return pl_state_word_set(w, 1);
  pl_state_word_set(w, obj_turn_step(w, w->sb.goal_angle, kFaceStep) == 0 ? 3 : 0x10103);
}

void sb03_main(GameObject* o) {
  SbWork* w = sb_of(o);
  // After the end of the duel nothing below runs, neither the target update nor the state
  // handlers.
  if (!sb03_timer_check(w)) return;
  // The companion's received hit is its hits-taken count of the frame.
  if (w->hits_taken == 0) {
    if (w->sub == kSbDuelVariant) {
      GameObject* player = obj_player();
      if (player && (player->state == 10 || player->state == 11)) w->sb.follow_ally = 1;
      GameObject* ally = w->sb.ally.get();
      // Tested after the player, so a reacting ally wins when both are in a reaction.
      if (ally && in_reaction(ally)) w->sb.follow_ally = 0;
    }
    if (w->sub == 0) sb_target_update(w);
    else sb_target_ally(w);
    // Busy 2 marks a state that may be broken off: a target closer than 200 frees the character
    // for a new choice at once, while busy 1 runs to its end.
    if (w->busy == 2 && w->target_distance < kClose) w->busy = 0;
    if (w->busy == 0) {
      w->sb.evade_count = 0;
      if (w->sb.mode == 0) {
        if (w->sub == 0) pl_state_word_set(w, 0);
        else sub_follow(w);
      } else if (w->sb.mode == 1) {
        if (w->sub == 0) fight_ready(w);
        else sb03_fight(w);
      }
    }
  }
  // Runs after the choice, so a state word set above is handled in the same call.
  sb03_state_step(w);
  sb_model_groups_update(w);
}
