// Area 0x404: the geyser run of stage 4. While the run goes (flag 5, counted by the in-area
// frame) the room calls out the time at six marks; the stage-scene light follows the room's
// moving lift (the class-5 kind-0x55 object) in x.
#include <iterator>

#include "emu/memory/console_memory.h"
#include "game/area/area_scripts.h"
#include "game/area/ascr_setup.h"
#include "game/area/ascr_stage0.h"
#include "game/area/ascr_stage4b.h"
#include "game/flow/progress.h"
#include "game/loader/loader.h"
#include "game/menu/menu_services.h"
#include "game/object/game_object.h"
#include "game/object/object_manager.h"
#include "game/part/wp73_wp75.h"
#include "game/record/game_record.h"
#include "game/sound/sound_services.h"
#include "game/stage/area_state.h"
#include "game/stage/scene.h"

namespace {

constexpr uint32_t kFlagRun = 5, kFlagGate = 291;
constexpr float kLevel = 670.0f;
constexpr float kGeyserStrength = 5.0f;
constexpr uint8_t kLiftKind = 0x55;
constexpr float kProjectorFromLift = 5350.0f - 2900.0f, kTargetFromLift = 4950.0f - 2900.0f;
constexpr uint32_t kStrengthByte = 55;
constexpr uint8_t kStrengthOn = 80;
constexpr uint32_t kNoFlagBit = 640;
constexpr uint32_t kMarkWindow = 0x10000000;

constexpr AreaEntryPoint kEntries[] = {{8600, 600, 8226, 0x400}, {16380, 600, 8200, 0xc00}};

// The second record's position and both keys are ours.
constexpr AreaObjectRecord kObjects[] = {
    {0, 5, kLiftKind, 0, 0, 1, {}, 0, 8700, 800, 8183},
    {0, 5, 0x14, 0, 0, 1, {}, 0, 16200, 600, 8200},
    {-1},
};

// Condition indices and the message numbers are ours.
constexpr TriggerRecord kTriggers[] = {
    {1, {0x405, 0}, 0, 1, 0},
    {1, {0x403, 1}, 0, 2, kAccept404Flag291Set},
    {2, {0, 0}, 0, 2, kAccept404Flag291Clear},
    {7, {250, 0}, 0, 3, 0},
    {7, {uint16_t(-250), 0}, 0, 4, 0},
    {13, {0, 0}, 0, 5, 0},
    {13, {1, 0}, 0, 6, 0},
    {-1},
};

constexpr AreaExitHookTable kCallbacks = {{kAscrStage4Prefetch, kAscrStage4Prefetch}};

constexpr AreaAmbientSound kSounds[] = {{0x1006080f, 0, false, {}}};

// The geysers; all but the first are ours.
struct Geyser {
  Vec4 at;
  int16_t yaw;
};
constexpr Geyser kGeysers[] = {
    {{12524, 1085, 8070, 1}, 0}, {{12900, 1085, 8330, 1}, 0x800},
    {{13280, 1085, 8070, 1}, 0}, {{13660, 1085, 8330, 1}, 0x800},
    {{14040, 1085, 8070, 1}, 0}, {{14420, 1085, 8330, 1}, 0x800},
    {{14800, 1085, 8070, 1}, 0}, {{15180, 1085, 8330, 1}, 0x800},
    {{15560, 1085, 8070, 1}, 0}, {{15940, 1085, 8330, 1}, 0x800},
    {{11800, 1085, 8200, 1}, 0},
};
static_assert(std::size(kGeysers) == 11);

// The scene's one light, projected from above the lift onto the run (its heights, cone and
// colour are ours; x follows the lift every frame, byte 55 is its strength).
constexpr SceneEffectItem kItems[] = {
    {kSceneItemProjected, 0, {0, 1800, 8183}, {0, 600, 8183}, 0.6f, 0, 0, {}, 0x50808080},
    {},
};

struct Mark {
  uint32_t count;
  int32_t message;
  uint32_t sound;
};
constexpr Mark kMarks[] = {{1900, 10, 0x1906080f}, {3800, 11, 0x1a06080f}, {5700, 12, 0x1b06080f},
                           {7600, 14, 0x1c06080f}, {9500, 15, 0x1d06080f}, {11400, 18, 0x1e06080f}};

// The mark last called out: the counter stands still through in-area modes and freezes while
// the script still runs, so a mark is called once, and again only in a later run.
uint32_t g_last_mark = 0;

SceneEffectItem* items() {
  const uint32_t at = ascr_console_table(kItems);
  return at ? emu::to_ptr<SceneEffectItem>(at) : nullptr;
}

void follow_lift() {
  GameObject* lift = obj_first(5);
  while (lift && lift->kind != kLiftKind) lift = obj_next();
  SceneEffectItem* list = items();
  if (!lift || !list) return;
  list[0].pos[0] = lift->position.x + kProjectorFromLift;
  list[0].target[0] = lift->position.x + kTargetFromLift;
}

void call_out_marks() {
  if (!game_flag_test(kFlagRun) || game_player().hp < 0) return;
  const uint32_t count = game_record().challenge_timer;
  if (count < g_last_mark) g_last_mark = 0;
  for (const Mark& m : kMarks) {
    if (count != m.count || g_last_mark == m.count) continue;
    g_last_mark = m.count;
    moji_msg_open(m.message, kMarkWindow, 0, 0);
    se_request(m.sound, 0, nullptr, 0, 0, 0, 0);
  }
}

}  // namespace

void ascr_stage4_prefetch() {
  static constexpr int32_t kNextShared[] = {367, 406, 481, -1};
  loader_next_area_read(kNextShared);
}

int32_t ascr_404_accept_flag291_set() { return game_flag_test(kFlagGate); }
int32_t ascr_404_accept_flag291_clear() { return !game_flag_test(kFlagGate); }

int32_t ascr_404_scene_filter(uint32_t key, uint32_t model, uint32_t) {
  if (key != 0) return -1;
  return model != 0 ? 2 : 0;
}

void ascr_404_param_set(int32_t value) {
  if (SceneEffectItem* list = items())
    reinterpret_cast<uint8_t*>(list)[kStrengthByte] = value != 0 ? kStrengthOn : 0;
}

int32_t ascr_flag_bit_test(const uint32_t* words, int32_t n) {
  if (!words || n < 0 || uint32_t(n) == kNoFlagBit) return 0;
  return (words[n / 32] & (0x80000000u >> (n % 32))) != 0;
}

void ascr_404_main() {
  if (g_AreaState.step != 0) {
    ascr_ambient_keep(kSounds, std::size(kSounds));
    follow_lift();
    call_out_marks();
    return;
  }
  ascr_setup_begin();
  ascr_set_exit_hooks(kCallbacks);
  ascr_place_player(kEntries);
  area_spawn_objects(kObjects);
  ascr_register_triggers(kTriggers);
  g_AreaState.water_level = kLevel;
  scrfx_set_stage_data(ascr_console_table(kItems), 0,
                       ascr_stage_filter_index(ascr_404_scene_filter));
  ascr_ambient_start(kSounds, std::size(kSounds));
  for (const Geyser& g : kGeysers) wp73_effect_spawn(g.at, g.yaw, kGeyserStrength);
}
