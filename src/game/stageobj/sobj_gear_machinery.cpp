// Event machinery of class 5: the gear machine whose wheels spin up while its event runs and
// whose lamp lights and turns with it, the handle its flags turn, and the mechanism of nine
// keyframed pieces a persistent flag starts.
#include <algorithm>
#include <cmath>
#include <iterator>

#include "base/calc.h"
#include "base/rand.h"
#include "class/c_model.h"
#include "class/c_model_ops.h"
#include "diag/dbg_output.h"
#include "game/flow/progress.h"
#include "game/flow/state_words.h"
#include "game/object/collision_sphere.h"
#include "game/object/game_object.h"
#include "game/object/object_manager.h"
#include "game/stageobj/gear_machinery.h"
#include "game/stageobj/model_parts.h"
#include "game/stageobj/shatter.h"
#include "game/stageobj/stage_kinds.h"

namespace {

// Drives six kinds of stage object, each through an init and a per-frame main that a small run
// function hands to sobj_kind_run. Numbered game flags start the motion and, for several kinds,
// jump it to its end pose. The gear machine creates the lamp, which finds its machine through its
// owner and copies a wheel's angle. The keyframed mechanism plays constant key tables, while
// planks and floats move joints cut loose from their parent. Angle changes go into the joint's
// angles first and reach its matrix through rebuild.
constexpr uint32_t kModelUnlit = 0x4;
// The first flag lets wheels and lamp advance, the second jumps them to their end values. The same
// numbers serve other kinds here: 3074 also finishes the handles and releases the planks, and both
// are finish flags of the mechanism, so changing one means checking those uses too.
constexpr uint32_t kFlagRuns = 3073, kFlagFull = 3074;

void lit_init(GameObject* o) {
  sobj_standard_init(o);
  if (Model* m = o->model.get()) model_reset_light_colours(m);
}
// Gives null for a missing model as well as for an index past the last joint, so callers test one
// result. The plank loops skip that test in places because plank_joints already bounds their
// index.
ModelJoint* joint_of(GameObject* o, uint32_t j) {
  Model* m = o->model.get();
  return m != nullptr && j < m->joint_count ? model_joint(m, j) : nullptr;
}
void rebuild(ModelJoint* j) {
  // The translation row is saved and put back around the rotation call, so a joint keeps its place
  // whatever that call leaves in the row.
  const Vec4 at = j->local.row[3];
  // The mask brings negative or grown angles into one turn of 4096 units: -16 becomes 4080.
  calc_rot_matrix3_xyz(j->local,
                       AngleVec{int16_t(j->angles[0] & 0xfff), int16_t(j->angles[1] & 0xfff),
                                int16_t(j->angles[2] & 0xfff)});
  j->local.row[3] = at;
}

// The machine of `number` 0 or 1 that a visit after its event finds running.
bool machine_ran(const GameObject* o) {
  return (o->number == 0 && game_flag_test(305)) || (o->number == 1 && game_flag_test(458));
}

// ---- Gear machine 0x49 ----
struct Wheel {
  // Speeds are angle units per frame, and the step must carry the sign of its top speed, since
  // gear_main compares sizes without sign. The three wheels reach their tops together after about
  // 800 frames: 16 / 0.02 and 32 / 0.04.
  float accel, top;
};
constexpr Wheel kWheels[3] = {{0.02f, 16.0f}, {-0.04f, -32.0f}, {0.02f, 16.0f}};

GearWork* gear_of(GameObject* o) { return reinterpret_cast<GearWork*>(o->extra_work.get()); }

void gear_init(GameObject* o) {
  lit_init(o);
  sobj_model_flag(o, kModelUnlit, false);
  const bool ran = machine_ran(o);
  // Raising the run flag here lets gear_main and lamp_main work on a later visit, when the event
  // itself no longer sets it. The wheels then begin at top speed instead of spinning up again.
  if (ran) game_flag_set(kFlagRuns);
  if (GearWork* w = gear_of(o))
    for (int i = 0; i < 3; ++i) w->spin[i] = ran ? kWheels[i].top : 0.0f;
  sobj5_57_create_for(o);
}
void gear_main(GameObject* o) {
  GearWork* w = gear_of(o);
  if (w == nullptr || !game_flag_test(kFlagRuns)) return;
  for (int i = 0; i < 3; ++i) {
    const Wheel& wheel = kWheels[i];
    float& spin = w->spin[i];
    spin += wheel.accel;
    if (std::fabs(spin) > std::fabs(wheel.top)) spin = wheel.top;
    if (game_flag_test(kFlagFull)) spin = wheel.top;
    if (ModelJoint* j = joint_of(o, uint32_t(i + 1))) {
      // The cast drops the fraction, so a wheel stands still until its speed reaches one unit:
      // about 50 frames at a step of 0.02, about 25 at 0.04. Wheel i turns joint i + 1. Wrapping
      // of the 16-bit angle does no harm because 65536 is a whole number of 4096-unit turns.
      j->angles[1] = int16_t(j->angles[1] + int32_t(spin));
      rebuild(j);
    }
  }
}

// ---- Lamp 0x57 ----
constexpr float kLampLit = 152.0f, kLampStep = 0.5f, kLampHeight = 250.0f;
// The lamp follows joint 2 of the machine, which is the second entry of kWheels and so the one
// that turns backwards, at up to 32 units a frame.
constexpr uint32_t kLampPart = 0, kParentWheel = 2;

GearLampWork* lamp_of(GameObject* o) {
  return reinterpret_cast<GearLampWork*>(o->extra_work.get());
}
// The machine the lamp belongs to, while it is there.
GameObject* lamp_machine(const GameObject* o) {
  GameObject* parent = o->owner.get();
  return obj_is_valid(parent) ? parent : nullptr;
}
// The work keeps the value with its fraction while the part gets the whole number. With steps of
// 0.5 the painted grey changes every second frame; reading it back from the part would lose the
// half steps.
void lamp_colour(GameObject* o, float value) {
  if (GearLampWork* w = lamp_of(o)) w->colour = value;
  Model* m = o->model.get();
  if (m == nullptr || kLampPart >= m->part_count) return;
  const auto c = uint32_t(value);
  model_part_set_colour(m, kLampPart, c, c, c);
}

void lamp_init(GameObject* o) {
  lit_init(o);
  sobj_model_flag(o, kModelUnlit, false);
  // Without a machine the lamp is left unplaced, and lamp_main then moves it out of its main
  // routine. With one, the lamp hangs 250 units above it and starts lit or dark by the same test
  // the wheels use.
  const GameObject* machine = lamp_machine(o);
  if (machine == nullptr) return;
  o->position =
      Vec4{machine->position.x, machine->position.y + kLampHeight, machine->position.z, 1.0f};
  lamp_colour(o, machine_ran(machine) ? kLampLit : 0.0f);
}
void lamp_main(GameObject* o) {
  GameObject* machine = lamp_machine(o);
  // A machine that is gone counts as ended.
  if (machine == nullptr || machine->routine == kRoutineFree) {
    ++o->routine;
    return;
  }
  GearLampWork* w = lamp_of(o);
  if (w == nullptr || !game_flag_test(kFlagRuns)) return;
  float colour = w->colour + kLampStep;
  // From dark to 152 in steps of 0.5 takes 304 frames unless the full flag cuts the climb short.
  if (colour > kLampLit || game_flag_test(kFlagFull)) colour = kLampLit;
  lamp_colour(o, colour);
  ModelJoint* j = joint_of(o, 0);
  const ModelJoint* wheel = joint_of(machine, kParentWheel);
  if (j != nullptr && wheel != nullptr) {
    j->angles[1] = wheel->angles[1];
    rebuild(j);
  }
}

// ---- Handle 0x4a ----
constexpr int16_t kHandle0Turned = 3712, kHandle1Turned = 384, kHandle1Step = 8;
constexpr uint32_t kFlagHandleTurns = 3076;

// On a visit after the event the handle takes its turned angle at once, and state 1 makes
// handle_main return straight away. The two angles are mirror images: 3712 is 4096 - 384.
void handle_init(GameObject* o) {
  lit_init(o);
  if (o->number == 0 && game_flag_test(305)) {
    o->angles.z = kHandle0Turned;
    o->state = 1;
  } else if (o->number == 1 && game_flag_test(458)) {
    o->angles.z = kHandle1Turned;
    o->state = 1;
  }
}
// Handle 0 has no steps of its own here: it waits for the full flag and then takes its end angle.
// Handle 1 turns 8 units a frame while its flag is up, 48 frames from 0 to 384, and the full flag
// finishes it early.
void handle_main(GameObject* o) {
  if (o->state != 0) return;
  if (o->number == 0) {
    if (!game_flag_test(kFlagFull)) return;
    o->angles.z = kHandle0Turned;
    if (ModelJoint* j = joint_of(o, 0)) {
      // The object's own angle now holds the end pose, so the joint's third angle goes back to 0
      // and its matrix is rebuilt to match.
      j->angles[2] = 0;
      rebuild(j);
    }
    o->state = 1;
  } else if (o->number == 1) {
    if (game_flag_test(kFlagHandleTurns) && o->angles.z < kHandle1Turned)
      o->angles.z = int16_t(std::min<int32_t>(o->angles.z + kHandle1Step, kHandle1Turned));
    if (game_flag_test(kFlagFull)) {
      o->angles.z = kHandle1Turned;
      o->state = 1;
    }
  }
}

// ---- Keyframed mechanism 0x4b ----
constexpr uint16_t kStartFlags[5] = {519, 525, 526, 527, 528};
constexpr uint32_t kPieces = 9;
// The low 14 bits of a key's frames field are its length; the mask keeps the two top bits out of
// the count.
constexpr uint16_t kFrameMask = 0x3fff;

// Our art data: each piece swings and settles; the last one rocks for ever.
constexpr MechanismKey key(uint16_t frames, int16_t ax, int16_t ay, int16_t az, float mx = 0,
                           float my = 0, float mz = 0) {
  // Angles and moves are totals for the whole key, which joint_step spreads over its frames.
  return MechanismKey{frames, {ax, ay, az}, {}, {mx, my, mz}, 1.0f};
}
constexpr MechanismKey kStop = key(kKeyStop, 0, 0, 0);
constexpr MechanismKey kT1[] = {key(24, 64, 0, 0), key(24, -32, 0, 0), kStop};
constexpr MechanismKey kT2[] = {key(20, 0, 48, 0, 0, 12, 0), key(30, 0, -16, 0), kStop};
constexpr MechanismKey kT3[] = {key(16, 0, 0, 96), key(16, 0, 0, -40, 4, 0, 0), kStop};
constexpr MechanismKey kT4[] = {key(30, 32, 32, 0, 0, -20, 0), kStop};
constexpr MechanismKey kT5[] = {key(12, -48, 0, 0), key(12, 24, 0, 0, 0, 0, 6), kStop};
constexpr MechanismKey kT6[] = {key(40, 0, 128, 0), kStop};
constexpr MechanismKey kT7[] = {key(18, 0, 0, -64, -8, 0, 0), key(18, 0, 0, 32), kStop};
constexpr MechanismKey kT8[] = {key(25, 16, 0, 16, 0, 10, 0), key(25, -16, 0, -16), kStop};
// The two swings cancel, 32 and then -32, so the loop comes back to its starting angle without
// drift. Its last entry is not a pose: it holds the jump distance in its first angle.
constexpr MechanismKey kT9[] = {key(16, 0, 32, 0), key(16, 0, -32, 0), key(kKeyJump, 0, 0, 0),
                                key(0, -3, 0, 0)};
struct KeyTable {
  const MechanismKey* keys;
  uint32_t count;
};
template <size_t N>
constexpr KeyTable table(const MechanismKey (&k)[N]) {
  // N comes from the array itself, so a table's count follows its keys when some are added or
  // removed.
  return {k, N};
}
constexpr KeyTable kTables[kPieces] = {table(kT1), table(kT2), table(kT3), table(kT4), table(kT5),
                                       table(kT6), table(kT7), table(kT8), table(kT9)};

// The work block is read as an array, one entry for each of the nine pieces, so it must have room
// for kPieces of them.
KeyedJoint* keyed_of(GameObject* o) { return reinterpret_cast<KeyedJoint*>(o->extra_work.get()); }

// Part 0 shows the mechanism at rest and parts 1 to 9 show the moving pieces; one call switches
// both, so the two looks are not drawn over each other.
void mechanism_look(GameObject* o, bool pieces) {
  Model* m = o->model.get();
  npc_part_show(m, 0, !pieces);
  for (uint32_t p = 1; p <= kPieces; ++p) npc_part_show(m, p, pieces);
}

// The key that follows key i, through any jump; the table's length when there is none.
uint32_t next_key(const KeyTable& t, uint32_t i) {
  uint32_t next = i + 1;
  for (uint32_t hops = 0; next < t.count && (t.keys[next].frames & kKeyJump); ++hops) {
    // A jump without a following entry, or a ring of jumps that leads nowhere, ends as the table's
    // length. joint_step takes that index as finished and leaves the piece alone.
    if (next + 1 >= t.count || hops > t.count) return t.count;
    // The distance counts from the entry that holds it, not from the jump key. In kT9 the jump is
    // key 2 and its distance -3 is in key 3, so 3 - 3 leads back to key 0.
    const int32_t to = int32_t(next + 1) + t.keys[next + 1].angle[0];
    next = to >= 0 ? uint32_t(to) : t.count;
  }
  return next;
}

void joint_apply(ModelJoint* j, const KeyedJoint& k, const float move[3]) {
  // The exact angles stay in k.angle and the joint gets a truncated copy. A key of 64 units over
  // 24 frames adds 2.67 a frame, and the lost fractions do not pile up.
  for (int c = 0; c < 3; ++c) j->angles[c] = int16_t(int32_t(k.angle[c]));
  rebuild(j);
  j->local.row[3] = Vec4{move[0], move[1], move[2], 1.0f};
}

void joint_step(GameObject* o, uint32_t piece, KeyedJoint& k) {
  const KeyTable& t = kTables[piece];
  ModelJoint* j = joint_of(o, piece + 1);
  if (j == nullptr || k.key >= t.count) return;
  const MechanismKey& key = t.keys[k.key];
  if (key.frames & kKeyStop) return;
  const uint16_t frames = key.frames & kFrameMask;
  // The call after the last frame of a key only moves on to the next one, so a 24-frame key lasts
  // 25 calls. A length of 0 fails this test on its first call, which also keeps the divisions
  // below from dividing by zero.
  if (++k.frame <= frames) {
    for (int c = 0; c < 3; ++c) k.angle[c] += float(key.angle[c]) / float(frames);
    const Vec4 at = j->local.row[3];
    const float move[3] = {at.x + key.move[0] / frames, at.y + key.move[1] / frames,
                           at.z + key.move[2] / frames};
    joint_apply(j, k, move);
    return;
  }
  k.key = uint16_t(next_key(t, k.key));
  k.frame = 0;
}

// Rest plus every key in table order up to the stop key or the table's end; jumps are not
// followed, so a looping table ends too.
void joint_final(GameObject* o, uint32_t piece, KeyedJoint& k) {
  const KeyTable& t = kTables[piece];
  ModelJoint* j = joint_of(o, piece + 1);
  if (j == nullptr) return;
  // Starting from the stored rest rather than the present place makes the end pose the same
  // however many frames have played. Piece 1 ends at 64 - 32 = 32 units.
  float move[3] = {k.rest[0], k.rest[1], k.rest[2]};
  for (float& a : k.angle) a = 0.0f;
  for (uint32_t i = 0; i < t.count; ++i) {
    const MechanismKey& key = t.keys[i];
    if (key.frames & kKeyStop) break;
    if (key.frames & kKeyJump) {
      ++i;  // and the key that holds its count
      continue;
    }
    for (int c = 0; c < 3; ++c) {
      k.angle[c] += float(key.angle[c]);
      move[c] += key.move[c];
    }
  }
  joint_apply(j, k, move);
}

void mechanism_init(GameObject* o) {
  lit_init(o);
  sobj_model_flag(o, kModelUnlit, true);
  o->step = 0;
  mechanism_look(o, false);
  KeyedJoint* keyed = keyed_of(o);
  if (keyed == nullptr) return;
  for (uint32_t p = 0; p < kPieces; ++p) {
    keyed[p] = KeyedJoint{};
    // The rest position has to be read before any key plays, because joint_step adds its moves to
    // the joint's matrix itself and the starting place is then lost.
    if (const ModelJoint* j = joint_of(o, p + 1))
      for (int c = 0; c < 3; ++c) keyed[p].rest[c] = (&j->local.row[3].x)[c];
  }
}
void mechanism_main(GameObject* o) {
  KeyedJoint* keyed = keyed_of(o);
  if (keyed == nullptr) return;
  switch (o->state) {
    case 0:
      if (o->number >= std::size(kStartFlags)) {
        DbgReportOnce("sobj5_4b", __LINE__);  // a number past the start flags starts never
        return;
      }
      if (game_flag_test(kStartFlags[o->number])) {
        o->state = 1;
        mechanism_look(o, true);
      }
      break;
    case 1: {
      // Numbers 1 and 2 have finish flags of their own, and the other numbers share 3073.
      const uint32_t finish = o->number == 1 ? 3074 : o->number == 2 ? 3075 : 3073;
      if (game_flag_test(finish)) {
        o->state = 2;
        for (uint32_t p = 0; p < kPieces; ++p) joint_final(o, p, keyed[p]);
      } else {
        for (uint32_t p = 0; p < kPieces; ++p) joint_step(o, p, keyed[p]);
      }
      break;
    }
    default:
      for (uint32_t p = 0; p < kPieces; ++p) joint_step(o, p, keyed[p]);
      break;
  }
}

// ---- Planks 0x4d ----
constexpr uint32_t kStoryPlanksGone = 462, kFlagPlanksGo = 3074;
constexpr uint8_t kBobJoints[5] = {3, 6, 9, 11, 28};
constexpr uint8_t kBobTop = 60;
// The rate is a full circle over 60 frames. Phase 0 gives sin(-pi) and phase 60 sin(pi), both
// zero, so the wrap shows no jump; at phase 15 a plank is at its lowest, 0.5 below its base.
constexpr float kBobHeight = 0.5f, kBobRate = 0.10471976f, kPi = 3.14159265f;
constexpr uint32_t kTumbleFrame = 350;
constexpr float kTumbleGain = 0.02f, kTumbleTop = 0.5f;

PlankWork* planks_of(GameObject* o) { return reinterpret_cast<PlankWork*>(o->extra_work.get()); }
uint32_t plank_joints(const GameObject* o) {
  const Model* m = o->model.get();
  // The cap keeps the loops that index w->tumble within kPlankJoints entries even for a model with
  // more joints.
  return m ? std::min<uint32_t>(m->joint_count, kPlankJoints) : 0;
}

void planks_init(GameObject* o) {
  // Once the story flag is set the object ends before any model or collision setup.
  if (game_flag_test(kStoryPlanksGone)) {
    o->routine = kRoutineEnd;
    return;
  }
  lit_init(o);
  sobj_model_flag(o, kModelUnlit, false);
  Vec4 size{150, 300, 400, 0};
  const Vec4 offset{-50, -100, 0, 0};
  collision_sphere_add(o, &size, nullptr, &offset);
  o->sphere_flags = (o->sphere_flags & ~0x2u) | 0x44u;
  PlankWork* w = planks_of(o);
  for (uint32_t i = 1; i < plank_joints(o); ++i) {
    ModelJoint* j = joint_of(o, i);
    sobj_joint_mode(o->model.get(), i, kJointModePosed);
    // With no parent matrix the joint no longer follows the object, so the object's position and
    // angles are added into it once. From here on each plank drifts by itself in world space.
    j->parent_matrix = 0;
    j->local.row[3].x += o->position.x;
    j->local.row[3].y += o->position.y;
    j->local.row[3].z += o->position.z;
    j->angles[0] = int16_t(j->angles[0] + o->angles.x);
    j->angles[1] = int16_t(j->angles[1] + o->angles.y);
    j->angles[2] = int16_t(j->angles[2] + o->angles.z);
    rebuild(j);
  }
  if (w == nullptr) return;
  for (uint32_t b = 0; b < std::size(kBobJoints); ++b) {
    const ModelJoint* j = joint_of(o, kBobJoints[b]);
    // Read after the loop above has added the object's height; taken earlier, the bobbing would
    // drop the planks back to their local height.
    w->bob[b].base_y = j ? j->local.row[3].y : 0.0f;
    // A random start between 0 and 31 keeps the five planks from bobbing in step.
    w->bob[b].phase = uint8_t(shatter_draw(1) & 31);
  }
}
void planks_main(GameObject* o) {
  PlankWork* w = planks_of(o);
  if (w == nullptr) return;
  if (o->state == 0) {
    for (uint32_t b = 0; b < std::size(kBobJoints); ++b) {
      PlankBob& bob = w->bob[b];
      if (++bob.phase > kBobTop) bob.phase = 0;
      if (ModelJoint* j = joint_of(o, kBobJoints[b]))
        j->local.row[3].y = bob.base_y + kBobHeight * std::sin(float(bob.phase) * kBobRate - kPi);
    }
    // The collision goes at once, but each plank waits by its place along x. One 170 units below
    // the object's x has no delay; one at +130 waits (130 + 170) / 3 = 100 frames.
    if (game_flag_test(kFlagPlanksGo)) {
      o->state = 1;
      collision_spheres_clear(o);
      for (uint32_t i = 1; i < plank_joints(o); ++i)
        w->tumble[i] =
            PlankTumble{0.0f, (joint_of(o, i)->local.row[3].x - o->position.x + 170.0f) / 3.0f};
    }
  } else if (o->state == 1) {
    const uint32_t frame = stage_obj_event_clock();
    for (uint32_t i = 1; frame > kTumbleFrame && i < plank_joints(o); ++i) {
      PlankTumble& t = w->tumble[i];
      // The delay counts from frame 350 of the event clock, so a plank with delay 100 first moves
      // on frame 451. Its speed then climbs by 0.02 a frame and reaches 0.5 after about 25 frames.
      if (!(t.delay + float(kTumbleFrame) < float(frame))) continue;
      t.speed = std::min(t.speed + kTumbleGain, kTumbleTop);
      ModelJoint* j = joint_of(o, i);
      j->local.row[3].x += t.speed;
      // Even joints turn by -2 and odd ones by 1, so neighbouring planks tumble apart.
      j->angles[1] = int16_t(j->angles[1] + (i % 2 == 0 ? -2 : 1));
      j->angles[2] = int16_t(j->angles[2] - 1);
      rebuild(j);
    }
  }
  // Outside the scene that shows them tumbling, the planks are gone once it has passed.
  if (game_flag_test(kFlagPlanksGo) && !(state_word_a() & kSAEventRuns)) ++o->routine;
}

// ---- Floats 0x4e ----
constexpr float kFloatSpeeds[8] = {1.7f, 1.8f, 1.7f, 1.9f, 2.0f, 1.6f, 2.2f, 2.1f};
constexpr uint32_t kStoryFloatsFar = 291;
constexpr float kFloatSink = 0.2f, kFloatSinkReach = 400.0f, kFloatDepth = 140.0f;
constexpr int16_t kFloatTurn = 8;

struct FloatRange {
  float base, spread, limit;
};
FloatRange float_range() {
  return game_flag_test(kStoryFloatsFar) ? FloatRange{10400, 3600, 14000}
                                         : FloatRange{8400, 1600, 10000};
}
float signed_fraction(float size) {
  // Two random draws: the size first, then one bit for the sign.
  const float f = float(rand_real2()) * size;
  return (shatter_draw(1) & 1) ? f : -f;
}

void floats_init(GameObject* o) {
  lit_init(o);
  sobj_model_flag(o, kModelUnlit, false);
  const FloatRange r = float_range();
  for (uint32_t i = 1; i <= 8; ++i) {
    ModelJoint* j = joint_of(o, i);
    // Joints are numbered without gaps, so the first missing one means the higher ones are missing
    // too.
    if (j == nullptr) break;
    sobj_joint_mode(o->model.get(), i, kJointModePosed);
    j->parent_matrix = 0;
    j->local.row[3] = Vec4{r.base + signed_fraction(r.spread), o->position.y,
                           o->position.z + signed_fraction(kFloatDepth), 1.0f};
    j->angles[0] = int16_t(shatter_draw(1) & 1023);
    j->angles[1] = int16_t(shatter_draw(1) & 4095);
    rebuild(j);
  }
}
void floats_main(GameObject* o) {
  const FloatRange r = float_range();
  for (uint32_t i = 1; i <= 8; ++i) {
    ModelJoint* j = joint_of(o, i);
    if (j == nullptr) break;
    Vec4& at = j->local.row[3];
    at.x += kFloatSpeeds[i - 1];
    j->angles[1] = int16_t(j->angles[1] + kFloatTurn);
    if (at.x > r.limit) {
      // A float past the limit restarts upstream, between 6500 and 6700 with either range, since
      // base minus the distance to the limit is 6800 in both. The random part keeps the floats
      // from returning in a row.
      at.x = r.base - (r.limit - r.base) - 200.0f * float(rand_real2()) - 100.0f;
      at.z = o->position.z + signed_fraction(kFloatDepth);
    }
    // Over the last 400 units a float sinks 0.2 a frame. Elsewhere its height is set to the
    // object's, which also lifts it again after the restart.
    if (at.x > r.limit - kFloatSinkReach)
      at.y -= kFloatSink;
    else
      at.y = o->position.y;
    rebuild(j);
  }
}

}  // namespace

// Joints count from 1 here, as in the model, while the tables count from 0. An unknown joint gives
// null and a count of 0; the caller may pass no count pointer.
const MechanismKey* sobj5_4b_keys(uint32_t joint, uint32_t* count) {
  if (joint < 1 || joint > kPieces) {
    if (count) *count = 0;
    return nullptr;
  }
  if (count) *count = kTables[joint - 1].count;
  return kTables[joint - 1].keys;
}

void sobj5_49_run(GameObject* o) { sobj_kind_run(o, gear_init, gear_main); }
void sobj5_57_run(GameObject* o) { sobj_kind_run(o, lamp_init, lamp_main); }
void sobj5_4a_run(GameObject* o) { sobj_kind_run(o, handle_init, handle_main); }
void sobj5_4b_run(GameObject* o) { sobj_kind_run(o, mechanism_init, mechanism_main); }
void sobj5_4d_run(GameObject* o) { sobj_kind_run(o, planks_init, planks_main); }
void sobj5_4e_run(GameObject* o) { sobj_kind_run(o, floats_init, floats_main); }

GameObject* sobj5_57_create_for(GameObject* owner) {
  GameObject* o = obj_create({5, 0x57, 0, 1, 0, 0, kCreateBuildModel});
  // The owner must be in place before lamp_init runs, because the lamp takes its position and
  // first colour from it.
  if (o != nullptr) o->owner = owner;
  return o;
}
