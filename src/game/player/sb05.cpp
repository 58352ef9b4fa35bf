// Kind sb05's set-up and main: the body with its two kind-0x29 parts, the frame hook, the first
// placement at the fixed point, and the follow and fight sub-modes with the checks they use.
#include <cstdlib>

#include "base/rand.h"
#include "class/c_system.h"

#include "class/c_model.h"
#include "class/c_motion.h"
#include "diag/dbg_output.h"
#include "game/object/collision_probe.h"
#include "game/object/collision_sphere.h"
#include "game/object/obj_angle_heading.h"
#include "game/object/object_code.h"
#include "game/object/object_manager.h"
#include "game/part/part.h"
#include "game/player/character_records.h"
#include "game/player/player_object.h"
#include "game/player/player_states.h"
#include "game/player/sb05.h"
#include "game/player/sb_body.h"
#include "game/player/sb_hero.h"
#include "game/player/sb_kinds.h"
#include "game/player/sb_react.h"
#include "game/player/sb_shared.h"
#include "game/player/sb_target.h"
#include "game/player/sb_work.h"
#include "game/player/sb_world.h"
#include "game/stage/area_state.h"

namespace {

// Sets up a companion character and chooses its next action. Each call of sb05_main refreshes the
// target, lets the current sub-mode write a state word if the character is not busy, and then runs
// the state step, which acts on that word in the same call. Following and fighting hand over to
// each other through enemy_ready, while sub-mode 16 pins the character to one point. The choices
// share the Sb05Work record with the state routines, above all the found part and the count of
// throws.
constexpr const char* kModule = "sb05";
constexpr uint32_t kCollideStill = 3;
constexpr uint32_t kCollisionMask = 0x10001100;
constexpr float kPushWeight = 0.8f;
constexpr uint32_t kVolumeHitKind = 4;
// The two masks share bit 0 and otherwise split bits 1 to 22 between them: 1 to 8 in the first, 9
// to 22 in the second.
constexpr uint32_t kMaskUpper = 0x1ff, kMaskLower = 0x7ffe01;
constexpr float kProbeTop = 120.0f, kProbeBottom = -200.0f;
constexpr uint32_t kHiddenParts[] = {6, 7, 8, 9};
constexpr uint8_t kNotPlaced = 127, kPlacedNumber = 16, kFixedSubMode = 16;
constexpr Vec4 kFixedPoint{4996.0f, 500.0f, 6196.8f, 1.0f};
constexpr uint32_t kPlacedPairFlags = kSphereFixed;
constexpr float kNearPart = 50.0f;
constexpr int32_t kFaceStep = 0x200;
// Angles run 4096 to a turn. The window reaches about 625 to either side of 2048, half a turn, so
// it accepts yaws that roughly oppose each other; 512 is an eighth of a turn.
constexpr int32_t kFaceMin = 1423, kFaceMax = 2672, kSameWay = 512;
constexpr float kFleeReach = 300.0f;
constexpr uint32_t kPlLockHeld = 0x1, kPlFlag80 = 0x80;
constexpr float kKeepAway = 300.0f, kRouteBeyond = 200.0f;
// Eight of the 32 bits are set, so a draw succeeds about one time in four.
constexpr uint32_t kChanceMask = 0xff;
constexpr uint16_t kThrowArea = 0x00f;

// The state routines find rows by position: idle from 0, movement from 2, attacks from 10, each
// plus the step. Rows 0 to 3 carry busy value 2, which sb05_main may cut short; the others carry
// 1.
constexpr Sb05Row kRows[kSb05Rows] = {
    {48, 0, 0x100, 2},  {55, 0, 0x100, 2}, {49, 4, 0x100, 2}, {50, 4, 0x100, 2},
    {54, 0, 0x100, 1},  {52, 0, 0x100, 1}, {50, 0, 0x100, 1}, {53, 0, 0x100, 1},
    {7, 4, 0x100, 1},   {50, 0, 0x100, 1}, {0, 0, 0x100, 1},  {2, 0, 0x100, 1},
    {1, 0, 0x100, 1},   {3, 0, 0x100, 1},  {4, 0, 0x100, 1},  {5, 0, 0x100, 1},
    {8, 0, 0x100, 1},   {6, 0, 0x100, 1},  {152, 0, 0x100, 1},
};

// The one hit volume on joint 10, the sphere and its action row; the parts are its own.
const SbBodyRecord kSb05Body = {
    false,
    0,
    {{10, 20.0f, {0.0f, -10.0f, -2.0f, 1.0f}, 0x80000000}, {0, 0.0f, {0, 0, 0, 1}, 0}},
    {30.0f, 120.0f, 0.0f, 1.0f},
    {10.0f, 10.0f, 0.0f, 1.0f},
    {0, 0},
    false,
    85.0f,
};

int32_t yaw_gap(const GameObject* a, const GameObject* b) {
  return std::abs(int32_t(a->angles.y) - int32_t(b->angles.y));
}

// Bit (generator >> 8) & 31 of the mask.
bool chance() { return (kChanceMask >> ((frand_step(g_System.fast_random[0]) >> 8) & 31)) & 1; }

// Runs again whenever sub-mode 16 finds the character free, so any drift is undone and it stays in
// idle.
void fixed_point(SbWork* w) {
  w->position = kFixedPoint;
  pl_state_word_set(w, 0);
}

}  // namespace

const Sb05Row& sb05_row(uint32_t i) { return kRows[i < kSb05Rows ? i : 0]; }

// Null for a missing object or one without extra work, so callers test the result before using the
// record.
Sb05Work* sb05_work(GameObject* o) {
  return o && o->extra_work ? emu::to_ptr<Sb05Work>(o->extra_work.addr) : nullptr;
}

// The shared set-up comes first because the later steps work on the motion controller, block and
// collision body. Controller and body may be missing, and their steps are then skipped.
void sb05_body_setup(GameObject* o) {
  SbWork* w = sb_of(o);
  sb00_body_setup(w, kSb05Body, kVolumeHitKind);
  if (MotionController* c = w->motion_links.motion.get())
    motion_set_joint_masks(c, kMaskUpper, 0, kMaskLower, 0);
  CharacterBlock* b = sb_block(w);
  b->coll_dims[0] = kProbeTop;
  if (CollisionBody* body = w->body.get())
    collision_probe_set_vertical(body, kProbeTop, kProbeBottom, &w->position);
  // The keys tell the two parts apart later: the close attack looks up key 0 to see whether it has
  // struck.
  for (uint8_t key = 0; key < 2; ++key) {
    PartObject* p = part_create(w, kSb05StrikeKind, key, 9, 2, 0, 0);
    if (p == nullptr) {
      // The character strikes without it: no hit is ever seen from a part it does not have.
      DbgReportOnce(kModule, __LINE__);
      continue;
    }
    p->part_key = key;
  }
}

void sb05_init(GameObject* o) {
  SbWork* w = sb_of(o);
  const bool hidden = sb_hero_init_begin(w, true);
  w->frame_hook = obj_code_register(sb05_frame_hook);
  sb05_body_setup(w);
  if (const auto make = sb_world().stage_object_for) make(w);
  sb_model_groups_update(w);
  // A hidden character stops here, so it gets no collision mask or push weight, its record is not
  // cleared and its motion is not restarted.
  if (hidden) {
    sb_block(w)->collide_flags = kCollideStill;
    return;
  }
  if (CollisionBody* body = w->body.get()) collision_set_mask(body, kCollisionMask);
  w->sphere_flags |= kSphereStageHolds;
  w->push_weight = kPushWeight;
  // Starts the throw count at 0 and drops any found part before the state routines read them.
  if (Sb05Work* k = sb05_work(w)) *k = Sb05Work{};
  pl_motion_restart(w, true);
}

void sb05_frame_hook(GameObject* o) {
  SbWork* w = sb_of(o);
  if (w->flags & kObjEventHeld) return;
  // The parts are hidden again on each run of the hook, except in the passive routine. While an
  // event holds the object, neither this nor the volume update happens.
  if (w->routine != kRoutinePassive)
    for (uint32_t p : kHiddenParts) sb_part_hide(w->model.get(), p, true);
  sb_volumes_frame(w);
}

// Called on every pass of sb05_main but acts only while the number is 127; changing it to 16 stops
// a second placement. Sub-mode 16 then takes effect in the same pass.
void sb05_place(GameObject* o) {
  SbWork* w = sb_of(o);
  if (w->number != kNotPlaced) return;
  w->position = kFixedPoint;
  w->number = kPlacedNumber;
  w->sb.sub_mode = kFixedSubMode;
  w->angles.x = w->angles.y = w->angles.z = 0;
  sb_block(w)->collide_flags = kCollideStill;
  // Assigned, not added, so the stage flag set by sb05_init is dropped.
  w->sphere_flags = kPlacedPairFlags;
}

// When nothing is near, found_part keeps its earlier value, so only the return value tells whether
// there is a part now.
bool sb05_find_part(GameObject* o) {
  SbWork* w = sb_of(o);
  Sb05Work* k = sb05_work(w);
  GameObject* found = nullptr;
  sb_for_each_in(4, [&](GameObject* p) {
    if (p->kind == kSb05ThrownKind && calc_vec_distance(p->position, w->position) <= kNearPart)
      found = p;
    return found != nullptr;
  });
  if (found && k) k->found_part = found;
  return found != nullptr;
}

bool sb05_player_check(GameObject* o) {
  SbWork* w = sb_of(o);
  GameObject* player = obj_player();
  if (player == nullptr) return false;
  const int32_t to = obj_angle_to_point(w, player->position.x, player->position.z);
  const bool f = obj_turn_step(w, to, kFaceStep) == 0;
  const int32_t d = yaw_gap(player, w);
  // With the player ahead, the yaws must oppose: 0 against 2048 passes. Otherwise they must nearly
  // agree: 0 against 100 passes, 0 against 600 does not.
  const bool relation = f ? d >= kFaceMin && d <= kFaceMax : d < kSameWay;
  if (w->sb.player_dist >= kFleeReach || !(pl_block_of(player)->player_flags & kPlLockHeld) ||
      !relation)
    return false;
  pl_state_word_set(w, 0x70701);
  return true;
}

// Gives 1 when the goal lies ahead and the target's yaw opposes this one, 2 when the goal is not
// ahead and the yaws nearly agree, and 0 otherwise or without a target.
uint8_t sb05_facing(GameObject* o) {
  SbWork* w = sb_of(o);
  const GameObject* t = w->target.get();
  if (t == nullptr) return 0;
  const int32_t d = yaw_gap(t, w);
  if (obj_turn_step(w, w->sb.goal_angle, kFaceStep) == 0) return d >= kFaceMin && d <= kFaceMax;
  return d < kSameWay ? 2 : 0;
}

// The state query is tested first, so its answers 7, 1 and 2 win over an interaction (4) and the
// flag (5). The throw in sb05_sub_fight waits for result 2.
uint8_t sb05_player_state() {
  GameObject* player = obj_player();
  if (player == nullptr) return 0;
  switch (pl_state_query(player, 0)) {
    case 7:
      return 1;
    case 1:
      return 2;
    case 2:
      return 3;
    default:
      break;
  }
  const CharacterBlock* b = pl_block_of(player);
  if (b->interact_record != 0 || b->interact_object.get() != nullptr) return 4;
  return (b->player_flags & kPlFlag80) ? 5 : 0;
}

bool sb05_needs_turn(GameObject* o) {
  SbWork* w = sb_of(o);
  const Sb05Work* k = sb05_work(w);
  const GameObject* t = w->target.get();
  const Vec4* p = w->target_point.get();
  if (t == nullptr || p == nullptr || k == nullptr || !(k->run_flag & 1)) return false;
  // The mask keeps the difference in 0 to 4095 across the wrap: a target yaw of 100 against 4000
  // gives 196, too small to turn, while 3000 against 1000 gives 2000 and goes on to the second
  // test.
  return ((t->angles.y - w->angles.y) & 0xfff) > 1024 &&
         obj_turn_step_to_point(w, p->x, p->z, 1024) != 0;
}

void sb05_sub_follow(GameObject* o) {
  SbWork* w = sb_of(o);
  if (sb05_find_part(w)) return pl_state_word_set(w, 0x60601);
  if (sb05_player_check(w)) return;
  // Only the sub-mode changes here. The rest still picks a follow action, and fighting begins at
  // the next free pass.
  if (w->sb.enemy_ready) w->sb.sub_mode = 1;
  if (sb05_needs_turn(w)) return pl_state_word_set(w, 0x20201);
  // The low bytes of the word are state, sub-state and step: 0x10101 is state 1, sub-state 1, step
  // 1, which plays row 2 + 1 = 3. A distance of 200 gives word 1 and row 2 instead.
  if (w->sb.player_dist > 300.0f) return pl_state_word_set(w, 0x10101);
  if (w->sb.player_dist > 150.0f || w->sb.routing) return pl_state_word_set(w, 1);
  // Writing 0 while already idle would start the idle motion over on each free pass.
  if (w->state != 0) pl_state_word_set(w, 0);
}

void sb05_sub_fight(GameObject* o) {
  SbWork* w = sb_of(o);
  Sb05Work* k = sb05_work(w);
  w->sb.engaged = 1;
  // Losing the enemy only switches back to following; no state word is written until the next free
  // pass.
  if (!w->sb.enemy_ready) {
    w->sb.sub_mode = 0;
    return;
  }
  if (w->target_distance > kRouteBeyond && w->sb.routing) return pl_state_word_set(w, 1);
  if (sb05_player_check(w)) return;
  // Everything below therefore happens at 300 or more from the target.
  if (w->target_distance < kKeepAway) return pl_state_word_set(w, 0x40401);
  // A part at its feet is picked up here, so the send-off below finds none: as the rules go.
  if (sb05_find_part(w)) return pl_state_word_set(w, 0x60601);
  const uint8_t c = sb05_facing(w);
  const bool f = obj_turn_step(w, w->sb.goal_angle, kFaceStep) == 0;
  if (!chance()) return pl_state_word_set(w, 1);
  // Picking up a part lowers the count, which allows throwing again after the limit of 5.
  const bool may_throw = k && k->thrown_count < kSb05ThrowLimit;
  // In this area the choice is just the throw or word 2, the close attack; the player's state is
  // not asked.
  if (area_current_code() == kThrowArea)
    return pl_state_word_set(w, may_throw && f ? 0x60202 : 2);
  if (may_throw && sb05_player_state() == 2 && c == 1) return pl_state_word_set(w, 0x60202);
  if (sb05_find_part(w) && f) return pl_state_word_set(w, 0x70302);
  // Idle with step 1, so it plays row 1 and sets the run_flag bit that sb05_needs_turn looks for.
  pl_state_word_set(w, 0x10000);
}

void sb05_main(GameObject* o) {
  SbWork* w = sb_of(o);
  sb05_place(w);
  sb_target_update(w);
  // Idle and movement rows can be broken off when a ready enemy comes within 200. Rows with busy
  // value 1 run until their state routine clears it.
  if (w->busy == 2 && w->target_distance < 200.0f && w->sb.enemy_ready) w->busy = 0;
  if (w->busy == 0) {
    switch (w->sb.sub_mode) {
      case 1:
        sb05_sub_fight(w);
        break;
      case kFixedSubMode:
        fixed_point(w);
        break;
      default:
        // 0 and 2-15 follow; so does a sub-mode past the table.
        sb05_sub_follow(w);
        break;
    }
  }
  // Runs even while busy, because the state routines are what end a motion and clear busy.
  sb05_state_step(w);
  sb_model_groups_update(w);
}
