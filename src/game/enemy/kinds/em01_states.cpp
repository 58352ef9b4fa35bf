// em01's stand, walk and attack states with their records, the patrol of area 0x305, and the
// state tables its main runs.
#include <cmath>
#include <cstddef>

#include "game/enemy/core/enemy_actions.h"
#include "game/enemy/kinds/em01_internal.h"
#include "game/object/obj_angle_heading.h"
#include "game/stage/area_state.h"

namespace {

// Supplies the per-frame routines for standing, walking and attacking, and gathers them with
// em01's tables into its profile. Sub-state 0 plays a record chosen by the object's parameter, and
// the later sub-states hand over to the sequence player or the unfolding. stand_with and walk_with
// take their records from the caller, so other tables can be run through them.
constexpr uint16_t kPatrolArea = 0x305;
// The empty records keep motions 36, 37 and 41 at parameters 7 to 9, the same places they have in
// the walk tables.
constexpr ActMotionMove kStand[10] = {
    {24, 64, 0x100, 1}, {83, 64, 0x100, 1}, {}, {}, {}, {}, {},
    {36, 64, 0x100, 1}, {37, 64, 0x100, 1}, {41, 0, 0x100, 1},
};
constexpr ActMotionMove kWalk[11] = {
    {32, 8, 0x100, 0},  {33, 16, 0x100, 0}, {34, 32, 0x100, 1}, {35, 32, 0x100, 1},
    {32, 16, 0x180, 1}, {32, 24, 0xc0, 0},  {40, 0, 0x100, 1},  {36, 8, 0x100, 0},
    {37, 8, 0x100, 0},  {41, 0, 0x100, 1},  {32, 8, 0x100, 1},
};
// Matches kWalk row for row except that the third value is 0x150 throughout, so a parameter means
// the same motion in both.
constexpr ActMotionMove kWalkFast[11] = {
    {32, 8, 0x150, 0},  {33, 16, 0x150, 0}, {34, 32, 0x150, 1}, {35, 32, 0x150, 1},
    {32, 16, 0x150, 1}, {32, 24, 0x150, 0}, {40, 0, 0x150, 1},  {36, 8, 0x150, 0},
    {37, 8, 0x150, 0},  {41, 0, 0x150, 1},  {32, 8, 0x150, 1},
};
constexpr ActMotion kAttack[3] = {{80, 0, 24}, {82, 1, 24}, {81, 2, 24}};

// The two ends of the patrol: the point to reach from each.
struct PatrolEnd {
  float x, z, radius;
  Vec4 next;
};
constexpr PatrolEnd kPatrol[2] = {
    {2004.0f, 1786.1f, 100.0f, {2497.0f, 3419.0f, 1431.0f, 1.0f}},
    {2497.0f, 1431.1f, 200.0f, {2004.0f, 3419.0f, 1786.0f, 1.0f}},
};

void aim_at(EnemyObject* e, Vec4* p) {
  e->target_point = p;
  const float dx = p->x - e->position.x, dy = p->y - e->position.y, dz = p->z - e->position.z;
  e->target_hdist = std::sqrt(dx * dx + dz * dz);
  e->target_distance = std::sqrt(dx * dx + dy * dy + dz * dz);
  e->target_angle = uint16_t(obj_angle_to_point(e, p->x, p->z));
}

void patrol(EnemyObject* e, Em01Parts w) {
  for (const PatrolEnd& end : kPatrol) {
    const float dx = end.x - e->position.x, dz = end.z - e->position.z;
    // Compares squares and ignores height. At x 2060, z 1786.1 the first end gives 56 * 56 = 3136
    // against 10000, so the other end becomes the goal. The circles lie about 607 apart and can't
    // both match; outside them the target stays as it was.
    if (dx * dx + dz * dz > end.radius * end.radius) continue;
    // Copied into the work data because aim_at needs a Vec4 it may point at and kPatrol is
    // constant.
    w.m->patrol_point = end.next;
    aim_at(e, &w.m->patrol_point);
  }
}

void stand(GameObject* o) { em01::stand_with(o, kStand, 10); }

void walk(GameObject* o) {
  if (enemy_of(o)->fast_mode)
    em01::walk_with(o, kWalkFast, 11);
  else
    em01::walk_with(o, kWalk, 11);
}

void attack(GameObject* o) { enemy_act_motion(o, &kAttack[o->parameter < 3 ? o->parameter : 0]); }

void sequence(GameObject* o) { em01_seq_step(o); }
void unfold(GameObject* o) { em01_unfold(o); }

// A routine's position is its sub-state number. Only standing has an unfold entry, which is why
// em01_think pairs kSubUnfold with kStateStand.
constexpr EnemyStep kStand0[] = {stand, sequence, unfold};
constexpr EnemyStep kWalk0[] = {walk, sequence};
constexpr EnemyStep kAttack0[] = {attack, sequence};

}  // namespace

namespace em01 {

void stand_with(GameObject* o, const ActMotionMove* records, uint32_t count) {
  // A parameter past the end falls back to record 0.
  enemy_act_motion_move(o, &records[o->parameter < count ? o->parameter : 0], 0);
}

void walk_with(GameObject* o, const ActMotionMove* records, uint32_t count) {
  EnemyObject* e = enemy_of(o);
  Em01Parts w = em01_parts(e);
  if (w && w.m->patrolling && g_AreaState.area == kPatrolArea) patrol(e, w);
  enemy_act_motion_move(e, &records[e->parameter < count ? e->parameter : 0], 0);
}

const EnemyStepTable kStandSteps = enemy_steps(kStand0);
const EnemyStepTable kWalkSteps = enemy_steps(kWalk0);
const EnemyStepTable kAttackSteps = enemy_steps(kAttack0);
}  // namespace em01

namespace em01 {
// The parts are given as offsets into Em01Work, so they follow if its layout changes. The state
// tables stand in the order of the state numbers.
const Profile kEm01Profile{
    offsetof(Em01Work, seq), offsetof(Em01Work, move), offsetof(Em01Work, view),
    Em01Sequences, kEm01Sequences, Em01Bands, 18, 80,
    true, false, false, false, kGlowColour,
    {&kStandSteps, &kWalkSteps, &kAttackSteps, &kReactionSteps, &kAppearSteps},
    nullptr, nullptr, nullptr, nullptr, nullptr,
};
}  // namespace em01
