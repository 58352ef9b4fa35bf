// The camp's talkers (room characters 0x0d-0x12 and 0x14): they stand, pace or walk a short
// route, turn to the player who comes to talk and choose their message by game flags. A talk
// runs through the character's type-12 trigger: the trigger sets the talk byte to 1, the
// character turns to the player and sets 2 to open the message, the trigger sets 0 at its end.
#include <array>

#include "class/c_model.h"
#include "class/c_model_ops.h"
#include "class/c_motion.h"
#include "class/c_motion_services.h"
#include "game/flow/item_inventory.h"
#include "game/flow/progress.h"
#include "game/flow/state_words.h"
#include "game/flow/trigger_records.h"
#include "game/object/obj_angle_heading.h"
#include "game/object/obj_look_at.h"
#include "game/object/object_code.h"
#include "game/object/object_descriptor.h"
#include "game/object/object_manager.h"
#include "game/player/character_records.h"
#include "game/record/game_record.h"
#include "game/stageobj/npc_fight_steps.h"
#include "game/stageobj/npc_figures.h"
#include "game/stageobj/npc_talkers.h"
#include "game/stageobj/stage_kinds.h"
#include "game/stageobj/stageobj_services.h"
#include "game/trigger/triggers.h"

namespace {

// ---- The common set-up.
constexpr uint16_t kTalkerFlags = 0x46;
constexpr uint32_t kNoSpherePush = 0x2, kNoFloor = 0x1;
constexpr uint32_t kControllerFlag20 = 0x20;
constexpr uint8_t kLayered = 1;
constexpr uint32_t kSphere4 = 0x4, kSphere8 = 0x8;

// ---- The talk.
constexpr int32_t kTalkType = 12, kQuestionType = 14;
// Value of key 0 only until the first idle frame, when say() writes the talker's real message over
// it.
constexpr uint16_t kFirstMessage = 60;
constexpr uint32_t kPhaseTwo = 283;
constexpr int32_t kTurnRate = 40;
// Limits of slide_home: at most 2 units of movement per axis and call, and an axis counts as home
// once 2 units or less remain.
constexpr float kSlideStep = 2.0f, kSlideNear = 2.0f;
// These are values of the object's step, not of the talk byte: the step tracks the character's own
// sequence, while the byte is shared with the trigger.
enum : uint8_t { kTalkIdle, kTalkTurning, kTalkOpen };
constexpr uint8_t kTalkStarted = 1;
constexpr uint8_t kConditionMode1 = 1;
struct Square {
  Vec4 corners[4];
};
// A square 200 units on a side around the origin. Triggers receive it by emulated address rather
// than by value, and get() may return null, so both users test it first.
SobjConsoleCopy<Square> g_zone{
    Square{{{-100, 0, -100, 1}, {100, 0, -100, 1}, {100, 0, 100, 1}, {-100, 0, 100, 1}}}};

constexpr uint32_t kPlay = 0x50, kPlayOnce = 0x10;
constexpr uint8_t kHeadJoint = 12, kNeckJoint = 11;

// An unchecked downcast, valid only for objects that really are ActorObjects.
ActorObject* actor_of(GameObject* o) { return static_cast<ActorObject*>(o); }
// The talk byte is the actor's think_state. It is returned by reference so that a write here is
// what the trigger reads.
uint8_t& talk_byte(GameObject* o) { return actor_of(o)->think_state; }
bool flag(uint32_t f) { return game_flag_test(f); }
bool phase_two() { return flag(kPhaseTwo); }
int32_t player_character() { return game_player().kind; }
bool holds(int32_t character, int32_t item) { return item_count(character, item) > 0; }

// Takes the word from the controller's first motion bank; an object without a current controller
// is left as it is.
void play_word(GameObject* o, uint32_t word, uint32_t flags = 0) {
  MotionController* c = o->motion_links.motion_current.get();
  if (c != nullptr) motion_ops(c).start(c, c->motion_bank[0], word, flags);
}
bool motion_ended(GameObject* o) { return npcfight::motion_ended(o); }

// ---- What a talker says.

// A talker with a message pair per phase: the first pair by its once-flag (set on a talk in the
// first phase), the second by its flag (flipped, or set once, on a talk in the second phase).
struct PairTalk {
  uint16_t first, first_after;
  uint32_t once_flag;
  uint16_t second, second_after;
  uint32_t second_flag;
  bool toggles;
};

// With k0eStand in the first phase this gives 0x3c while flag 1412 is clear and 0x3d once it is
// set; in the second phase only flag 1413 decides, between 0x3e and 0x3f.
uint16_t pair_message(const PairTalk& t) {
  if (!phase_two()) return flag(t.once_flag) ? t.first_after : t.first;
  return flag(t.second_flag) ? t.second_after : t.second;
}
// talk() calls this after say() has written the message, so the changed flag affects the next talk
// and not the one just starting.
void pair_talked(const PairTalk& t) {
  if (!phase_two()) {
    game_flag_set(t.once_flag);
  } else if (!t.toggles) {
    // Without toggling, the second pair advances once and stays there: 0x12 goes from 66 to 68 for
    // good.
    game_flag_set(t.second_flag);
  } else if (flag(t.second_flag)) {
    game_flag_clear(t.second_flag);
  } else {
    game_flag_set(t.second_flag);
  }
}

constexpr PairTalk k0eStand{0x3c, 0x3d, 1412, 0x3e, 0x3f, 1413, true};
constexpr PairTalk k0eWalker{0x40, 0x41, 1424, 0x42, 0x43, 1425, true};
constexpr PairTalk k0fWalker{0x40, 0x41, 1416, 0x42, 0x43, 1417, true};
constexpr PairTalk k0fSeated{0x3c, 0x3d, 1410, 0x3e, 0x3f, 1411, true};
constexpr PairTalk k11First{0x3c, 0x3d, 1414, 0x3e, 0x3f, 1415, true};
constexpr PairTalk k12{0x40, 0x41, 1421, 66, 68, 1422, false};

// ---- The talkers' routes.
struct Route {
  const float (*points)[2];
  uint8_t count;
  float near;
  float facing;  // the leg's motion starts once it faces the point within this
  uint16_t leg_motion;
};
constexpr float k0eRoute[5][2] = {
    {6796, 5668}, {6400, 5665}, {5920, 5740}, {5100, 5590}, {5032, 5155}};
constexpr float k0fRoute[3][2] = {{4956, 5433}, {5184, 5647}, {6400, 5690}};
constexpr float k11Route[4][2] = {{4817, 5091}, {4958, 5549}, {5102, 5652}, {5855, 5644}};
constexpr Route kRoute0e{k0eRoute, 5, 80.0f, 100.0f, 0xa11};
constexpr Route kRoute0f{k0fRoute, 3, 50.0f, 40.0f, 0x1007};
// Angles here wrap at 0xfff, so a facing limit of 4096 is a full turn and the leg's motion starts
// without waiting for the turn. The small near distance brings the character almost onto each
// point.
constexpr Route kRoute11{k11Route, 4, 4.0f, 4096.0f, 0x1007};
constexpr int32_t kRouteTurn = 64;

// The leg rides in the parameter byte; bit 0x80 marks its motion as started.
constexpr uint8_t kLegStarted = 0x80;

// Height is ignored, so slopes and steps along a route do not affect when a point counts as
// reached.
float planar_distance(const GameObject* o, float x, float z) {
  const float dx = x - o->position.x, dz = z - o->position.z;
  return std::sqrt(dx * dx + dz * dz);
}

// One frame of the walk; true when the route's last point was reached and the character ended.
bool walk(GameObject* o, const Route& r) {
  // The low seven bits are the leg: 0x82 means leg 2 with its motion already started.
  const uint8_t leg = o->parameter & 0x7f;
  if (leg >= r.count) return true;
  const float x = r.points[leg][0], z = r.points[leg][1];
  obj_turn_toward_point(o, x, z, kRouteTurn);
  // The turn above runs every frame, but the motion starts once per leg; without the bit it would
  // restart each frame and never advance.
  if (!(o->parameter & kLegStarted) && obj_angle_off_point(o, x, z) <= r.facing) {
    play_word(o, r.leg_motion);
    o->parameter |= kLegStarted;
  }
  if (planar_distance(o, x, z) >= r.near) return false;
  // Storing the bare number also drops the started bit, so 0x82 becomes 3 and the next leg starts
  // its own motion.
  o->parameter = uint8_t(leg + 1);
  if (o->parameter < r.count) return false;
  o->routine = kRoutineEnd;
  return true;
}

}  // namespace

// Returns the object's extra memory as TalkerWork only if its descriptor row reserves enough bytes
// for it. Callers must handle null, which also covers objects with no row or no extra memory.
TalkerWork* npc_talker_work(GameObject* o) {
  const ObjectDescriptor* row = obj_descriptor_find(o->class_id, o->kind);
  uint8_t* extra = o->extra_work.get();
  if (extra == nullptr || row == nullptr || row->extra_size < sizeof(TalkerWork)) return nullptr;
  return reinterpret_cast<TalkerWork*>(extra);
}

namespace {

// Expects the object to be placed already, since its position and yaw at this moment become the
// stand pose that talk(), slide_home() and loop_home() return to. A missing controller or model
// only skips the steps that need it.
void common_setup(GameObject* o, uint32_t sphere_flag) {
  ActorObject* a = actor_of(o);
  o->flags |= kTalkerFlags;
  // Replaces the whole word, so kNoFloor is cleared too; talkers that need that bit set it in
  // their main routine.
  a->actor_flag_word = kNoSpherePush;
  a->actor_flags = 0;
  a->busy = 0;
  MotionController* c = o->motion_links.motion_current.get();
  if (c != nullptr && o->model) motion_bind_model(c, o->model.get(), 0);
  // The kind has to be tested before the cast, because only a layered controller has the derived
  // type.
  if (c != nullptr && c->kind == kLayered)
    motion_layers_assign(static_cast<MotionControllerLayers*>(c), 0, 255, 255, 0xffffffff);
  if (c != nullptr) {
    motion_set_joint_masks(c, 511, 0, uint32_t(-511), 3);
    c->flags |= kControllerFlag20;
  }
  npc_character_collision(o, kStandardCollisionMask, kStandardSphere, kTalkerBodyOffset);
  // Added by OR after the collision set-up, so the bits already in the word stay. The variant
  // chooses between kSphere4 and kSphere8.
  o->sphere_flags |= sphere_flag;
  if (TalkerWork* w = npc_talker_work(o)) {
    w->stand_yaw = o->angles.y;
    w->stand_x = o->position.x;
    w->stand_z = o->position.z;
  }
}

// An index past the model's part count is ignored, so a model with fewer parts is not written out
// of bounds.
void hide_part(GameObject* o, uint32_t p) {
  Model* m = o->model.get();
  if (m != nullptr && p < m->part_count) model_part(m, p)->flags |= kPartHidden;
}

// Key 0 is filled before the trigger is attached, so the trigger does not start with an unset
// message. With no zone, or when trigger_add yields no node, nothing is attached.
void talk_trigger_add(GameObject* o) {
  actor_of(o)->trigger_keys[0] = kFirstMessage;
  Square* zone = g_zone.get();
  if (zone != nullptr && trigger_add(&g_MapTriggers, o, 0, 0, 0) != nullptr)
    trigger_attach(kTalkType, o, emu::to_addr(zone->corners), 0);
}

// Writes the message (and for a question its keys) and refreshes the trigger.
struct Say {
  uint16_t message;
  int32_t type = kTalkType;
  uint16_t item = 0, character = 0, flag = 0, value = 0;
  bool condition_mode1 = false;
};
// talk() calls this on every idle frame, so a flag changed elsewhere reaches the trigger without a
// talk. Keys 1 to 4 are written only for a question; a plain message leaves their old values.
void say(GameObject* o, const Say& s) {
  ActorObject* a = actor_of(o);
  a->trigger_keys[0] = s.message;
  if (s.type == kQuestionType) {
    a->trigger_keys[1] = s.item;
    a->trigger_keys[2] = s.character;
    a->trigger_keys[3] = s.flag;
    a->trigger_keys[4] = s.value;
  }
  Square* zone = g_zone.get();
  if (zone == nullptr) return;
  trigger_attach(s.type, o, emu::to_addr(zone->corners), 0);
  // The mode is only ever set here, not cleared: a message without it leaves the condition as the
  // attach call left it.
  if (!s.condition_mode1) return;
  if (TriggerNode* n = a->interaction_point.get())
    if (TriggerCondition* c = n->condition.get()) c->kind = kConditionMode1;
}

// What a talking variant does around the shared talk shape.
struct TalkSpec {
  // Called on every idle frame, so it must only read state; changes that belong to a talk go in
  // talked.
  Say (*message)(GameObject* o);
  void (*talked)(GameObject* o);  // when a talk starts
  uint16_t start_motion;          // 0: none
  uint16_t idle_motion;           // 0: none; played once it faces its stand yaw
  // When false the character neither turns to the player nor back to its stand yaw, so without a
  // slide the message opens on the first turning frame.
  bool turns = true;
  bool slides = false;
};

// Moves both axes toward the stand point. For an axis 5 units off, the first call leaves 3 and
// reports not home, the second leaves 1 and reports home, so the slide can end up to 2 units
// short. Without work data it reports home at once, so a talk cannot hang on it.
bool slide_home(GameObject* o) {
  const TalkerWork* w = npc_talker_work(o);
  if (w == nullptr) return true;
  auto step = [](float& v, float to) {
    const float d = to - v;
    v += d > kSlideStep ? kSlideStep : d < -kSlideStep ? -kSlideStep : d;
    return (to - v) <= kSlideNear && (v - to) <= kSlideNear;
  };
  // Both axes are stepped before the results are combined; calling step inside the && would hold z
  // still until x was home.
  const bool x = step(o->position.x, w->stand_x);
  const bool z = step(o->position.z, w->stand_z);
  return x && z;
}

// The talk shape: idle (message, trigger, back to the stand yaw) until the trigger starts a
// talk; turning to the player; open while the talk runs. True while a talk runs.
bool talk(GameObject* o, const TalkSpec& t) {
  uint8_t& talk_state = talk_byte(o);
  const TalkerWork* w = npc_talker_work(o);
  switch (o->step) {
    case kTalkIdle: {
      say(o, t.message(o));
      const bool facing =
          !t.turns || w == nullptr || obj_turn_toward(o, w->stand_yaw, kTurnRate) == 0;
      // sub_state keeps the idle motion from restarting every frame. It is cleared when a talk
      // starts, so the motion plays again once the character has turned back.
      if (facing && t.idle_motion != 0 && o->sub_state == 0) {
        play_word(o, t.idle_motion);
        o->sub_state = 1;
      }
      if (talk_state != kTalkStarted) return false;
      // Runs after say() in the same frame, so key 0 still holds the message of this talk;
      // talked_113 depends on that.
      if (t.talked != nullptr) t.talked(o);
      if (t.start_motion != 0) play_word(o, t.start_motion);
      o->sub_state = 0;
      o->step = kTalkTurning;
      return true;
    }
    case kTalkTurning: {
      const GameObject* p = obj_player();
      bool facing = !t.turns || p == nullptr ||
                    obj_turn_toward_point(o, p->position.x, p->position.z, kTurnRate) == 0;
      // The turn has already been stepped, so turning and sliding go on together and the message
      // waits for both.
      if (t.slides && !slide_home(o)) facing = false;
      if (facing) {
        talk_state = kTalkReady;
        o->step = kTalkOpen;
      }
      return true;
    }
    default:
      // The step stays open until the byte is back at 0. That same frame returns false, so a
      // walker resumes its route without a pause.
      if (talk_state != 0) return true;
      o->step = kTalkIdle;
      return false;
  }
}

// A motion that returns the character to its stand point at each end.
void loop_home(GameObject* o) {
  // Acts only on the frame the motion ends, undoing the drift it built up. Only x and z are
  // restored; height and yaw keep their values.
  if (!motion_ended(o)) return;
  if (const TalkerWork* w = npc_talker_work(o)) {
    o->position.x = w->stand_x;
    o->position.z = w->stand_z;
  }
}

void look_at_player(GameObject* o) { enemy_look_at_player(o, kHeadJoint, kNeckJoint); }

// ---- 0x0d: plays its motion once and stands where it began.
constexpr uint32_t k0dMotion = 0x12;

// ---- 0x0e.
Say msg_0e0(GameObject*) { return {pair_message(k0eStand)}; }
Say msg_0e1(GameObject*) { return {pair_message(k0eWalker)}; }
constexpr TalkSpec kTalk0e0{
    msg_0e0, [](GameObject*) { pair_talked(k0eStand); }, 0x1006, 0x1000, true, true};
constexpr TalkSpec kTalk0e1{msg_0e1, [](GameObject*) { pair_talked(k0eWalker); }, 0xa06, 0};

// ---- 0x0f.
constexpr uint32_t k0fVariant2Start = 1426, k0fVariant2Given = 2587, k0fHanded = 1420;
constexpr int32_t k0fAskedItem = 404, k0fTakenItem = 394, k0fHolder = 1;
constexpr float kAimNear = 300.0f;
Say msg_0f0(GameObject*) { return {pair_message(k0fWalker)}; }
Say msg_0f1(GameObject*) { return {pair_message(k0fSeated)}; }
// Gives 75 until flag 1426 is set and 78 once 2587 is set. Between the two it is 77 if character 1
// holds item 404, otherwise 76.
Say msg_0f2(GameObject*) {
  if (!flag(k0fVariant2Start)) return {75};
  if (flag(k0fVariant2Given)) return {78};
  return {uint16_t(holds(k0fHolder, k0fAskedItem) ? 77 : 76)};
}
// The handed flag makes the removal happen once, however often the player talks; before flag 1426
// a talk changes nothing.
void talked_0f2(GameObject*) {
  if (!flag(k0fVariant2Start) || flag(k0fHanded)) return;
  game_flag_set(k0fHanded);
  item_remove(player_character(), k0fTakenItem);
}
constexpr TalkSpec kTalk0f0{msg_0f0, [](GameObject*) { pair_talked(k0fWalker); }, 0x1006, 0};
constexpr TalkSpec kTalk0f1{msg_0f1, [](GameObject*) { pair_talked(k0fSeated); }, 0x100e, 0, false};
constexpr TalkSpec kTalk0f2{msg_0f2, talked_0f2, 0x1006, 0x100a, true, true};
constexpr uint16_t k0fSeatedEnd = 0x100c;

// ---- 0x10: four messages in turn after the second phase begins.
constexpr uint32_t k10Low = 1418, k10High = 1419;
// The two flags form a two-bit number: low clear and high set gives 2, which msg_10 turns into
// message 72.
uint32_t cycle_value() { return (flag(k10Low) ? 1 : 0) + (flag(k10High) ? 2 : 0); }
Say msg_10(GameObject*) {
  if (!phase_two()) return {68};
  return {uint16_t(70 + cycle_value())};
}
void talked_10(GameObject*) {
  if (!phase_two()) return;
  // The mask wraps 3 back to 0, so message 73 is followed by 70 again.
  const uint32_t next = (cycle_value() + 1) & 3;
  if (next & 1)
    game_flag_set(k10Low);
  else
    game_flag_clear(k10Low);
  if (next & 2)
    game_flag_set(k10High);
  else
    game_flag_clear(k10High);
}
constexpr TalkSpec kTalk10{msg_10, talked_10, 0, 0};

// ---- 0x11.
constexpr uint32_t k11Once = 1408, k11AfterOnce = 1409, k11Given = 2577;
constexpr int32_t k11Item = 399, k11Holder = 1;
Say msg_110(GameObject*) { return {pair_message(k11First)}; }
// The second-phase tests run in story order and the first match wins: 70 until one talk has set
// 1409, 74 once 2577 is set, 72 while character 1 lacks item 399. Only when all three pass does
// the trigger become a question, with keys 73, 399, 1, 2577 and 0.
Say msg_111(GameObject*) {
  if (!phase_two()) return {uint16_t(flag(k11Once) ? 0x45 : 0x44)};
  if (!flag(k11AfterOnce)) return {70};
  if (flag(k11Given)) return {74};
  if (!holds(k11Holder, k11Item)) return {72};
  Say s{73, kQuestionType, uint16_t(k11Item), uint16_t(k11Holder), uint16_t(k11Given), 0};
  return s;
}
void talked_111(GameObject*) { game_flag_set(phase_two() ? k11AfterOnce : k11Once); }
constexpr uint32_t k11v2Once = 1423, k11v2Then = 1433;
constexpr int32_t k11v2Item = 151, k11v2Holder = 3;
Say msg_112(GameObject*) {
  if (!flag(k11v2Once)) return {20};
  if (flag(k11v2Then) || !holds(k11v2Holder, k11v2Item)) return {22};
  Say s{21};
  s.condition_mode1 = true;
  return s;
}
// The first talk sets 1423 and any later one sets 1433, after which msg_112 stays on 22. Message
// 21 is therefore offered for one talk at most.
void talked_112(GameObject*) { game_flag_set(flag(k11v2Once) ? k11v2Then : k11v2Once); }
constexpr uint32_t k11v3Gate = 383, k11v3Given = 2578, k11v3Met = 1497, k11v3Told = 1498,
                   k11v3Told2 = 1499;
constexpr int32_t k11v3Holder = 3;
constexpr uint32_t kCounterHigh = 30;
// A player without a character block counts as 0, which msg_113 answers with message 25.
int32_t player_counter() {
  const CharacterBlock* b = pl_block_of(&game_player());
  return b != nullptr ? int32_t(b->point_balance) : 0;
}
Say msg_113(GameObject*) {
  if (!flag(k11v3Gate)) return {22};
  if (flag(k11v3Given)) {
    if (!flag(k11v3Met)) return {24};
    if (flag(k11v3Told)) {
      Say s{uint16_t(28 + (flag(k11v3Told2) ? 1 : 0))};
      s.condition_mode1 = s.message == 28;
      return s;
    }
    const int32_t counter = player_counter();
    if (counter == 0) return {25};
    // The limit is inclusive: a counter of 29 gives 26 and a counter of 30 gives 27.
    return {uint16_t(26 + (counter >= int32_t(kCounterHigh) ? 1 : 0))};
  }
  if (holds(k11v3Holder, k11Item))
    return Say{23, kQuestionType, uint16_t(k11Item), uint16_t(k11v3Holder), uint16_t(k11v3Given),
               1};
  return {22};
}
void talked_113(GameObject* o) {
  // Reads the message from the key rather than asking msg_113 again. Messages 26 and 27 lead to
  // 28, and 28 leads to 29; message 25 sets nothing, so it repeats while the counter is 0.
  const uint16_t m = actor_of(o)->trigger_keys[0];
  if (m == 26 || m == 27) game_flag_set(k11v3Told);
  if (m == 28) game_flag_set(k11v3Told2);
}
constexpr TalkSpec kTalk110{msg_110, [](GameObject*) { pair_talked(k11First); }, 0, 0};
constexpr TalkSpec kTalk111{msg_111, talked_111, 0x1006, 0};
constexpr TalkSpec kTalk112{msg_112, talked_112, 0, 0};
constexpr TalkSpec kTalk113{msg_113, talked_113, 0, 0};

// ---- 0x12.
Say msg_12(GameObject*) { return {pair_message(k12)}; }
constexpr TalkSpec kTalk12{msg_12, [](GameObject*) { pair_talked(k12); }, 0xa06, 0x1000, true,
                           true};

bool stream_scene() { return (state_word_a() & kSAEventRuns) != 0; }

// ---- 0x14: paces by its stand point, then walks off once the camp has what it wanted.
constexpr uint32_t k14Met = 1426, k14Given = 2587, k14Leaving = 1435, k14Seen = 2820,
                   k14Away = 3074;
// The modes are also offsets into a motion group: set_mode plays base + mode, so kWatch on
// kPaceIdle plays 0x1403. Reordering them would change the motions.
enum : uint8_t { kPause, kPace, kFace, kWatch };
enum : uint8_t { k14Start, k14Pacing, k14Talking, k14Open };
constexpr uint16_t kPauseFrames = 299, kAfterTalk = 90;
constexpr float kStandNear = 150.0f, kRouteNear = 80.0f;
constexpr int32_t kWatchFrom = 1300, kWatchTo = 2796, kFaceRate = 60;
constexpr int16_t kFirstPlacedYaw = 514;
constexpr uint16_t kPaceIdle = 0x1400, kPaceTalk = 0x1000, kPaceTurn = 0x1002;
constexpr uint32_t kPauseReady = 9;
constexpr float k14Route[3][2] = {{4968, 5350}, {5130, 5525}, {5740, 5630}};

// Gives 64 to 175 frames. Bit 0x10 is missing from the mask, so some lengths in that range, such
// as 80, do not occur.
uint16_t pace_countdown() { return uint16_t(64 + (npcfight::rnd() & 0x6f)); }

Say msg_14(GameObject*) {
  if (!flag(k14Met)) return {68};
  if (!flag(k14Given)) return {69};
  if (flag(k14Leaving)) return {71};
  Say s{70};
  s.condition_mode1 = true;
  return s;
}

void set_mode(GameObject* o, TalkerWork* w, uint8_t mode, uint16_t base) {
  w->mode = mode;
  play_word(o, base + mode);
}

float from_stand(const GameObject* o, const TalkerWork* w) {
  return planar_distance(o, w->stand_x, w->stand_z);
}

// Before the leaving flag is set it alternates pacing and pausing by the countdown. Afterwards it
// waits in kFace until the player is out of the way, then walks the route.
void pace_14(GameObject* o, TalkerWork* w) {
  ActorObject* a = actor_of(o);
  if (!flag(k14Leaving)) {
    // A countdown of 0 switches at once and one of 299 switches on the 299th call.
    if (w->countdown != 0 && --w->countdown != 0) return;
    if (w->mode == kPace) {
      set_mode(o, w, kPause, kPaceIdle);
      w->countdown = kPauseFrames;
    } else {
      // Also reached from kFace after a talk, which is how pacing resumes. The position is reset
      // because each pace has to start from the stand point.
      set_mode(o, w, kPace, kPaceIdle);
      w->countdown = pace_countdown();
      o->position.x = w->stand_x;
      o->position.z = w->stand_z;
    }
    return;
  }
  if (w->mode == kFace) {
    if (flag(k14Seen)) game_flag_set(k14Away);
    const GameObject* p = obj_player();
    if (p == nullptr) return;
    // The mask keeps the difference in 0 to 4095 across the wrap: an angle of 100 against a yaw of
    // 4000 gives 196.
    const int32_t off =
        (obj_angle_to_point(o, p->position.x, p->position.z) - w->stand_yaw) & 0xfff;
    // The character is held only while the player is within 150 units of the stand point and
    // between 1300 and 2796 off the stand yaw, a window centred on the half turn at 2048.
    const bool away = planar_distance(p, w->stand_x, w->stand_z) > kStandNear || off < kWatchFrom ||
                      off > kWatchTo;
    // The player test comes first, so the character does not begin turning back while it is held;
    // it leaves kFace only when the turn is complete.
    if (away && obj_turn_toward(o, w->stand_yaw, kFaceRate) == 0) {
      o->sphere_flags = (o->sphere_flags & ~kSphere4) | kSphere8;
      set_mode(o, w, kWatch, kPaceIdle);
    }
    return;
  }
  if (from_stand(o, w) > kStandNear) game_flag_set(k14Away);
  // Unlike walk(), this route uses the whole parameter byte as the leg number, since set_mode has
  // already started the motion.
  const uint8_t leg = o->parameter;
  if (leg >= 3) return;
  const float x = k14Route[leg][0], z = k14Route[leg][1];
  obj_turn_toward_point(o, x, z, kRouteTurn);
  if (planar_distance(o, x, z) >= kRouteNear) return;
  o->parameter = uint8_t(leg + 1);
  // The collision bits change along the way: reaching the first point allows sphere pushing, and
  // reaching the second turns it off again and clears kNoFloor. Reaching the third ends the
  // character.
  if (o->parameter == 1) a->actor_flag_word &= ~kNoSpherePush;
  if (o->parameter == 2) a->actor_flag_word = (a->actor_flag_word & ~kNoFloor) | kNoSpherePush;
  if (o->parameter == 3) o->routine = kRoutineEnd;
}

}  // namespace

void npc0d_init(GameObject* o) {
  common_setup(o, kSphere4);
  MotionController* second = o->motion_links.motion_secondary.get();
  if (second != nullptr && o->model) motion_bind_model(second, o->model.get(), 0);
}
void npc0d_main(GameObject* o) {
  if (o->step == 0) {
    play_word(o, k0dMotion, kPlay);
    o->step = 1;
    // Returning here leaves the end test to a later frame, so it is not made in the frame that
    // starts the motion.
    return;
  }
  if (o->step != 1 || !motion_ended(o)) return;
  // loop_home tests for the motion's end again, so it has to run in the same frame as the test
  // above.
  loop_home(o);
  actor_of(o)->actor_flag_word |= kNoFloor;
  o->step = 2;
}

void npc0e_init(GameObject* o) {
  common_setup(o, o->sub == 1 ? kSphere8 : kSphere4);
  if (o->sub == 1) {
    hide_part(o, 9);
    hide_part(o, 10);
    play_word(o, 0xa08);
  } else {
    play_word(o, 0, kPlay);
  }
  talk_trigger_add(o);
}
void npc0e_main(GameObject* o) {
  if (o->sub == 1) {
    // The walk moves only in frames without a talk, so a conversation holds the leg and the route
    // continues from it afterwards.
    if (!talk(o, kTalk0e1)) walk(o, kRoute0e);
    return;
  }
  talk(o, kTalk0e0);
  loop_home(o);
}

void npc0f_init(GameObject* o) {
  common_setup(o, o->sub == 2 ? kSphere4 : kSphere8);
  if (o->sub == 0) hide_part(o, 12);
  if (o->sub == 1) hide_part(o, 11), hide_part(o, 12);
  if (o->sub == 2) hide_part(o, 11);
  constexpr uint32_t kStart[3] = {6, 12, 10};
  // The remainder keeps the index inside the table for any sub value.
  play_word(o, kStart[o->sub % 3], kPlay);
  talk_trigger_add(o);
}
void npc0f_main(GameObject* o) {
  switch (o->sub) {
    case 0:
      // While the event state is on, this variant neither talks nor walks, and its message is not
      // refreshed.
      if (stream_scene()) return;
      if (!talk(o, kTalk0f0)) walk(o, kRoute0f);
      return;
    case 1: {
      // talk() reports only whether a talk runs, so the step is compared before and after the call
      // to catch the one frame in which a talk closes and the end motion must start.
      const uint8_t before = o->step;
      talk(o, kTalk0f1);
      if (before == kTalkOpen && o->step == kTalkIdle) play_word(o, k0fSeatedEnd);
      const GameObject* p = obj_player();
      if (p != nullptr && npcfight::distance_to(o, p->position) < kAimNear) look_at_player(o);
      return;
    }
    default:
      talk(o, kTalk0f2);
      return;
  }
}

void npc10_init(GameObject* o) {
  common_setup(o, kSphere4);
  play_word(o, o->sub == 0 ? 0 : 1, kPlay);
  // Only variant 0 has a trigger; variant 1 just loops its motion and is turned to the player
  // through its partner's main routine.
  if (o->sub == 0) talk_trigger_add(o);
}
void npc10_main(GameObject* o) {
  loop_home(o);
  if (o->sub != 0) return;
  talk(o, kTalk10);
  if (o->step == kTalkIdle) return;
  look_at_player(o);
  // The second of the pair listens too.
  for (GameObject* other = obj_first(3); other != nullptr; other = obj_next())
    if (other != o && other->kind == o->kind && other->sub == 1) look_at_player(other);
}

void npc11_init(GameObject* o) {
  common_setup(o, kSphere4);
  play_word(o, o->sub == 0 ? 6 : 8, kPlayOnce);
  talk_trigger_add(o);
}
void npc11_main(GameObject* o) {
  actor_of(o)->actor_flag_word |= kNoFloor;
  switch (o->sub) {
    case 0:
      talk(o, kTalk110);
      return;
    case 1:
      // The walk needs flag 2577, the one passed in msg_111's question, and a talk byte of 0, so
      // the character does not leave while the trigger is still busy. The last point of the route
      // ends it.
      if (!talk(o, kTalk111) && talk_byte(o) == 0 && flag(k11Given)) walk(o, kRoute11);
      return;
    case 2:
      talk(o, kTalk112);
      return;
    default:
      talk(o, kTalk113);
      return;
  }
}

void npc12_init(GameObject* o) {
  common_setup(o, kSphere4);
  play_word(o, 0, kPlay);
  talk_trigger_add(o);
}
void npc12_main(GameObject* o) {
  actor_of(o)->actor_flag_word |= kNoFloor;
  talk(o, kTalk12);
  loop_home(o);
}

void npc14_init(GameObject* o) {
  common_setup(o, kSphere4);
  talk_trigger_add(o);
}
void npc14_main(GameObject* o) {
  TalkerWork* w = npc_talker_work(o);
  if (w == nullptr) return;
  uint8_t& talk_state = talk_byte(o);
  // The message is refreshed in every step after the start, not just when idle as in talk(). The
  // start step does it itself, once it knows the character stays.
  if (o->step != k14Start) say(o, msg_14(o));
  switch (o->step) {
    case k14Start:
      // If the flag is already set when the character starts, it ends at once instead of pacing
      // again.
      if (flag(k14Given)) {
        o->routine = kRoutineEnd;
        return;
      }
      play_word(o, 1, kPlay);
      w->mode = kPace;
      w->countdown = pace_countdown();
      w->stand_x = o->position.x;
      w->stand_z = o->position.z;
      say(o, msg_14(o));
      o->step = k14Pacing;
      return;
    case k14Pacing:
      if (talk_state == kTalkStarted) {
        game_flag_set(k14Met);
        // Leaving takes a talk begun after 2587 is set; the flag alone does not send the character
        // off.
        if (flag(k14Given) && !flag(k14Leaving)) game_flag_set(k14Leaving);
        w->countdown = pace_countdown();
        o->step = k14Talking;
        return;
      }
      pace_14(o, w);
      return;
    case k14Talking: {
      if (w->mode == kPace) {
        set_mode(o, w, kFace, kPaceTalk);
        play_word(o, kPaceTurn);
        return;
      }
      if (w->mode == kPause) {
        // A pause motion has to pass frame 9 before the turn may replace it; until then the talk
        // waits.
        if (uint32_t(npcfight::motion_frame(o)) <= kPauseReady) return;
        w->mode = kFace;
        play_word(o, kPaceTurn);
        return;
      }
      const GameObject* p = obj_player();
      if (p != nullptr && obj_turn_toward_point(o, p->position.x, p->position.z, kFaceRate) != 0)
        return;
      talk_state = kTalkReady;
      o->step = k14Open;
      return;
    }
    default:
      if (talk_state != 0) return;
      if (flag(k14Given)) {
        // kFace is the mode in which pace_14 waits for the player to move away, so the departure
        // has to begin from it. For place index 0 the stand yaw is replaced, which changes both
        // the direction it turns back to and the window tested there.
        w->mode = kFace;
        if (static_cast<ActorObject*>(o)->place_index == 0) w->stand_yaw = kFirstPlacedYaw;
      } else {
        o->position.x = w->stand_x;
        o->position.z = w->stand_z;
        // Holds the character at its stand point for 90 frames, after which pace_14 finds a mode
        // other than kPace and starts pacing.
        w->countdown = kAfterTalk;
        w->mode = kFace;
      }
      play_word(o, kPaceTalk + w->mode);
      o->step = k14Pacing;
      return;
  }
}
