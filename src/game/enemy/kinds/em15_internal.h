#pragma once
// What em15's and em16's files share: the kind's plan (the values that tell the two apart), the
// state numbers and the small steps both kinds' choices and actions are made of.
#include <cstdint>

#include "game/enemy/core/enemy_actions.h"
#include "game/enemy/core/enemy_kind.h"
#include "game/enemy/core/enemy_object.h"
#include "game/enemy/kinds/kind_joint.h"
#include "game/enemy/kinds/em15.h"
#include "sdk/vu0_types.h"

namespace em15 {

inline constexpr uint8_t kStateStand = 0, kStateMove = 1, kStateAttack = 2, kStateReact = 3,
                         kStateAppear = 4, kStateSpecial = 5;
inline constexpr uint8_t kSubFly = 0, kSubDash = 1, kSubWarp = 2;
inline constexpr uint8_t kSubPerch = 0, kSubLeave = 1, kSubFace = 2;
inline constexpr uint32_t kTurnKey = 0x20000000;
inline constexpr uint32_t kMode = 0x40;
inline constexpr uint16_t kShown = 0x42;

struct Plan {
  uint32_t loop_se;   // requested every frame at joint 0
  uint32_t part_kind; // the part it always carries
  uint32_t mask_a, mask_b;
  uint32_t wall_mask;
  float radius, lie_radius, volume_radius;
  bool warp_area_rules;  // area 0x507's mask, warp index and hit points
  const EnemyStep* thinks;  // 4
  void (*states)(EnemyObject* e);
  const Vec4* drop_offset;
};
const Plan& plan_of(const GameObject* enemy);
extern const Plan kEm15Plan, kEm16Plan;

// The shared parts of the routines, by the plan.
void init(GameObject* enemy, const Plan& plan);
void main(GameObject* enemy, const Plan& plan);
int32_t hit_step(GameObject* enemy, const Plan& plan);

uint32_t rnd();
// The wall test of the perch: a wall met just ahead, facing the enemy.
bool wall_ahead(EnemyObject* e);
// 1 when the probe of that length from joint 0 toward the angle is blocked.
bool blocked(EnemyObject* e, int32_t angle, float length);
// The pair rule: a close target: glide along one of four pairs, or (blocked) answer false.
bool close_glide(EnemyObject* e);
// Direction h of the travel choice (0-7).
uint8_t direction();
// The flee rule's screen test: the position is on screen.
bool on_screen(const EnemyObject* e);
void show(GameObject* enemy, bool shown);
bool dead(const EnemyObject* e);
void turn(GameObject* enemy, int32_t offset, int32_t step);
void move_ahead(GameObject* enemy, float distance);
bool motion_is(GameObject* enemy, uint32_t motion);
// The leave step: plays motion 0xd0 and ends the enemy dead or alive.
void leave(GameObject* enemy, bool drop_in_area);
// The reaction of state 3.
void react(GameObject* enemy);
void perch(GameObject* enemy, uint16_t motion);
void face(GameObject* enemy, uint16_t motion, bool settle);
// Fly: the move record state_param + 1 at the offset, 8.0 along the facing, the fly sound.
void fly(GameObject* enemy, const ActMotionMove* records, uint32_t count, int16_t offset,
         uint32_t fly_se);

// A routine table with its length; an empty or missing slot does nothing.
struct Steps {
  const EnemyStep* p;
  uint32_t n;
};
template <uint32_t N>
constexpr Steps steps(const EnemyStep (&t)[N]) {
  return {t, N};
}
inline void call(const Steps& s, uint32_t i, GameObject* enemy) {
  if (i < s.n && s.p[i] != nullptr) s.p[i](enemy);
}
struct StateSteps {
  Steps stand, move, attack, appear, special;
};
// The state table: state 2 waits out the hit stop, 3 is the reaction, 6-8 run the state-0 table.
void run_states(EnemyObject* e, const StateSteps& s);
// Think mode 0: the appearance of state 4 by spawn_mode; modes 1-3: the choice of think_sub.
void think_idle(GameObject* enemy);
void think(GameObject* enemy, const Steps& choices);
// The drop (once) and the think appearance.
void drop_think(GameObject* enemy);
// An attack motion: blend 4, the hit parameter, busy 1, hit_state 4.
void attack_start(GameObject* enemy, uint16_t motion, uint8_t hit_param, uint16_t blend = 4);

// At the motion's end: busy 0 and hit_state 0.
void attack_end(GameObject* enemy);
// The dash's opening (steps 0 and 1: away from the target, then the glide motion and its
// countdown) and its countdown of step 2 (at 0, or against a wall, motion 0 and the loop
// stopped); false once the step is past them.
bool dash_open(GameObject* enemy, uint32_t loop_se);
void dash_countdown(GameObject* enemy, uint32_t loop_se);

extern const ActMotionThink kDropThink;
extern const ActAppear kAppear, kAppear2;

}  // namespace em15
