// Area 0x801: a hall whose placed effects, draw range, bloom and camera data follow flag 318;
// event T801A plays seven described effects.
#include <iterator>

#include "game/area/area_scripts.h"
#include "game/area/ascr_controllers.h"
#include "game/area/ascr_setup.h"
#include "game/area/ascr_stage8.h"
#include "game/area/ascr_stage8_data.h"
#include "game/camera/camera.h"
#include "game/effect/effect_core.h"
#include "game/effect/effect_families.h"
#include "game/flow/progress.h"
#include "game/resource/c_resource.h"
#include "game/screenfx/screenfx_services.h"
#include "game/stage/area_state.h"

namespace {

// Flag 318 chooses between the two looks of the hall in ascr_801_main; flag 535 stops the
// resources of event T801A from being requested again.
constexpr uint32_t kFlagHallLit = 318, kFlagT801aSeen = 535;
constexpr int32_t kEventFile = 695;
// Rows after the first are ours.
constexpr AreaEntryPoint kEntries[] = {
    {4780, 722, 5835, 2048}, {5600, 722, 4300, 0}, {3900, 722, 5200, 1024}};
// Positions, numbers and keys are ours but for the kind-185 numbers.
constexpr AreaObjectRecord kObjects[] = {
    {0, 5, 86, 0, 0, 1, {}, 0, 4900, 722, 5600},
    {0, 5, 116, 0, 0, 1, {}, 0, 5100, 722, 5400},
    {0, 5, 116, 0, 1, 1, {}, 0, 5300, 722, 5200},
    {0, 5, 185, 0, 1, 1, {}, 0, 5500, 722, 5000},
    {0, 5, 185, 0, 0, 1, {}, 0, 5700, 722, 4800},
    {0, 5, 20, 0, 0, 1, {}, 0, 4600, 722, 5300},
    {0, 5, 231, 0, 0, 1, {}, 0, 4400, 722, 5100},
    {0, 6, 113, 0, 0, 1, {}, 0, 5000, 722, 4700},
    {-1},
};
constexpr TriggerRecord kTriggers[] = {
    {1, {0x802, 0}, 0, 1, 0},
    {1, {0x805, 0}, 0, 2, 0},
    {5, {0, 0}, 0, 3, kAccept8Flag535Clear},
    {13, {0, 0}, 0, 4, 0},
    {13, {0, 0}, 0, 5, 0},
    {13, {1, 0}, 0, 6, 0},
    {13, {1, 0}, 0, 7, 0},
    {-1},
};
constexpr AreaExitHookTable kCallbacks = {{kAscr801Prefetch0, kAscr801Prefetch1}};
// Within each pair the lists are the same but for one file: 601 is left out of the first Set1
// list, and 802 is added to the second. A change to the shared files has to be made in both lists
// of a pair.
constexpr int32_t kNext0Set1[] = {696, 413, 406, 481, -1};
constexpr int32_t kNext0[] = {696, 413, 601, 406, 481, -1};
constexpr int32_t kNext1Set1[] = {700, 701, 802, 406, 481, -1};
constexpr int32_t kNext1[] = {700, 701, 406, 481, -1};

constexpr ControllerDescriptor kControllerList[] = {
    {kCtlT801aCamera, "T801A_CAMERA_CONTROL"},
    {kCtlT801aEffect, "T801A_EFFECT_CONTROL"},
    {},
};
constexpr AreaAmbientSound kSounds[] = {{0x1006080f, 1, false, {}}};

constexpr auto kListA = ascr8::line<127>(ascr8::sprite(4200, 760, 3600), 12, 18);
constexpr auto kListB = ascr8::line<128>(ascr8::sprite(4210, 780, 3610), 12, 18);
constexpr auto kListC = ascr8::line<9>(ascr8::flash(4500, 900, 4000), 120, 160);
// The seven entries are numbered 0 to 6, and the steps of T801A_EFFECT_CONTROL use each of them
// once; a shorter list would leave the last step without some of its effects.
constexpr auto kEventList = ascr8::line<7>(ascr8::sprite(5600, 900, 3700), 40, 50);

constexpr float kRangeDark = 1000.0f, kRangeLit = 2000.0f;

// Each search continues from the module found before, so all bloom glare modules are reached, not
// just the first. They stay in place with enable at 0.
void glare_modules_off() {
  for (ScreenEffectModule* m = screfc_find_module(kScreenEffectBloomGlare, nullptr); m;
       m = screfc_find_module(kScreenEffectBloomGlare, m))
    m->enable = 0;
}

}  // namespace

void ascr_801_prefetch_0() { ascr8_next_area_by_set(kNext0Set1, kNext0); }
void ascr_801_prefetch_1() { ascr8_next_area_by_set(kNext1Set1, kNext1); }

// Sets the room up while the area step is 0 and afterwards only keeps its sound alive. Flag 318 is
// read once here, so a change to it shows when the setup runs again.
void ascr_801_main() {
  if (g_AreaState.step != 0) {
    ascr_ambient_keep(kSounds, std::size(kSounds));
    return;
  }
  ascr_setup_begin();
  ascr_set_exit_hooks(kCallbacks);
  ascr_place_player(kEntries);
  area_spawn_objects(kObjects);
  ascr_install_controllers(kControllerList);
  // The dark hall gets 127 placed effects, a draw range of 1000 and no glare; the lit one gets 128
  // effects and a range of 2000, and its glare modules are left as they are.
  if (!game_flag_test(kFlagHallLit)) {
    ascr8_fx03_spawn_all(kListA.d, std::size(kListA.d), 1);
    effect_set_draw_range(kRangeDark);
    glare_modules_off();
  } else {
    ascr8_fx03_spawn_all(kListB.d, std::size(kListB.d), 1);
    effect_set_draw_range(kRangeLit);
  }
  ascr8_fx11_spawn_all(kListC.d, std::size(kListC.d), 0);
  ascr_ambient_start(kSounds, std::size(kSounds));
  ascr8_camera_set_by_318();
}

// While the event is unseen it sets bit 0 of mask_b and requests one more resource; the file and
// the triggers follow in both cases.
void ascr_801_event_setup() {
  if (!game_flag_test(kFlagT801aSeen)) {
    progress().mask_b |= 0x1;
    res_request_by_kind(2, 16, nullptr);
  }
  res_request_file(kEventFile);
  ascr_register_triggers(kTriggers);
}

void T801A_CAMERA_CONTROL(ControllerState* state) {
  if (state->step != 0) return;
  // Taken before the camera is looked up, so a missing camera is not tried again and the shot is
  // set at most once.
  state->step = 1;
  Camera* camera = cam_game_camera();
  if (!camera) return;
  camera->eye = Vec4{5483.28f, 846.26f, 3463.97f, 1.0f};
  camera->target = Vec4{5763.1f, 941.28f, 3781.39f, 1.0f};
  camera->focal_length = 532.3f;
  cam_set_mode(camera, 0);
}

// One step a call, whatever the run state: a skip frame still takes the step it stands on.
void T801A_EFFECT_CONTROL(ControllerState* state) {
  // The rows must stay in order of frame, since only the current one is compared. The last row
  // covers four descriptions, 3 to 6, in one call.
  struct Step {
    uint16_t frame;
    uint8_t first, last;  // descriptions first..last
  };
  static constexpr Step kSteps[] = {{36, 0, 0}, {54, 1, 1}, {86, 2, 2}, {120, 3, 6}};
  // The step counts from 1 here, with 0 meaning not yet begun, hence the - 1 in the lookup. After
  // the fourth row it becomes 5, which is above the table's size of 4, and the controller stays
  // idle.
  if (state->step == 0) state->step = 1;
  if (state->step > std::size(kSteps)) return;
  const Step& s = kSteps[state->step - 1];
  if (progress().event_frame < s.frame) return;
  // One row is used up per call even when the frame is already far ahead: at frame 200 the four
  // rows still take four calls to catch up.
  ++state->step;
  for (uint32_t i = s.first; i <= s.last; ++i)
    if (const EffectDescription* d = ascr8_description(kEventList.d, std::size(kEventList.d), i))
      fx03_spawn_from_desc(d, 2);
}
