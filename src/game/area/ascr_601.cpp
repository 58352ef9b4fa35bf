// Area 0x601: the bell tower. Its bell rings on while character 0 has not answered it (flag
// 466); event T601A stops it.
#include <iterator>

#include "game/area/area_scripts.h"
#include "game/area/ascr_controllers.h"
#include "game/area/ascr_event_kit.h"
#include "game/area/ascr_setup.h"
#include "game/area/ascr_stage6.h"
#include "game/camera/camera.h"
#include "game/camera/camera_controller.h"
#include "game/flow/progress.h"
#include "game/object/game_object.h"
#include "game/record/game_record.h"
#include "game/resource/c_resource.h"
#include "game/sound/sound_services.h"
#include "game/stage/area_state.h"
#include "game/stage/scene.h"

namespace {

// This area only reads these flags. Flag 3076 also stands in the question's trigger below and must
// be set before T601A is accepted; flag 466 ends both the question and the ringing.
constexpr uint32_t kFlagRung = 466, kFlagAnswered = 3076, kFlagT601bSeen = 476;
constexpr uint32_t kFlagT601cSeen = 478, kFlagCalled = 298;
constexpr int32_t kEventFile = 634;
constexpr uint32_t kBell = 0x2008405;

constexpr AreaEntryPoint kEntries[] = {{2300, 0, 1820, 0xc00}, {1476, 0, 868, 0xc6}};
// Positions and keys are ours.
constexpr AreaObjectRecord kObjects[] = {
    {0, 5, 0x84, 0, 0, 1, {}, 0, 1800, 0, 1500}, {0, 5, 0x84, 0, 1, 1, {}, 0, 1900, 0, 1500},
    {0, 5, 0x84, 0, 2, 1, {}, 0, 2000, 0, 1500}, {0, 5, 0x86, 0, 0, 1, {}, 0, 1600, 0, 1200},
    {0, 5, 0x85, 0, 0, 1, {}, 0, 1700, 0, 1200}, {0, 5, 0x15, 0, 0, 1, {}, 0, 2100, 0, 1700},
    {0, 6, 0x80, 0, 0, 1, {}, 0, 1500, 0, 1000}, {-1},
};
// Condition indices are ours.
constexpr TriggerRecord kTriggers[] = {
    {1, {0x600, 1}, 0, 1, 0},
    {1, {0x602, 0}, 0, 2, 0},
    {5, {0, 0}, 0, 3, kAccept601T601a},
    {5, {2, 0}, 0, 4, kAccept601T601c},
    {2, {0, 0}, 0, 3, kAccept601Bell},
    {2, {1, 0}, 0, 3, kAccept601Msg1},
    {18, {2, uint16_t(kFlagAnswered)}, 0, 3, kAccept601Question},
    {2, {3, 0}, 0, 5, 0},
    {13, {1, 0}, 0, 6, 0},
    {13, {0, 0}, 0, 7, 0},
    {13, {0, 0}, 0, 8, 0},
    {13, {1, 0}, 0, 9, 0},
    {-1},
};
constexpr AreaExitHookTable kCallbacks = {{kAscrStage5Prefetch, kAscrStage5Prefetch}};
constexpr ControllerDescriptor kControllerList[] = {
    {kCtlT601aCamera, "T601A_CAMERA_CONTROL"},
    {kCtlT601cCamera, "T601C_CAMERA_CONTROL"},
    {},
};
constexpr AreaAmbientSound kSounds[] = {{kBell, 0, false, {}}};
// C++ has no zero-length arrays, so an empty item list is written as one zeroed item.
constexpr SceneEffectItem kNoItems[1] = {};

bool flag(uint32_t n) { return game_flag_test(n); }
bool main_character() { return game_player().kind == 0; }
// The character is not looked at, so the bell also rings for character 2 as long as flag 466 is
// clear.
bool ringing() { return !flag(kFlagRung); }

}  // namespace

// Step 0 builds the area; at any other step the call just keeps the bell loop going and leaves.
// Start and keep are given the same list and the same condition, so a change to one must be made
// to the other.
void ascr_601_main() {
  if (g_AreaState.step != 0) {
    if (ringing()) ascr_ambient_keep(kSounds, std::size(kSounds));
    return;
  }
  ascr_setup_begin();
  ascr_set_exit_hooks(kCallbacks);
  scrfx_set_stage_data(ascr_console_table(kNoItems), 0, 0);
  ascr_place_player(kEntries);
  area_spawn_objects(kObjects);
  ascr_install_controllers(kControllerList);
  // The data set is chosen during set-up alone: 1 if flag 298 is already set, otherwise 0. If the
  // flag changes during the visit, the choice stands until the set-up runs again.
  if (CameraController* c = cam_game_controller())
    cam_select_data_set(c, flag(kFlagCalled) ? 1 : 0);
  if (ringing()) ascr_ambient_start(kSounds, std::size(kSounds));
}

// Marks the events still to be played by adding bits to mask_b, where bits 0, 1 and 2 stand for
// T601A, T601B and T601C. With all flags clear, character 0 adds 0x1 and 0x4, making 0x5, and
// character 2 adds 0x2 and 0x4, making 0x6.
void ascr_601_event_setup() {
  ProgressRecord& p = progress();
  const uint8_t character = game_player().kind;
  if (character == 0 && !flag(kFlagRung)) p.mask_b |= 0x1;
  if (character == 2 && !flag(kFlagT601bSeen)) p.mask_b |= 0x2;
  if (!flag(kFlagT601cSeen)) p.mask_b |= 0x4;
  // Requested even when no event is left to mark, as are the triggers below.
  res_request_file(kEventFile);
  ascr_register_triggers(kTriggers);
}

int32_t ascr_601_bell_test() { return ascr_message_sound_if(main_character() && !flag(kFlagRung)); }
// The bell is stopped by the pair it was started with (its id and the area's parameter).
int32_t ascr_601_accept_t601a() {
  // Each test comes before the sound is stopped, because accepting has a side effect: a call that
  // returns 0 must leave the bell ringing.
  if (!main_character() || flag(kFlagRung) || !flag(kFlagAnswered)) return 0;
  se_stop(kBell, int32_t(ascr_ambient_param(kSounds[0])));
  return 1;
}
int32_t ascr_601_accept_t601c() { return !flag(kFlagT601cSeen); }
// Split from the question below by flag 466, so at most one of the two is accepted at a time, and
// neither for another character.
int32_t ascr_601_accept_msg1() { return main_character() && flag(kFlagRung); }
int32_t ascr_601_accept_question() { return main_character() && !flag(kFlagRung); }

// ---- The events' controllers.

namespace {

constexpr AreaCameraCut kT601aA = {{455, 233.65f, 1749}, 0xf8f, 0x4f1, 0, 430.3f};
constexpr AreaCameraCut kT601aB = {{824.45f, 197.61f, 1712.49f}, 0xf92, 0xc5e, 0, 430.3f};
// The entry at 280 carries no cut; T601A_CAMERA_CONTROL supplies that view itself from the kCutC
// values.
constexpr AreaTimedCut kT601aCuts[] = {{0, &kT601aA}, {105, &kT601aB}, {280, nullptr}};
constexpr Vec4 kCutCEye = {1832, 68, 1568, 1}, kCutCTarget = {1559, 143, 1231, 1};
constexpr float kCutCFocal = 432.0f;
constexpr uint32_t kCameraTargeted = 0;
constexpr AreaCameraCut kT601cCut = {{1997.19f, 252.84f, 2174.47f}, 0xede, 0x2da, 0, 430.3f};

}  // namespace

void T601A_CAMERA_CONTROL(ControllerState* state) {
  // The step is read before the shared helper can move it. Comparing old and new catches the
  // single call in which it goes from 2 to 3, so the last view is written once and not on each
  // later frame.
  const uint8_t before = state->step;
  ascr_camera_timed(state, kT601aCuts);
  // The last cut looks from an eye at a target.
  if (before == 2 && state->step == 3) {
    if (Camera* camera = cam_game_camera()) {
      camera->eye = kCutCEye;
      camera->target = kCutCTarget;
      camera->focal_length = kCutCFocal;
      cam_set_mode(camera, kCameraTargeted);
    }
  }
}

void T601C_CAMERA_CONTROL(ControllerState* state) { ascr_camera_control(state, kT601cCut); }
