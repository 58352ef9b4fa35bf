// Area 0x305: a room of stage 3 whose projected stage items drift with the game's frame counter
// and whose effect layer follows the camera zone; messages for player character 1.
#include <cstring>
#include <iterator>

#include "base/calc.h"
#include "class/c_system.h"
#include "game/area/area_scripts.h"
#include "game/area/ascr_setup.h"
#include "game/area/ascr_stage3b.h"
#include "game/camera/camera_controller.h"
#include "game/effect/effect_core.h"
#include "game/effect/effect_services.h"
#include "game/flow/progress.h"
#include "game/loader/loader.h"
#include "game/record/game_record.h"
#include "game/stage/area_state.h"
#include "game/stage/scene.h"

namespace {

constexpr uint32_t kFlagMsgA = 682, kFlagMsgB = 735;
constexpr float kDrawRange = 2500.0f;
constexpr uint8_t kLayerZone1 = 253, kLayerOther = 254;

constexpr AreaEntryPoint kEntries[] = {{2636, 2429, 4100, 0x800}};
constexpr AreaObjectRecord kObjects[] = {
    {0, 5, 0x14, 0, 0, 1, {0x611, 0xc01, 0x182, 1}, 0x846, 2126, 2418, 1768},
    {0, 5, 0x14, 0, 0, 1, {0x637, 0xc03, 0xb2, 1}, 0x2a, 2346, 3438, 1144},
    {0, 5, 0x32, 0, 0, 1, {0x2aa}, 0x3fc, 2258, 2418, 1568},
    {0, 5, 0x32, 0, 0, 1, {0x2df}, 0xe6, 2238, 2414, 3860},
    {0, 5, 0x5f, 0, 0, 1, {0x803, 0xc02, 0x162, 1}, 0x500, 2012, 1952, 2517},
    {0, 6, 0x6b, 0, 0, 1, {0x885, 0, 0x7c, 1, 0x622}, 0xd10, 2476, 3466, 1028},
    {-1},
};
constexpr uint32_t kHookPoints = 4;
// The records' contents belong to the hook-point objects; they are not known here.
constexpr uint8_t kHookPointRecords[kHookPoints * kHookPointBytes] = {};

constexpr TriggerRecord kTriggers[] = {
    {1, {0x304, 1}, 0, 2, 0},
    {7, {uint16_t(-1000), 0}, 0, 3, 0},
    {7, {1000, 0}, 0, 4, 0},
    {2, {2, 1}, 0, 5, kAccept305Flag682Clear},
    {2, {2, 1}, 0, 6, kAccept305Flag682Clear},
    {2, {3, 1}, 0, 13, 0},
    {2, {4, 1}, 0, 11, kAccept305Flag682Clear},
    {2, {4, 1}, 0, 12, kAccept305Flag735Clear},
    {13, {0, 0}, 0, 10, 0},
    {-1},
};

constexpr TriggerView kView = {{3307.3f, 2592.08f, 3871.39f}, 0x21, 0x22e, 0, {}, 430.3f};
constexpr AreaAmbientSound kSounds[] = {{0x1006080f, 0, true, {1565, 2500, 2467}}};
constexpr ControllerDescriptor kNoControllers[] = {{}};

constexpr int32_t kPrefetch0[] = {349, 601, -1};
constexpr AreaExitHookTable kCallbacks = {{kAscr305Prefetch0}};

// The projected items whose points drift; the rest of their values are not known here.
constexpr SceneEffectItem drifting() {
  SceneEffectItem item{};
  item.type = kSceneItemProjected;
  return item;
}
constexpr SceneEffectItem kItems[kRoom305Items + 1] = {drifting(), drifting(), drifting(), {}};

// One drifting coordinate: base + sign * wave(rate * c) / 2, the wave a sine or a cosine of the
// frame counter c. The coordinates are the items' points in order: position x, y, z, then
// target x, y, z of item 0, then of item 1 and item 2.
struct Drift {
  float rate;
  bool cosine;
  float sign;
  float base;
};
constexpr Drift kDrifts[kRoom305Items * 6] = {
    {80, false, 1, 2380}, {80, false, 1, 1300},  {60, false, 1, 1310}, {70, true, 1, 4000},
    {70, true, 1, 4000},  {30, false, -1, 2500}, {30, false, 1, 2350}, {70, false, -1, 1230},
    {50, true, 1, 4050},  {50, true, 1, 4050},   {50, true, 1, 4050},  {50, true, 1, 4050},
    {60, false, -1, 2500}, {30, false, 1, 1280}, {30, false, 1, 1330}, {30, false, 1, 1330},
    {60, false, -1, 2250}, {60, false, -1, 2030},
};

uint8_t g_zone = 0;

uint8_t camera_zone() { return cam_current_zone(&game_record().camera_controller); }

// The angle is taken in 64 bits: rate * c passes the 32-bit range after some weeks of frames.
float wave(const Drift& d, float c) {
  const int32_t angle = int32_t(int64_t(d.rate * c) & kAngleMask);
  return d.cosine ? calc_cos(angle) : calc_sin(angle);
}

void drift(SceneEffectItem* items) {
  const float c = float(g_System.frame_count);
  for (uint32_t n = 0; n < std::size(kDrifts); ++n) {
    SceneEffectItem& item = items[n / 6];
    float* point = (n % 6) < 3 ? item.pos : item.target;
    point[n % 3] = kDrifts[n].base + kDrifts[n].sign * wave(kDrifts[n], c) / 2;
  }
}

}  // namespace

SceneEffectItem* ascr_305_items() {
  const uint32_t addr = ascr_console_table(kItems);
  return addr ? emu::to_ptr<SceneEffectItem>(addr) : nullptr;
}

void ascr_305_prefetch_0() { loader_next_area_read(kPrefetch0); }

void ascr_305_main() {
  SceneEffectItem* items = ascr_305_items();
  if (g_AreaState.step != 0) {
    ascr_ambient_keep(kSounds, std::size(kSounds));
    if (items) drift(items);
    const uint8_t zone = camera_zone();
    if (zone != g_zone) {
      effect_set_layer_switch(zone == 1 ? kLayerZone1 : kLayerOther);
      g_zone = zone;
    }
    return;
  }
  ascr_setup_begin();
  ascr_place_player(kEntries);
  area_spawn_objects(kObjects);
  area_spawn_kind30(kHookPointRecords, kHookPoints);
  ascr_set_exit_hooks(kCallbacks);
  ascr_register_triggers(kTriggers);
  ascr_set_view(kView);
  effect_set_draw_range(kDrawRange);
  ascr_install_controllers(kNoControllers);
  if (items) std::memcpy(items, kItems, sizeof kItems);
  scrfx_set_stage_data(items ? emu::to_addr(items) : 0, 0, 0);
  g_zone = camera_zone();
  effect_set_layer_switch(kLayerOther);
  ascr_ambient_start(kSounds, std::size(kSounds));
}

int32_t ascr_305_accept_flag682_clear() { return !game_flag_test(kFlagMsgA); }
int32_t ascr_305_accept_flag735_clear() { return !game_flag_test(kFlagMsgB); }
