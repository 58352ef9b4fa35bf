// em25's set-up, main, hit step, choice and steps.
#include "game/enemy/kinds/em25.h"

#include <cmath>

#include "base/rand.h"
#include "class/c_model_ops.h"
#include "class/c_motion.h"
#include "class/c_motion_services.h"
#include "class/c_system.h"
#include "game/effect/effect_services.h"
#include "game/enemy/core/enemy_act_common.h"
#include "game/enemy/core/enemy_actions.h"
#include "game/enemy/core/enemy_damage.h"
#include "game/enemy/core/enemy_hit_record.h"
#include "game/enemy/core/enemy_kind.h"
#include "game/enemy/core/kind_common.h"
#include "game/enemy/kinds/kind_joint.h"
#include "game/enemy/core/kind_hit_fx.h"
#include "game/enemy/core/kind_setup.h"
#include "game/object/collision_probe.h"
#include "game/object/hit_reception.h"
#include "game/object/object_code.h"
#include "game/object/object_manager.h"
#include "game/object/object_shared.h"
#include "game/object/targeting.h"
#include "game/part/part.h"
#include "game/player/character_records.h"
#include "game/sound/sound_services.h"
#include "game/stage/water.h"

const uint8_t Em25LatchJoints[4][4] = {{20, 2, 6, 14}, {19, 2, 6, 14}, {19, 2, 6, 14}, {19, 2, 6, 14}};
uint8_t em25_latch_slot = 0;

namespace {

constexpr uint16_t kObjFlags = 0x2 | 0x4, kObjShown = 0x42;
constexpr KindMotionBinding kBinding{0xffe0f, 0xf, 0, 0xf, 0};
constexpr uint32_t kMotionFlags = 0x72;
constexpr KindBody kBody{0, 30.0f, 150.0f, -50.0f, 170.0f, -200.0f, 0x100, 10.0f, 30.0f};
constexpr KindVolume kVolume{0, {0.0f, 0.0f, 0.0f, 1.0f}, 40.0f, 0x80000000};
constexpr uint32_t kBodyFlag3 = 0x8, kBodyNoPush = 0x1;
constexpr uint8_t kStartNoHit = 30;
constexpr uint32_t kStruckBlocked = 0x8;
constexpr uint32_t kCollNoFloor = 0x1, kCollNoPush = 0x2;
constexpr uint32_t kFlagKilled = 0x200;
// States 0 and 1 run step tables by sub_state, while 2 and 3 call one step directly. A further
// state, 4, is written as a literal below and holds the steps chosen at spawn.
constexpr uint8_t kStateIdle = 0, kStateSwim = 1, kStateLeap = 2, kStateDie = 3;
constexpr float kStompReach = 50.0f, kStompJoint = 35.0f;
constexpr uint8_t kStompJoints[2] = {4, 8};
constexpr uint8_t kPlayerStates[2] = {2, 6};
constexpr uint32_t kSoundDeath = 0x1100050f, kSoundLatch = 0xd002502;
constexpr int16_t kBurstValue = 20;
constexpr float kBurstSpeed = 0.7f;
constexpr float kLeapNear = 50.0f, kLeapFar = 400.0f, kShyFar = 500.0f, kShyNear = 150.0f;
// Both bits must be clear for a leap, which one in four of their combinations meets.
constexpr uint32_t kLeapChanceBits = 0x300;
constexpr int16_t kShyAngle = 0xa39;
constexpr uint8_t kOverWater = 4;
constexpr int32_t kLeapTurn = 15;
constexpr uint16_t kLeapMotion = 0x50, kLatchMotion = 0x51, kDieMotion = 0xb8, kStand = 0x18;
constexpr uint32_t kLeapBlend = 10, kSpawnLeapFrame = 30;
constexpr uint8_t kSpawnLeap = 4;
constexpr int32_t kSaveFrame = 76, kStepFrame = 77, kFlyFrame = 78;
constexpr float kProbeReach = 100.0f, kLandMargin = 20.0f;
constexpr uint8_t kFadeStart = 128, kFadeStep = 2;
constexpr uint32_t kAlphaLow = 100;
constexpr uint8_t kDieFrame = 30;
constexpr uint8_t kLeapLatched = 5, kLeapFade = 6;

constexpr ActMotionMove kIdle{kStand, 10, 0x100, 1};
// em25_choose picks rows 0-3 away from water and rows 4-7 over it, so the two halves must stay in
// this order and keep four rows each.
constexpr ActMotionMove kSwim[8] = {
    {0x21, 8, 0xe0, 1}, {0x21, 7, 0x100, 1}, {0x21, 6, 0x120, 1}, {0x21, 5, 0x140, 1},
    {0x20, 8, 0xe0, 1}, {0x20, 7, 0x100, 1}, {0x20, 6, 0x120, 1}, {0x20, 5, 0x140, 1},
};
constexpr ActMotionThink kThink{kStand, 1, 0, 0, 682, 200, 300};
constexpr ActAppear kAppear{0x21, {1, 0, 0}, 0x200, 200, 50, 50, 10};
constexpr ActAppear kAppear2{kStand, {1, 0, 0}, 0x200, 200, 50, 50, 50};
constexpr EnemyWindow kLurkWindow{682, 0, 0, 0};

// Hit effects: points 0-3 alone, then two pairs; lists as the kind's data lays them.
constexpr KindFxPoint kPoints[] = {{0, kFxAlone, 10}, {1, kFxAlone, 10}, {2, kFxAlone, 10},
                                   {3, kFxAlone, 16}, {1, 3, 13},         {2, 3, 13}};
constexpr uint8_t G = kFxGroup, E = kFxListEnd;
constexpr uint8_t kAll[] = {0, 1, 2, 3, 4, 5, E};
constexpr uint8_t kOutward[] = {0, G, 1, 2, G, 4, 5, G, 3, E};
constexpr uint8_t kInward[] = {3, G, 4, 5, G, 1, 2, G, 0, E};
constexpr uint8_t kList4[] = {4, E}, kList5[] = {5, E}, kList6[] = {1, E}, kList7[] = {2, E};
const KindFxSource kHitFx{
    {6, 3, 3, 3},
    kPoints,
    sizeof kPoints / sizeof kPoints[0],
    kind_fx_lists(kAll, kOutward, kInward, kList4, kList5, kList6, kList7),
    {},
    {},
};
KindFxCache g_fx;

float distance(const Vec4& a, const Vec4& b) {
  const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
  return std::sqrt(dx * dx + dy * dy + dz * dz);
}

uint32_t next_fast() { return frand_step(g_System.fast_random[0]); }

bool over_water(const Vec4& at) { return water_level_at(at) != kNoWater; }

void death_bursts(EnemyObject* e) {
  fx05_spawn_on_enemy(e, kBurstValue, 1, kBurstSpeed);
  fx05_spawn_on_enemy(e, kBurstValue, 20, kBurstSpeed);
  se_request(kSoundDeath, 0, &e->position, 0, 0, 0, 0);
}

PartObject* own_part(EnemyObject* e) { return part_find(e, kEm25Part, kPartKeyAny); }

// Holds only for a living, unlatched em25 and a player in the main routine with a state from 2 to
// 6, both ends included.
bool stomped(EnemyObject* e) {
  GameObject* player = obj_player();
  if (e->hp < 0 || em25_latched(e) != 0 || !obj_is_valid(player)) return false;
  if (player->routine != kRoutineMain || player->state < kPlayerStates[0] ||
      player->state > kPlayerStates[1])
    return false;
  // A cheap test of the two positions comes before any joint is read. A foot joint within 35 of
  // joint 0 therefore counts only when the positions are also less than 50 apart.
  if (distance(player->position, e->position) >= kStompReach) return false;
  const Vec4 root = kind_joint_at(e, 0);
  for (uint8_t j : kStompJoints)
    if (distance(kind_joint_at(player, j), root) < kStompJoint) return true;
  return false;
}

// After latch() has tied joint 0 to a joint of the player, copying it back into the position
// carries the object along with the player. The position's w is left as it was.
void follow_joint(EnemyObject* e) {
  const Vec4 at = kind_joint_at(e, 0);
  e->position.x = at.x;
  e->position.y = at.y;
  e->position.z = at.z;
}

// Turns a hit dealt by the object's own part into a hold on the player. It answers false and
// changes nothing unless that hit was unblocked and struck the player itself; on true, the step
// has moved to the hold and flight() must not run in that frame.
bool latch(EnemyObject* e) {
  PartObject* part = own_part(e);
  GameObject* player = obj_player();
  // The test of kind against 4 also keeps the row index into Em25LatchJoints in range.
  if (part == nullptr || part->hits_dealt == 0 || (part->struck_volume_flags & kStruckBlocked) ||
      player == nullptr || part->struck.get() != player || player->kind >= 4)
    return false;
  Model* m = e->model.get();
  const Model* pm = player->model.get();
  if (m != nullptr && pm != nullptr)
    model_joint_attach(m, 0, pm, Em25LatchJoints[player->kind][em25_latch_slot & 3], 0.0f, 0.0f,
                       0.0f);
  // The slot is shared by all em25s, so successive latches take different joints: on character 0
  // they go to 20, 2, 6, 14 and then 20 again. It advances even when a model was absent and
  // nothing was attached.
  em25_latch_slot = uint8_t((em25_latch_slot + 1) & 3);
  act::motion_start(e, kLatchMotion, 0, 0, act::kModeNoRoot);
  // turn_count serves as the hold timer here, and later as the fade level.
  e->turn_count = int16_t(kEm25HoldFrames);
  em25_latched(e) = 1;
  e->no_hit_frames = 1;
  se_request(kSoundLatch, 0, &e->position, 0, 0, 0, 0);
  e->step = kLeapLatched;
  return true;
}

// The flight from frame 78 on ends on a floor found under the new position.
void flight(EnemyObject* e) {
  // Advanced first, so the frame tests below see the new frame. The end of the motion is kept
  // aside because a landing found in the same call takes precedence over it.
  const bool ended = act::motion_advance(e);
  const int32_t frame = act::motion_frame(e);
  if (frame == kSaveFrame) {
    // For one frame move_vel holds a position, not a velocity. The leap must therefore start
    // before frame 76, as both of its start frames, 0 and 30, do.
    e->move_vel = e->position;
    // Drops the bit that em25_act_lurk may have raised for the wait, so it no longer applies
    // during the free flight.
    e->coll_flags &= ~kCollNoPush;
  } else if (frame == kStepFrame) {
    // The distance the motion covered in one frame becomes the velocity for the rest of the
    // flight: x at 100 on frame 76 and 104 on frame 77 gives 4 more per call from frame 78 on.
    e->move_vel = Vec4{e->position.x - e->move_vel.x, e->position.y - e->move_vel.y,
                       e->position.z - e->move_vel.z, 0.0f};
  } else if (frame >= kFlyFrame) {
    e->position.x += e->move_vel.x;
    e->position.y += e->move_vel.y;
    e->position.z += e->move_vel.z;
    float floor = 0.0f;
    // An answer of 0 means a floor was found. The object lands once it is no more than 20 above
    // it: with the floor at 0, a height of 20 lands and 21 flies on.
    if (collision_floor_in_reach(collision_world(), e->position, kProbeReach, kProbeReach, &floor,
                                 nullptr) == 0 &&
        floor + kLandMargin >= e->position.y) {
      e->coll_flags &= ~kCollNoFloor;
      e->step = 2;
      return;
    }
  }
  // Over a pit or deep water no floor ever comes: the flight ends with its motion, in death.
  if (ended) enemy_state_set(e, kStateDie);
}

void latched(EnemyObject* e) {
  // Renewed on each call, so that the em25 cannot be hit for as long as it holds on.
  e->no_hit_frames = 1;
  follow_joint(e);
  GameObject* player = obj_player();
  // A call costs 1, or 3 when the player's analog input changed. From 300 the hold thus lasts 300
  // calls if the player does nothing, and 100 if the input changes on every one.
  e->turn_count = int16_t(e->turn_count - 1);
  if (player != nullptr && pl_block_of(player)->input_analog_changed != 0)
    e->turn_count = int16_t(e->turn_count - 2);
  if (e->turn_count > 0) {
    act::motion_advance(e);
    return;
  }
  // The timer is reloaded as the starting opacity for fade().
  e->turn_count = kFadeStart;
  e->step = kLeapFade;
}

void fade(EnemyObject* e) {
  e->no_hit_frames = 1;
  follow_joint(e);
  // From 128 the level falls by 2 a call, so 63 calls draw it at 126 down to 2 and the 64th
  // reaches 0 and ends the enemy.
  e->turn_count = int16_t(e->turn_count - kFadeStep);
  if (e->turn_count > 0) {
    if (Model* m = e->model.get()) model_set_alpha_blend_all(m, kAlphaLow, uint32_t(e->turn_count));
    return;
  }
  e->hp = -1;
  enemy_death_start(e);
  // The fade leaves the main routine directly instead of passing through em25_act_die, so no death
  // motion plays after the model has vanished.
  e->routine = kRoutineEnd;
  enemy_state_set(e, 1);
  e->drop_done = 1;
}

constexpr EnemyStep kChoices[] = {em25_choose, em25_act_idle};
constexpr EnemyStep kState0[] = {em25_act_idle, em25_act_swim};
constexpr EnemyStep kState1[] = {em25_act_swim};
// Indexed by the low four bits of spawn_mode. Entries 3 and 4 share a step, which tells them apart
// itself: 3 also raises kCollNoPush, and 4 starts its leap at a later frame.
constexpr EnemyStep kState4[] = {em25_act_think, em25_act_appear, em25_act_appear2, em25_act_lurk,
                                 em25_act_lurk};
constexpr EnemyStepTable kState0Steps = enemy_steps(kState0);
constexpr EnemyStepTable kState1Steps = enemy_steps(kState1);
constexpr EnemyStepTable kState4Steps = enemy_steps(kState4);

void states(GameObject* o) {
  switch (o->state) {
    case kStateSwim:
      enemy_step_run(o, kState1Steps, o->sub_state);
      break;
    case kStateLeap:
      // While hit_stop is non-zero the whole leap stands still, including its flight and the hold
      // timer.
      if (o->hit_stop == 0) em25_act_leap(o);
      break;
    case kStateDie:
      em25_act_die(o);
      break;
    case 4:
      enemy_step_run(o, kState4Steps, o->sub_state);
      break;
    default:
      enemy_step_run(o, kState0Steps, o->sub_state);
      break;
  }
}

}  // namespace

// Leaves busy at 0 and the think mode at 0, so that em25_main goes through em25_think_idle first
// and enters the step that spawn_mode asks for.
void em25_init(GameObject* o) {
  EnemyObject* e = enemy_of(o);
  e->flags |= kObjFlags;
  e->hit_state = 0;
  e->target_level = act::kTargetStanding;
  e->frame_hook = obj_code_register(em25_draw);
  kind_bind_motion(e, kBinding);
  if (MotionController* c = e->motion_links.motion_current.get()) c->flags |= kMotionFlags;
  kind_body_setup(e, kBody);
  enemy_shapes_set(e->kind, kBody.sphere_radius, kBody.sphere_height, kBody.sphere_radius,
                   kBody.sphere_height);
  e->body_flags |= kBodyFlag3;
  kind_volumes_setup(e, &kVolume, 1);
  kind_hit_fx_set(e, kHitFx, g_fx);
  e->busy = 0;
  enemy_think_set(e, 0);
  e->no_hit_frames = kStartNoHit;
  // Starts about half of them with the bit that makes em25_choose idle at long range and
  // em25_act_swim use an angle offset.
  e->kind_bits = uint8_t(rand_int32() & 1);
  em25_latched(e) = 0;
  target_set(e, obj_player());
}

void em25_main(GameObject* o) {
  EnemyObject* e = enemy_of(o);
  // A choice is made only when no hit took over the frame and no step holds busy. States run
  // afterwards, so a newly chosen state acts in the same frame.
  if (em25_hit_step(o) == 0 && e->busy == 0) {
    if (e->think_mode == 0)
      em25_think_idle(o);
    else if (e->think_mode < 4)
      em25_think(o);
  }
  obj_push_step(e);
  states(o);
  e->body_flags |= kBodyNoPush;
  // Done after the states, so that this frame's movement is corrected too: at height 10 under a
  // surface at 25 the object is lifted to 25, while one above the surface stays where it is.
  if (water_surface_list() != nullptr) {
    const float level = water_level_at(e->position);
    if (level != kNoWater && level > e->position.y) e->position.y = level;
  }
}

void em25_draw(GameObject* o) { kind_volumes_refresh(o); }

int32_t em25_hit_step(GameObject* o) {
  EnemyObject* e = enemy_of(o);
  // A blocked strike only makes a sound, and the step goes on. The id packs 2, the kind and the
  // sub into successive bytes: kind 0x25 with sub 1 gives 0x12502.
  if (PartObject* part = own_part(e);
      part != nullptr && part->hits_dealt != 0 && (part->struck_volume_flags & kStruckBlocked))
    se_request(2u | uint32_t(e->kind) << 8 | uint32_t(e->sub) << 16, 0, &part->contact_point, 0,
               0, 0, 0);
  // Tested before ordinary hits, so a stomp wins when both fall in one frame. It sets hp itself
  // and does not go through enemy_take_hit.
  if (stomped(e)) {
    e->hp = -1;
    death_bursts(e);
    enemy_state_set(e, kStateDie);
    pad_vibrate_preset(5, 3);
    return 1;
  }
  if (e->hits_taken == 0) return 0;
  hit_flags(e) |= kFlagKilled;
  // A hit can interrupt a leap before its landing step, which would otherwise have cleared this
  // bit.
  e->coll_flags &= ~kCollNoFloor;
  enemy_take_hit(e, 1);
  enemy_think_set(e, 1);
  if (e->hp < 0) death_bursts(e);
  // The die state follows whatever hp is left after the hit; only the bursts depend on hp being
  // below zero.
  enemy_state_set(e, kStateDie);
  enemy_se_hit(e);
  return 1;
}

void em25_think_idle(GameObject* o) { enemy_state_set(o, 4, enemy_of(o)->spawn_mode & 15); }

void em25_think(GameObject* o) {
  EnemyObject* e = enemy_of(o);
  target_set(e, obj_player());
  kind_call(kChoices, e->think_sub, o);
}

// Tries a leap first, then an idle, and falls back to a swim. Leap and idle both flip kind_bits,
// so the behaviour alternates: at distance 600 with the bit set it idles and clears the bit, and
// the next choice at that distance swims.
void em25_choose(GameObject* o) {
  EnemyObject* e = enemy_of(o);
  if (e->target_hdist > kLeapNear && e->target_hdist < kLeapFar &&
      (next_fast() & kLeapChanceBits) == 0) {
    e->kind_bits ^= 1;
    enemy_state_set(e, kStateLeap);
    return;
  }
  if (e->kind_bits != 0 && e->target_hdist > kShyFar) {
    e->kind_bits ^= 1;
    enemy_state_set(e, kStateIdle);
    return;
  }
  // Gives a kSwim row from 0 to 7: over water, a random value of 6 keeps its low bits 2 and
  // becomes row 6.
  const uint8_t b = over_water(e->position) ? kOverWater : 0;
  enemy_state_set(e, kStateSwim, 0, uint8_t(b + (rand_int32() & 3)));
}

void em25_act_idle(GameObject* o) { enemy_act_motion_move(o, &kIdle, 0); }

void em25_act_swim(GameObject* o) {
  EnemyObject* e = enemy_of(o);
  // With the bit set it keeps the offset until it is within 150 of the target, then drops it.
  const int16_t offset = e->kind_bits != 0 && e->target_hdist > kShyNear ? kShyAngle : 0;
  enemy_act_motion_move(o, &kind_record(kSwim, e->parameter), offset);
}

// Step 0 starts the motion, 1 flies or latches, 2 plays out the landing, and 3 has nothing left to
// do. A latch leaves this line for steps 5 and 6, which end in death. busy stays 1 from step 0
// until the landing is over, so no new choice cuts in.
void em25_act_leap(GameObject* o) {
  EnemyObject* e = enemy_of(o);
  switch (e->step) {
    case 0: {
      uint32_t from = 0;
      // Only the first leap after this kind of spawn begins at frame 30; clearing spawn_mode makes
      // later ones start at 0.
      if ((e->spawn_mode & 15) == kSpawnLeap) {
        from = kSpawnLeapFrame;
        e->spawn_mode = 0;
      }
      act::motion_start(e, kLeapMotion, kLeapBlend, from, act::kModeRoot);
      e->coll_flags |= kCollNoFloor;
      e->hit_param = 0;
      e->busy = 1;
      e->hit_state = act::kHsAttack;
      e->target_level = act::kTargetStanding;
      e->step = 1;
      break;
    }
    case 1:
      // The latch is tried first, because flight() would advance the motion that latch() has just
      // started.
      if (!latch(e)) flight(e);
      break;
    case 2:
      if (act::motion_advance(e)) {
        e->coll_flags &= ~kCollNoFloor;
        e->busy = 0;
        e->hit_state = 0;
        e->step = 3;
      }
      break;
    case kLeapLatched:
      latched(e);
      break;
    case kLeapFade:
      fade(e);
      break;
    default:
      break;
  }
  // flight() and fade() can change the state during this call, and a dying em25 must not be
  // steered. State 4 is allowed because em25_act_lurk runs the leap from there.
  if (e->state == kStateLeap || e->state == 4) {
    int32_t turn = 0;
    act::steer(e, kLeapTurn, 0, &turn);
  }
}

void em25_act_die(GameObject* o) {
  EnemyObject* e = enemy_of(o);
  if (e->step == 0) {
    act::motion_start(e, kDieMotion, 0, 0, act::kModeNoRoot);
    e->hit_state |= act::kHsReaction;
    e->no_hit_frames = 255;
    e->busy = 1;
    e->step = 1;
    return;
  }
  act::motion_advance(e);
  // From frame 30 on, each call goes on to the common death path; busy is left at 1, so em25_main
  // makes no more choices.
  if (act::motion_frame(e) >= kDieFrame) act::death_path(e);
}

void em25_act_think(GameObject* o) { enemy_act_motion_think(o, &kThink); }
void em25_act_appear(GameObject* o) { enemy_act_appear(o, &kAppear); }
void em25_act_appear2(GameObject* o) { enemy_act_appear2(o, &kAppear2); }

// parameter is the stage here: 0 sets up, 1 waits for the target to enter the window, and anything
// higher runs the leap inside state 4.
void em25_act_lurk(GameObject* o) {
  EnemyObject* e = enemy_of(o);
  switch (e->parameter) {
    case 0:
      e->coll_flags |= kCollNoFloor;
      if (e->sub_state == 3) e->coll_flags |= kCollNoPush;
      e->flags |= kObjShown;
      e->target_level = 0;
      act::motion_start(e, kStand, 0, 0, act::kModeRootKeep);
      e->busy = 1;
      // Leaves the spawn think mode now, so that the end of the leap leads to em25_choose and not
      // back into lurking.
      enemy_think_set(e, 1);
      e->parameter = 1;
      [[fallthrough]];
    case 1:
      e->no_hit_frames = 1;
      act::motion_advance(e);
      if (enemy_target_in_window(e, &kLurkWindow)) {
        e->parameter = 2;
        // em25_act_leap shares this step counter and must begin at its case 0.
        e->step = 0;
      }
      break;
    default:
      em25_act_leap(o);
      if (e->busy == 0) e->coll_flags &= ~(kCollNoFloor | kCollNoPush);
      break;
  }
}
