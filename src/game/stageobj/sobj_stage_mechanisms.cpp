// Mechanisms of the later areas that act out a piece of the area's puzzle under its flags: a
// block that wobbles and tumbles away, an examinable stone whose message follows the flags and
// the player's character, and a gate that rises out of the way.
#include "class/c_model.h"
#include "class/c_model_ops.h"
#include "game/effect/effect_services.h"
#include "game/flow/progress.h"
#include "game/flow/trigger_records.h"
#include "game/object/collision_sphere.h"
#include "game/object/game_object.h"
#include "game/record/game_record.h"
#include "game/stage/area_state.h"
#include "game/stageobj/machinery_kinds.h"
#include "game/stageobj/model_parts.h"
#include "game/stageobj/scene_prop_kinds.h"
#include "game/stageobj/stage_kinds.h"
#include "game/trigger/triggers.h"

namespace {

// Runs three puzzle objects, each through an init and a main function handed to sobj_kind_run. The
// block and the gate step forward through their state numbers, driven by global flags, a clock or
// a frame count, and their end flag is tested ahead of the state, so it can remove them at any
// stage. The stone keeps no state: on each run it chooses its message record again from the flags,
// the area and the player's kind. Init of the block and the gate first tests a flag that says the
// scene is over, and then ends the object before it gets a sphere.
constexpr uint32_t kModelUnlit = 0x4;
constexpr uint32_t kSphereNoPush = 0x2, kSolidSphere = 0x44;

bool flag(uint32_t n) { return game_flag_test(n); }
void mechanism_init(GameObject* o) {
  sobj_standard_init(o);
  if (Model* m = o->model.get()) model_reset_light_colours(m);
  sobj_model_flag(o, kModelUnlit, false);
}
void solid_sphere(GameObject* o, Vec4 size, const Vec4& offset) {
  collision_sphere_add(o, &size, nullptr, &offset);
  // The flag word belongs to the object, not to one sphere, so this changes how the whole object
  // collides. Bit 0x2 is cleared before 0x44 is set; a word of 0x3 becomes 0x45.
  o->sphere_flags = (o->sphere_flags & ~kSphereNoPush) | kSolidSphere;
}

// ---- 0xa1: the tumbling block ----

constexpr uint32_t kFlagBlockGone = 548, kFlagBlockGo = 3075, kFlagBlockEnd = 3076;
// The wobble along z by the area controllers' frame: first and last frame, step.
struct Wobble {
  uint32_t from, to;
  float dz;
};
// Both ends of a range count, so the first row moves the block 3 frames x 1.0 = +3.0 and the
// second takes it back by 3.0. The later pairs cancel too (1.4 and 1.0), so a clock that visits
// each frame once leaves the block where it stood.
constexpr Wobble kWobble[6] = {{52, 54, 1.0f},  {56, 58, -1.0f}, {63, 64, 0.7f},
                               {66, 67, -0.7f}, {70, 71, 0.5f},  {73, 74, -0.5f}};
constexpr uint32_t kTumbleFrame = 215;
// With these values the block climbs 7.0, 6.3, 5.6 and so on, peaks 38.5 up after ten frames and
// is back at its starting height after 21, by then 315 further along z.
constexpr float kTumbleRise = 7.0f, kTumbleForward = 15.0f, kTumbleFall = -0.7f;
constexpr int16_t kTumbleTurn = 0x10;

MachineWork* work(GameObject* o) { return reinterpret_cast<MachineWork*>(o->extra_work.get()); }
void block_init(GameObject* o) {
  if (flag(kFlagBlockGone)) {
    sobj_end(o);
    return;
  }
  mechanism_init(o);
  solid_sphere(o, Vec4{250.0f, 180.0f, 100.0f, 1.0f}, Vec4{-100.0f, 0.0f, -40.0f, 1.0f});
}
void block_main(GameObject* o) {
  // The tumble in state 2 has no end of its own; this flag is what stops the fall and removes the
  // block.
  if (flag(kFlagBlockEnd)) {
    collision_spheres_clear(o);
    sobj_end(o);
    return;
  }
  MachineWork* w = work(o);
  switch (o->state) {
    case 0:
      if (!flag(kFlagBlockGo)) break;
      // The spheres go before the first wobble, so the block no longer collides while it moves.
      collision_spheres_clear(o);
      o->state = 1;
      break;
    case 1: {
      const uint32_t f = stage_obj_event_clock();
      // The ranges do not overlap, so at most one row applies per run. The step is added on each
      // run, so a clock that stands still inside a range would add it again.
      for (const Wobble& b : kWobble)
        if (f >= b.from && f <= b.to) o->position.z += b.dz;
      // A clock that jumped past the frame (a skipped event) still sends it off.
      if (f >= kTumbleFrame && w != nullptr) {
        w->speed = kTumbleRise;
        w->gain = kTumbleFall;
        o->state = 2;
      }
      break;
    }
    case 2:
      if (w == nullptr) break;
      o->angles.x = int16_t(o->angles.x + kTumbleTurn);
      // Position takes the speed before the gain changes it, so the first tumbling frame rises by
      // the full 7.0.
      o->position.y += w->speed;
      o->position.z += kTumbleForward;
      w->speed += w->gain;
      break;
    default:
      break;
  }
}

// ---- 0xa2: the message stone ----

constexpr int32_t kTriggerTypeMessage = 2;
constexpr uint16_t kAnyCharacter = 0xffff, kStoneCharacter = 4;
constexpr uint32_t kFlagStoneOpen = 3199, kFlagStoneUsed = 3167;
constexpr uint16_t kStoneGroup = 0xb00;
constexpr uint8_t kSecondCharacter = 2;
const Vec4 kStoneSphere{40.0f, 170.0f, 0.0f, 1.0f};
constexpr uint32_t kStoneSphereFlags = 0x46;
const Vec4 kRefillOffset{0.0f, 120.0f, 20.0f, 1.0f};

struct Square {
  Vec4 corners[4];
};
// The corners and the records are passed on as console addresses, which is why they live in
// console copies; get() may give null and stone_attach tests for that.
SobjConsoleCopy<Square> g_square{
    Square{{{-120, 0, -120, 1}, {120, 0, -120, 1}, {120, 0, 120, 1}, {-120, 0, 120, 1}}}};
// Message words: bank 2 in the high byte, the message in the low one. The records test the
// stone's own square.
constexpr TriggerRecord message_record(uint16_t word) {
  return TriggerRecord{
      kTriggerTypeMessage, {word, kAnyCharacter, 0, 0, 0, 0}, 0, kTriggerOwnCondition, 0};
}
// These values index g_messages, so the order here and the order of the records must stay the
// same.
enum : uint32_t { kMessageFirst, kMessageLater, kMessageSecond, kMessageSecondLater };
// Word 553 is 0x229, bank 2 and message 0x29; 554, 571 and 572 are messages 0x2a, 0x3b and 0x3c of
// the same bank.
SobjConsoleCopy<TriggerRecord> g_messages[4] = {
    SobjConsoleCopy<TriggerRecord>{message_record(553)},
    SobjConsoleCopy<TriggerRecord>{message_record(554)},
    SobjConsoleCopy<TriggerRecord>{message_record(571)},
    SobjConsoleCopy<TriggerRecord>{message_record(572)}};

// The stone's trigger record, or null when its trigger could not be added.
TriggerRecord* stone_record(GameObject* o) {
  TriggerNode* n = static_cast<ActorObject*>(o)->interaction_point.get();
  return n != nullptr ? n->record.get() : nullptr;
}
void stone_attach(GameObject* o, uint32_t message) {
  Square* square = g_square.get();
  TriggerRecord* record = g_messages[message].get();
  // If either copy is missing nothing is attached, and the stone keeps whatever record it had.
  if (square == nullptr || record == nullptr) return;
  trigger_attach(kTriggerTypeMessage, o, emu::to_addr(square->corners), emu::to_addr(record));
}
void stone_init(GameObject* o) {
  auto* a = static_cast<ActorObject*>(o);
  mechanism_init(o);
  o->countdown = 0;
  a->trigger_keys[2] = 0;
  o->frame_hook = 0;
  o->target_class = 0;
  Vec4 size = kStoneSphere;
  collision_sphere_add(o, &size, nullptr, nullptr);
  o->sphere_flags |= kStoneSphereFlags;
  fx11_spawn_object_flag(o, &kRefillOffset);
  if (trigger_add(&g_MapTriggers, o, 0, 0, 0) == nullptr) return;
  stone_attach(o, kMessageFirst);
  // Replaces the any-character value 0xffff in param[1] with the kind of the current player.
  if (TriggerRecord* r = stone_record(o)) r->param[1] = game_player().kind;
}
void stone_main(GameObject* o) {
  const bool used = flag(kFlagStoneUsed);
  // The low byte of the area is masked off, so 0xb05 counts as group 0xb00. Inside this group the
  // player's kind plays no part in choosing the message.
  if ((g_AreaState.area & 0xff00) == kStoneGroup) {
    if (!flag(kFlagStoneOpen)) {
      // Without a trigger (the game heap was full) there is no record to write.
      if (TriggerRecord* r = stone_record(o)) r->param[1] = kStoneCharacter;
      return;
    }
    stone_attach(o, used ? kMessageLater : kMessageFirst);
    return;
  }
  // Outside the group two yes-or-no tests pick one of four records: kind 2 with flag 3167 set
  // gives kMessageSecondLater, word 572.
  const bool second = game_player().kind == kSecondCharacter;
  if (used)
    stone_attach(o, second ? kMessageSecondLater : kMessageLater);
  else
    stone_attach(o, second ? kMessageSecond : kMessageFirst);
}

// ---- 0xac: the rising gate ----

constexpr uint32_t kFlagGateRisen = 550, kFlagGateGo = 3076, kFlagGateEnd = 3077;
constexpr float kPushOut = 10.0f, kSettleStep = 0.2f, kSettled = 9.672f;
constexpr uint8_t kGateWait = 30;
// The top is an absolute height, not a distance: from y 0 the rise takes 900 frames, from y 100 it
// takes 850.
constexpr float kRiseStep = 2.0f, kRiseTop = 1800.0f;

ModelJoint* joint(GameObject* o, uint32_t j) {
  Model* m = o->model.get();
  // Null covers both a missing model and an index past the last joint. gate_main then leaves the
  // bar out but still goes through its states.
  return m != nullptr && j < m->joint_count ? model_joint(m, j) : nullptr;
}
void gate_init(GameObject* o) {
  if (flag(kFlagGateRisen)) {
    o->routine = kRoutineEnd;
    return;
  }
  mechanism_init(o);
  // Part 1 stays hidden until the go flag, when gate_main shows it.
  npc_part_show(o->model.get(), 1, false);
  solid_sphere(o, Vec4{350.0f, 400.0f, 100.0f, 1.0f}, Vec4{0.0f, 0.0f, 0.0f, 1.0f});
}
void gate_main(GameObject* o) {
  // State 4 has no case below, so the raised gate stands still with its sphere until this flag
  // removes both.
  if (flag(kFlagGateEnd)) {
    collision_spheres_clear(o);
    o->routine = kRoutineEnd;
    return;
  }
  ModelJoint* bar = joint(o, 2);
  switch (o->state) {
    case 0:
      if (!flag(kFlagGateGo)) break;
      npc_part_show(o->model.get(), 1, true);
      if (bar != nullptr) bar->local.row[3].z += kPushOut;
      o->state = 1;
      break;
    case 1:
      if (bar != nullptr) {
        float& z = bar->local.row[3].z;
        z -= kSettleStep;
        // Stays in this state until the step reaches or passes the settled value, then sets it
        // exactly, so no rounding is left over. Without a bar the state lasts one run.
        if (z > kSettled) break;
        z = kSettled;
      }
      o->sub_state = kGateWait;  // the wait's frame count
      o->state = 2;
      break;
    case 2:
      // The old value is tested, so a wait of 30 goes on at the 31st run.
      if (o->sub_state-- == 0) o->state = 3;
      break;
    case 3:
      if (o->position.y < kRiseTop)
        o->position.y += kRiseStep;
      else
        o->state = 4;
      break;
    default:
      break;
  }
}

}  // namespace

void sobj6_a1_run(GameObject* o) { sobj_kind_run(o, block_init, block_main); }
void sobj6_a2_run(GameObject* o) { sobj_kind_run(o, stone_init, stone_main); }
void sobj6_ac_run(GameObject* o) { sobj_kind_run(o, gate_init, gate_main); }
