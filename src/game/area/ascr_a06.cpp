// Area 0xA06: the second landing of the crossing. Its 'T' event carries the player and the
// companion in; its placed emitters start once the kind-0x4c object has settled.
#include <iterator>

#include "game/area/area_scripts.h"
#include "game/area/ascr_controllers.h"
#include "game/area/ascr_desc_recipe.h"
#include "game/area/ascr_setup.h"
#include "game/area/ascr_stage_a.h"
#include "game/area/ascr_water_pool.h"
#include "game/effect/effect_core.h"
#include "game/effect/fx03_described.h"
#include "game/flow/progress.h"
#include "game/loader/loader.h"
#include "game/resource/c_resource.h"
#include "game/stage/area_state.h"
#include "game/stage/scene.h"

namespace {

// kFlagLanding and kFlagGate each hold back one bit of mask_b. kFlagRun stops the 'T' event from
// being accepted, and kFlagBack opens the exit to 0xA02.
constexpr uint32_t kFlagLanding = 527, kFlagGate = 532, kFlagRun = 3072, kFlagBack = 3074;
constexpr int32_t kEventFile = 32;

constexpr AreaEntryPoint kEntries[] = {{4945, 326, 7540, 0x7da}};
// Positions but the carriers' are ours.
constexpr AreaObjectRecord kObjects[] = {
    {0, 5, 0x99, 0, 0, 1, {}, 0, 5240, 280, 8020},
    {0, 5, 0x99, 0, 1, 1, {}, 0, 6030, 280, 5550},
    {0, 5, 0x4c, 0, 0, 1, {}, 0, 5100, 300, 7700},
    {0, 5, 0x4b, 0, 3, 1, {}, 0, 4800, 326, 7300},
    {0, 5, 0x14, 0, 0, 1, {1574, 3075, 354, 1}, 0, 4600, 326, 7400},
    {0, 5, 0x14, 0, 0, 1, {1605, 3076, 354, 1}, 0, 4650, 326, 7600},
    {-1},
};
// The event's and the exit's regions are ours.
constexpr TriggerRecord kTriggers[] = {
    {5, {0, 0}, 0, 1, kAcceptA06T0},
    {1, {0xa02, 3}, 0, 3, kAcceptA06Flag3074Set},
    {13, {0, 0}, 0, 2, 0},
    {-1},
};
constexpr AreaExitHookTable kCallbacks = {{kAscrA06Prefetch0}};
constexpr ControllerDescriptor kControllerList[] = {
    {kCtlTA06aCamera, "TA06A_CAMERA_CONTROL"},
    {kCtlTA06bCamera, "TA06B_CAMERA_CONTROL"},
    {},
};
// The same table goes to ascr_ambient_start at setup and to ascr_ambient_keep on later calls, so
// both work on the same two sounds.
constexpr AreaAmbientSound kSounds[] = {{0x1006080f, 0, false, {}}, {0x1206080f, 1, false, {}}};
// Ours.
constexpr WaterSurface kWaters[] = {ascr_mirror_pool(4000, 5000, 7000, 9000, 260), WaterSurface{}};
// A list for loader_next_area_read, closed by -1.
constexpr int32_t kPrefetch[] = {1248, 406, 481, -1};

using desc_recipe::Row;
// Builds N descriptions at compile time in five columns 60 apart, each row 40 further along z. For
// kPlaced, index 13 gives x = 4750 + 3 * 60 = 4930 and z = 7150 + 520 = 7670.
template <size_t N>
constexpr auto rows(float x, float z) {
  Row r[N]{};
  for (size_t i = 0; i < N; ++i)
    r[i] = Row{4, 0, 1, 1, 0x800, 1, 0, 48, x + float(i % 5) * 60, 310, z + float(i) * 40};
  return desc_recipe::describe_all(r);
}
// Ours: the jetty's emitters and those about the player.
constexpr auto kPlaced = rows<14>(4750, 7150);
constexpr auto kAboutPlayer = rows<21>(4800, 7000);
constexpr Vec4 kReference = {5012.4f, 501.7f, 6260.6f, 1.0f};
constexpr uint32_t kPlacedCategory = 1;
// Given to ascra_emitters_spawn and compared with the id's top byte in ascr_a06_effect_update, so
// the two uses must agree.
constexpr uint8_t kSpawnKind = 0;

constexpr float kCarryZ = -0.65625f;
constexpr AreaCameraCut kCutB = {{4899.19f, 519.81f, 7999.05f}, 0xedd, 0xedb, 0, 430.3f};

bool flag(uint32_t n) { return game_flag_test(n); }

}  // namespace

void ascr_a06_prefetch_0() { loader_next_area_read(kPrefetch); }

// Spawns the fourteen emitters of kPlaced and names ascr_a06_effect_update as their routine. It is
// separate from ascr_a06_main, whose setup does not call it.
void ascr_a06_effect_set_spawn() {
  ascra_emitters_spawn(kPlaced.d, std::size(kPlaced.d), kSpawnKind, kPlacedCategory,
                       ascr_a06_effect_update);
}

void ascr_a06_effect_update(EffectInstance* e) {
  // Effects of another kind are left as they are.
  if (uint8_t(e->id >> 24) == kSpawnKind) fx03_emitter_step(e);
}

void ascr_a06_main() {
  // Setup belongs to step 0 alone; later steps just keep the ambient sounds going.
  if (g_AreaState.step != 0) {
    ascr_ambient_keep(kSounds, std::size(kSounds));
    return;
  }
  ascr_setup_begin();
  scrfx_set_stage_data(0, ascr_console_table(kWaters), 0);
  ascr_place_player(kEntries);
  area_spawn_objects(kObjects);
  ascr_set_exit_hooks(kCallbacks);
  ascr_install_controllers(kControllerList);
  ascr_ambient_start(kSounds, std::size(kSounds));
  ascra_player_emitters(kAboutPlayer.d, std::size(kAboutPlayer.d), kReference);
}

void ascr_a06_event_setup() {
  // A bit is raised only while its flag is clear, so a landing already seen no longer asks for its
  // event.
  if (!flag(kFlagLanding)) progress().mask_b |= 0x1;
  if (!flag(kFlagGate)) progress().mask_b |= 0x2;
  res_request_file(kEventFile);
  ascr_register_triggers(kTriggers);
}

// Reads kFlagLanding the opposite way from ascr_a06_event_setup: the flag must be set here, and
// kFlagRun still clear.
int32_t ascr_a06_accept_t0() { return flag(kFlagLanding) && !flag(kFlagRun); }
int32_t ascr_a06_accept_flag3074_set() { return flag(kFlagBack); }

// The shared landing routine does the work and keeps its progress in the controller's state; this
// area supplies only the numbers.
void TA06A_CAMERA_CONTROL(ControllerState* state) { ascra_landing(state, 0, kCarryZ, false); }
void TA06B_CAMERA_CONTROL(ControllerState* state) { ascra_landing_cut(state, kCutB); }
