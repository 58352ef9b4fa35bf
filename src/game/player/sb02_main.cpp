// Kind sb02's main: the area point rules, the ledge jumps, the sub-modes of mode 0, the
// behaviour rules, the three fight modes and the attack choice.
#include <cmath>

#include "base/rand.h"
#include "class/c_model.h"
#include "class/c_system.h"
#include "game/object/collision_sphere.h"
#include "game/object/obj_angle_heading.h"
#include "game/object/object_manager.h"
#include "game/object/object_shared.h"
#include "game/player/pl_hit.h"
#include "game/player/player_actions.h"
#include "game/player/player_states.h"
#include "game/player/sb02.h"
#include "game/player/sb_fighter.h"
#include "game/player/sb_kinds.h"
#include "game/player/sb_shared.h"
#include "game/player/sb_target.h"
#include "game/player/sb_work.h"
#include "game/stage/area_state.h"

namespace {

// Decides each frame what the companion does next. The main refreshes the target, lets the area
// rules replace the target point, and when the character is not busy runs the current mode, which
// normally answers with a state word for sb02_state_step to carry out. Mode 0 splits into
// sub-modes for following, staying, patrolling and rules; modes 1 to 3 are fights that draw first
// and fall back to mode 0 when their enemy is gone. Many checks return early, so their order is
// their priority.
constexpr int32_t kKeptHp = 4736;
constexpr uint8_t kFixedSubMode = 16;
constexpr uint32_t kHitStateAttacking = 0x4;
constexpr uint32_t kPlayerHeld = 0x20;
constexpr uint8_t kNoAttack = 0xff;
constexpr int32_t kFaceStep = 1024, kReadyStep = 227, kNearReadyStep = 512, kLedgeFaceStep = 455;
constexpr float kShotRange = 500.0f;
constexpr uint8_t kStageClass = 5, kStageKind = 85;

uint32_t next_random() { return frand_step(g_System.fast_random[0]); }

// A fixed point becomes the target point through the character's own copy (the rows are not in
// console memory).
void point_at(SbWork* w, const Vec4& p) {
  // The target point refers to second_vector itself, so a later write to that vector also moves
  // the target.
  w->second_vector = p;
  w->target_point = &w->second_vector;
  sb_aim_at(w, p);
}

// True while the character still has to turn toward its target point. A point set by an area rule
// suppresses the turn, as does a missing target or target point.
bool needs_turn(SbWork* w) {
  const Sb02Work* k = sb02_work(w);
  const Vec4* p = w->target_point.get();
  if (w->target.get() == nullptr || p == nullptr || (k && k->point_rule)) return false;
  return obj_turn_step_to_point(w, p->x, p->z, kFaceStep) != 0;
}

GameObject* stage_object85() {
  for (GameObject* o = obj_first(kStageClass); o; o = obj_next())
    if (o->kind == kStageKind && o->number == 0) return o;
  return nullptr;
}

// Turns the result of sb02_ledge_jump into a state word. The low bytes 01 and 05 or 06 are the
// state and sub-state sb02_is_jumping looks for; result 3 ends in the last branch and stands
// still.
void follow_jump(SbWork* w, uint8_t jump) {
  if (jump == 1) pl_state_word_set(w, 0x80501);
  else if (jump == 2) pl_state_word_set(w, 0xa0601);
  else pl_state_word_set(w, 0);
}

void sub_follow(SbWork* w, Sb02Work* k) {
  // Any nonzero result ends the frame's decision, so a ledge goes before a ready enemy.
  if (const uint8_t jump = sb02_ledge_jump(w)) return follow_jump(w, jump);
  // Only the mode changes here; the fight itself begins at the next mode run.
  if (w->sb.enemy_ready) {
    w->sb.mode = 1;
    return;
  }
  if (needs_turn(w)) return pl_state_word_set(w, 0x20201);
  const GameObject* player = obj_player();
  // With the player more than 400 higher or lower there is no walking toward him, and the
  // character waits.
  if (player == nullptr || std::fabs(player->position.y - w->position.y) > 400.0f)
    return pl_state_word_set(w, 0);
  float d = w->sb.player_dist;
  // While a climb rule waits, the distance to the target point counts and the far-player branch is
  // skipped. Otherwise a player distance of 320 gives 0x10101, 200 gives 1, and 120 gives 0 unless
  // a route is being followed.
  if (k && k->climb_wait) {
    d = w->target_distance;
  } else if (d > 300.0f) {
    return pl_state_word_set(w, 0x10101);
  }
  pl_state_word_set(w, d > 150.0f || w->sb.routing ? 1 : 0);
}

// Idle row 4 or, watching a far player, row 4 or 5 by a random bit.
void sub_watch_home(SbWork* w) {
  const int32_t r = sb_watch_home(w, 0x203);
  // On a negative result the state word is left as it is.
  if (r < 0) return;
  pl_state_word_set(w, r == 1 && !(next_random() & 0x100) ? 0x50000 : 0x40000);
}

void patrol_turn(SbWork* w) {
  pl_state_word_set(w, 0x70101);
  w->sb.kind_timer = 180;
}

void sub_patrol(SbWork* w) {
  w->sb.use_home = 1;
  const GameObject* player = obj_player();
  // This comes before the distance test, so a player at a larger x causes the turn however far
  // away he is.
  if (player && player->position.x > w->position.x) return patrol_turn(w);
  if (w->sb.player_dist > w->sb.home_radius) {
    // Home is switched off so that the walk that follows is not tied to the post; the next patrol
    // run switches it on again.
    w->sb.use_home = 0;
    return pl_state_word_set(w, 0x10101);
  }
  // Four random bits must equal 1, a chance of 1 in 16 each time this is reached.
  if ((next_random() & 0xf00) == 0x100) return patrol_turn(w);
  if (w->sb.enemy_ready) {
    w->sb.mode = 3;
    return;
  }
  pl_state_word_set(w, sb_near_home(w, 50.0f) ? 0 : 0x10101);
}

void sub_follow_home(SbWork* w) {
  w->sb.use_home = 1;
  if (const uint8_t jump = sb02_ledge_jump(w)) {
    // After the jump the character changes to sub-mode 1 for good. Number changes too because
    // back_to_mode0 restores the sub-mode from it, and with place_param no longer 5 the type 3
    // point rule stops matching.
    w->number = w->sb.sub_mode = w->sb.place_param = 1;
    return follow_jump(w, jump);
  }
  if (w->sb.enemy_ready) {
    w->sb.mode = 1;
    return;
  }
  pl_state_word_set(w, sb_near_home(w, 50.0f) ? 0 : 0x10101);
}

void sub_rules(SbWork* w, Sb02Work* k) {
  w->sb.prefer_on = 1;
  // A rule that applies has already set the state word, so only the case without one sets it here.
  if (!sb02_rules(w)) return pl_state_word_set(w, 0);
  if (k == nullptr || !needs_turn(w)) return;
  // Keeps the state the rule has just chosen; this must come before the turn's state word below
  // overwrites it.
  k->saved_state[0] = 1;
  k->saved_state[1] = w->routine;
  k->saved_state[2] = w->state;
  k->saved_state[3] = w->sub_state;
  k->saved_state[4] = w->parameter;
  k->saved_state[5] = w->step;
  pl_state_word_set(w, 0x20201);
}

// Puts the character back on its fixed spot each time it runs, renews the invulnerability timer
// and keeps its sphere switched off. The positions match those of first_place and have to change
// together with them.
void sub_fixed(SbWork* w) {
  sb_block(w)->invuln_timer = 255;
  w->sphere_flags |= kSphereOff;
  switch (area_current_code()) {
    case 0x025:
      w->position = Vec4{1337.0f, 1500.0f, 1468.9f, 1.0f};
      return pl_state_word_set(w, 0x80000);
    case 0x911:
      w->position = Vec4{5085.0f, 500.0f, 6220.0f, 1.0f};
      obj_set_order_byte(w, 0);
      return pl_state_word_set(w, 0x60000);
    default:
      sb_block(w)->collide_flags |= 2;
      w->position = Vec4{21296.0f, 700.0f, 20296.9f, 1.0f};
      w->angles.y = 2048;
      return pl_state_word_set(w, 0x60000);
  }
}

void mode0(SbWork* w, Sb02Work* k) {
  switch (w->sb.sub_mode) {
    case 0:
      return sub_follow(w, k);
    case 1:
      return sb_sub_stay(w, w->sb.home_radius);
    case 2:
      return sb_sub_home(w);
    case 4:
      return sub_patrol(w);
    case 5:
      return sub_follow_home(w);
    case 6:
      return sub_rules(w, k);
    case kFixedSubMode:
      return sub_fixed(w);
    default:
      // 3 and 7-15 watch the home point; so does a sub-mode past the table.
      return sub_watch_home(w);
  }
}

// The sub-mode comes back from number, which is why code that changes the sub-mode for good writes
// both.
void back_to_mode0(SbWork* w) {
  w->sb.mode = 0;
  w->sb.sub_mode = w->number;
  w->sb.engaged = 0;
}

void sheathe(SbWork* w, Sb02Work* k) {
  // Without a drawn weapon no state word is set, so the current state stays.
  if (k && k->drawn) {
    k->drawn = 0;
    pl_state_word_set(w, 0x70000);
  }
}

// The first frames of a fight: the turn toward the enemy, then the draw.
void draw_first(SbWork* w, Sb02Work* k, int32_t ready_step) {
  if (needs_turn(w)) return pl_state_word_set(w, 0x20201);
  // The callers have checked k. Each call turns by at most the given step setting, and while an
  // angle remains the character stays undrawn, so the next mode run comes back here.
  w->sb.engaged = 1;
  if (obj_turn_step(w, w->sb.goal_angle, ready_step) != 0) return pl_state_word_set(w, 0);
  k->drawn = 1;
  pl_state_word_set(w, 0x100);
}

// The drawn character facing a ready enemy: a shot when the pick allows one, else the walk
// toward a far enemy or the held aim.
void shoot_or_hold(SbWork* w) {
  if (needs_turn(w)) return pl_state_word_set(w, 0x20201);
  // The picked kind does not choose the state here: the shot is always word 2, unlike
  // sb02_mode_fight, which goes through sb02_attack_start.
  if (sb02_attack_pick(w)) return pl_state_word_set(w, 2);
  // Beyond 500 the character walks closer; at exactly 500 it already holds its aim.
  pl_state_word_set(w, w->target_distance > kShotRange ? 0x60001 : 0x2000100);
}

bool rule_test(SbWork* w, const Sb02Rule& r) {
  switch (r.type) {
    case 3: {
      GameObject* player = obj_player();
      if (player == nullptr) return false;
      const CharacterBlock* pb = pl_block_of(player);
      if (r.test[0] == 33) return (pb->player_flags2 & kPlayerHeld) != 0;
      if (r.test[0] == 34) {
        const uint32_t c = pl_state_query(player, 0);
        return (pb->hit_state & kHitStateAttacking) || c == 3 || c == 0 || c == 1;
      }
      return false;
    }
    case 4:
      if (r.test[2] == 16) return w->sb.player_dist <= float(r.test[1]);
      if (r.test[2] == 17) {
        // The distance is stored even when the comparison below fails.
        w->sb.kind_value = float(r.test[1]);
        return w->sb.player_dist > float(r.test[1]);
      }
      return false;
    case 5:
      // The draw is 0 to 31 and must be greater than the limit: a limit of 15 passes for 16 of 32
      // values, a limit of 31 for none.
      return (next_random() & 31) > r.test[0];
    default:
      return false;
  }
}

// Returns true once a state word is set, which ends the rule search; false sends sb02_rules on to
// the next row. An action that returns false may still have changed use_home or enemy_ready, and
// later rows see that. k must not be null, which sb02_rules checks.
bool rule_action(SbWork* w, Sb02Work* k, const Sb02Rule& r) {
  switch (r.action) {
    case 80:
      w->sb.use_home = 1;
      // Without the stage object the old target and home point stay, and the action still goes
      // ahead.
      if (GameObject* s = stage_object85()) {
        w->target = s;
        w->sb.home_point = s->position;
      }
      w->sb.engaged = 0;
      pl_state_word_set(w, 0x70801);
      w->sb.kind_timer = r.args[0] == 19 ? r.args[1] : 180;
      w->sb.retarget_count = 8;
      return true;
    case 81: {
      w->sb.use_home = 0;
      const GameObject* t = w->target.get();
      // A target of class 0 or of the companions' own class does not count as an enemy, so the
      // fight action gives way to the next rule.
      if (t && (t->class_id == 0 || t->class_id == kSbClass)) w->sb.enemy_ready = 0;
      if (!w->sb.enemy_ready) return false;
      // This attack starts whether or not the weapon is drawn, and leaves engaged and
      // retarget_count alone.
      if (r.args[0] == 97) {
        pl_state_word_set(w, 0x502);
        return true;
      }
      // The first time only the draw is started; the attack with the preferred kind follows when
      // the rule is chosen again with the weapon out.
      if (k->drawn) {
        w->sb.prefer_kind = uint8_t(r.args[1]);
        pl_state_word_set(w, 2);
      } else {
        k->drawn = 1;
        pl_state_word_set(w, 0x100);
      }
      w->sb.engaged = 1;
      w->sb.retarget_count = 8;
      return true;
    }
    case 82:
      w->sb.use_home = 0;
      if (GameObject* player = obj_player()) {
        w->target_point = &player->position;
        sb_aim_at(w, player->position);
      }
      w->sb.engaged = 0;
      if (r.args[0] == 19) {
        w->sb.kind_timer = 0;
        pl_state_word_set(w, 0x10701);
      } else {
        w->sb.kind_timer = 8;
        pl_state_word_set(w, 0x70801);
      }
      w->sb.retarget_count = 8;
      return true;
    default:
      return false;
  }
}

// Tests one rule against the positions, with dy as the player's y minus the character's. At y 300
// with the player at 450, dy is 150 and type 2 holds. The caller has checked that the player
// exists.
bool point_rule_holds(SbWork* w, Sb02Work* k, const Sb02PointRule& r, const GameObject* player) {
  const float h = sb_flat_distance(w->position, player->position);
  const float dy = player->position.y - w->position.y;
  switch (r.type) {
    case 1:
      return -dy > 100.0f;
    case 2:
      return dy > 100.0f && player->position.y < 1000.0f;
    case 3:
      return w->sb.place_param == 5 && dy < 50.0f;
    case 4:
      return h < 1000.0f && dy > 100.0f;
    case 5:
      return sb_flat_distance(player->position, r.second) < 300.0f;
    case 6:
      return sb_flat_distance(player->position, r.second) < 200.0f && !w->sb.enemy_ready &&
             dy > 100.0f;
    case 7:
      if (dy > 100.0f && sb_flat_distance(player->position, r.first) < 200.0f) {
        // Besides matching, this type tells sub_follow to measure its distance to the rule's point
        // instead of the player.
        k->climb_wait = 1;
        return true;
      }
      return false;
    default:
      return false;
  }
}

void run_mode(SbWork* w, Sb02Work* k) {
  static constexpr void (*kFightModes[3])(GameObject*) = {sb02_mode_fight, sb02_mode_guard,
                                                          sb02_mode_fight_near};
  // Modes 1 to 3 index the table from 0; a higher mode does nothing.
  if (w->sb.mode == 0) mode0(w, k);
  else if (w->sb.mode <= 3) kFightModes[w->sb.mode - 1](w);
}

}  // namespace

void sb02_area_points(GameObject* o) {
  SbWork* w = sb_of(o);
  Sb02Work* k = sb02_work(w);
  GameObject* player = obj_player();
  if (k == nullptr) return;
  // Cleared before the player check, so a rule from an earlier frame cannot linger when there is
  // no player.
  k->point_rule = k->climb_wait = 0;
  if (player == nullptr) return;
  const uint16_t area = area_current_code();
  uint32_t n = 0;
  const Sb02PointRule* rows = sb02_point_rules(&n);
  for (uint32_t i = 0; i < n; ++i) {
    const Sb02PointRule& r = rows[i];
    if (r.area != area || !point_rule_holds(w, k, r, player)) continue;
    // Type 7 leads to the first point until the character is within 200 of it, then on to the
    // second.
    const bool second = r.type == 7 && sb_flat_distance(w->position, r.first) < 200.0f;
    point_at(w, second ? r.second : r.first);
    k->point_rule = 1;
    // Types 1 to 5 put moving before fighting by dropping the ready enemy; types 6 and 7 leave it
    // alone. The first matching row ends the search.
    if (r.type >= 1 && r.type <= 5) w->sb.enemy_ready = 0;
    return;
  }
}

uint8_t sb02_ledge_jump(GameObject* o) {
  SbWork* w = sb_of(o);
  GameObject* player = obj_player();
  if (player == nullptr || player->state == 16) return 0;
  const float dy = player->position.y - w->position.y;
  // Near the player but with his y more than 100 below its own, the character stands still and no
  // ledge row is tried.
  if (sb_flat_distance(w->position, player->position) < 350.0f && -dy > 100.0f) return 3;
  const uint16_t area = area_current_code();
  uint32_t n = 0;
  const Sb02LedgeRow* rows = sb02_ledge_rows(&n);
  for (uint32_t i = 0; i < n; ++i) {
    const Sb02LedgeRow& r = rows[i];
    if (r.area != area || sb_flat_distance(w->position, r.stand) >= r.radius) continue;
    // The row is passed over until the turn toward its facing point is finished, so a jump begins
    // only when lined up.
    if (obj_turn_step_to_point(w, r.facing.x, r.facing.z, kLedgeFaceStep) != 0) continue;
    // Height differences from 50 to 100 fit neither mode, so at 75 no row applies.
    const bool applies = r.mode == 0 ? std::fabs(dy) > 100.0f : std::fabs(dy) < 50.0f;
    if (!applies) continue;
    // Snapping to the stand point and yaw gives the jump a fixed start, wherever within the radius
    // the character stood.
    w->position = r.stand;
    obj_set_yaw_matrix(w, r.yaw);
    return r.kind;
  }
  return 0;
}

bool sb02_rules(GameObject* o) {
  SbWork* w = sb_of(o);
  Sb02Work* k = sb02_work(w);
  if (k == nullptr) return false;
  // Rows are tried in order and the first whose test and action both succeed wins. The table must
  // end with type 0xff, the loop's only other way out.
  for (const Sb02Rule* r = sb02_rule_rows(); r->type != 0xff; ++r)
    if (rule_test(w, *r) && rule_action(w, k, *r)) return true;
  return false;
}

void sb02_mode_fight(GameObject* o) {
  SbWork* w = sb_of(o);
  Sb02Work* k = sb02_work(w);
  if (k == nullptr) return;
  w->sb.use_home = 0;
  // Drawing comes before all else, even before the check that the enemy is still there.
  if (!k->drawn) return draw_first(w, k, kReadyStep);
  if (w->sb.routing) return pl_state_word_set(w, 0x10101);
  if (!w->sb.enemy_ready) {
    back_to_mode0(w);
    w->sb.sub_mode = w->number;
    // The sheathing state word is set only after the mode has gone back to 0, so the next mode run
    // follows number's sub-mode.
    return sheathe(w, k);
  }
  if (needs_turn(w)) return pl_state_word_set(w, 0x20201);
  if (sb02_attack_pick(w)) return sb02_attack_start(w);
  pl_state_word_set(w, w->target_distance > kShotRange ? 0x60001 : 0x2000100);
}

void sb02_mode_guard(GameObject* o) {
  SbWork* w = sb_of(o);
  Sb02Work* k = sb02_work(w);
  if (k == nullptr) return;
  w->sb.use_home = 0;
  // Unlike the other two fights, guarding draws at once without turning first.
  if (!k->drawn) {
    k->drawn = 1;
    w->sb.engaged = 1;
    return pl_state_word_set(w, 0x100);
  }
  if (w->sb.routing) return pl_state_word_set(w, 0x10101);
  // An enemy alone is not enough: once the character is outside its home radius it gives up the
  // fight and turns home on again.
  if (w->sb.enemy_ready && sb_near_home(w, w->sb.home_radius)) return shoot_or_hold(w);
  back_to_mode0(w);
  w->sb.use_home = 1;
  sheathe(w, k);
}

void sb02_mode_fight_near(GameObject* o) {
  SbWork* w = sb_of(o);
  Sb02Work* k = sb02_work(w);
  if (k == nullptr) return;
  w->sb.use_home = 0;
  if (!k->drawn) return draw_first(w, k, kNearReadyStep);
  if (w->sb.routing) return pl_state_word_set(w, 0x10101);
  if (!w->sb.enemy_ready || w->sb.player_dist > w->sb.home_radius) {
    back_to_mode0(w);
    // The drawn mark is dropped directly, without the sheathing state of the other two modes.
    k->drawn = 0;
    return;
  }
  shoot_or_hold(w);
}

// Decides whether an attack can be made now and leaves its kind in attack_kind. It needs a live
// target other than the player, an enemy in front and a clear line to it, then draws a kind and
// checks its reach.
bool sb02_attack_pick(GameObject* o) {
  SbWork* w = sb_of(o);
  Sb02Work* k = sb02_work(w);
  GameObject* e = w->sb.enemy.get();
  GameObject* t = w->target.get();
  if (k == nullptr || e == nullptr) return false;
  if (t == nullptr || t == obj_player() || sb_target_gone(t)) return false;
  Vec4 aim = e->position;
  if (const Model* m = e->model.get()) {
    // Aims at a joint of the enemy's model, joint 7 for kind 15 and joint 0 otherwise; without a
    // matrix the object's position is used.
    if (const Mat4* j = model_world_matrix(m, e->kind == 15 ? 7 : 0)) aim = j->row[3];
    if (e->kind == 37) aim.y += 30.0f;
  }
  if (sb_facing_test(w, e) == 0 || !sb_line_clear(w, aim)) return false;
  const uint32_t hs = sb_hit_state_of(e);
  // Random bits 8 to 12 give a column from 0 to 31, the width of a table row.
  uint8_t kind = sb02_attack_table(w->sb.lone_enemy, sb_situation_row(hs), (next_random() >> 8) & 31);
  // Kind 5 is never stored; a second draw turns it into 4 or 2.
  if (kind == 5) kind = (next_random() & 0x100) ? 4 : 2;
  // Stored before the checks below, so after a false result it may hold 0xff or a kind out of
  // reach. Only a true result makes it usable.
  k->attack_kind = kind;
  if (kind == kNoAttack) return false;
  return sb02_reaches(kind, sb_flat_distance(w->position, e->position));
}

void sb02_attack_start(GameObject* o) {
  SbWork* w = sb_of(o);
  Sb02Work* k = sb02_work(w);
  if (k == nullptr) return;
  sb_action_begin(w);
  static constexpr uint32_t kWords[8] = {2, 0x102, 0x202, 0x402, 0x502, 9, 0x602, 0x702};
  if (k->attack_kind >= 8) return;
  uint32_t word = kWords[k->attack_kind];
  // Kind 3 has two forms: the word 0x402 from the table, or 0x302 when the random bit is clear.
  if (k->attack_kind == 3 && (next_random() & 0x100) == 0) word = 0x302;
  pl_state_word_set(w, word);
}

void sb02_main(GameObject* o) {
  SbWork* w = sb_of(o);
  Sb02Work* k = sb02_work(w);
  // Restoring the hit points at the start of each frame undoes any loss since the last one.
  w->hp = kKeptHp;
  sb02_place(w);
  // After a hit, targeting and mode choice are skipped, but the state step below still runs.
  if (w->hits_taken == 0) {
    sb_target_update(w);
    // Has to follow sb_target_update, because a matching rule overrides the target point and may
    // clear the ready enemy before the mode reads them.
    sb02_area_points(w);
    // A busy character keeps its current state; a new choice waits until busy is back at 0.
    if (w->busy == 0) run_mode(w, k);
  }
  sb02_state_step(w);
  sb_model_groups_update(w);
}
