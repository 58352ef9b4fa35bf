// Area 0xD09: the lift hall. Its first 'T' event lowers group 1 of the first stage model with the
// enemy standing on it; its second raises it again with the player. The hall's glow follows the
// lift through six described states, from the raised one (entry 5) to the lowered (entry 0).
#include <iterator>

#include "class/c_motion_services.h"
#include "emu/memory/console_memory.h"
#include "game/area/area_scripts.h"
#include "game/area/ascr_controllers.h"
#include "game/area/ascr_setup.h"
#include "game/area/ascr_stage8.h"
#include "game/area/ascr_stage8_data.h"
#include "game/area/ascr_staged.h"
#include "game/camera/camera.h"
#include "game/effect/effect_core.h"
#include "game/effect/effect_services.h"
#include "game/effect/fx03_described.h"
#include "game/flow/progress.h"
#include "game/loader/loader.h"
#include "game/object/game_object.h"
#include "game/object/object_manager.h"
#include "game/record/game_record.h"
#include "game/resource/c_resource.h"
#include "game/sound/sound_services.h"
#include "game/stage/area_state.h"
#include "game/stage/light.h"
#include "game/stage/stage_model.h"
#include "sdk/vu0_math.h"

namespace {

// The first ride runs from 3072 (asked) through 551 (accepted) to 3073 (lift down). The second is
// accepted once 3076 is set and ends when 3075 is set. Flag 3074 cuts the first ride short.
constexpr uint32_t kFlagLowered = 551, kFlagAsked = 3072, kFlagDown = 3073, kFlagCut = 3074;
constexpr uint32_t kFlagRaised = 3075, kFlagAskedUp = 3076, kFlagBack = 3181;
constexpr int32_t kEventFile = 511;
constexpr uint16_t kPrerollSteps = 360;
constexpr uint8_t kEnemyKind = 0x31, kGuardKind = 0x16;

constexpr AreaEntryPoint kEntries[] = {{3434, 544, 1872, 0x8c4},
                                       {2033, 849, 2105, 0x42c},
                                       {1910, 849, 2812, 0xfe7},
                                       {3434, 544, 1872, 0x8c4},
                                       {1910, 849, 2812, 0xfe7}};
constexpr AreaObjectRecord kObjects[] = {
    {0, 6, 0xa5, 0, 0, 1, {}, 0xfe5, 1867, 956.7f, 2061.3f},
    {0, 5, 0x14, 0, 0, 1, {1541, 3079, 356, 1}, 0x800, 3500, 545, 3140},
    {0, 5, 0x5f, 0, 0, 1, {2065, 3080, 254, 10}, 0, 3150, 845, 1470},
    {0, 5, 0x14, 0, 0, 1, {2434, 3081, 65535, 22}, 0xac, 3200, 545, 950},
    {0, 6, 0x7f, 0, 0, 1, {2209, 0, 122, 1}, 0xcc6, 2134, 852, 1832},
    {-1},
};
// Condition indices of the events and of two exits are ours.
constexpr TriggerRecord kTriggers[] = {
    {18, {0, uint16_t(kFlagAsked)}, 0, 2, kAcceptD09Asked},
    {5, {0, 0}, 0, 9, kAcceptD09T0},
    {5, {1, 0}, 0, 10, kAcceptD09T1},
    {1, {0xd08, 1}, 0, 1, 0},
    {1, {0xd0a, 0}, 0, 11, kAcceptD09Flag3075Set},
    {2, {2, 0}, 0, 3, kAcceptD09EnemyLeft},
    {18, {1, uint16_t(kFlagAskedUp)}, 0, 3, kAcceptD09QuestionUp},
    {1, {0xb30, 0}, 0, 12, kAcceptD09Flag3181Set},
    {2, {3, 0}, 0, 8, kAcceptD09Asked},
    {13, {0, 0}, 0, 4, 0},
    {13, {1, 0}, 0, 5, 0},
    {2, {3, 0}, 0, 6, kAcceptD09Asked},
    {-1},
};
// Twelve triggers and the ending -1 record; adding or dropping a row stops the build until this
// count is changed too.
static_assert(std::size(kTriggers) == 13);
constexpr AreaExitHookTable kCallbacks = {{kAscrD09Prefetch0, kAscrD09Prefetch1}};
constexpr ControllerDescriptor kControllerList[] = {
    {kCtlTd09aElevator, "TD09A_ELEVATOR_CONTROL"},
    {kCtlTd09bElevator, "TD09B_ELEVATOR_CONTROL"},
    {kCtlTd09aEffect, "TD09A_EFFECT_CONTROL"},
    {},
};
constexpr AreaAmbientSound kSounds[] = {{0x1006080f, 0, false, {}}};
// The next areas' files (ours), ended by -1.
constexpr int32_t kToD08[] = {509, 406, 481, -1};
constexpr int32_t kToD0a[] = {514, 406, 481, -1};

// The glow's six states over the lift (ours but for their order), then the two glints of the
// lift's lamp.
constexpr auto kStates = ascr8::line<kAscrD09States>(ascr8::sprite(1700, 940, 2200), 10, 0);
constexpr auto kLamp = ascr8::line<2>(ascr8::flash(0, 0, 0), 0, 5);
constexpr Vec4 kLampAt = {1661.98f, 935.58f, 2208.66f, 0};
// These are bits to be joined: the raised state is placed with 0x101, the event's states with
// 0x102, and the lowered state with 1 alone. Without 0x100 the lowered state does not belong to
// the category that the controllers end.
constexpr uint32_t kPlaced = 1, kStateCategory = 0x100, kEvent = 2;

// One point for door 2 and one for door 4; both match the player's positions in entries 2 and 4 of
// kEntries.
constexpr Vec4 kGlintAt[2] = {{1910, 849, 2812, 1}, {1910, 849, 2812, 1}};
constexpr uint8_t kGlintStyle = 0x80;
constexpr uint32_t kGlintSound = 0x4001a03;
constexpr uint8_t kGlintSoundIndex = 1;

constexpr AreaCameraCut kLowerA = {{2377.87f, 1147.01f, 2113.81f}, 4004, 1054, 0, 478.59f};
constexpr AreaCameraCut kLowerB = {{2220.09f, 1021.46f, 2086.74f}, 4008, 1062, 0, 478.59f};
constexpr AreaCameraCut kRaise = {{2480, 1040.96f, 2081}, 4036, 1068, 0, 500.3f};
constexpr uint16_t kCutBAfter = 120, kLowerEnd = 360, kDownAfter = 390, kRaiseAfter = 120;
// Five frames for the five changes that follow the first state, 30 frames apart. Entry n - 1 is
// the wait of step n.
constexpr uint16_t kStateFrames[] = {4, 34, 64, 94, 124};

// The lift's height lives in row 3's y: 0 when lowered, kAscrD09LiftHeight when raised. Setup and
// both elevator controllers write it, and a change reaches the stage model only through
// lift_to_model.
Mat4 g_lift;
// Signed move per call, not per second: negative for the first event, positive for the second.
// Each controller sets it in step 0 before its first move.
float g_speed = 0;

bool flag(uint32_t n) { return game_flag_test(n); }

// With no model in slot 0 the push is skipped but g_lift keeps its value, so a later call still
// hands over the right height.
void lift_to_model() {
  if (StageModel* m = scr_slot_model(0)) scr_group_set_param(m, 1, g_lift);
}

// Lift and enemy move by the same amount in the same call, which keeps the enemy standing on the
// platform. If the enemy is not found, the lift moves alone.
void lower_step() {
  g_lift.row[3].y += g_speed;
  lift_to_model();
  if (GameObject* o = obj_find_numbered(2, kEnemyKind, 0, 0)) o->position.y += g_speed;
}

void state_spawn(uint32_t entry, uint32_t category) {
  if (const EffectDescription* d = ascr8_description(kStates.d, kAscrD09States, entry))
    fx03_spawn_from_desc(d, category);
}

// The event's glow: the last state ended before the next is made.
void state_next(uint32_t entry) {
  effect_end_category(kStateCategory);
  state_spawn(entry, kStateCategory | kEvent);
}

// Kind 0x16 does not count, so the hall can be clear with such objects still in it. The walk's
// place is not held here, as obj_next takes no argument; do not start another walk inside the
// loop.
bool enemy_left() {
  for (GameObject* o = obj_first(2); o; o = obj_next())
    if (obj_is_valid(o) && o->kind != kGuardKind) return true;
  return false;
}

}  // namespace

// This is a reference to the live matrix, so a holder sees the lift move.
const Mat4& ascr_d09_lift_matrix() { return g_lift; }

void ascr_d09_prefetch_0() { loader_next_area_read(kToD08); }
void ascr_d09_prefetch_1() { loader_next_area_read(kToD0a); }

// Selector 0 places the raised state, 1 the lowered one and 2 the lamp's two glints; other values
// do nothing.
void ascr_d09_effect_set(uint32_t selector) {
  switch (selector) {
    case 0:
      state_spawn(kAscrD09States - 1, kStateCategory | kPlaced);
      break;
    case 1:
      state_spawn(0, kPlaced);
      break;
    case 2:
      for (size_t i = 0; i < std::size(kLamp.d); ++i)
        if (const EffectDescription* d = ascr8_description(kLamp.d, std::size(kLamp.d), i))
          fx11_spawn_desc_sprite(d, 0, 1, &kLampAt);
      break;
    default:
      break;
  }
}

void ascr_d09_main() {
  if (g_AreaState.step != 0) {
    ascr_ambient_keep(kSounds, std::size(kSounds));
    return;
  }
  ascr_setup_begin();
  ascr_place_player(kEntries);
  area_spawn_objects(kObjects);
  ascr_set_exit_hooks(kCallbacks);
  ascr_install_controllers(kControllerList);
  ascr_ambient_start(kSounds, std::size(kSounds));
  // The identity must come before the height, as it clears row 3's y, and the push to the model
  // must come after both.
  Vu0IdentityMatrix(g_lift);
  effect_set_preroll_steps(kPrerollSteps);
  // One reading of flag 551 decides both height and glow, so the two agree when the hall opens.
  const bool lowered = flag(kFlagLowered);
  g_lift.row[3].y = lowered ? 0 : kAscrD09LiftHeight;
  ascr_d09_effect_set(lowered ? 1 : 0);
  ascr_d09_effect_set(2);
  lift_to_model();
  light_set_param(1, 5, 0);
  const uint8_t door = g_AreaState.door;
  if (door == 2 || door == 4) {
    const Vec4* at = &kGlintAt[door == 2 ? 0 : 1];
    fx11_spawn_glint(at, kGlintStyle);
    const AreaAmbientSound glint = {kGlintSound, kGlintSoundIndex, true, {}};
    se_request(kGlintSound, ascr_ambient_param(glint), at, 0, 0, 0, 0);
  }
  ascr_staged_overlays();
}

void ascr_d09_event_setup() {
  ProgressRecord& p = progress();
  // The first event's bit and its enemy are asked for only while the lift has not been lowered;
  // the second event's bit is set in either case.
  if (!flag(kFlagLowered)) {
    p.mask_b |= 0x1;
    res_request_by_kind(2, kEnemyKind, nullptr);
  }
  p.mask_b |= 0x2;
  res_request_file(kEventFile);
  ascr_register_triggers(kTriggers);
}

int32_t ascr_d09_accept_asked() {
  if (flag(kFlagAsked)) return 0;
  // When the lift was lowered before, no first ride will run to set flag 3073, so it is set here.
  // Repeated calls do no harm.
  if (flag(kFlagLowered)) game_flag_set(kFlagDown);
  return 1;
}
// Accepting sets flag 551 at once, before the lift has moved, so a second call returns 0. Flag
// 3073 is the one that tells the ride is done.
int32_t ascr_d09_accept_t0() {
  if (flag(kFlagLowered) || !flag(kFlagAsked) || flag(kFlagDown)) return 0;
  game_flag_set(kFlagLowered);
  return 1;
}
// Unlike the first event's test this sets nothing, so it keeps answering yes until flag 3075 is
// set.
int32_t ascr_d09_accept_t1() { return flag(kFlagAskedUp) && !flag(kFlagRaised); }
int32_t ascr_d09_accept_enemy_left() { return enemy_left() ? 1 : 0; }
int32_t ascr_d09_accept_question_up() { return flag(kFlagAsked) || !enemy_left(); }

void TD09A_ELEVATOR_CONTROL(ControllerState* state) {
  // The cut-short ride must leave what a full one leaves: the lift at height 0, shown on the
  // model, and flag 3073 set.
  if (flag(kFlagCut)) {
    g_lift.row[3].y = 0;
    lift_to_model();
    state->active = 0;
    game_flag_set(kFlagDown);
    return;
  }
  const uint16_t f = progress().event_frame;
  // Step 0 falls through into step 1, so the first move is made in the same call as the camera
  // cut.
  if (state->step == 0) {
    g_speed = -kAscrD09LiftStep;
    state->step = 1;
    ascr_camera_cut(kLowerA);
    lift_to_model();
  }
  if (state->step == 1) {
    if (f <= kCutBAfter) {
      lower_step();
      return;
    }
    // The step's first call also makes its move, so the lift makes one move every frame.
    state->step = 2;
    ascr_camera_cut(kLowerB);
  }
  if (state->step == 2) {
    // Frame 360 still moves the lift and frame 361 does not. The distance is the number of calls
    // times the speed, so a missed or doubled call changes where the lift stops.
    if (f <= kLowerEnd) {
      lower_step();
      return;
    }
    state->step = 3;
  }
  // The lift rests for 30 frames before flag 3073 is set, first possible at frame 391.
  if (state->step == 3 && f > kDownAfter) {
    state->step = 4;
    game_flag_set(kFlagDown);
  }
}

void TD09B_ELEVATOR_CONTROL(ControllerState* state) {
  if (flag(kFlagRaised)) {
    state->active = 0;
    return;
  }
  const uint16_t f = progress().event_frame;
  if (state->step == 0) {
    state->step = 1;
    effect_end_category(kStateCategory);
    g_speed = kAscrD09LiftStep;
    ascr_camera_cut(kRaise);
    lift_to_model();
  }
  // The call that passes frame 120 only changes the step; the first move comes on the call after
  // it.
  if (state->step == 1) {
    if (f > kRaiseAfter) state->step = 2;
    return;
  }
  // No frame ends the rise: lift and player go up together on each call until flag 3075 stops the
  // controller at its top.
  g_lift.row[3].y += g_speed;
  lift_to_model();
  game_player().position.y += g_speed;
}

void TD09A_EFFECT_CONTROL(ControllerState* state) {
  if (ascr_event_over()) {
    effect_end_category(kStateCategory);
    ascr_d09_effect_set(1);
    return;
  }
  if (state->step == 0) {
    state_next(kAscrD09States - 1);
    state->step = 1;
    return;
  }
  const uint32_t n = state->step;
  // The range test must come first: after the fifth change n is 6 and would read past the table.
  if (n > std::size(kStateFrames) || progress().event_frame < kStateFrames[n - 1]) return;
  // Step 1 makes state 4 at frame 4 and step 5 makes state 0 at frame 124. One call makes one
  // change, so a late call catches up a state at a time.
  state_next(kAscrD09States - 1 - n);
  state->step = uint8_t(n + 1);
}
