// Area 0x713: the lift room of 0x703 in its later form. Its 'E' events switch the camera data
// set; pressing the action button near the centre of one stage part sets it spinning about that
// centre (flag 560), and a long event plays a vortex and a music change.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>

#include "class/c_pad.h"
#include "game/area/area_scripts.h"
#include "game/area/ascr_controllers.h"
#include "game/area/ascr_event_kit.h"
#include "game/area/ascr_helpers.h"
#include "game/area/ascr_model_parts.h"
#include "game/area/ascr_setup.h"
#include "game/area/ascr_stage2.h"
#include "game/area/ascr_stage7.h"
#include "game/area/ascr_stage7b.h"
#include "game/camera/camera_controller.h"
#include "game/effect/effect_core.h"
#include "game/effect/effect_placed_list.h"
#include "game/effect/effect_services.h"
#include "game/effect2/fx31.h"
#include "game/flow/item_inventory.h"
#include "game/flow/progress.h"
#include "game/loader/loader.h"
#include "game/object/game_object.h"
#include "game/object/object_manager.h"
#include "game/player/character_records.h"
#include "game/record/callback_list.h"
#include "game/record/game_record.h"
#include "game/resource/c_resource.h"
#include "game/sound/sound_manager.h"
#include "game/sound/sound_services.h"
#include "game/stage/area_state.h"
#include "game/stage/light.h"
#include "game/stage/scene.h"
#include "game/stage/stage_model.h"
#include "sdk/vu0_math.h"

namespace {

// Flag 483 here and flag 3073 on the next line are also read by area 0x714, so a change of number
// has to be made in both areas.
constexpr uint32_t kFlagE0Seen = 325, kFlagE1Seen = 326, kFlagLoaded = 482, kFlagLiftSeen = 483;
constexpr uint32_t kFlagExit = 3072, kFlagAsked = 3073, kFlagAsked2 = 3074, kFlagE1Ready = 3075;
constexpr uint32_t kFlagPicked = 2336, kFlagSpins = 560;
constexpr int32_t kEventFile = 525;

constexpr AreaEntryPoint kEntries[] = {{512, 5, 470, 0}, {1560, 5, 1900, 0x800}};
// Positions and keys are ours.
constexpr AreaObjectRecord kObjects[] = {
    {0, 5, 20, 0, 0, 1, {}, 0, 700, 5, 700},    {0, 6, 185, 0, 0, 1, {}, 0, 1557.5f, 5, 1485},
    {0, 5, 174, 0, 0, 1, {}, 0, 1300, 5, 1200}, {0, 5, 174, 0, 1, 1, {}, 0, 1800, 5, 1200},
    {0, 5, 225, 0, 0, 1, {}, 0, 599, 5, 1000},  {-1},
};
// Condition indices, message and question numbers are ours.
constexpr TriggerRecord kTriggers[] = {
    {1, {0x712, 1}, 0, 1, kAccept713Exit712},
    {1, {0x714, 0}, 0, 2, kAccept713Exit714},
    {18, {2, uint16_t(kFlagAsked2)}, 0, 3, kAccept713Question2},
    {3, {uint16_t(kFlagPicked), 0, uint16_t(kFlagPicked), 1}, 0, 3, kAccept713Pickup},
    {18, {0, uint16_t(kFlagAsked)}, 0, 4, kAccept713Question0},
    {5, {0, 0}, 0, 4, kAccept713T0},
    {2, {1, 0}, 0, 4, kAccept713Msg1},
    {0, {0, 0}, 0, 5, kAccept713E0},
    {0, {1, 0}, 0, 6, kAccept713E1},
    {13, {0, 0}, 0, 7, 0},
    {13, {0, 0}, 0, 8, 0},
    {13, {1, 0}, 0, 9, 0},
    {13, {1, 0}, 0, 10, 0},
    {-1},
};
// The count includes the -1 entry that closes the table, so a new trigger raises it by one.
static_assert(std::size(kTriggers) == 14);
constexpr AreaExitHookTable kCallbacks = {{kAscr713Prefetch0, kAscr713Prefetch1}};
constexpr ControllerDescriptor kControllerList[] = {
    {kCtlT713aElevator, "T713A_ELEVATOR_CONTROL"},
    {kCtlE713aEffect, "E713A_EFFECT_CONTROL"},
    {kCtlE713aProg, "E713A_PROG"},
    {},
};
constexpr PlacedEffectRecord kPlaced[] = {{0x050b0002, 1557.5f, 40, 1485, {}}, {0xff, 0, 0, 0, {}}};

constexpr int32_t kSlot0Set1[] = {521, 522, 406, 481, -1};
constexpr int32_t kSlot0Set2[] = {521, 406, 481, -1};
constexpr int32_t kSlot0Set3[] = {521, 641, 406, 481, -1};
// File 933 in this list is the one area 0x714 requests as its event file.
constexpr int32_t kSlot1Set3[] = {932, 933, 690, 870, 406, 481, -1};

// The spinning part: its centre, the reach of the button and the frames it takes.
constexpr Vec4 kCentre = {599, 512, 1000, 1};
constexpr float kReach = 300.0f;
constexpr uint16_t kPressFrames = 13;
// Speed is in 4096ths of a turn per step. From rest it gains 2 a step and reaches 64 on the 32nd,
// after 2 + 4 + ... + 64 = 1056 units, about a quarter turn; from then on a full turn takes 64
// steps.
constexpr int16_t kSpeedStep = 2, kTopSpeed = 64;
constexpr uint32_t kSpinPart = 1;  // ours
constexpr uint8_t kGlintCode = 129, kSparkCode = 1;
constexpr uint16_t kGlintLife = 300;
constexpr StagePartMatrix kSpinRecord[] = {{}};

// Step 0 waits for the button and step 1 counts frames; speed and angle serve the turning that
// follows. ascr_713_main clears them on entry, so a part that already spins starts again from rest
// when the area is entered anew.
AscrSpin g_spin;
uint8_t g_spare[3];
Mat4 g_inverse;

bool flag(uint32_t n) { return game_flag_test(n); }

CameraController* camera() { return &game_record().camera_controller; }

// Null when the table has no console address. bind(), spin() and ascr_713_main test for that and
// leave the part alone; ascr_713_spin_record hands the null on to its caller.
StagePartMatrix* spin_record() {
  const uint32_t at = ascr_console_table(kSpinRecord);
  return at ? emu::to_ptr<StagePartMatrix>(at) : nullptr;
}

// The translation row is minus the centre, so the point (599, 512, 1000) lands on the origin,
// where a turn about y leaves it in place.
Mat4 centred() {
  Mat4 m;
  Vu0IdentityMatrix(m);
  m.row[3] = Vec4{-kCentre.x, -kCentre.y, -kCentre.z, 1};
  return m;
}

void bind() {
  if (StagePartMatrix* r = spin_record()) scr_bind_part_list(scr_slot_model(0), emu::to_addr(r), 1);
}

// The part turns about the centre: into the centre's frame, about y, and back.
void spin() {
  StagePartMatrix* r = spin_record();
  if (!r) return;
  const Mat4 m = centred();
  // The inverse of this pure shift adds (599, 512, 1000) back after the turn. At angle 0 the
  // product is the identity and the part is not moved.
  Vu0InvertRigidMatrix(g_inverse, m);
  g_spin.speed = int16_t(std::min<int32_t>(kTopSpeed, g_spin.speed + kSpeedStep));
  // The mask keeps the angle within one turn: 4064 + 64 = 4128 becomes 32. Below, 2048 units make
  // pi radians.
  g_spin.angle = uint16_t((g_spin.angle + g_spin.speed) & 0xfff);
  Mat4 turned, out;
  Vu0RotateMatrixY(turned, m, float(g_spin.angle) * float(M_PI) / 2048.0f);
  Vu0MultiplyMatrix(out, g_inverse, turned);
  r->matrix = out;
  r->part = kSpinPart;
}

bool button_near() {
  CharacterObject& player = game_player();
  const float dx = player.position.x - kCentre.x, dz = player.position.z - kCentre.z;
  // Height plays no part, and the limit itself is outside: at dx 180 and dz 240 the distance is
  // exactly 300 and the press is refused.
  if (std::sqrt(dx * dx + dz * dz) >= kReach) return false;
  const CharacterBlock* block = pl_block_of(&player);
  return block && (block->input_pressed & pad_button::kCross) != 0;
}

void spin_trigger() {
  if (g_spin.step == 0) {
    if (button_near()) g_spin.step = 1;
    return;
  }
  // The step that sees the press does not count. The next 13 calls only raise the count and the
  // 14th sets flag 560; ascr_713_main tests that flag first, so from the following step it calls
  // spin() instead of this function.
  if (++g_spin.count <= kPressFrames) return;
  game_flag_set(kFlagSpins);
  fx06_spawn(kCentre, kGlintCode, kGlintLife);
  fx06_spawn(kCentre, kGlintCode, kGlintLife);
  fx06_spawn(kCentre, kSparkCode, kGlintLife);
  // This binding serves the current visit; when the area is entered with the flag already set,
  // ascr_713_main binds the record itself.
  bind();
}

}  // namespace

void ascr_713_prefetch_0() { ascr_prefetch_by_set({nullptr, kSlot0Set1, kSlot0Set2, kSlot0Set3}); }
void ascr_713_prefetch_1() { ascr_prefetch_by_set({nullptr, nullptr, nullptr, kSlot1Set3}); }

// Stage group 2 is hidden while the camera is in zone 1 and shown otherwise. ascr_713_main adds
// this to the callback list on its steps after the setup.
void ascr_713_group2_switch() { ascr_stage_group_show(2, cam_current_zone(camera()) != 1); }

void ascr_713_main() {
  if (g_AreaState.step != 0) {
    callback_list_add(&game_record().callbacks, callback_code(ascr_713_group2_switch));
    if (flag(kFlagSpins))
      spin();
    else
      spin_trigger();
    return;
  }
  ascr_setup_begin();
  ascr_place_player(kEntries);
  area_spawn_objects(kObjects);
  ascr_set_exit_hooks(kCallbacks);
  ascr_install_controllers(kControllerList);
  effect_spawn_list(kPlaced);
  const bool seen = flag(kFlagLiftSeen);
  if (StageModel* model = scr_slot_model(0))
    ascr_stage_colour_blend_both(model, 0, seen ? 0.0f : 1.0f);
  effect_set_layer_switch(seen ? 0 : 1);
  light_set_param(2, 0, 0);
  light_set_param(2, 1, seen ? 1 : 0);
  // The record has to be filled before the bind() at the end of the setup hands its address to the
  // model.
  if (StagePartMatrix* r = spin_record()) {
    *r = StagePartMatrix{};
    r->matrix = centred();
    r->part = kSpinPart;
  }
  g_spin = AscrSpin{};
  std::memset(g_spare, 0, sizeof g_spare);
  if (flag(kFlagSpins)) bind();
}

void ascr_713_event_setup() {
  ProgressRecord& p = progress();
  if (!flag(kFlagE0Seen)) {
    p.mask_a |= 0x1;
    res_request_by_kind(3, 10, nullptr);
    res_request_by_kind(2, 27, nullptr);
  }
  // With neither event seen, both blocks run and (2, 27) is requested twice. The repeat matters
  // once event 0 has been seen and event 1 has not, as the block above is then passed over.
  if (!flag(kFlagE1Seen)) {
    p.mask_a |= 0x2;
    res_request_by_kind(2, 27, nullptr);
  }
  if (!flag(kFlagLoaded)) p.mask_b |= 0x1;
  res_request_file(kEventFile);
  ascr_register_triggers(kTriggers);
}

// This exit is open until event 0 has been seen, shut from then on, and open again once event 1
// has been seen.
int32_t ascr_713_accept_exit712() { return !flag(kFlagE0Seen) || flag(kFlagE1Seen); }
int32_t ascr_713_accept_exit714() { return flag(kFlagExit); }
// Flag 3074 chooses between this question and the pickup below: clear gives the question, set
// gives the pickup. Once flag 2336 is set, neither is accepted.
int32_t ascr_713_accept_question2() { return !flag(kFlagPicked) && !flag(kFlagAsked2); }
int32_t ascr_713_accept_pickup() { return !flag(kFlagPicked) && flag(kFlagAsked2); }
// Of this test and the next two exactly one holds: flag 483 clear gives the message, 483 set with
// 3073 clear gives the question, and both set give the 'T' event.
int32_t ascr_713_accept_question0() { return flag(kFlagLiftSeen) && !flag(kFlagAsked); }
int32_t ascr_713_accept_t0() { return flag(kFlagLiftSeen) && flag(kFlagAsked); }
int32_t ascr_713_accept_msg1() { return !flag(kFlagLiftSeen); }
// This is more than a test: accepting also selects camera data set 1, so it must not be called as
// a plain query.
int32_t ascr_713_accept_e0() {
  if (flag(kFlagE0Seen) || !flag(kFlagPicked)) return 0;
  cam_select_data_set(camera(), 1);
  return 1;
}
// Event 1 can only follow event 0, and accepting it puts the camera back on data set 0.
int32_t ascr_713_accept_e1() {
  if (flag(kFlagE1Seen) || !flag(kFlagE0Seen) || !flag(kFlagE1Ready)) return 0;
  cam_select_data_set(camera(), 0);
  return 1;
}

AscrSpin ascr_713_spin() { return g_spin; }
const StagePartMatrix* ascr_713_spin_record() { return spin_record(); }

// ---- The controllers.

namespace {

AreaElevator g_lift;
constexpr AreaElevatorParams kLift = {60, 300, 0.5f, 0.02f, 3.0f, 0, 1, nullptr, true, 2, 1};

constexpr uint32_t kEventEffects = 2;
constexpr EffectId kVortexId = 0x1a1f0002;
constexpr Vec4 kVortexAt = {780, 5, 660, 1};
constexpr float kVortexRadius = 100, kVortexHeight = 220;
constexpr int16_t kVortexFrames[3] = {30, 30, 40};  // fade-in, hold, fade-out
constexpr uint8_t kVortexBytes[2] = {6, 48};        // sprites per row, twist
// These frames match the vortex timing: created at 2030, its 30 frames of fade-in end at 2060 and
// its 30 of hold at 2090, so the actor and the part blend during the hold. Change them together
// with kVortexFrames.
constexpr uint16_t kVortexFrame = 2030, kFadeStart = 2060, kFadeEnd = 2090;
constexpr uint8_t kFadedClass = 4, kFadedKind = 192;

constexpr uint16_t kMusicFrame = 2436;
constexpr int32_t kMusicFile = 226;
constexpr uint8_t kActorClass = 2, kActorKind = 27;
constexpr uint32_t kActorMotion = 24, kActorMotionFlags = 64;

void vortex() {
  EffectInstance* e = effect_create(kVortexId, kEventEffects);
  // Without an instance the vortex is left out for good, since the caller moves on to step 1
  // either way.
  if (!e) return;
  e->position = kVortexAt;
  std::memcpy(e->parameters + 2, kVortexFrames, sizeof kVortexFrames);
  std::memcpy(e->parameters + 16, &kVortexRadius, sizeof kVortexRadius);
  std::memcpy(e->parameters + 20, &kVortexHeight, sizeof kVortexHeight);
  std::memcpy(e->parameters + 24, kVortexBytes, sizeof kVortexBytes);
  // Byte 28, the options, stays 0 as the instance was created.
}

}  // namespace

void T713A_ELEVATOR_CONTROL(ControllerState* state) { ascr_elevator_control(state, g_lift, kLift); }

void E713A_EFFECT_CONTROL(ControllerState* state) {
  if (ascr_event_skipped()) return;
  const uint16_t frame = progress().event_frame;
  // The test is >= so that a jump in the frame number cannot miss the start; the fade below can
  // then begin in the same call.
  if (state->step == 0 && frame >= kVortexFrame) {
    vortex();
    state->step = 1;
  }
  if (state->step != 1 || frame < kFadeStart) return;
  if (GameObject* actor = ascr_event_slot(1))
    fx31_actor_blend(actor, 1, kFadeStart, kFadeEnd, frame);
  if (GameObject* part = obj_find(kFadedClass, kFadedKind, 0))
    fx31_actor_blend(part, 1, kFadeStart, kFadeEnd, frame);
  // The step changes after the blends, so both objects still get a blend call at or past frame
  // 2090 before the work stops.
  if (frame >= kFadeEnd) state->step = 2;
}

void E713A_PROG(ControllerState* state) {
  if (state->step == 0 && progress().event_frame >= kMusicFrame) {
    se_set_flag30();
    bgm_request(256, 0, kMusicFile);
    state->step = 1;
  }
  // The motion does not depend on the step, so it is set whether or not the music was requested.
  // The actor looked up has the numbers (2, 27) that the event setup requests.
  if (!ascr_event_over()) return;
  if (GameObject* actor = ascr_event_actor_find(&progress(), kActorClass, kActorKind))
    ascr_actor_motion(actor, 0, kActorMotion, kActorMotionFlags);
}
