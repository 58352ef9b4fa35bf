// Room 0x201's event controllers that act on event actors: blood bursts by row, the joint smoke
// of E201D, and the exact-frame placements and motions of E201B and E201A.
#include "base/calc.h"
#include "base/rand.h"
#include "class/c_model.h"
#include "class/c_motion.h"
#include "class/c_system.h"
#include "game/area/ascr_model_parts.h"
#include "game/area/ascr_stage2.h"
#include "game/effect/effect_core.h"
#include "game/effect/effect_services.h"
#include "game/enemy/core/enemy_actions.h"
#include "game/flow/progress.h"
#include "game/object/game_object.h"
#include "game/object/object_manager.h"
#include "game/player/character_records.h"
#include "game/record/game_record.h"
#include "sdk/vu0_math.h"

namespace {

// Makes room 0x201's event actors bleed, smoke, move and die at set event frames. The blood and
// smoke controllers keep a step in ControllerState and catch up on entries already passed, while
// the enemy motion and warp controllers compare frames for equality and keep no step. Table rows
// name an event slot that is looked up when the row runs, so an empty slot simply loses that row.
// Joint smoke outlives the call that starts it: one effect per joint is created, then
// ascr_201_joint_smoke_step runs each of them and watches the owner.
constexpr uint16_t kObjBeingFreed = 0x18;
// The kDie rows write this value and owner_gone tests it, so killing an actor through a row also
// ends its joint smoke.
constexpr uint8_t kDyingRoutine = 2;

GameObject* slot_actor(uint32_t slot) { return ascr_event_slot(slot); }

// ---- Blood.

struct BloodRow {
  uint8_t slot, element, direction, joint;
  // Read by ascr_201_blood_d alone; tables A and B leave it out, and aggregate initialisation
  // makes it zero there.
  uint16_t extra;
};
constexpr BloodRow kBloodA[] = {{2, 1, 5, 0},  {2, 1, 5, 11}, {2, 1, 5, 17},
                                {2, 1, 5, 12}, {2, 1, 5, 21}, {2, 1, 5, 0},
                                {2, 1, 5, 12}, {2, 1, 5, 0},  {2, 1, 5, 12}};
constexpr BloodRow kBloodB[] = {{11, 1, 5, 0},  {11, 1, 5, 11}, {11, 1, 5, 17}, {11, 1, 5, 12},
                                {7, 1, 5, 21},  {7, 1, 5, 0},   {7, 1, 5, 12},  {7, 1, 5, 0},
                                {12, 1, 5, 12}, {12, 1, 5, 10}, {12, 1, 5, 10}, {12, 1, 5, 10}};
constexpr BloodRow kBloodD[] = {
    {9, 0, 5, 0, 8},  {9, 0, 5, 11, 8}, {9, 0, 5, 17, 8}, {9, 0, 5, 12, 8}, {9, 0, 5, 21, 8},
    {7, 0, 5, 0, 8},  {7, 0, 5, 12, 8}, {8, 0, 5, 0, 8},  {8, 0, 5, 12, 8}, {2, 1, 0, 10, 0},
    {3, 1, 0, 10, 0}, {4, 7, 7, 10, 0}, {3, 1, 0, 18, 0}, {3, 1, 0, 18, 0}, {3, 1, 0, 13, 0},
    {3, 1, 0, 13, 0}, {8, 0, 0, 10, 8}, {9, 0, 0, 10, 8}, {7, 0, 0, 10, 8},
};

// Packs a row into separate bit fields over a fixed base: joint in bits 0-5, element in bits 8-11,
// direction in bits 16-18. Row {2, 1, 5, 11} gives 0x88080 | 0x50000 | 0x100 | 0xb = 0xd818b. The
// masks keep an oversized value from spilling into the next field.
uint32_t attack_flags(const BloodRow& r) {
  return 0x88080u | uint32_t(r.direction & 7) << 16 | uint32_t(r.element & 15) << 8 |
         (r.joint & 63u);
}

// The row's actor, or null when its slot is empty or it is being freed.
GameObject* blood_actor(const BloodRow& r) {
  // Either bit of the mask rejects the actor. The dying routine is not tested, unlike in
  // owner_gone, so a row can still hit an actor that is dying.
  GameObject* a = slot_actor(r.slot);
  return a && !(a->flags & kObjBeingFreed) ? a : nullptr;
}

void blood(const BloodRow* rows, uint32_t count, uint32_t row) {
  if (row >= count) return;
  if (GameObject* a = blood_actor(rows[row]))
    ascr_201_calls().hit(a, nullptr, attack_flags(rows[row]));
}

// Rows due by the frame, in order: a late call catches up on every row it passed.
void blood_control(ControllerState* state, const uint16_t* frames, uint32_t count,
                   void (*row)(uint32_t)) {
  // The step advances whether or not the row finds its actor, so a row with a missing actor is
  // spent and not retried. With table A, step 0 and frame 1885, rows 0, 1 and 2 run in one call
  // and the step is left at 3.
  const uint16_t frame = progress().event_frame;
  while (state->step < count && frame >= frames[state->step]) row(state->step++);
}

// Entry i times row i of kBloodA. Keep the frames ascending: the loop stops at the first one not
// yet due, which would hold back an earlier frame placed after it.
constexpr uint16_t kFramesA[] = {1860, 1870, 1880, 1890, 1900, 1910, 1920, 1930, 1940};
constexpr uint16_t kFramesB[] = {125, 128, 131, 134, 193, 203, 213, 223, 242, 247, 252, 257};

// ---- Joint smoke.

constexpr uint32_t kSmokeId = 0x00ff0000;
constexpr uint32_t kEventEffects = 2;
// Puffs come on even calls, so 50 calls give at most 25 puffs per joint.
constexpr uint8_t kSmokeCalls = 50;
constexpr float kSmokeHeight = 441.8f;

float fraction() { return frand_value(frand_step(g_System.fast_random[1])); }

// The order of the tests matters: flags and routine are read only once the pointer is known to be
// non-null and the object valid.
bool owner_gone(const GameObject* owner) {
  return !owner || !obj_is_valid(owner) || (owner->flags & kObjBeingFreed) ||
         owner->routine == kDyingRoutine;
}

// Spawns one burst near the joint whose index ascr_201_joint_smoke stored in parameters[0]. The
// model and joint count are checked again here because the owner's model may have changed since
// the effect was created.
void smoke_puff(EffectInstance* e, GameObject* owner) {
  Model* model = owner->model.get();
  if (!model || e->parameters[0] >= model->joint_count) return;
  const Mat4* m = model_world_matrix(model, e->parameters[0]);
  if (!m) return;
  Vec4 at = m->row[3];
  // Subtracting 0.5 centres the jitter on the joint: a fraction of 0.75 moves the point by 12.5
  // units.
  at.x += (fraction() - 0.5f) * 50.0f;
  at.z += (fraction() - 0.5f) * 50.0f;
  // Replaces the joint's own height, so the smoke starts at one level whatever the pose.
  at.y = kSmokeHeight;
  Vec4 axis;
  // The zero w keeps the matrix's translation out, leaving just the joint's Z direction, which is
  // then normalised and turned into angles.
  Vu0ApplyMatrix(axis, *m, Vec4{0, 0, 1, 0});
  Vec4 dir = axis;
  Vu0NormalizeVector(dir, axis);
  // The masked random bits give 2 to 5 for the lowest byte of counts; the other bytes are fixed. A
  // first of 3 makes 0x06020203.
  const uint32_t first = 2 + ((frand_step(g_System.fast_random[1]) >> 8) & 3);
  const uint32_t counts = first | 2u << 8 | 2u << 16 | 6u << 24;
  fx00_spawn_burst(at, Vec4{0, -0.1f, 0, 0}, 0, 0x7f3080ff, counts, 0x07ff07ff,
                   calc_vec_to_angles(dir), 0x01000000, 6.0f, 10.0f);
}

// ---- The exact-frame actor rows.

enum ActorOp : uint16_t {
  kPlace = 0x1,   // position and Y angle
  kBring = 0x2,   // state parameter 1, action step 0
  kShow = 0x4,    // drawn again
  kMotion = 0x8,  // a motion from the first bank, root motion
  kSpeed = 0x10,  // playback speed, controllers of kind 1 only
  kDie = 0x20,
  kImpact = 0x40,     // the impact group at the actor for the player, before it dies
  kModelBits = 0x80,  // model flags 1 and 8 cleared
};
// Which fields count depends on ops: at and yaw need kPlace, motion needs kMotion, speed needs
// kSpeed. Other rows fill them with zeros that are never applied.
struct ActorRow {
  uint16_t frame;
  uint8_t slot;
  uint16_t ops;
  Vec4 at;
  uint16_t yaw;
  uint32_t motion;
  int32_t speed;
};
constexpr uint32_t kRootMotion = 0x40;

// Shared by a kBring row and the later kShow row of the same slot, so the actor appears where it
// was prepared: slot 5 at frames 121 and 157, slot 9 at 171 and 231.
constexpr Vec4 kAt5{8644.5f, 440, 14762.9f, 1}, kAt9{8655.27f, 440, 15066.1f, 1};
constexpr Vec4 kAt12{8484.06f, 440, 14635.8f, 1};
constexpr ActorRow kMotionRows[] = {
    {121, 5, kPlace | kBring, kAt5, 0xdbc, 0, 0},
    {121, 7, kPlace | kShow | kMotion, {8308.14f, 440, 14554.2f, 1}, 0, 43, 0},
    {121, 8, kPlace | kShow | kMotion, {8510.7f, 440, 14924.1f, 1}, 0xc17, 0x2800dd, 0},
    {121, 12, kPlace | kShow | kMotion, kAt12, 0xf1d, 29, 0},
    {157, 5, kPlace | kShow | kMotion, kAt5, 0xdbc, 0, 0},
    {171, 9, kPlace | kBring, kAt9, 0xbc8, 0, 0},
    {176, 8, kDie, {}, 0, 0, 0},
    {182, 12, kPlace | kMotion, kAt12, 0xf1d, 43, 0},
    {192, 7, kMotion, {}, 0, 222, 0},
    {231, 9, kPlace | kShow | kMotion, kAt9, 0xbc8, 0, 0},
    {241, 12, kMotion, {}, 0, 221, 0},
    {277, 5, kMotion, {}, 0, 222, 0},
    {298, 7, kDie, {}, 0, 0, 0},
    {334, 5, kDie, {}, 0, 0, 0},
    {335, 9, kMotion, {}, 0, 222, 0},
    {337, 12, kDie, {}, 0, 0, 0},
    {441, 9, kDie, {}, 0, 0, 0},
    {613, 6, kPlace | kModelBits | kMotion, {8681.36f, 440, 14708.6f, 1}, 0xe50, 0x3100d2, 0},
    {638, 10, kPlace | kBring, {8827.37f, 580, 14803.5f, 1}, 0xcfb, 0, 0},
    {697, 6, kMotion, {}, 0, 29, 0},
    {1146, 6, kImpact | kDie, {}, 0, 0, 0},
    {1202, 10, kImpact | kDie, {}, 0, 0, 0},
};
constexpr uint16_t kMarkClearFrame = 5822;

constexpr Vec4 kWarp2{8833.74f, 609.42f, 14344.2f, 1}, kWarp3{8582.86f, 438, 14650, 1};
constexpr Vec4 kWarp6{8830.8f, 585.41f, 14798.5f, 1};
// Slots 2, 3 and 6 are each brought 60 frames before they are shown, for example slot 2 at 1390
// and 1450.
constexpr ActorRow kWarpRows[] = {
    {1390, 2, kPlace | kBring, kWarp2, 0xce4, 0, 0},
    {1425, 3, kPlace | kBring, kWarp3, 0xb9a, 0, 0},
    {1450, 2, kPlace | kShow | kMotion, kWarp2, 0xce4, 0, 0},
    {1485, 3, kPlace | kShow | kMotion | kSpeed, kWarp3, 0xb9a, 0, 204},
    {1600, 3, kPlace | kShow | kMotion | kSpeed, {8582.86f, 438, 14631.1f, 1}, 0xac2, 0x2002b, 67},
    {1600, 4, kPlace | kShow | kMotion | kSpeed, {8346.39f, 438, 13983.6f, 1}, 0xf61, 43, 76},
    {1600, 5, kPlace | kShow | kMotion | kSpeed, {8511.61f, 438, 14053.7f, 1}, 0xeab, 43, 51},
    {1860, 2, kPlace | kShow | kMotion, {8773.27f, 607.47f, 14323.2f, 1}, 0xd34, 222, 0},
    {2330, 6, kPlace | kBring, kWarp6, 0xc67, 0, 0},
    {2390, 6, kPlace | kShow | kMotion, kWarp6, 0xc67, 0, 0},
};
constexpr uint16_t kWarpEndFrame = 2582;
constexpr int32_t kPendingType = 1, kPendingKind = 16, kPendingLevel = 16;
constexpr uint32_t kImpactCategory = 1024, kImpactFlags = 0x4000b;
constexpr uint32_t kModelFlagsCleared = 0x1 | 0x8;

// Applies the row's operations in a fixed order, whatever order its flags are written in.
// Placement precedes the motion, the motion precedes its speed, and the impact precedes death.
void actor_row(const ActorRow& r) {
  GameObject* a = slot_actor(r.slot);
  if (!a) return;
  if (r.ops & kPlace) {
    a->position = r.at;
    // Both positions are set, so the jump leaves no difference between them that could pass for
    // movement.
    a->prev_position = r.at;
    a->angles.y = int16_t(r.yaw);
  }
  if (r.ops & kBring) {
    a->parameter = 1;
    a->step = 0;
  }
  if (r.ops & kShow) enemy_show(a);
  if (r.ops & kModelBits)
    if (Model* m = a->model.get()) m->flags &= ~kModelFlagsCleared;
  if (r.ops & kMotion) ascr_201_calls().actor_motion(a, 0, r.motion, kRootMotion);
  if (r.ops & kSpeed) {
    // The class index must be checked before the cast, since the speed call needs a
    // MotionControllerLayers; with another controller, or none, the speed is skipped.
    MotionController* c = a->motion_links.motion.get();
    if (c && c->class_index == kMotionClassLayers)
      motion_set_speed(static_cast<MotionControllerLayers*>(c), r.speed, 0);
  }
  if (r.ops & kImpact)
    if (Model* m = a->model.get())
      fx08_spawn_impact_group(&m->root.row[3], &game_player(), kImpactCategory, kImpactFlags);
  if (r.ops & kDie) {
    // Clearing the counters along with the routine keeps progress from the previous routine from
    // carrying over into dying.
    a->routine = kDyingRoutine;
    a->state = 0;
    a->sub_state = 0;
    a->parameter = 0;
    a->step = 0;
  }
}

// A row runs only when a call falls on its exact frame; a frame passed over is not made up. Rows
// sharing a frame, such as the three at 1600, run in table order.
void actor_rows(const ActorRow* rows, uint32_t count) {
  const uint16_t frame = progress().event_frame;
  for (uint32_t i = 0; i < count; ++i)
    if (rows[i].frame == frame) actor_row(rows[i]);
}

}  // namespace

void ascr_201_blood_a(uint32_t row) { blood(kBloodA, uint32_t(std::size(kBloodA)), row); }
void ascr_201_blood_b(uint32_t row) { blood(kBloodB, uint32_t(std::size(kBloodB)), row); }
void ascr_201_blood_d(uint32_t row) {
  if (row >= std::size(kBloodD)) return;
  const BloodRow& r = kBloodD[row];
  if (GameObject* a = blood_actor(r))
    ascr_201_calls().hit_script(a, nullptr, attack_flags(r), int16_t(r.extra));
}

void E201A_ENEMY_BLOOD_CONTROL(ControllerState* state) {
  blood_control(state, kFramesA, uint32_t(std::size(kFramesA)), ascr_201_blood_a);
}
void E201B_ENEMY_BLOOD_CONTROL(ControllerState* state) {
  blood_control(state, kFramesB, uint32_t(std::size(kFramesB)), ascr_201_blood_b);
}

// Stops at 256 joints because the index is kept in a byte; joint 256 would wrap to 0. If an effect
// cannot be created the remaining joints get none, and those already made carry on.
void ascr_201_joint_smoke(GameObject* actor) {
  Model* model = actor ? actor->model.get() : nullptr;
  if (!model) return;
  const uint32_t update = effect_routine_id(ascr_201_joint_smoke_step);
  for (uint32_t j = 0; j < model->joint_count && j < 256; ++j) {
    EffectInstance* e = effect_create(kSmokeId, kEventEffects);
    if (!e) return;
    e->owner = actor;
    e->flags |= kEffectVisible;
    e->parameters[0] = uint8_t(j);
    e->update = update;
  }
}

// An actor freed without dying (its slot released at the event's end, or its class ended)
// ends the smoke as well as a dead one: the update must never read a freed object.
void ascr_201_joint_smoke_step(EffectInstance* e) {
  GameObject* owner = e->owner.get();
  if (owner_gone(owner)) {
    e->flags |= kEffectKillAfter;
    return;
  }
  // Counting starts at 1, so the first puff comes on the second call. The fiftieth call still
  // puffs before the effect is marked for removal.
  const uint8_t calls = ++e->state[0];
  if (calls % 2 == 0) smoke_puff(e, owner);
  if (calls >= kSmokeCalls) e->flags |= kEffectKillAfter;
}

// E201D's blood rows and, between rows 15 and 16, the joint smoke of actor 1.
void E201D_EFFECT_CONTROL(ControllerState* state) {
  // Twenty frames serve nineteen blood rows plus the smoke, which takes entry 16 at frame 3310.
  constexpr uint16_t kFrames[] = {741,  749,  756,  762,  769,  918,  923,  973,  980,  1242,
                                  1740, 1835, 1980, 2070, 2197, 2257, 3310, 3311, 3315, 3324};
  constexpr uint8_t kSmokeStep = 16;
  GameObject* actor = slot_actor(1);
  // While actor 1 is gone nothing runs and the step stays put, even for rows that act on other
  // slots.
  if (owner_gone(actor)) return;
  const uint16_t frame = progress().event_frame;
  while (state->step < std::size(kFrames) && frame >= kFrames[state->step]) {
    const uint8_t s = state->step++;
    // Later steps shift down by one to make up for the smoke's entry: step 15 runs row 15, step 17
    // runs row 16.
    if (s == kSmokeStep)
      ascr_201_joint_smoke(actor);
    else
      ascr_201_blood_d(s < kSmokeStep ? s : s - 1u);
  }
}

void E201B_ENEMY_MOTION_CONTROL(ControllerState* state) {
  actor_rows(kMotionRows, uint32_t(std::size(kMotionRows)));
  // The last row is at 1202, but the controller stays active until exactly this frame to clear the
  // stage part's flag.
  if (progress().event_frame == kMarkClearFrame) {
    ascr_stage_part_unflag(1, 0, 0x40);
    state->active = 0;
  }
}

void E201A_ENEMY_WARP_CONTROL(ControllerState* state) {
  actor_rows(kWarpRows, uint32_t(std::size(kWarpRows)));
  // Ending here also hands the player the pending weapon, so both depend on a call at frame 2582
  // itself.
  if (progress().event_frame == kWarpEndFrame) {
    state->active = 0;
    pl_weapon_set_pending(&game_player(), kPendingType, kPendingKind, kPendingLevel);
  }
}
