// Area 0xA01: the first landing of the crossing. Its two 'T' events carry the player and the
// companion in on the carrier; its placed emitters start once the kind-0x4c object has settled.
#include <iterator>

#include "class/c_motion_services.h"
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
#include "game/object/game_object.h"
#include "game/player/player_services.h"
#include "game/record/game_record.h"
#include "game/resource/c_resource.h"
#include "game/stage/area_state.h"
#include "game/stage/scene.h"

namespace {

// Flags 525 and 526 are used in both senses: the event setup raises an event bit while one is
// clear, and the matching trigger test accepts only once it is set.
constexpr uint32_t kFlagLanding0 = 525, kFlagLanding1 = 526, kFlagGate = 530;
constexpr uint32_t kFlagT0Run = 3072, kFlagT1Run = 3073, kFlagBack1 = 3076, kFlagBack2 = 3077;
constexpr int32_t kEventFile = 417;
// Walls of collision class 0x1000 let the player through only while the landing is made.
constexpr uint32_t kWallPass = 0x1000;

constexpr AreaEntryPoint kEntries[] = {{4924, 312, 7523, 0x973}};
// Positions but the first's are ours.
constexpr AreaObjectRecord kObjects[] = {
    {0, 5, 0x99, 0, 0, 1, {}, 0, 5240, 280, 8020},
    {0, 5, 0x99, 0, 1, 1, {}, 0, 5600, 280, 7400},
    {0, 5, 0x99, 0, 2, 1, {}, 0, 6000, 280, 6800},
    {0, 5, 0x4c, 0, 0, 1, {}, 0, 5100, 300, 7700},
    {0, 5, 0x4b, 0, 1, 1, {}, 0, 4800, 312, 7300},
    {0, 5, 0x4b, 0, 2, 1, {}, 0, 4700, 312, 7100},
    {0, 5, 0x14, 0, 0, 1, {1604, 3078, 188, 1}, 0, 4600, 312, 7400},
    {0, 5, 0x5f, 0, 0, 1, {2068, 3079, 354, 1}, 0, 4650, 312, 7600},
    {-1},
};
// Condition indices are ours.
constexpr TriggerRecord kTriggers[] = {
    {5, {0, 0}, 0, 1, kAcceptA01T0},
    {5, {1, 0}, 0, 2, kAcceptA01T1},
    {1, {0xa02, 1}, 0, 3, kAcceptA01Flag3076Set},
    {1, {0xa02, 2}, 0, 3, kAcceptA01Flag3077Set},
    {13, {0, 0}, 0, 4, 0},
    {13, {1, 0}, 0, 5, 0},
    {-1},
};
// A slot's position is its number: the two type 13 triggers carry 0 and 1, one for each prefetch,
// so the slots and the trigger list must stay in step.
constexpr AreaExitHookTable kCallbacks = {{kAscrA01Prefetch0, kAscrA01Prefetch1}};
constexpr ControllerDescriptor kControllerList[] = {
    {kCtlTA01aCamera, "TA01A_CAMERA_CONTROL"},
    {kCtlTA01bCamera, "TA01B_CAMERA_CONTROL"},
    {kCtlTA01cCamera, "TA01C_CAMERA_CONTROL"},
    {},
};
constexpr AreaAmbientSound kSounds[] = {{0x1006080f, 0, false, {}}, {0x1206080f, 1, false, {}}};
// Ours.
constexpr WaterSurface kWaters[] = {ascr_mirror_pool(4000, 5000, 7000, 9000, 260), WaterSurface{}};
constexpr int32_t kPrefetch0[] = {1234, 406, 481, -1};
constexpr int32_t kPrefetch1[] = {1235, 406, 481, -1};

// Ours: the landing's emitters, spray along the jetty and the emitters that follow the player.
using desc_recipe::Row;
// Five columns 60 apart in x, with z rising by 40 per row. Row 7 lands at x 4800 + 2 * 60 = 4920
// and z 7200 + 280 = 7480.
constexpr auto row(uint32_t i) {
  return Row{4, 0, 1, 1, 0x800, 1, 0, 48, 4800 + float(i % 5) * 60, 300, 7200 + float(i) * 40};
}
template <size_t N>
constexpr auto rows() {
  // The list is built at compile time and depends on the index alone, so the 14 placed
  // descriptions equal the first 14 of the 21 made for the player.
  desc_recipe::Row r[N]{};
  for (size_t i = 0; i < N; ++i) r[i] = row(uint32_t(i));
  return desc_recipe::describe_all(r);
}
constexpr auto kPlaced = rows<14>();
constexpr auto kAboutPlayer = rows<21>();
constexpr Vec4 kReference = {5012.4f, 501.7f, 6260.6f, 1.0f};
constexpr uint32_t kPlacedCategory = 1;
constexpr uint8_t kSpawnKind = 1, kFollowKind = 0;

constexpr float kCarryXA = 0.0046153846f, kCarryZA = -0.6953846f, kCarryZB = -0.59f;
constexpr AreaCameraCut kCutC = {{4867.89f, 488.31f, 7960.58f}, 0xec1, 0xe0f, 0, 430.3f};

bool flag(uint32_t n) { return game_flag_test(n); }

}  // namespace

void ascr_a01_prefetch_0() { loader_next_area_read(kPrefetch0); }
void ascr_a01_prefetch_1() { loader_next_area_read(kPrefetch1); }

// Main does not call this during setup; the emitters it makes carry ascr_a01_effect_update as
// their update, which handles the kind given here.
void ascr_a01_effect_set_spawn() {
  ascra_emitters_spawn(kPlaced.d, std::size(kPlaced.d), kSpawnKind, kPlacedCategory,
                       ascr_a01_effect_update);
}

// The kind sits in the top byte of the id, so an id of 0x01xxxxxx is kind 1: it stays where it was
// placed and is only stepped. Kind 0 is first moved to the player, then stepped; other kinds are
// left untouched.
void ascr_a01_effect_update(EffectInstance* e) {
  const uint8_t kind = uint8_t(e->id >> 24);
  if (kind == kFollowKind) {
    const Vec4& at = game_player().position;
    // For these emitters the velocity holds a fixed offset from the player, not a speed. The
    // position is rebuilt from it on each call, so no drift builds up, and changing the velocity
    // would move the emitter at once.
    e->position = Vec4{e->velocity.x + at.x, e->velocity.y + at.y, e->velocity.z + at.z,
                       e->velocity.w + at.w};
  } else if (kind != kSpawnKind) {
    return;
  }
  fx03_emitter_step(e);
}

void ascr_a01_main() {
  if (g_AreaState.step != 0) {
    // The pass bit is taken off on each upkeep pass, so whatever lets the player through the
    // 0x1000 walls must set it again for as long as it is needed. The floor body may be absent,
    // hence the test.
    if (CollisionBody* body = game_player().floor_body.get()) body->class_mask &= ~kWallPass;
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

void ascr_a01_event_setup() {
  ProgressRecord& p = progress();
  // The three bits are independent: with only flag 526 set, for example, the mask gains 0x1 and
  // 0x4, which is 0x5. Bits already in the mask are kept.
  if (!flag(kFlagLanding0)) p.mask_b |= 0x1;
  if (!flag(kFlagLanding1)) p.mask_b |= 0x2;
  if (!flag(kFlagGate)) p.mask_b |= 0x4;
  res_request_file(kEventFile);
  ascr_register_triggers(kTriggers);
}

// Both conditions are needed: flag 525 must be set, and flag 3072 must still be clear, so setting
// 3072 closes this trigger. A02 clears 3072 and 3073 in its setup, which opens both triggers
// again.
int32_t ascr_a01_accept_t0() { return flag(kFlagLanding0) && !flag(kFlagT0Run); }
int32_t ascr_a01_accept_t1() { return flag(kFlagLanding1) && !flag(kFlagT1Run); }
int32_t ascr_a01_accept_flag3076_set() { return flag(kFlagBack1); }
int32_t ascr_a01_accept_flag3077_set() { return flag(kFlagBack2); }

// The two carried landings share one routine and differ in their step: this one moves slightly in
// x as well, while the B event passes 0 for x and a slower z.
void TA01A_CAMERA_CONTROL(ControllerState* state) {
  ascra_landing(state, kCarryXA, kCarryZA, true);
}
void TA01B_CAMERA_CONTROL(ControllerState* state) { ascra_landing(state, 0, kCarryZB, true); }
// No carry values here: the third event gets a fixed camera cut instead.
void TA01C_CAMERA_CONTROL(ControllerState* state) { ascra_landing_cut(state, kCutC); }
