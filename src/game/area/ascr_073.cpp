// Area 0x073: the timed room. Entered by door 2 it starts a five-minute countdown, which the
// way out to area 0x05A stops once game flag 3072 is set; a light column turns in its middle.
#include "game/area/area_scripts.h"
#include "game/area/ascr_helpers.h"
#include "game/area/ascr_setup.h"
#include "game/area/ascr_stage0_rooms.h"
#include "game/effect/effect_placed_list.h"
#include "game/effect/effect_services.h"
#include "game/flow/progress.h"
#include "game/loader/loader.h"
#include "game/record/game_record.h"
#include "game/stage/area_state.h"
#include "game/stage/stage_model.h"

namespace {

constexpr uint32_t kFlagAnswered = 3072, kFlagWayUp = 3198;
constexpr uint32_t kFlagsVisited[] = {455, 1570};
constexpr uint8_t kTimedDoor = 2;
constexpr uint8_t kLayerSwitch = 1;
constexpr uint8_t kGlintStyle = 0x20;
// The glint's point belongs to the room's data, which gives none here: it stands at the origin.
constexpr Vec4 kGlintAt = {0, 0, 0, 1};

constexpr AreaEntryPoint kEntries[] = {{510, 0, 460, 0}, {880, 0, 450, 0}, {1400, 0, 1000, 0}};

constexpr AreaObjectRecord kObjects[] = {
    {0, 5, 0x14, 0, 0, 1, {1570, 3074, 396, 1, 0, 0}, 2116, 1358, 4, 1540},
    {0, 5, 0x14, 0, 0, 1, {1610, 3074, 183, 1, 0, 0}, 980, 274, 4, 980},
    {0, 5, 0xae, 0, 1, 1, {}, 0, 600, 604.1f, 1000},
    {0, 5, 0xae, 0, 1, 1, {}, 0, 1400, 604.1f, 1000},
    {0, 5, 0x5c, 0, 3, 1, {}, 2656, 1556, 162, 1483},
    {-1},
};

constexpr TriggerRecord kTriggers[] = {
    {1, {0x072, 1}, 0, 1, 0},
    {2, {1, 3}, 0, 2, 0},
    {2, {2, 3}, 0, 3, 0},
    {18, {4, kFlagAnswered}, 0, 6, kAscrAccept073Question},
    {1, {0x05a, 1}, 0, 0, kAscrAccept073Exit05a},
    {13, {0, 0}, 0, 8, 0},
    {13, {1, 0}, 0, 7, 0},
    {-1},
};

constexpr TriggerView kView = {{988.53f, 140.05f, 1327.26f}, 93, 2116, 0, {}, 440.3f};

constexpr PlacedEffectRecord kEffects[] = {{0x050b0002, 900, 9, 430, {0x00, 0x01}}, {0xff}};

// The next areas' files, ended by -1.
constexpr int32_t kPrefetch0[] = {456, 668, 481,
                                  -1};  // Area/area05a.ldt, Npc/npc11.ldt, Area/areaset.dat
constexpr int32_t kPrefetch1[] = {746, 487, 481,
                                  -1};  // Area/area072.ldt, Enemy/em0f.ldt, Area/areaset.dat
constexpr AreaExitHookTable kCallbacks = {{kAscr073Prefetch0, kAscr073Prefetch1}};
}  // namespace

void ascr_073_prefetch_0() { loader_next_area_read(kPrefetch0); }
void ascr_073_prefetch_1() { loader_next_area_read(kPrefetch1); }

void ascr_073_main() {
  if (g_AreaState.step != 0) return;
  ascr_setup_begin();
  ascr_set_exit_hooks(kCallbacks);
  g_AreaState.emset = 2;
  for (uint32_t f : kFlagsVisited) game_flag_set(f);
  ascr_place_player(kEntries);
  ascr_register_triggers(kTriggers);
  area_spawn_objects(kObjects);
  ascr_set_view(kView);
  ascr_073_column_create();
  effect_spawn_list(kEffects);
  if (StageModel* stage = scr_slot_model(0)) ascr_stage_colour_blend_both(stage, 0, 1.0f);
  effect_set_layer_switch(kLayerSwitch);
  game_flag_set(kFlagWayUp);
  fx11_spawn_glint(&kGlintAt, kGlintStyle);
  if (g_AreaState.door == kTimedDoor) game_record().countdown = kAscr073Countdown;
}

int32_t ascr_073_accept_question() { return !game_flag_test(kFlagAnswered); }

int32_t ascr_073_accept_exit05a() {
  if (!game_flag_test(kFlagAnswered)) return 0;
  game_record().countdown = 0;
  return 1;
}
