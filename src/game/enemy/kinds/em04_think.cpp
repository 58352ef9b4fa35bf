// em04's think: the target, the route when the target is out of reach, and the choice routines
// by distance band. Every choice draws its random words in the order its rules are written.
#include <cmath>

#include "base/rand.h"
#include "class/c_system.h"
#include "game/area/ascr_helpers.h"
#include "game/enemy/core/enemy.h"
#include "game/enemy/core/enemy_act_common.h"
#include "game/enemy/kinds/em04_internal.h"
#include "game/enemy/core/kind_common.h"
#include "class/c_motion_services.h"
#include "game/object/collision_probe.h"
#include "game/object/collision_world.h"
#include "game/object/obj_angle_heading.h"
#include "game/object/object_manager.h"
#include "game/object/targeting.h"
#include "game/stage/area_state.h"

namespace {

using namespace em04;

// Chooses the enemy's next action from its target, its surroundings and random draws. em04_think
// refreshes the target, walks a route if the target can't be reached directly, and otherwise calls
// the choice routine numbered by think_sub: 0 ordinary, 1 strong, 2 after turning from a wall. The
// choices write state, sub_state and parameter, which the state routines act on, and leave the
// distance band in think_param. Early returns matter, since each skips the later draws and so
// changes the random sequence.
constexpr uint32_t kSightJoint = 12;
constexpr float kRouteAbove = 400.0f, kRouteSteep = 0.95f;
constexpr float kClimbRise = 100.0f;
constexpr float kUpLow = 1500.0f, kUpHigh = 3100.0f, kDownLow = 2000.0f, kDownHigh = 3600.0f;
constexpr float kHeightBand = 250.0f;
// Angles here count 4096 to a full turn, so 568 is about 50 degrees and 682 about 60.
constexpr int32_t kPitFacing = 568, kFacing = 682;
// "Off the facing" inside the near band: the target is not within this turn of dead ahead.
constexpr int32_t kOffFacing = 128;
constexpr float kPitNear = 210.0f;
constexpr float kWallUp = 220.0f, kWallBehind = 320.0f, kWallFeet = 20.0f;
constexpr float kWallNear = 310.48f, kWallFar = 390.51f, kTurnAbout = 0.87f;
constexpr uint32_t kWallClasses = 0xffffffffu;
constexpr float kShareFrom = 400.0f;
constexpr float kBackWall = 300.0f;

enum class Climb { kNone, kUp, kDown };

bool climb_area() {
  const uint16_t a = area_current_code();
  return a == kAreaClimbA || a == kAreaClimbB;
}
bool in(float v, float lo, float hi) { return v >= lo && v <= hi; }

GameObject* target(GameObject* o) { return enemy_of(o)->target.get(); }

void stand(GameObject* o, uint8_t p) { enemy_state_set(o, kStateStand, 0, p); }
void walk(GameObject* o, uint8_t p) { enemy_state_set(o, kStateWalk, 0, p); }
void attack(GameObject* o, uint8_t p) { enemy_state_set(o, kStateAttack, 0, p); }
void chain(GameObject* o, uint8_t p) { enemy_state_set(o, kStateAttack, kSubChain, p); }
void side(GameObject* o) { walk(o, turn_sign(o) >= 0 ? 4 : 6); }
void evade_side(GameObject* o) { walk(o, turn_sign(o) >= 0 ? 5 : 7); }

void climb(EnemyObject* e, uint8_t param) {
  enemy_state_set(e, kStateSpecial, kSubClimb, param);
  e->kind_flags |= kKindFlagChosen;
}

// The climb allowed by the aim point's height against the enemy's.
bool climb_by_height(EnemyObject* e, Climb want) {
  const GameObject* t = target(e);
  if (t == nullptr) return false;
  const float dy = model_root(const_cast<GameObject*>(t)).y - e->position.y;
  const float h = e->position.y;
  // At height 2000 with the aim point at 2200 the difference is 200, so climb 0 is chosen. At
  // height 1400 the same difference gives nothing, because the enemy is below the lowest level
  // that allows it.
  if ((want == Climb::kNone || want == Climb::kUp) && dy > kClimbRise && in(h, kUpLow, kUpHigh)) {
    climb(e, 0);
    return true;
  }
  if ((want == Climb::kNone || want == Climb::kDown) && dy < -kClimbRise &&
      in(h, kDownLow, kDownHigh)) {
    climb(e, 1);
    return true;
  }
  return false;
}

float height_difference(EnemyObject* e) {
  const Vec4* p = e->target_point.get();
  // Without a target point the difference counts as 0, so the height rules let the choice go on.
  return p != nullptr ? std::fabs(p->y - e->position.y) : 0.0f;
}

// The wall test: a wall behind the enemy, met near the far end of a segment from behind and
// above it to just over its feet.
bool wall_behind(EnemyObject* e) {
  CollisionWorld* world = collision_world_get();
  if (world == nullptr) return false;
  Vec4 from = e->position;
  from.y += kWallUp;
  obj_offset_rotated(from, Vec4{0.0f, 0.0f, -kWallBehind, 1.0f}, e->angles.y);
  Vec4 to = e->position;
  to.y += kWallFeet;
  CollisionBody* body = &world->probe;
  collision_probe_set_start(body, from);
  collision_probe_set_end(body, to);
  Vec4 hit{}, plane{};
  uint32_t mask = kWallClasses;
  if (collision_segment_test(body, world, &hit, &plane, &mask) == 0) return false;
  const float dx = hit.x - e->position.x, dy = hit.y - e->position.y, dz = hit.z - e->position.z;
  const float d = std::sqrt(dx * dx + dy * dy + dz * dz);
  // The start point lies about 388 from the enemy's position (320 behind, 220 up), so the upper
  // limit leaves room for it. The lower limit keeps hits in roughly the first fifth of the
  // segment, about 254 to 320 behind.
  if (d < kWallNear || d > kWallFar) return false;
  Vec4 facing{};
  ascr_vec_rot_y(facing, Vec4{0.0f, 0.0f, 1.0f, 0.0f}, int16_t(e->angles.y));
  const float nl = std::sqrt(plane.x * plane.x + plane.z * plane.z);
  // A level surface has no horizontal normal; leaving here also avoids a division by zero.
  if (nl <= 0.0f) return false;
  const float dot = (facing.x * plane.x + facing.z * plane.z) / nl;
  if (dot <= 0.0f) return false;
  // Above 0.87 the wall faces the same way as the enemy to within about 30 degrees, and it turns
  // back to the wall. A more slanted wall gives the charge instead.
  if (dot > kTurnAbout) {
    if (Em04Work* w = em04_work(e))
      w->goal_yaw = int16_t(obj_angle_to_point(e, e->position.x + plane.x, e->position.z + plane.z));
    enemy_state_set(e, kStateSpecial, kSubTurnBack);
    // The sub of 2 sends the next think to em04_choose_turned and also keeps em04_evade out until
    // then.
    enemy_think_set(e, 1, 2);
  } else {
    enemy_state_set(e, kStateAttack, kSubCharge);
  }
  e->kind_flags |= kKindFlagChosen;
  return true;
}

// Step 4's sharing rule: with probability 1 - 1/count one of four moves.
bool shared_move(EnemyObject* e, uint32_t sharing) {
  if (e->target_hdist < kShareFrom || sharing <= 1) return false;
  // With three sharing, a draw of 0.2 gives 0.6, cut to 0, and the normal choice goes on; a draw
  // of 0.5 gives 1.5, cut to 1, and one of the four moves is made.
  if (uint32_t(rand_real2() * double(sharing)) == 0) return false;
  switch (rnd() & 3) {
    case 0: stand(e, 0); break;
    case 1: walk(e, 0); break;
    case 2: walk(e, 4); break;
    default: walk(e, 6); break;
  }
  return true;
}

// Facing is tested first, so an enemy turned away gets band 6 at any distance. At distance 650 the
// strong form is in band 2 and the ordinary one in band 1.
uint8_t band_of(EnemyObject* e, bool strong_kind) {
  if (off_facing(e, kFacing)) return 6;
  const float d = e->target_distance;
  if (d >= (strong_kind ? 700.0f : 600.0f)) return 1;
  if (d >= 450.0f) return 2;
  if (d >= 260.0f) return 3;
  if (d >= 180.0f) return 4;
  return 5;
}

void band_near(EnemyObject* e, bool strong_kind, uint32_t r, uint32_t sharing) {
  // The state still holds the previous action here, so this asks whether the enemy has just
  // attacked. The strong form backs off only then; the ordinary form also does when others share
  // its target.
  const bool may_climb = strong_kind ? e->state == kStateAttack
                                     : sharing > 1 || e->state == kStateAttack;
  if (!may_climb) {
    attack(e, (rnd() & 1) ? 1 : 0);
    return;
  }
  if (climb_area() && climb_by_height(e, (r & 1) ? Climb::kDown : Climb::kUp)) return;
  const Vec4 root = model_root(e);
  // Adding 0x800 and masking looks half a turn behind: yaw 0xc00 becomes 0x400. A wall within 300
  // there selects walk 3 instead of 2.
  walk(e, enemy_probe_wall(root, int16_t((e->angles.y + 0x800) & 0xfff), kBackWall) ? 3 : 2);
}

void choose(EnemyObject* e, bool strong_kind) {
  // Step 1: the climbs between levels.
  if (climb_area() && (rnd() & 7) == 0 && climb_by_height(e, Climb::kNone)) return;
  // Step 2: the pit area's own bands.
  if (!strong_kind && area_current_code() == kAreaPit) {
    uint8_t band = off_facing(e, kPitFacing) ? 3 : e->target_hdist >= kPitNear ? 1 : 2;
    e->think_param = band;
    if (band == 1) {
      walk(e, 8);
    } else if (band == 2) {
      if ((rnd() & 3) != 0)
        attack(e, uint8_t(rnd() & 3));
      else
        evade_side(e);
    } else {
      side(e);
    }
    return;
  }
  // Step 3: too high or low, and the wall behind.
  if (height_difference(e) > kHeightBand) {
    e->think_param = 0;
    stand(e, 0);
    return;
  }
  if (!climb_area() && wall_behind(e)) return;
  const uint32_t sharing = target_count_sharing(e);
  if (shared_move(e, sharing)) return;
  const uint8_t band = band_of(e, strong_kind);
  e->think_param = band;
  // One word serves the whole switch and band_near; a branch that needs another choice draws
  // again.
  const uint32_t r = rnd();
  // Must be read before the switch, which overwrites state and parameter.
  const bool was_dodge = e->state == kStateWalk && e->parameter == 3;
  switch (band) {
    case 1:
      if (!strong_kind) {
        if (r & 3) walk(e, 8); else stand(e, 0);
      } else {
        const uint32_t k = r & 7;
        if (k == 0) chain(e, 4);
        else if (k <= 2) stand(e, 0);
        else walk(e, 8);
      }
      break;
    case 2: {
      const uint32_t k = r & 3;
      if (k == 0) stand(e, 0);
      else if (k == 1) strong_kind ? chain(e, 3) : attack(e, 3);
      else if (strong_kind) enemy_state_set(e, kStateAttack, kSubPounce);
      else walk(e, 0);
      break;
    }
    case 3:
      // After a dodge an odd word attacks at once. An even word leaves cases 0 and 2 below, so
      // stand 2 can't follow a dodge.
      if (was_dodge && (r & 1)) {
        attack(e, 4);
        break;
      }
      switch (r & 3) {
        case 0: strong_kind ? walk(e, 8) : attack(e, 2); break;
        case 1: stand(e, 2); break;
        default:
          if (off_facing(e, kOffFacing)) side(e);
          else if (strong_kind) chain(e, 2);
          else attack(e, (rnd() & 1) ? 1 : 2);
          break;
      }
      break;
    case 4:
      if (sharing > 1) {
        // In eighths: one stand, two walk 2, two attack and three sidestep.
        const uint32_t k = r & 7;
        if (k == 0) stand(e, 2);
        else if (k <= 2) walk(e, 2);
        else if (k <= 4) attack(e, strong_kind ? uint8_t(rnd() & 1) : 1);
        else evade_side(e);
      } else {
        const uint32_t k = r & 3;
        if (k == 0) strong_kind ? chain(e, 0) : enemy_state_set(e, kStateAttack, kSubPair);
        else if (k == 1) strong_kind ? chain(e, 1) : attack(e, 1);
        else stand(e, 2);
      }
      break;
    case 5:
      band_near(e, strong_kind, r, sharing);
      break;
    default:
      if (!strong_kind || (r & 3) != 0) side(e); else walk(e, 3);
      break;
  }
}

// Used by the turned choice for its attacks. Unlike the stand branches it also sets the think,
// which takes the enemy out of that choice.
void attack_turned(EnemyObject* e, uint8_t sub, uint8_t param) {
  enemy_state_set(e, kStateAttack, sub, param);
  e->body_flags &= ~act::kBodyNoPush;
  enemy_think_set(e, 1);
}

constexpr EnemyStep kChoices[3] = {em04_choose, em04_choose_1f, em04_choose_turned};

}  // namespace

void em04_think_idle(GameObject* o) {
  enemy_state_set(o, kStateAppear, enemy_of(o)->spawn_mode & 15);
}

void em04_think(GameObject* o) {
  EnemyObject* e = enemy_of(o);
  e->kind_flags &= ~kKindFlagChosen;
  if (area_current_code() == kAreaPit) {
    GameObject* player = obj_player();
    // Seven draws in eight aim at the player. This uses the system's fast generator, which is
    // stepped even when there is no player.
    if ((frand_step(g_System.fast_random[0]) & 0x700) != 0 && player != nullptr)
      target_set(e, player);
    else
      target_update(e);
  } else {
    GameObject* t = target(e);
    // The class test must come before enemy_of, since a target of another class has no
    // target_level to read that way. An enemy below the standing level is given up for a new
    // search.
    if (t == nullptr || (rnd() & 7) == 0 ||
        (t->class_id == 2 && enemy_of(t)->target_level < act::kTargetStanding))
      target_update(e);
  }
  if (e->think_sub >= 2) {
    e->kind_flags |= kKindFlagChosen;
    kind_call(kChoices, e->think_sub, e);
    return;
  }
  // Fetched again because the update above may have changed or cleared the target.
  GameObject* t = target(e);
  if (t == nullptr) {
    enemy_state_set(e, kStateStand);
    return;
  }
  const Vec4 aim = model_root(t);
  const Vec4 eye = kind_joint_at(e, kSightJoint);
  const float dx = aim.x - eye.x, dy = aim.y - eye.y, dz = aim.z - eye.z;
  const float len = std::sqrt(dx * dx + dy * dy + dz * dz);
  // The limit of 0.95 is about 72 degrees up or down: 350 of height over 100 of ground gives 0.96
  // and takes the route. The length test avoids dividing by zero.
  const bool steep = len > 0.0f && ascr_fabs(dy / len) > kRouteSteep;
  if (aim.y - e->position.y > kRouteAbove || enemy_segment_blocked(eye, aim, 0) || steep) {
    kind_target_point_route(e);
    enemy_state_set(e, kStateWalk, 0, 0);
    return;
  }
  kind_target_point_on_target(e);
  if (strong(e)) e->think_sub = 1;
  kind_call(kChoices, e->think_sub, e);
}

void em04_choose(GameObject* o) { choose(enemy_of(o), false); }
void em04_choose_1f(GameObject* o) { choose(enemy_of(o), true); }

void em04_choose_turned(GameObject* o) {
  EnemyObject* e = enemy_of(o);
  e->kind_flags |= kKindFlagChosen;
  uint8_t band = 0;
  const float d = e->target_distance;
  if (height_difference(e) > 200.0f) {
    band = 0;
  } else if (off_facing(e, 341)) {
    // A target between about 30 and 60 degrees off the facing gets band 4 if it is more than 150
    // and less than 500 away.
    band = !off_facing(e, 682) && d > 150.0f && d < 500.0f ? 4 : 0;
  } else {
    band = d >= 800.0f ? 0 : d >= 600.0f ? 1 : d >= 450.0f ? 2 : d >= 150.0f ? 3 : 0;
  }
  e->think_param = band;
  switch (band) {
    case 0:
      if (rnd() & 1) {
        stand(e, 1);
      } else {
        enemy_state_set(e, kStateSpecial, kSubTurnJump);
        enemy_think_set(e, 1);
      }
      break;
    case 1:
      if ((rnd() & 3) != 0) stand(e, 1); else attack_turned(e, kSubSpit, 0);
      break;
    case 2:
      if ((rnd() & 3) != 0) attack_turned(e, 0, 6); else attack_turned(e, kSubSpit, 0);
      break;
    default:
      // Bands 3 and 4 share the common attack and differ in the remaining quarter: band 3 spits,
      // band 4 stands.
      if ((rnd() & 3) != 0) attack_turned(e, 0, 5);
      else if (band == 3) attack_turned(e, kSubSpit, 0);
      else stand(e, 1);
      break;
  }
}
