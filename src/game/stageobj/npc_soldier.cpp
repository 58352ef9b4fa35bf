// The foot soldier of the player's side (room character kind 0x01): it picks enemies, walks or
// runs to them, strikes, guards, flinches, is knocked down and dies; in area 0x100 it marches
// to the gate and a dead soldier off screen gives way to a fresh one; in area 0x101 the dead
// are remembered so the hall does not place them again.
#include <cmath>
#include <cstdlib>

#include "base/heap.h"
#include "base/rand.h"
#include "class/c_model.h"
#include "class/c_model_ops.h"
#include "class/c_motion.h"
#include "class/c_system.h"
#include "game/effect/effect_services.h"
#include "game/flow/heap.h"
#include "game/object/collision_probe.h"
#include "game/object/hit_volume.h"
#include "game/object/obj_angle_heading.h"
#include "game/object/object_code.h"
#include "game/object/object_descriptor.h"
#include "game/object/object_manager.h"
#include "game/object/object_shared.h"
#include "game/object/targeting.h"
#include "game/part/part.h"
#include "game/sound/sound_services.h"
#include "game/stage/area_state.h"
#include "game/stageobj/npc_fight_steps.h"
#include "game/stageobj/npc_fighters.h"
#include "game/stageobj/npc_figures.h"
#include "game/stageobj/room_characters.h"
#include "game/stageobj/stage_objects.h"
#include "sdk/vu0_math.h"

namespace {

// ---- Variant bits.
constexpr uint8_t kVeteran = 0x80, kNoFlipBook = 0x40;
// The low four bits of sub select the look: which part is hidden and which taunt is played. The
// two high bits above are independent of them.
constexpr uint8_t kHiddenPartBits = 0x0f;

// ---- The kind's motion tables (bank << 8 | motion). The soldier's model data is not laid out
// by anything else, so these rows are this kind's own choice.
constexpr uint16_t kStand[2][2] = {{0x000, 0x001}, {0x002, 0x003}};  // [veteran][sub-state]
struct StepRow {
  uint16_t motion;
  uint16_t rate;
  uint8_t busy;
};
// Forward, back, left, right.
constexpr StepRow kSteps[2][4] = {
    {{0x004, 64, 1}, {0x005, 64, 1}, {0x006, 48, 1}, {0x007, 48, 1}},
    {{0x004, 96, 1}, {0x005, 96, 1}, {0x006, 64, 1}, {0x007, 64, 1}},
};
constexpr uint16_t kRun = 0x008;
constexpr uint16_t kWalk[2] = {0x009, 0x00a};
constexpr int32_t kRunRate = 128, kWalkRate = 128;
// A run ends after this many frames even if the target keeps its distance, so the soldier gets to
// choose again.
constexpr uint16_t kRunFrames = 240;
constexpr float kRunNear = 300.0f;

// An attack row: the motion step's record and the strike's type (4: a kick, part kind 0x83).
struct AttackRow {
  FighterMotion motion;
  uint8_t type;
};
constexpr uint8_t kKickType = 4;
constexpr AttackRow kAttacks[2][5] = {
    {{{0x010, 0, 32}, 0},
     {{0x011, 1, 32}, 0},
     {{0x012, 2, 32}, 0},
     {{0x013, 3, 32}, 0},
     {{0x014, 4, 32}, kKickType}},
    {{{0x018, 0, 48}, 0},
     {{0x019, 1, 48}, 0},
     {{0x01a, 2, 48}, 0},
     {{0x01b, 3, 48}, 0},
     {{0x01c, 4, 48}, kKickType}},
};
// The combos: a link's second hit byte names its strike's type.
constexpr FighterLink kComboA0[] = {
    {0x020, {5, 0}, 32, 8}, {0x021, {6, 0}, 32, 8}, {kFighterChainEnd, {0, 0}, 0, 0}};
constexpr FighterLink kComboA1[] = {
    {0x022, {7, 0}, 32, 8}, {0x023, {8, kKickType}, 32, 8}, {kFighterChainEnd, {0, 0}, 0, 0}};
constexpr FighterLink kComboA2[] = {{0x024, {9, 0}, 32, 8},
                                    {0x025, {10, 0}, 32, 8},
                                    {0x026, {11, 0}, 32, 8},
                                    {kFighterChainEnd, {0, 0}, 0, 0}};
constexpr FighterLink kComboA3[] = {{0x027, {12, kKickType}, 32, 8},
                                    {kFighterChainEnd, {0, 0}, 0, 0}};
constexpr FighterLink kComboB0[] = {
    {0x028, {13, 0}, 48, 8}, {0x029, {14, 0}, 48, 8}, {kFighterChainEnd, {0, 0}, 0, 0}};
constexpr FighterLink kComboB1[] = {
    {0x02a, {15, 0}, 48, 8}, {0x02b, {16, kKickType}, 48, 8}, {kFighterChainEnd, {0, 0}, 0, 0}};
// The row is picked by sub-state, 1 for the A combos and 2 for the B combos, and not by the
// veteran bit. The B row repeats its two chains so that any parameter from 0 to 3 is valid.
constexpr const FighterLink* kCombos[2][4] = {{kComboA0, kComboA1, kComboA2, kComboA3},
                                              {kComboB0, kComboB1, kComboB0, kComboB1}};
constexpr uint8_t kStrikePart = 0x88, kKickPart = 0x83;

constexpr uint16_t kFlinch[4][2] = {
    {0x030, 0x031}, {0x032, 0x033}, {0x034, 0x035}, {0x036, 0x037}};  // [quadrant][parameter & 1]
constexpr uint16_t kDown = 0x038, kRoll = 0x039, kCrawl = 0x03a, kRise = 0x03b;
constexpr uint8_t kRollCode = 7;
constexpr float kRollNear = 200.0f, kCrawlNear = 300.0f;
constexpr uint16_t kDeath[4] = {0x03c, 0x03d, 0x03e, 0x03f};
constexpr uint16_t kRecoil = 0x040;
constexpr uint16_t kTaunt[3] = {0x044, 0x045, 0x046};  // variant low nibble 1, 2, 5
constexpr uint16_t kGuard = 0x048, kGuardHeld = 0x049, kReady = 0x04a;
constexpr uint16_t kCheer[3] = {0x04c, 0x04d, 0x04e};
constexpr uint32_t kBlend = 8, kLoop = 0x40;

// ---- Init.
constexpr uint16_t kSoldierFlags = 0x146;
constexpr uint16_t kHeldGuard = 0x240;
constexpr uint32_t kControllerFlag = 0x400;
constexpr uint32_t kModelDataFlags = 0x7;
constexpr uint32_t kMarchMask = 0x10001100, kMask = 0x1f001100;
constexpr Vec4 kSphere{40.0f, 190.0f, 0.0f, 1.0f};
constexpr Vec4 kVolumeFrom{0.0f, 0.0f, -10.0f, 1.0f}, kVolumeTo{0.0f, 0.0f, 10.0f, 1.0f};
constexpr float kVolumeRadius = 20.0f;
constexpr uint32_t kBodyStrikeKind = 4, kVolumeFlags = 0x80000000;
constexpr uint32_t kSphereFlagsSoldier = 0x8, kSphereOff = 0x1;
constexpr uint8_t kFlipFirst = 13, kFlipLast = 30, kFlipShownA = 12, kFlipShownB = 25;
constexpr uint8_t kHiddenPartA = 36, kHiddenPartB = 35;

// ---- Hits.
constexpr uint32_t kStoppedStrike = 0x8;  // the struck volume's flag: the blow was parried
constexpr uint32_t kGuardedVolume = 0x8;
constexpr uint32_t kFrameHit = 0x20000000;
constexpr uint8_t kHitGuardFrames = 10;
constexpr uint32_t kEffectWord = 0x880;
constexpr int32_t kFlinchLimit = 80, kVeteranFlinchLimit = 130;
constexpr uint32_t kVoices[3] = {0x1fe0103, 0x5fe0103, 0x9fe0103};
constexpr uint32_t kVoiceJoint = 14;
constexpr int32_t kTurnLimit = 1024;
constexpr uint8_t kHitKindKnock = 1, kHitKindTurn = 2;

// ---- Death.
constexpr uint16_t kMarchArea = 0x100, kHallArea = 0x101;
constexpr int16_t kFallYawA = 3072, kFallYawB = 1024;
constexpr int32_t kFallRate = 64;
constexpr uint32_t kFallKey = 0x20000000;
constexpr float kSwapRadius = 150.0f;
constexpr uint32_t kSwapHeapNeed = 0x30000, kHeapMargin = 128;
constexpr uint8_t kRemainsKind = 0x3a;
// kDeathStays has no case of its own in act_death and falls to the default, which does nothing, so
// the body remains.
enum : uint8_t { kDeathFall, kDeathTurn, kDeathSwap, kDeathReplace, kDeathStays = 10 };

// ---- Think.
enum : uint8_t { kThinkStart, kThinkFight, kThinkFight2, kThinkArea };
// A busy value apart from the plain 1: think_fight still examines the target under it instead of
// leaving at once.
constexpr uint8_t kBusyUntilTargetDies = 2;
constexpr float kRunFrom = 500.0f, kWalkFrom = 350.0f;
constexpr int32_t kOffFacing = 256;
constexpr uint32_t kEnemies = 2;
constexpr uint8_t kChoiceFollow = 1;

// The march of area 0x100.
constexpr float kThresholds[3] = {3420.0f, 3800.0f, 4170.0f};
constexpr Vec4 kRoute[3] = {{3700.0f, 416.0f, 3960.0f, 1.0f},
                            {4108.0f, 416.0f, 3703.0f, 1.0f},
                            {4437.0f, 735.0f, 2772.0f, 1.0f}};
constexpr Vec4 kGoal{3789.0f, 787.0f, 2231.0f, 1.0f};
constexpr uint8_t kGoalSection = 3;
constexpr float kAttackerNear = 200.0f, kGoalFar = 1000.0f, kLastPointNear = 200.0f,
                kGoalNear = 600.0f;

// ---- Frame callback.
constexpr uint32_t kGuardKey = 0x10000000;
constexpr int32_t kGuardArc = 1024;

// ---- Flip-book.
constexpr uint16_t kFlipSeconds[4] = {2, 3, 3, 4};
constexpr uint16_t kFlipSecond = 60;

ActorObject* soldier_of(GameObject* o) { return static_cast<ActorObject*>(o); }
// Without a work area this hands out a shared record that is reset on each call. Callers need no
// null test, but what they write is gone at the next call and reads give the defaults.
FighterThink& th(GameObject* o) {
  static FighterThink none;
  SoldierWork* w = npc01_work(o);
  if (w != nullptr) return w->think;
  none = FighterThink{};
  return none;
}
using npcfight::distance_to;
using npcfight::motion_ended;
using npcfight::rnd;
bool veteran(const GameObject* o) { return (o->sub & kVeteran) != 0; }
// Gives 7 to 10 frames until the next choice of target, so soldiers don't all choose on the same
// frame.
void reload_think_timer(ActorObject* e) { th(e).think_timer = int16_t(7 + (rnd() & 3)); }

void play(GameObject* o, uint16_t word, uint32_t flags = 0) {
  npcfight::play(o, word, kBlend, flags);
}

void say(GameObject* o, uint8_t state, uint8_t sub = 0, uint8_t param = 0) {
  npcfight::say(o, state, sub, param);
}

bool enemy_exists() { return obj_count(kEnemies, kObjMatchAny, kObjMatchAny) != 0; }

// The nearest live enemy and its distance.
GameObject* nearest_enemy(const GameObject* o, float* distance) {
  GameObject* best = nullptr;
  float best_d = 0.0f;
  for (GameObject* e = obj_first(kEnemies); e != nullptr; e = obj_next()) {
    // Being taken away or hidden is what rules an enemy out here; its hp isn't looked at.
    if (e->flags & (kObjTakenAway | kObjHidden)) continue;
    const float d = distance_to(o, e->position);
    if (best == nullptr || d < best_d) best = e, best_d = d;
  }
  // With no enemy found the distance is 0, which would pass for very near, so callers have to test
  // the returned pointer first.
  if (distance != nullptr) *distance = best_d;
  return best;
}

// A missing model or a part number beyond the model's count is ignored, which lets init and the
// flip-book pass fixed part numbers without checking.
void show_part(Model* m, uint32_t p, bool shown) {
  if (m == nullptr || p >= m->part_count) return;
  if (shown)
    model_part(m, p)->flags &= ~kPartHidden;
  else
    model_part(m, p)->flags |= kPartHidden;
}

void strike(ActorObject* e, uint8_t type) {
  part_create(e, type == kKickType ? kKickPart : kStrikePart, 0, 1, 0, 0, 0);
}
// A strike is made under one of two part kinds, so both are looked up, and the kick is found only
// when there is no ordinary strike.
PartObject* strike_part(GameObject* o) {
  if (PartObject* p = part_find(o, kStrikePart, kPartKeyAny)) return p;
  return part_find(o, kKickPart, kPartKeyAny);
}

void one_motion(ActorObject* e, uint16_t motion) { npcfight::once(e, motion, kBlend); }

// ---- Actions.

void act_stand(ActorObject* e) {
  // Standing counts as busy with the value 2, so think_fight leaves the soldier there until his
  // target has fallen.
  npcfight::once(e, kStand[veteran(e)][e->sub_state & 1], kBlend, kLoop, kBusyUntilTargetDies);
}

// Sub-state 0 is a single step, 1 a run and anything else a walk. A step or run raises busy at its
// start and drops it at its end, then waits in step 2 for the think to choose again.
void act_move(ActorObject* e) {
  switch (e->sub_state) {
    case 0: {
      const StepRow& r = kSteps[veteran(e)][e->parameter & 3];
      if (e->step == 0) {
        play(e, r.motion);
        e->busy = r.busy;
        e->step = 1;
        return;
      }
      if (e->step != 1) return;
      // target_angle is worked out by npc_main from target_point before this callback, so the
      // soldier keeps correcting his heading while the step plays.
      obj_turn_toward(e, e->target_angle, r.rate);
      if (motion_ended(e)) {
        e->busy = 0;
        e->step = 2;
      }
      return;
    }
    case 1:
      if (e->step == 0) {
        play(e, kRun, kLoop);
        e->busy = 1;
        th(e).timer_a = 0;
        e->step = 1;
        return;
      }
      if (e->step != 1) return;
      obj_turn_toward(e, e->target_angle, kRunRate);
      // The counter is raised before the test, and its first increase comes the frame after the
      // run was started. Coming within 300 of the target ends the run early.
      if (++th(e).timer_a >= kRunFrames || e->target_distance < kRunNear) {
        e->busy = 0;
        e->step = 2;
      }
      return;
    default:
      // The walk has no end and doesn't touch busy, so march can go on steering it each frame by
      // changing the destination.
      if (e->step == 0) {
        play(e, kWalk[e->parameter & 1], kLoop);
        e->step = 1;
      }
      obj_turn_toward(e, e->target_angle, kWalkRate);
      return;
  }
}

// A single attack creates its strike part on step 0, before the shared attack routine gets to
// advance the step. A combo creates one whenever the chain routine returns nonzero.
void act_attack(ActorObject* e) {
  if (e->sub_state == 0) {
    const AttackRow& r = kAttacks[veteran(e)][e->parameter % 5];
    if (e->step == 0) strike(e, r.type);
    npcfight::attack(e, r.motion);
    return;
  }
  const FighterLink* chain = kCombos[e->sub_state == 2][e->parameter & 3];
  // The type is read after the call, from the link that chain_index then names. In kComboA1 index
  // 1 holds {8, kKickType}, so that blow becomes part kind 0x83 instead of 0x88.
  if (npcfight::chain(e, chain, th(e)) != 0) strike(e, chain[th(e).chain_index].hit_param[1]);
}

// Steps: 0 falls, 1 waits for the fall to end, 2 lies still, 3 rolls or crawls away, 4 rises, 5 is
// done. Busy is held from the fall to the end of the rise, so the think can't break in.
void act_knocked_down(ActorObject* e) {
  switch (e->step) {
    case 0:
      play(e, kDown);
      e->busy = 1;
      // A veteran lies for 0 to 140 frames in steps of 20, the others for 60, 105, 150 or 195. The
      // count starts only once the fall has ended.
      th(e).down_timer = int16_t(veteran(e) ? (rnd() & 7) * 20 : (rnd() & 3) * 45 + 60);
      e->step = 1;
      return;
    case 1:
      if (motion_ended(e)) e->step = 2;
      return;
    case 2: {
      float d = 0.0f;
      // A near enemy cuts the wait short: at 150 the soldier rolls, at 250 he crawls, and from 300
      // on he goes on lying until the timer is out.
      if (nearest_enemy(e, &d) != nullptr && d < kCrawlNear) {
        play(e, d < kRollNear ? kRoll : kCrawl);
        if (d < kRollNear) e->action_code = kRollCode;
        e->step = 3;
        return;
      }
      if (th(e).down_timer > 0) {
        --th(e).down_timer;
        return;
      }
      play(e, kRise);
      e->step = 4;
      return;
    }
    case 3:
      if (motion_ended(e)) {
        // Set only for the roll but cleared after the crawl too, where it changes nothing.
        e->action_code = 0;
        play(e, kRise);
        e->step = 4;
      }
      return;
    default:
      if (e->step == 4 && motion_ended(e)) {
        e->busy = 0;
        e->step = 5;
      }
      return;
  }
}

// Both ends are excluded.
bool in_band(float z, float from, float to) { return z > from && z < to; }

void act_death(ActorObject* e) {
  const uint16_t area = g_AreaState.area;
  switch (e->step) {
    case kDeathFall: {
      play(e, kDeath[e->parameter & 3]);
      const float z = e->position.z;
      // Within these bands the body is turned to one of two fixed yaws, whichever is nearer: 2500
      // has bit 0x800 and goes to 3072, 700 doesn't and goes to 1024. Elsewhere the goal is the
      // yaw he already has, so the turn below has no effect.
      if ((area == kMarchArea && in_band(z, 5050.0f, 5340.0f)) ||
          (area == kHallArea && in_band(z, 1600.0f, 2450.0f)))
        th(e).turn_angle = (e->angles.y & 0x800) ? kFallYawA : kFallYawB;
      else
        th(e).turn_angle = e->angles.y;
      e->target_class = 0;
      // Nothing in the death steps drops busy again, and each think mode leaves without a choice
      // while it is 1, so a dead soldier picks no new action.
      e->busy = 1;
      e->step = kDeathTurn;
      return;
    }
    case kDeathTurn:
      // The turn is made only on frames where the motion raises this key, 64 units at a time.
      if (npcfight::motion_keys(e) & kFallKey) obj_turn_toward(e, th(e).turn_angle, kFallRate);
      if (!motion_ended(e)) return;
      e->sphere_flags |= kSphereOff;
      // Only in the march area is the body exchanged for a new soldier; elsewhere it goes to the
      // resting step.
      e->step = area == kMarchArea ? kDeathSwap : kDeathStays;
      return;
    case kDeathSwap: {
      Vec4 sphere = e->position;
      sphere.w = kSwapRadius;
      // The exchange waits until a sphere of radius 150 around the body is wholly out of view, so
      // it isn't seen. This test and the two below leave the step unchanged when they fail, so all
      // are tried again next frame.
      if (!Vu0SphereOutsideClipPlanes(sphere)) return;
      const uint32_t free_bytes = heap_largest_free(game_heap());
      // The need is 0x30000 bytes plus 128, that is 196736, in one free block, because it is the
      // largest block that is measured and not the total.
      if (free_bytes < kSwapHeapNeed + kHeapMargin) return;
      GameObject* remains =
          stage_obj_create(StageObjPlacement{5, kRemainsKind, uint16_t(rnd() % 3)});
      if (remains == nullptr) return;
      remains->position = e->position;
      remains->angles.y = e->angles.y;
      // The soldier is only hidden here. The object has to live on to make the request for his
      // successor in the next step.
      e->flags &= ~kObjVisible;
      e->step = kDeathReplace;
      return;
    }
    case kDeathReplace:
      // Asked again each frame until it returns 1; only then does the soldier go to the end
      // routine and get freed.
      if (npc_place_request(npc_manager()) == 1) e->routine = kRoutineEnd;
      return;
    default:
      return;
  }
}

void act_react(ActorObject* e) {
  switch (e->sub_state) {
    case 0:
    case 1:
      // Hit stop holds back the kind's callback in npc_main, so the flinch begins now and this
      // action isn't run again until the stun has counted down.
      if (e->step == 0) e->hit_stop = e->last_hit.hit_stun;
      // The direction of the blow picks the row and the parameter one of two motions in it; the
      // masks keep both indexes inside the table.
      one_motion(e, kFlinch[e->last_hit.direction_class & 3][e->parameter & 1]);
      return;
    case 2:
      act_knocked_down(e);
      return;
    case 3:
      act_death(e);
      return;
    default:
      // The recoil snaps round to the target in one frame instead of turning at a limited rate.
      if (e->step == 0) e->angles.y = int16_t(e->target_angle);
      one_motion(e, kRecoil);
      return;
  }
}

// Only the looks 2 and 5 have a taunt of their own; all other values share the first.
uint32_t taunt_index(const GameObject* o) {
  switch (o->sub & kHiddenPartBits) {
    case 2:
      return 1;
    case 5:
      return 2;
    default:
      return 0;
  }
}

void act_taunt(ActorObject* e) {
  if (e->sub_state != 0) {
    e->busy = 0;
    return;
  }
  if (e->step == 0) {
    play(e, kTaunt[taunt_index(e)]);
    e->busy = 1;
    e->step = 1;
  } else if (e->step == 1 && motion_ended(e)) {
    // After each play there is one chance in four to stop and drop busy. Otherwise step 0 starts
    // the taunt again, which comes to four plays on average.
    if ((rnd() & 3) == 0)
      e->busy = 0, e->step = 2;
    else
      e->step = 0;
  }
}

void act_stance(ActorObject* e) {
  switch (e->sub_state) {
    case 0:
      if (e->step == 0) {
        play(e, kGuard);
        e->busy = 1;
        e->step = 1;
      } else if (e->step == 1 && motion_ended(e)) {
        play(e, kGuardHeld, kLoop);
        // The flag is raised only when the guard motion has finished, so the soldier doesn't count
        // as guarding while still lifting his arms. Busy is dropped at the same point, which lets
        // the think replace the stance.
        e->flags |= kHeldGuard;
        e->busy = 0;
        e->step = 2;
      }
      return;
    case 1:
      one_motion(e, kReady);
      return;
    default:
      if (e->step == 0) {
        // The cheer loops without an end, and this branch leaves busy alone, so whoever starts it
        // has to set busy beforehand.
        play(e, kCheer[e->parameter % 3], kLoop);
        e->sphere_flags |= kSphereOff;
        e->step = 1;
      }
      return;
  }
}

void run_action(ActorObject* e) {
  switch (e->state) {
    case 0:
      act_stand(e);
      return;
    case 1:
      act_move(e);
      return;
    case 2:
      act_attack(e);
      return;
    case 3:
      act_react(e);
      return;
    case 4:
      act_taunt(e);
      return;
    case 5:
      act_stance(e);
      return;
    default:
      return;
  }
}

// ---- Hits.

void voice(ActorObject* e) {
  const Model* m = e->model.get();
  const Mat4* w = m != nullptr ? model_world_matrix(m, kVoiceJoint) : nullptr;
  // The voice comes from the joint where there is one and from the object's position when the
  // model or the matrix is missing.
  const void* at = w != nullptr ? static_cast<const void*>(&w->row[3]) : &e->position;
  se_request(kVoices[rnd() % 3], int32_t(emu::to_addr(e)), at, 0, 0, 0, 0);
}

void dead_soldier_remembered(const ActorObject* e) {
  // The hall's mask has a bit for each of the first 32 placements only.
  if (g_AreaState.area != kHallArea || e->place_index >= 32) return;
  // The test above also keeps the shift below 32, the width of the mask.
  npc_manager()->placed_mask |= 1u << e->place_index;
}

// 1 when the frame went to a hit, so the think is skipped.
int32_t take_hits(ActorObject* e) {
  // The soldier's own parried blow is handled before the blows he receives. Because this leaves
  // early, hits_taken isn't cleared and a hit of the same frame is still there for the next call.
  if (PartObject* p = strike_part(e);
      p != nullptr && p->hits_dealt != 0 && (p->struck_volume_flags & kStoppedStrike)) {
    se_request((0x100u * e->kind) | 3, 0, &p->position, 0, 0, 0, 0);
    say(e, 3, 4, 1);
    return 1;
  }
  if (e->hits_taken == 0) return 0;
  e->frame_flags |= kFrameHit;
  e->hits_taken = 0;
  // npc_main counts this down by one each frame, so it lasts ten frames from the hit.
  e->countdown = kHitGuardFrames;
  target_retaliate(e);
  const HitVolume* own = e->last_hit.own_volume.get();
  // A blow caught on a guarded volume costs no hp and makes no voice; the soldier only recoils.
  // The hit has already been taken off the count and the guard frames started.
  if (own != nullptr && (own->flags & kGuardedVolume)) {
    say(e, 3, 4);
    return 1;
  }
  const int32_t damage = e->last_hit.damage;
  e->hp -= damage;
  const uint32_t quadrant = e->last_hit.direction_class;
  // The low four bits of the direction go into the effect word before the shift: direction 2 gives
  // 0x882 and so 0x88200.
  fx05_spawn_on_hit(e, e->last_hit.attacker.get(), ((quadrant & 0xf) | kEffectWord) << 8);
  // hp of exactly 0 is still alive; death needs a negative value, and think_fight judges its
  // target by the same rule.
  if (e->hp < 0) {
    dead_soldier_remembered(e);
    hit_volume_disable_all(e);
    say(e, 3, 3, uint8_t(rnd() & 3));
  } else {
    // The sum fades by one a frame in npc_main. Two blows of 45 five frames apart make 40 + 45 =
    // 85, which passes the ordinary limit of 80 and knocks the soldier down, while a veteran with
    // 130 only flinches.
    e->damage_sum = uint16_t(e->damage_sum + damage);
    const int32_t limit = veteran(e) ? kVeteranFlinchLimit : kFlinchLimit;
    switch (e->last_hit.param19) {
      case kHitKindKnock:
        say(e, 3, 0, 1);
        break;
      case kHitKindTurn: {
        const Vec4& from = e->last_hit.attacker_position;
        const int32_t before = e->angles.y;
        // Turns at most 1024 units toward where the blow came from. Comparing the yaw before and
        // after tells whether he turned at all, and that picks between the two flinch motions.
        obj_turn_toward(e, obj_angle_to_point(e, from.x, from.z), kTurnLimit);
        say(e, 3, 1, e->angles.y != before ? 1 : 0);
        break;
      }
      default:
        say(e, 3, e->damage_sum > limit ? 2 : 0);
        break;
    }
  }
  voice(e);
  // A value of -1 stands for no sound.
  if (const int32_t se = int32_t(e->last_hit.param20); se != -1)
    se_request(uint32_t(se), 0, &e->last_hit.attacker_position, 0, 0, 0, 0);
  return 1;
}

// ---- Think.

bool not_the_player(const ActorObject* e) {
  // Having no target also gives true, so a soldier without one takes the fighting branch and not
  // the standing one.
  const GameObject* t = e->target.get();
  return t == nullptr || t != obj_player();
}

// Three times in four this is one of the five single attacks, otherwise one of the B combos, since
// sub-state 2 selects the second row of kCombos.
void attack_choice(ActorObject* e) {
  if ((rnd() & 3) != 0)
    say(e, 2, 0, uint8_t(rnd() % 5));
  else
    say(e, 2, 2, uint8_t(rnd() & 1));
}
// Parameters 2 and 3 are the left and right rows of kSteps.
void turning_step(ActorObject* e) { say(e, 1, 0, uint8_t(2 + (rnd() & 1))); }

// Alternates between moving and following up. The first call picks a move by distance and marks a
// follow-up as due; later calls wait out timer2 and then pick a combo, a side step or a stand. It
// is reached only with busy at 0, so the timer doesn't run during an action.
void fight_choice(ActorObject* e) {
  if (th(e).sub == kChoiceFollow) {
    if (th(e).timer2 > 0) {
      --th(e).timer2;
      return;
    }
    th(e).sub = 0;
    // A veteran follows up with an A combo three times in four and otherwise stands. The others
    // split evenly between a side step and an A combo.
    if (veteran(e)) {
      if ((rnd() & 3) != 0)
        say(e, 2, 1, uint8_t(rnd() & 3));
      else
        say(e, 0);
    } else if (rnd() & 1) {
      turning_step(e);
    } else {
      say(e, 2, 1, uint8_t(rnd() & 3));
    }
    return;
  }
  th(e).sub = kChoiceFollow;
  // The wait is 60 to 123 frames. It is set before the distance tests, so each of the moves below
  // is followed by it.
  th(e).timer2 = uint16_t(60 + (rnd() & 63));
  // Beyond 500 the soldier runs, from there down to 350 he takes a step forward, and closer in he
  // picks by his facing and rank. At 400, for example, he steps.
  if (e->target_distance > kRunFrom) {
    say(e, 1, 1);
    return;
  }
  if (e->target_distance > kWalkFrom) {
    say(e, 1, 0);
    return;
  }
  const Vec4* t = e->target_point.get();
  // Being more than 256 units off the target's direction means side steps, which also turn him
  // toward it, before an attack is considered.
  const bool off = t != nullptr && obj_angle_off_point(e, t->x, t->z) > kOffFacing;
  if (off) {
    turning_step(e);
  } else if (veteran(e)) {
    attack_choice(e);
  } else if ((rnd() & 3) == 0) {
    say(e, 1, 1);
  } else {
    turning_step(e);
  }
}

void think_start(ActorObject* e) {
  if (e->busy != 0) return;
  // The first action is judged on the target held until now; a new target is selected only
  // afterwards.
  if (not_the_player(e))
    attack_choice(e);
  else
    say(e, 0);
  th(e).mode = kThinkFight;
  target_select(e, kEnemies);
}

void think_fight(ActorObject* e) {
  // Counted down before the busy tests, so the time also passes during an action. The value may
  // drop below zero meanwhile, which is why the test is for zero or less and not for zero alone.
  --th(e).think_timer;
  const bool ran_out = th(e).think_timer <= 0;
  if (e->busy == kBusyUntilTargetDies) {
    const auto* t = static_cast<const ActorObject*>(e->target.get());
    // A standing soldier stays as he is until the target is dead and the timer has also run out.
    // Without a target he simply remains standing.
    if (t == nullptr || t->hp >= 0 || !ran_out) return;
    reload_think_timer(e);
    // -1 means nothing could be selected. If enemies exist all the same, he stands or gets ready
    // at even odds; if none are left, a veteran raises his guard and the others go over to the
    // area's behaviour.
    if (target_select(e, kEnemies) != -1) {
      th(e).mode = kThinkFight;
      say(e, 0);
    } else if (enemy_exists()) {
      if (rnd() & 1)
        say(e, 0);
      else
        say(e, 5, 1);
    } else if (veteran(e)) {
      say(e, 5, 0, uint8_t(rnd() % 3));
    } else {
      th(e).mode = kThinkArea;
    }
    return;
  }
  if (e->busy != 0) return;
  if (not_the_player(e))
    fight_choice(e);
  else
    say(e, 0);
  // The action above was still chosen against the old target; the new one counts from the next
  // frame.
  if (!ran_out) return;
  reload_think_timer(e);
  if (target_select(e, kEnemies) == -1) th(e).mode = kThinkArea;
}

// Called every frame, so the stance is requested only when it isn't already on; asking again would
// restart the guard motion.
void hold_stance(ActorObject* e) {
  if (e->state != 5 || e->sub_state != 0) say(e, 5, 0, uint8_t(rnd() % 3));
}

GameObject* attacker_owner(const GameObject* o) {
  GameObject* a = o->last_hit.attacker.get();
  if (a == nullptr || !obj_is_valid(a)) return nullptr;
  // The attacker may be an object owned by another, such as a strike part, and then the owner is
  // the one that matters. Both are checked for validity first, because last_hit can still name the
  // source of an older blow.
  GameObject* owner = a->owner.get();
  return owner != nullptr && obj_is_valid(owner) ? owner : a;
}

void march(ActorObject* e) {
  // Marching is broken off for an attack only when the one who struck him is within 200 and the
  // goal is still more than 1000 away, so near the goal he presses on.
  if (const GameObject* a = attacker_owner(e);
      a != nullptr && (a->class_id == 2 || a->class_id == 5 || a->class_id == 6) &&
      distance_to(e, a->position) < kAttackerNear && distance_to(e, kGoal) > kGoalFar) {
    attack_choice(e);
    return;
  }
  // The section rides in the think sub-byte, one up so that 0 means "not chosen yet".
  if (e->state == 2 || th(e).sub == 0) {
    th(e).sub = th(e).param = 0;
    e->target = nullptr;
    uint8_t section = kGoalSection;
    // The section is the first threshold above his x: 3600 is past 3420 but below 3800 and gives
    // section 1, stored as 2. Past all three it stays at the goal section. It is chosen again
    // after an attack, since fighting may have moved him.
    for (uint8_t i = 0; i < 3; ++i)
      if (e->position.x < kThresholds[i]) {
        section = i;
        break;
      }
    th(e).sub = uint8_t(section + 1);
  }
  uint8_t section = uint8_t(th(e).sub - 1);
  // Done before the goal test, so a soldier who enters the goal section here is already measured
  // against the goal this frame.
  if (section == 2 && distance_to(e, kRoute[2]) < kLastPointNear) section = kGoalSection;
  // Setting the routine makes npc01_main return before the action is run, and the soldier is then
  // removed.
  if (section == kGoalSection && distance_to(e, kGoal) < kGoalNear) {
    e->routine = kRoutineEnd;
    return;
  }
  // Passing the threshold moves him on by one section a frame: in section 1 an x of 3850 leads to
  // section 2. The first condition keeps the goal section from reading beyond the table.
  if (section < kGoalSection && e->position.x > kThresholds[section]) ++section;
  th(e).sub = uint8_t(section + 1);
  e->destination = section == kGoalSection ? kGoal : kRoute[section];
  // target_point keeps an address, so the goal is copied into the soldier's own field first.
  // npc_main takes the angle from it on the next frame and the walk turns by that.
  e->target_point = &e->destination;
  const bool running = e->state == 1 && e->sub_state == 1;
  const bool walking = e->state == 1 && e->sub_state == 2;
  // Requested only when he is neither running nor walking, so the looped motion isn't started over
  // each frame.
  if (!running && !walking) say(e, 1, 2, uint8_t(rnd() & 1));
}

void watch(ActorObject* e) {
  if (!enemy_exists()) {
    hold_stance(e);
    return;
  }
  if (--th(e).think_timer > 0) return;
  reload_think_timer(e);
  if (target_select(e, kEnemies) != -1) {
    th(e).mode = kThinkFight;
    return;
  }
  // Enemies exist but none could be selected, so the first in the list is taken merely to face it.
  GameObject* first = obj_first(kEnemies);
  if (first == nullptr) return;
  e->target = first;
  e->target_point = &first->position;
  const int32_t angle = obj_angle_to_point(e, first->position.x, first->position.z);
  // The side decides the answer: 0 stands, 1 steps back, 2 steps left and anything else steps
  // right, turning toward the enemy on the way.
  switch (obj_point_side(e, angle)) {
    case 0:
      say(e, 0);
      break;
    case 1:
      say(e, 1, 0, 1);
      break;
    case 2:
      say(e, 1, 0, 2);
      break;
    default:
      say(e, 1, 0, 3);
      break;
  }
}

void think_area(ActorObject* e) {
  if (e->busy != 0) return;
  if (e->state == 3) {
    th(e).sub = th(e).param = th(e).word = 0;
    return;
  }
  if (g_AreaState.area == kMarchArea)
    march(e);
  else if (g_AreaState.area == kHallArea)
    watch(e);
  else
    hold_stance(e);
}

// Any mode beyond the fighting ones ends in the area's behaviour, from which only watch leads back
// to fighting.
void think(ActorObject* e) {
  switch (th(e).mode) {
    case kThinkStart:
      think_start(e);
      return;
    case kThinkFight:
    case kThinkFight2:
      think_fight(e);
      return;
    default:
      think_area(e);
      return;
  }
}

// ---- Flip-book.

void flip_book(GameObject* o) {
  SoldierWork* w = npc01_work(o);
  Model* m = o->model.get();
  if (w == nullptr) return;
  // Each time the timer runs out the speed flips between slow and fast, and the new phase lasts
  // 120, 180 or 240 frames, with 180 twice as likely.
  if (w->flip_timer == 0) {
    w->flip_fast ^= 1;
    w->flip_timer = uint16_t(kFlipSecond * kFlipSeconds[rnd() & 3]);
    return;
  }
  --w->flip_timer;
  // In the slow phase odd counts are skipped, so a page lasts two frames. The 18 parts from 13 to
  // 30 then take 36 frames, against 18 in the fast phase.
  if (!w->flip_fast && (w->flip_timer & 1)) return;
  // The old part is hidden before the number moves on; afterwards nothing would remember which one
  // was showing.
  show_part(m, w->flip_part, false);
  w->flip_part = w->flip_part >= kFlipLast ? kFlipFirst : uint8_t(w->flip_part + 1);
  show_part(m, w->flip_part, true);
}

}  // namespace

SoldierWork* npc01_work(GameObject* o) {
  // The extra memory is treated as a SoldierWork only when the kind's descriptor reserves enough
  // bytes for one. Callers have to expect null, which th answers with its stand-by record.
  const ObjectDescriptor* row = obj_descriptor_find(o->class_id, o->kind);
  uint8_t* extra = o->extra_work.get();
  if (extra == nullptr || row == nullptr || row->extra_size < sizeof(SoldierWork)) return nullptr;
  return reinterpret_cast<SoldierWork*>(extra);
}

void npc01_init(GameObject* o) {
  ActorObject* e = soldier_of(o);
  o->flags |= kSoldierFlags;
  e->actor_flag_word = 0;
  e->actor_flags = 0;
  e->busy = 0;
  o->target_class = 3;
  th(e).think_timer = 3;
  o->frame_hook = obj_code_register(npc01_frame);
  MotionController* c = o->motion_links.motion_current.get();
  Model* m = o->model.get();
  if (c != nullptr && m != nullptr) motion_bind_model(c, m, 0);
  if (c != nullptr) c->flags |= kControllerFlag;
  if (m != nullptr) m->flags |= kModelDataFlags;
  obj_lod_refresh(o);

  // Parts 12 to 30 are all hidden first, so a variant without the flip-book shows none of them and
  // the others start from a known page.
  for (uint32_t p = kFlipShownA; p <= kFlipLast; ++p) show_part(m, p, false);
  if (!(o->sub & kNoFlipBook)) {
    show_part(m, kFlipShownA, true);
    show_part(m, kFlipShownB, true);
    if (SoldierWork* w = npc01_work(o)) {
      w->flip_timer = 0;
      w->flip_fast = 0;
      w->flip_part = kFlipFirst;
    }
  }
  if ((o->sub & kHiddenPartBits) == 1) show_part(m, kHiddenPartA, false);
  if ((o->sub & kHiddenPartBits) == 2) show_part(m, kHiddenPartB, false);

  // The collision mask depends on the area, so this relies on the area being set before the
  // soldier is created.
  npc_character_collision(o, g_AreaState.area == kMarchArea ? kMarchMask : kMask, kSphere,
                          kFighterBodyOffset);
  o->sphere_flags |= kSphereFlagsSoldier;
  if (o->hit_volume_count != 0) {
    hit_volume_setup(o, 0, 1, 1, m != nullptr ? model_world_matrix(m, 0) : nullptr, kVolumeRadius,
                     &kVolumeFrom, kVolumeRadius, &kVolumeTo, kBodyStrikeKind, kVolumeFlags);
    hit_volume_activate_all(o);
  }
  say(o, 4);
  // In the hall with no enemy left this replaces the opening taunt with the cheer. Busy is set
  // here because the cheer branch doesn't set it, and think_start makes no choice while it is
  // held.
  if (g_AreaState.area == kHallArea && !enemy_exists()) {
    o->countdown = 2;
    e->busy = 1;
    say(o, 5, 2, uint8_t(rnd() % 3));
  }
}

void npc01_main(GameObject* o) {
  ActorObject* e = soldier_of(o);
  target_check(o);
  // A frame that took a hit doesn't think, as a new choice would overwrite the reaction just
  // started.
  if (take_hits(e) == 0) think(e);
  // The march may have sent the soldier to the end routine, and then no further action is run for
  // him.
  if (o->routine != kRoutineMain) return;
  obj_push_step(o);
  run_action(e);
  if (!(o->sub & kNoFlipBook)) flip_book(o);
  obj_lod_update(o);
}

void npc01_frame(GameObject* o) {
  npcfight::guard_volumes(o, kGuardKey, kGuardArc);
  hit_volume_update(o);
}
