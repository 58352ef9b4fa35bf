// The pieces the fighting companions sb00 and sb02 share.
#include "game/player/sb_fighter.h"

#include <algorithm>
#include <cmath>

#include "base/calc.h"
#include "game/object/obj_angle_heading.h"
#include "game/object/object_manager.h"
#include "game/player/player_actions.h"
#include "game/player/player_state_util.h"
#include "game/player/player_states.h"
#include "game/player/sb_react.h"
#include "game/player/sb_work.h"
#include "game/stage/area_state.h"

namespace {

// Small decisions for fighting companions: where the target is, what condition it is in, and
// whether to stay, run home or guard. A hit state from sb_hit_state_of becomes a row in
// sb_situation_row, which sb_attack_table_pick accepts to choose an attack. The home functions
// steer the character through its state word, mode and goal angle, and read player_dist and
// enemy_ready as already set for the frame.
constexpr uint32_t kHitStateDown = 0x2, kHitStateAttacking = 0x4, kHitStateStunned = 0x40;
constexpr uint32_t kPl2Guard = 0x2;
constexpr float kAimRaise = 18.0f;
constexpr float kDegrees = 57.29578f;

}  // namespace

// Height is ignored: offsets of 3 in x and 4 in z give 5, whatever the difference in y.
float sb_flat_distance(const Vec4& a, const Vec4& b) {
  const float dx = a.x - b.x, dz = a.z - b.z;
  return std::sqrt(dx * dx + dz * dz);
}

void sb_aim_at(SbWork* w, const Vec4& p) {
  w->sb.goal_angle = uint16_t(obj_angle_to_point(w, p.x, p.z));
}

// An hp of exactly 0 does not count as gone, only a negative one. The cast requires an
// ActorObject.
bool sb_target_gone(const GameObject* t) {
  return static_cast<const ActorObject*>(t)->hp < 0 || t->routine == kRoutineEnd ||
         t->routine == kRoutineFree;
}

uint32_t sb_hit_state_of(GameObject* t) {
  if (t->class_id == 0 || t->class_id == kSbClass) return pl_block_of(t)->hit_state;
  const auto f = pl_action_link().hit_state;
  return f ? f(t) : 0;
}

// The order of the tests is the priority: 0x44, stunned and attacking, gives 3, and with 0x2 added
// it gives 4.
uint8_t sb_situation_row(uint32_t hs) {
  if (hs & kHitStateDown) return 4;
  if (hs & kHitStateStunned) return 3;
  return (hs & kHitStateAttacking) ? 1 : 0;
}

uint8_t sb_attack_table_pick(const SbAttackTable& a, const SbAttackTable& b, uint8_t lone,
                             uint8_t row, uint32_t column) {
  // The tables are packed, so rows 3 and 4 sit at indexes 2 and 3. The column wraps at 32: 37
  // reads column 5.
  const int32_t r = row == 0 ? 0 : row == 1 ? 1 : row == 3 ? 2 : row == 4 ? 3 : -1;
  if (r < 0) return 0xff;
  return (lone == 1 ? b : a)[r][column & 31];
}

bool sb_near_home(SbWork* w, float radius) {
  return sb_flat_distance(w->position, w->sb.home_point) <= radius;
}

void sb_sub_stay(SbWork* w, float idle_radius) {
  w->sb.use_home = 1;
  // A ready enemy changes only the mode; the state word keeps its value.
  if (w->sb.enemy_ready) {
    w->sb.mode = 1;
    return;
  }
  const bool idle = w->sb.player_dist > 300.0f || sb_near_home(w, idle_radius);
  pl_state_word_set(w, idle ? 0 : 0x10101);
}

void sb_sub_home(SbWork* w) {
  w->sb.use_home = 1;
  // Tested before enemy_ready, so outside the radius the run home wins over a ready enemy.
  if (!sb_near_home(w, w->sb.home_radius)) return pl_state_word_set(w, 0x10101);
  if (w->sb.enemy_ready) {
    w->sb.mode = 2;
    return;
  }
  pl_state_word_set(w, 0);
}

int32_t sb_watch_home(SbWork* w, uint16_t home_area) {
  w->sb.use_home = 1;
  if (area_current_code() == home_area) {
    w->target_point = &w->sb.home_point;
    sb_aim_at(w, w->sb.home_point);
  }
  if (!sb_near_home(w, w->sb.home_radius)) {
    pl_state_word_set(w, 0x10101);
    return -1;
  }
  GameObject* player = obj_player();
  if (w->sb.player_dist > 500.0f && player) {
    w->sb.targeting_off = 1;
    // A pointer to the live position, not a copy, so the target point moves with the player.
    w->target_point = &player->position;
    sb_aim_at(w, player->position);
    return 1;
  }
  w->sb.targeting_off = 0;
  return 0;
}

bool sb_guard_state(SbWork* w) {
  CharacterBlock* b = sb_block(w);
  sb_guard_step(w);
  // Stops at 0, so the counter cannot wrap before sb_guard_decide runs.
  if (b->guard_frames != 0) --b->guard_frames;
  if (sb_guard_decide(w) != 0) {
    w->busy = 1;
    b->player_flags2 |= kPl2Guard;
    return true;
  }
  w->busy = 0;
  w->sb.enemy_ready = 0;
  b->guard_frames = 0;
  b->player_flags = b->player_flags2 = 0;
  w->sb.react_flag_b = 0;
  return false;
}

bool sb_player_step_ended(SbWork* w, uint32_t step_id) {
  // The step routine runs first, so the state tests see any state it has just set.
  if (pl_step_routine(step_id)(w) != 1 || w->state == 19 || w->state == 11) return false;
  w->busy = 0;
  w->sb.enemy_ready = 0;
  return true;
}

float sb_aim_pitch_deg(GameObject* o, GameObject* t, uint32_t from_joint) {
  const Vec4 from = *pl_joint_point(o, from_joint);
  Vec4 to = *pl_joint_point(t, 0);
  to.y += kAimRaise;
  const float dist = calc_vec_distance(from, to);
  if (dist <= 0.0f) return 0.0f;
  // The clamp keeps rounding from pushing the ratio outside asin's domain. A rise of 10 over a
  // distance of 20 gives 30 degrees.
  return std::asin(std::clamp((to.y - from.y) / dist, -1.0f, 1.0f)) * kDegrees;
}
