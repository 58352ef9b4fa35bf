// Area 0x710: the water hall of 0x700 in a later state. Its 'E' event blacks out the clear colour
// through an area frame hook, and the hall's lights go out as the flags of its stage objects are
// set.
#include <cstring>
#include <iterator>

#include "class/c_system.h"
#include "game/area/area_scripts.h"
#include "game/area/ascr_controllers.h"
#include "game/area/ascr_event_kit.h"
#include "game/area/ascr_setup.h"
#include "game/area/ascr_stage7.h"
#include "game/area/ascr_stage7b.h"
#include "game/effect/effect_core.h"
#include "game/effect/effect_services.h"
#include "game/effect/fx03_described.h"
#include "game/event/event_controllers.h"
#include "game/flow/progress.h"
#include "game/loader/loader.h"
#include "game/player/character_records.h"
#include "game/resource/c_resource.h"
#include "game/stage/area_state.h"
#include "game/stage/light.h"
#include "game/stage/scene.h"

namespace {

constexpr uint32_t kFlagEventSeen = 320, kFlagHooked = 136;
constexpr int32_t kEventFile = 265;
// The area the second character's record names as its own from this event on.
constexpr uint16_t kRecordArea = 0x700;
constexpr uint16_t kBlackFrame = 60;

constexpr AreaEntryPoint kEntries[] = {
    {1450, 300, 100, 0}, {1500, 300, 3600, 0x800}, {2200, 300, 1800, 0xc00}};
// Positions and keys are ours.
constexpr AreaObjectRecord kObjects[] = {
    {0, 5, 88, 0, 0, 1, {}, 0, 1100, 300, 600},
    {0, 5, 88, 0, 1, 1, {}, 0, 1900, 300, 600},
    {0, 5, 220, 0, 0, 1, {}, 0, 900, 300, 1200},
    {0, 5, 220, 0, 1, 1, {}, 0, 900, 300, 2200},
    {0, 5, 220, 0, 0, 1, {}, 0, 1500, 300, 1200},
    {0, 5, 220, 0, 1, 1, {}, 0, 1500, 300, 2200},
    {0, 5, 220, 0, 0, 1, {}, 0, 2100, 300, 1200},
    {0, 5, 220, 0, 1, 1, {}, 0, 2100, 300, 2200},
    {-1},
};
static_assert(std::size(kObjects) == 9);
// Condition indices and message numbers are ours.
constexpr TriggerRecord kTriggers[] = {
    {1, {0x711, 0}, 0, 1, 0}, {1, {0x716, 2}, 0, 2, 0}, {0, {0, 0}, 0, 3, kAccept710HookInstall},
    {2, {0, 0}, 0, 4, 0},     {2, {1, 0}, 0, 5, 0},     {13, {0, 0}, 0, 6, 0},
    {13, {0, 0}, 0, 7, 0},    {13, {1, 0}, 0, 8, 0},    {-1},
};
static_assert(std::size(kTriggers) == 9);
constexpr AreaExitHookTable kCallbacks = {{kAscr710Prefetch0, kAscr710Prefetch1}};
constexpr ControllerDescriptor kControllerList[] = {
    {kCtlE710aEffect, "E710A_EFFECT_CONTROL"},
    {},
};
constexpr WaterSurface kWaters[] = {ascr_water_record(2, 0, 800, 150, 600, 2300, 150, 3700, 32, 64,
                                                      0.02f, -128, 128, 0.994f, 768, 0.01f),
                                    WaterSurface{}};

constexpr int32_t kSlot0[] = {917, 918, 406, 481, -1};
constexpr int32_t kSlot1Set12[] = {924, 925, 641, 102, 406, 481, -1};
constexpr int32_t kSlot1Set3[] = {924, 925, 365, 931, 406, 481, -1};

bool flag(uint32_t n) { return game_flag_test(n); }
bool all(std::initializer_list<uint32_t> flags) {
  for (uint32_t f : flags)
    if (!flag(f)) return false;
  return true;
}

}  // namespace

void ascr_710_prefetch_0() { loader_next_area_read(kSlot0); }
void ascr_710_prefetch_1() {
  ascr_prefetch_by_set({nullptr, kSlot1Set12, kSlot1Set12, kSlot1Set3});
}

void ascr_710_main() {
  if (g_AreaState.step != 0) {
    if (all({749, 750, 751, 752})) light_set_param(1, 1, 0);
    if (all({753, 754})) light_set_param(1, 2, 0);
    return;
  }
  ascr_setup_begin();
  scrfx_set_stage_data(0, ascr_console_table(kWaters), 0);
  ascr_place_player(kEntries);
  area_spawn_objects(kObjects);
  ascr_set_exit_hooks(kCallbacks);
  ascr_install_controllers(kControllerList);
}

void ascr_710_event_setup() {
  if (!flag(kFlagEventSeen)) {
    res_request_by_kind(3, 11, nullptr);
    progress().mask_a |= 0x1;
  }
  res_request_file(kEventFile);
  ascr_register_triggers(kTriggers);
}

int32_t ascr_710_hook_install() {
  if (flag(kFlagEventSeen)) return 0;
  if (CharacterRecord* record = pl_char_record(1)) record->area = kRecordArea;
  game_flag_set(kFlagHooked);
  controllers_set_frame_hook(kHook710Frame);
  return 1;
}

// Black in every frame of the end or the skip, not only once: the event's last frames redraw
// the clear colour from the area's own.
void ascr_710_frame_hook(ProgressRecord* event) {
  if (event->event_frame == kBlackFrame || ascr_event_over()) sys_set_clear_color(0, 0, 0);
}

// ---- The controller.

namespace {

constexpr EffectId kBandId = 0x1c1f0000;
constexpr uint32_t kEventEffects = 2;
constexpr uint32_t kDescriptions = 4;
constexpr Vec4 kBandAt = {350, 450, 2430, 1};
constexpr uint32_t kBandColour = 0x7f7f6f5f;
constexpr float kBandRadius = 100, kBandHeight = 240;
constexpr int16_t kBandFrames[3] = {10, 120, 20};  // fade-in, hold, fade-out

}  // namespace

void E710A_EFFECT_CONTROL(ControllerState* state) {
  if (state->step != 0 || ascr_event_skipped()) return;
  for (uint32_t n = 0; n < kDescriptions; ++n)
    if (const EffectDescription* d = ascr_area_description(n))
      fx03_spawn_from_desc(d, kEventEffects);
  if (EffectInstance* e = effect_create(kBandId, kEventEffects)) {
    e->position = kBandAt;
    e->colour = kBandColour;
    std::memcpy(e->parameters + 2, kBandFrames, sizeof kBandFrames);
    std::memcpy(e->parameters + 16, &kBandRadius, sizeof kBandRadius);
    std::memcpy(e->parameters + 20, &kBandHeight, sizeof kBandHeight);
  }
  state->step = 1;
}
