// The piston room of stage 7: the pistons (class-5 kind 0xce), whose place on their axis follows
// a phase that key curves or a free run drive, and the two-joint mechanism (0xd0) that key curves
// turn; and the key curves both follow.
#include <cmath>

#include "base/calc.h"
#include "class/c_model.h"
#include "class/c_model_ops.h"
#include "game/flow/progress.h"
#include "game/flow/state_words.h"
#include "game/object/collision_sphere.h"
#include "game/object/game_object.h"
#include "game/object/hit_volume.h"
#include "game/object/object_code.h"
#include "game/part/part.h"
#include "game/sound/sound_services.h"
#include "game/stageobj/machinery7_kinds.h"
#include "game/stageobj/model_parts.h"
#include "game/stageobj/set_piece_kinds.h"
#include "game/stageobj/shatter.h"
#include "game/stageobj/stage_kinds.h"

// Cubic Hermite blend from the cursor's row to the next. Slopes are per frame, so both are scaled
// by the row's length to match t, which runs from 0 towards 1. A table must end in a row whose
// frames are 0 or less: that row returns early, before a row behind it is read.
float key_curve_value(const KeyCurveRow* rows, const KeyCurveCursor& at) {
  const KeyCurveRow& a = rows[at.row];
  if (a.frames <= 0) return a.value;
  const KeyCurveRow& b = rows[at.row + 1];
  const float t = float(at.frame) / float(a.frames);
  const float t2 = t * t, t3 = t2 * t;
  const float m0 = a.slope * float(a.frames), m1 = b.slope * float(a.frames);
  return (2 * t3 - 3 * t2 + 1) * a.value + (t3 - 2 * t2 + t) * m0 + (-2 * t3 + 3 * t2) * b.value +
         (t3 - t2) * m1;
}

// The value is read before the cursor moves, so the first call after a restart gives the first row
// exactly. In kCurveA calls 1 to 180 cover frames 0 to 179 and call 181 gives 10240. On the
// closing row, with frames of -1, the cursor stays and the value holds.
float key_curve_step(const KeyCurveRow* rows, KeyCurveCursor& at) {
  at.value = key_curve_value(rows, at);
  if (rows[at.row].frames > 0 && ++at.frame >= rows[at.row].frames) {
    ++at.row;
    at.frame = 0;
  }
  return at.value;
}

// Curve values run on past a full turn and are folded back here: 10240, two and a half turns,
// becomes 2048. fmod keeps the sign, so a negative value would give a negative phase.
int32_t key_curve_phase(float value) { return int32_t(std::fmod(value, 4096.0f)); }

// At phase 1024 the sine is 1 and a horizontal pair stands closest, at 300 and 500; at 3072 it is
// widest, at 180 and 620. The two sides mirror each other only while they share a phase.
float piston_position(uint8_t number, int32_t phase) {
  const float s = calc_sin(phase);
  const bool odd = (number & 1) != 0;
  if ((number & 4) == 0) return odd ? 300.0f + 60.0f * (s - 1.0f) : 500.0f + 60.0f * (1.0f - s);
  return odd ? 220.0f + 35.0f * (s - 1.0f) : 420.0f + 35.0f * (1.0f - s);
}

namespace {

constexpr uint32_t kModelDepthOff = 0x8;
constexpr uint32_t kSphereNoPush = 0x2, kPistonSphere = 0x444;
constexpr uint32_t kFlagRoomSeen = 455, kFlagRoomRuns = 483;
constexpr uint32_t kFlagPark = 3073, kFlagReset = 3075;
constexpr uint8_t kCrushKind = 0x76;
constexpr int32_t kTurn = 4096, kCrushFrom = 0, kCrushTo = 1024, kSoundAt = 1024;

// Rows hold value, slope per frame and frames to the next row. This curve climbs two and a half
// turns in 180 frames, rests at phase 2048 and settles at 10754, phase 2562.
constexpr KeyCurveRow kCurveA[] = {
    {0, 180, 180}, {10240, 0, 58}, {10240, 0, 2}, {10260, 20, 120}, {10754, 0, -1}};
constexpr KeyCurveRow kCurveB[] = {
    {2048, 180, 180}, {12288, 0, 58}, {12288, 0, 2}, {12268, -20, 120}, {11774, 0, -1}};
// Holds phase 2558 for 320 + 180 frames, then gathers speed to 90 a frame and keeps it: 11264 +
// 100 * 90 = 20264. The free run that placed_step starts on kFlagPark uses the same 90.
constexpr KeyCurveRow kCurveC[] = {
    {2558, 0, 320}, {2558, 0, 180}, {11264, 90, 100}, {20264, 90, -1}};
constexpr KeyCurveRow kCurveD[] = {
    {3586, 0, 320}, {3586, 0, 180}, {13312, 90, 100}, {22312, 90, -1}};
constexpr uint32_t kSounds[6] = {0, 0xce05, 0x100ce05, 0x200ce05, 0x300ce05, 0x300ce05};

PistonWork* piston(GameObject* o) { return reinterpret_cast<PistonWork*>(o->extra_work.get()); }
// Bits of number: 1 picks the side, 2 the group, 4 the axis, 8 the set. Number 13 is 8 + 4 + 1:
// placed, vertical, first group, odd side.
bool vertical(const GameObject* o) { return (o->number & 4) != 0; }
bool placed(const GameObject* o) { return (o->number & 8) != 0; }
// Numbers 2, 3, 6, 7 and 10, 11, 14, 15: the second group of each set.
bool second_group(const GameObject* o) { return (o->number & 2) != 0; }
const KeyCurveRow* curve_of(const GameObject* o) {
  if (placed(o)) return second_group(o) ? kCurveD : kCurveC;
  return second_group(o) ? kCurveB : kCurveA;
}
uint16_t key(GameObject* o, int i) { return static_cast<ActorObject*>(o)->trigger_keys[i]; }
bool near(float a, float b) { return std::fabs(a - b) <= 10.0f; }

// The crushing volume while it is still the part made for the piston.
GameObject* crusher(GameObject* o) {
  GameObject* c = o->children[0].get();
  return set_piece_same(c, 4, kCrushKind) ? c : nullptr;
}

void piston_frame(GameObject* o) {
  if (o->countdown != 0)
    hit_volume_deactivate_all(o);
  else
    hit_volume_activate_all(o);
  if (!vertical(o)) hit_volume_update(o);
}

void curve_restart(PistonWork* w) { w->curve = KeyCurveCursor{}; }
void follow_curve(GameObject* o, PistonWork* w) {
  w->phase = key_curve_phase(key_curve_step(curve_of(o), w->curve));
}
void run_free(PistonWork* w, int32_t speed, int32_t from) {
  w->speed = speed;
  w->phase = from;
}

void piston_init(GameObject* o) {
  PistonWork* w = piston(o);
  set_piece_init(o);
  o->frame_hook = obj_code_register(piston_frame);
  Model* m = o->model.get();
  if (m != nullptr) {
    model_show_only_group(m, 0);
    if (m->part_count > 0) model_part_set_colour(m, 0, 60, 60, 60);
  }
  if (w == nullptr) return;
  const bool odd = (o->number & 1) != 0;
  if (vertical(o)) {
    const bool at_wall = o->position.x == 200.0f;
    if (at_wall) o->angles.x = 2048;
    o->angles.z = 1024;
    sobj_model_flag(o, kModelDepthOff, true);
    npc_part_show(m, 0, false);
    w->phase = (o->number & 7) < 6 ? 2048 : 0;
    if (odd && at_wall)
      w->sound_mode = near(o->position.z, 350.0f) ? 4 : near(o->position.z, 750.0f) ? 5 : 0;
  } else {
    const uint16_t size = key(o, 2);
    const Vec4 offset{0.0f, -50.0f, 0.0f, 1.0f};
    if (size <= 2) {
      Vec4 s = size == 0 ? Vec4{130.0f, 90.0f, 20.0f, 1.0f} : Vec4{150.0f, 90.0f, 40.0f, 1.0f};
      collision_sphere_add(o, &s, nullptr, &offset);
    }
    o->sphere_flags = (o->sphere_flags & ~kSphereNoPush) | kPistonSphere;
    // Without its crushing volume the piston still moves.
    if (PartObject* c = part_create(o, kCrushKind, 0, 1, 0, 0, 0)) {
      c->part_key = 0;
      c->angles.y = odd ? 0 : 2048;
      o->children[0] = c;
    }
    w->phase = (o->number & 7) < 2 ? 2048 : 0;
    if (odd) w->sound_mode = near(o->position.z, 550.0f) ? 1 : near(o->position.z, 950.0f) ? 2 : 3;
  }
}

// A placed piston plays its curve while it waits, rewinds and replays it when kFlagRoomRuns
// appears, and on kFlagPark changes to a free run with the groups half a turn apart. If
// kFlagRoomRuns is already set in state 0, it skips the curve and runs at 80 from the phase
// piston_init chose.
void placed_step(GameObject* o, PistonWork* w) {
  switch (o->state) {
    case 0:
      if (game_flag_test(kFlagRoomRuns)) {
        w->speed = 80;
        o->state = 3;
        break;
      }
      curve_restart(w);
      follow_curve(o, w);
      o->state = 1;
      break;
    case 1:
      if (game_flag_test(kFlagRoomRuns)) {
        curve_restart(w);
        o->state = 2;
      }
      follow_curve(o, w);
      break;
    case 2:
      if (game_flag_test(kFlagPark)) {
        run_free(w, 90, second_group(o) ? 2048 : 0);
        o->state = 3;
        break;
      }
      follow_curve(o, w);
      break;
    default:
      w->phase = (w->phase + w->speed) % kTurn;
      break;
  }
}

// Both phases lie 514 away from 3072, so the sine is about -0.7 for either group and they park
// equally far back: horizontal pistons near 198 and 602.
int32_t parked_phase(const GameObject* o) { return second_group(o) ? 3586 : 2558; }
void room_step(GameObject* o, PistonWork* w) {
  switch (o->state) {
    case 0:
      if (game_flag_test(kFlagRoomSeen)) {
        w->phase = parked_phase(o);
        o->state = 4;
      } else {
        run_free(w, 180, second_group(o) ? 2048 : 0);
        o->state = 1;
      }
      break;
    case 1:
      w->phase = (w->phase + w->speed) % kTurn;
      // Both flags can be set in one frame; the parked phase is written last and wins. The reset
      // reads the curve without stepping it, so state 2 still begins at frame 0.
      if (game_flag_test(kFlagReset)) {
        curve_restart(w);
        w->phase = key_curve_phase(key_curve_value(curve_of(o), w->curve));
        o->state = 2;
      }
      if (game_flag_test(kFlagPark)) {
        curve_restart(w);
        w->phase = parked_phase(o);
        o->state = 2;
      }
      break;
    case 2:
    case 3:
      follow_curve(o, w);
      // Parking takes two frames with the flag set, 2 to 3 and 3 to 4, each overwriting the
      // curve's phase. State 4 then leaves the phase alone.
      if (game_flag_test(kFlagPark)) {
        w->phase = parked_phase(o);
        ++o->state;
      }
      break;
    default:
      break;
  }
}

void piston_sound(GameObject* o, PistonWork* w) {
  if (w->sound_mode == 0 || (state_word_a() & kSAEventRuns) != 0) return;
  // The window is as wide as one step, so a free run hits it once a turn: at speed 180 from phase
  // 0 it spans 934 to 1113 and only 1080 falls inside. Following a curve does not change speed, so
  // the window keeps its last width.
  const int32_t half = w->speed / 2;
  if (w->phase < kSoundAt - half || w->phase >= kSoundAt + half) return;
  w->sound_at = Vec4{o->position.x, o->position.y + 100.0f, o->position.z, 1.0f};
  se_request(kSounds[w->sound_mode], int32_t(emu::to_addr(o)), &w->sound_at, 0, 0, 0, 0);
}

void piston_main(GameObject* o) {
  PistonWork* w = piston(o);
  if (w == nullptr) return;
  if (placed(o))
    placed_step(o, w);
  else
    room_step(o, w);
  const float at = piston_position(o->number, w->phase);
  if (vertical(o)) {
    o->position.y = at;
  } else {
    o->position.x = at;
    // The crushing volume strikes only on the quarter of the cycle that closes the gap.
    if (GameObject* c = crusher(o)) {
      const bool parked = !placed(o) && o->state == 4;
      if (!parked && w->phase >= kCrushFrom && w->phase < kCrushTo)
        hit_volume_activate_all(c);
      else
        hit_volume_deactivate_all(c);
    }
  }
  piston_sound(o, w);
}

// ---- 0xd0: the two-joint mechanism ----

constexpr KeyCurveRow kTurnRun[] = {{0, 0, 60}, {500, 10, 200}, {2500, 10, -1}};
constexpr KeyCurveRow kTurnSeen[] = {{524, 10, 90}, {1424, 10, 60}, {2048, 0, -1}};
constexpr int16_t kSpinStep = 16;
constexpr uint32_t kFlagTurnRuns = 3072;

KeyCurveCursor* cursor(GameObject* o) {
  return reinterpret_cast<KeyCurveCursor*>(o->extra_work.get());
}
ModelJoint* joint(GameObject* o, uint32_t j) {
  Model* m = o->model.get();
  return m != nullptr && m->joints != 0 && j < m->joint_count ? model_joint(m, j) : nullptr;
}
void yaw_set(ModelJoint* j, int32_t yaw) {
  if (j == nullptr) return;
  // The mask wraps in both directions: 0 - 16 becomes 4080. Row 3, the translation, is put back
  // after the rotation is rebuilt, so the joint turns in place.
  j->angles[1] = int16_t(yaw & 0xfff);
  const Vec4 keep = j->local.row[3];
  calc_rot_matrix3_xyz(j->local, AngleVec{j->angles[0], j->angles[1], j->angles[2]});
  j->local.row[3] = keep;
}
void yaws(GameObject* o, int32_t v) {
  yaw_set(joint(o, 0), v);
  yaw_set(joint(o, 1), kTurn - v);
}
void spin(GameObject* o) {
  if (ModelJoint* a = joint(o, 0)) yaw_set(a, a->angles[1] + kSpinStep);
  if (ModelJoint* b = joint(o, 1)) yaw_set(b, b->angles[1] - kSpinStep);
}
void turn_curve(GameObject* o, KeyCurveCursor* c, const KeyCurveRow* rows) {
  if (o->sub_state == 0) {
    *c = KeyCurveCursor{};
    o->sub_state = 1;
  }
  yaws(o, key_curve_phase(key_curve_step(rows, *c)));
}

void mechanism_init(GameObject* o) {
  set_piece_init(o);
  if (joint(o, 0) != nullptr) shatter_joint_free(o->model.get(), 0, Vec4{400, 266.922f, 1900, 1});
  if (joint(o, 1) != nullptr) shatter_joint_free(o->model.get(), 1, Vec4{400, 408.771f, 1900, 1});
  // State 1 means the flag was already set at init. Number 1 then goes straight to spinning; other
  // numbers stay still, because mechanism_main returns at once for them.
  o->state = game_flag_test(o->number == 1 ? kFlagRoomRuns : kFlagRoomSeen) ? 1 : 0;
}
void mechanism_main(GameObject* o) {
  KeyCurveCursor* c = cursor(o);
  if (c == nullptr) return;
  if (o->number == 1) {
    if (o->state == 0) {
      if (game_flag_test(kFlagTurnRuns)) turn_curve(o, c, kTurnRun);
      if (game_flag_test(kFlagPark)) {
        yaws(o, 0);
        o->state = 1;
      }
    } else if (game_flag_test(kFlagRoomRuns)) {
      spin(o);
    }
    return;
  }
  // Other numbers spin until kFlagRoomSeen, then play kTurnSeen. kFlagPark stops either one at yaw
  // 0, and sub_state 2 keeps it there.
  if (o->state != 0 || o->sub_state == 2) return;
  if (!game_flag_test(kFlagRoomSeen))
    spin(o);
  else
    turn_curve(o, c, kTurnSeen);
  if (game_flag_test(kFlagPark)) {
    yaws(o, 0);
    o->sub_state = 2;
  }
}

}  // namespace

void sobj5_ce_run(GameObject* o) { sobj_kind_run(o, piston_init, piston_main); }
void sobj5_d0_run(GameObject* o) { sobj_kind_run(o, mechanism_init, mechanism_main); }
