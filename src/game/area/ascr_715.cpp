// Area 0x715: the watched room of 0x705 in its later form. The same stand-still watch with this
// room's spot; a rolling wall waits in the corridor until the room's item event (flag 529), and
// two ambient sounds join in once the event flag 3073 is set, until that item event.
#include <iterator>

#include "class/c_model_ops.h"
#include "game/area/area_scripts.h"
#include "game/area/ascr_controllers.h"
#include "game/area/ascr_event_kit.h"
#include "game/area/ascr_setup.h"
#include "game/area/ascr_stage7.h"
#include "game/area/ascr_stage7_watch.h"
#include "game/area/ascr_stage7b.h"
#include "game/camera/camera_controller.h"
#include "game/effect/effect_services.h"
#include "game/effect/fx03_described.h"
#include "game/flow/progress.h"
#include "game/flow/state_words.h"
#include "game/loader/loader.h"
#include "game/object/area_zone.h"
#include "game/part/wp73_wp75.h"
#include "game/record/game_record.h"
#include "game/resource/c_resource.h"
#include "game/sound/sound_services.h"
#include "game/stage/area_state.h"
#include "game/stage/scene.h"
#include "game/stage/stage_model.h"

namespace {

constexpr uint32_t kFlagLoaded = 513, kFlagFlooded = 514, kFlagTaken = 529, kFlagRevealed = 559;
constexpr uint32_t kFlagEventA = 3073, kFlagEventB = 3074, kFlagOnce = 3072;
constexpr int32_t kEventFile = 527;
constexpr int32_t kMusicFile = 743;
constexpr uint8_t kLayerQuiet = 2;
constexpr Vec4 kWallAt = {12340, 1000, 8400, 1};
constexpr uint32_t kPlacedEffects = 1;
// The area's description block: its table (the set-flag record's five are the tenth to the
// fourteenth), the second list of the set-up, then the trap's five small tables a-e.
constexpr uint32_t kTakenFirst = 9, kTakenCount = 5, kSecondFirst = 14, kSecondCount = 4;
constexpr uint32_t kBurstFirst = 18;

constexpr AscrWatchValues kWatch = {kFlagFlooded,
                                    kFlagRevealed,
                                    {{12119.35f, 0, 9179.62f, 1},
                                     {12259.35f, 0, 9189.62f, 1},
                                     {12249.35f, 0, 9409.62f, 1},
                                     {12119.35f, 0, 9409.62f, 1}},
                                    {{12443.2f, 1358.7f, 9412.36f}, 22, 1041, 0, 474.3f}};

constexpr AreaEntryPoint kEntries[] = {{13550, 1000, 8400, 3072}, {11900, 1000, 9400, 0x800}};
// Positions and keys are ours; the hidden object stands in reach of the spot.
constexpr AreaObjectRecord kObjects[] = {
    {0, 5, 210, 0, 0, 1, {}, 0, 11900, 1100, 9300}, {0, 5, 210, 1, 1, 1, {}, 0, 11700, 1000, 8350},
    {0, 5, 210, 2, 2, 1, {}, 0, 11700, 1000, 8750}, {0, 5, 209, 0, 0, 1, {}, 0, 12300, 1000, 8200},
    {0, 5, 209, 0, 1, 1, {}, 0, 12500, 1000, 8200}, {0, 5, 209, 0, 2, 1, {}, 0, 12700, 1000, 8200},
    {0, 5, 209, 0, 3, 1, {}, 0, 12900, 1000, 8200}, {0, 5, 209, 0, 4, 1, {}, 0, 13100, 1000, 8200},
    {0, 6, 49, 0, 0, 1, {}, 0, 12400, 1000, 8600},  {-1},
};
// Condition indices and message numbers are ours.
constexpr TriggerRecord kTriggers[] = {
    {1, {0x711, 2}, 0, 1, 0},
    {1, {0x716, 0}, 0, 2, 0},
    {5, {0, 0}, 0, 3, kAccept715T0},
    {19, {uint16_t(kFlagOnce), 0}, 0, 4, kAccept715SetFlag},
    {2, {0, 0}, 0, 4, kAccept715Msg0},
    {13, {0, 0}, 0, 5, 0},
    {13, {0, 0}, 0, 6, 0},
    {13, {1, 0}, 0, 7, 0},
    {13, {1, 0}, 0, 8, 0},
    {-1},
};
static_assert(std::size(kTriggers) == 10);
constexpr AreaExitHookTable kCallbacks = {{kAscr715Prefetch0, kAscr715Prefetch1}};
constexpr ControllerDescriptor kControllerList[] = {
    {kCtlT715aTrap, "T715A_TRAP_CONTROL"},
    {},
};
constexpr WaterSurface kWaters[] = {ascr_water_record(2, 0, 11800, 900, 8000, 13700, 900, 9600, 64,
                                                      64, 0.4f, -8, 0, 0.994f, 768, 0.01f),
                                    WaterSurface{}};
// The room's hum and its two extra sounds, then the placed one by the door.
constexpr AreaAmbientSound kHum = {0x1006080f, 0, false, {}};
constexpr AreaAmbientSound kExtras[] = {
    {0x1106080f, 1, true, {12280, 1000, 8277}},
    {0x1206080f, 2, true, {12520, 1000, 8262}},
};
constexpr AreaAmbientSound kDoor = {0x1406080f, 3, true, {13578.8f, 1240, 8409}};

constexpr int32_t kSlot0[] = {917, 918, 406, 481, -1};
constexpr int32_t kSlot1Set1[] = {924, 925, 641, 406, 481, -1};
constexpr int32_t kSlot1Set2[] = {924, 925, 528, 102, 406, 481, -1};
constexpr int32_t kSlot1Set3[] = {924, 925, 365, 931, 406, 481, -1};

AscrWatch g_watch;

bool flag(uint32_t n) { return game_flag_test(n); }

void spawn(uint32_t first, uint32_t count) {
  for (uint32_t n = first; n < first + count; ++n)
    if (const EffectDescription* d = ascr_area_description(n))
      fx03_spawn_from_desc(d, kPlacedEffects);
}

void model_groups(bool flooded) {
  StageModel* m = scr_slot_model(0);
  if (!m) return;
  if (flooded) {
    model_hide_group(&m->base, 1);
    model_show_group(&m->base, 2);
  } else {
    model_show_group(&m->base, 1);
    model_hide_group(&m->base, 2);
  }
}

// Script byte 1: 0 waiting for the room's event, 1 the extra sounds about to start, 2 playing,
// 3 stopped for the visit, 4 the item event seen before the visit.
void sound_steps() {
  uint8_t& step = g_AreaState.script_bytes[1];
  switch (step) {
    case 0:
      if (flag(kFlagEventA) || flag(kFlagEventB)) step = 1;
      break;
    case 1:
      if (!(state_word_a() & kSAEventRuns) && flag(kFlagEventA)) {
        ascr_ambient_start(kExtras, std::size(kExtras));
        step = 2;
      }
      break;
    case 2:
      if (flag(kFlagTaken)) {
        // Stopped by the pairs they were requested with, the door's sound with them.
        for (const AreaAmbientSound& s : kExtras) se_stop(s.id, ascr_ambient_param(s));
        se_stop(kDoor.id, ascr_ambient_param(kDoor));
        step = 3;
      }
      break;
    default:
      break;
  }
}

}  // namespace

void ascr_715_prefetch_0() { ascr_prefetch_by_set({nullptr, kSlot0, kSlot0, kSlot0}); }
void ascr_715_prefetch_1() { ascr_prefetch_by_set({nullptr, kSlot1Set1, kSlot1Set2, kSlot1Set3}); }

void ascr_715_main() {
  if (g_AreaState.step != 0) {
    ascr_watch_step(g_watch, kWatch);
    sound_steps();
    ascr_ambient_keep(&kHum, 1);
    ascr_ambient_keep(kExtras, std::size(kExtras));
    return;
  }
  ascr_setup_begin();
  const bool flooded = flag(kFlagFlooded), taken = flag(kFlagTaken);
  if (flooded) scrfx_set_stage_data(0, ascr_console_table(kWaters), 0);
  ascr_place_player(kEntries);
  area_spawn_objects(kObjects);
  ascr_set_exit_hooks(kCallbacks);
  ascr_install_controllers(kControllerList);
  if (!taken) wp77_spawn_at(kWallAt);
  area_zone_enable(1, 0);
  model_groups(flooded);
  if (flooded) area_zone_enable(1, 1);
  if (!taken) spawn(kSecondFirst, kSecondCount);
  ascr_ambient_start(&kDoor, 1);
  uint8_t& step = g_AreaState.script_bytes[1];
  if (!flag(kFlagLoaded)) {
    effect_set_layer_switch(kLayerQuiet);
    ascr_ambient_start(&kHum, 1);
  } else if (!taken) {
    ascr_ambient_start(&kHum, 1);
    ascr_ambient_start(kExtras, std::size(kExtras));
    step = 1;
  } else {
    step = 4;
  }
  CameraController* c = &game_record().camera_controller;
  cam_select_data_set(c, !taken ? 0 : ascr_current_door() == 0 ? 1 : 2);
  g_watch = AscrWatch{};
}

void ascr_715_event_setup() {
  if (!flag(kFlagLoaded)) progress().mask_b |= 0x1;
  res_request_file(kEventFile);
  ascr_register_triggers(kTriggers);
}

int32_t ascr_715_accept_t0() { return !flag(kFlagLoaded); }
int32_t ascr_715_accept_set_flag() {
  if (!flag(kFlagLoaded) || flag(kFlagTaken)) return 0;
  game_flag_set(kFlagTaken);
  bgm_request(256, 0, kMusicFile);
  effect_set_layer_switch(kLayerQuiet);
  spawn(kTakenFirst, kTakenCount);
  return 1;
}
int32_t ascr_715_accept_msg0() { return flag(kFlagLoaded) && !flag(kFlagTaken); }

const AscrWatch& ascr_715_watch() { return g_watch; }

// ---- The trap's event.

namespace {

constexpr AreaCameraCut kCut = {{12675.5f, 1181.04f, 8579.24f}, 196, 392, 0, 472.3f};
constexpr uint16_t kLayerFrame = 120;
constexpr uint8_t kLayerSkipped = 0, kLayerEnd = 253;
// Bits into the five tables laid end to end: a 0-1, b 2-4, c 5-7, d 8-10, e 11-19.
constexpr AreaDescStep kBursts[] = {{36, 0x43},    {39, 0x2c},   {42, 0x390},
                                    {45, 0xe4c00}, {48, 0x8800}, {54, 0x11000}};

}  // namespace

void T715A_TRAP_CONTROL(ControllerState* state) {
  if (ascr_event_skipped()) {
    effect_set_layer_switch(kLayerSkipped);
    return;
  }
  const uint16_t frame = progress().event_frame;
  if (state->word == 0 && frame >= 1) {
    ascr_camera_cut(kCut);
    state->word = 1;
  }
  ascr_area_desc_steps(state, kBurstFirst, kBursts, std::size(kBursts));
  if (state->word == 1 && frame >= kLayerFrame) {
    effect_set_layer_switch(kLayerEnd);
    state->word = 2;
  }
}
