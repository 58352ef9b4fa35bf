// Area 0x702: the flooded room above the lift. Its gate event (T702A, item 408) opens the
// sluice: the water level sinks to 1230 with ripples while flag 3076 is set and settles at 1210
// once flag 3077 is; a later visit finds the room drained.
#include <algorithm>
#include <iterator>

#include "base/rand.h"
#include "class/c_pause.h"
#include "class/c_system.h"
#include "game/area/area_scripts.h"
#include "game/area/ascr_702_pool.h"
#include "game/area/ascr_controllers.h"
#include "game/area/ascr_event_kit.h"
#include "game/area/ascr_setup.h"
#include "game/area/ascr_stage7.h"
#include "game/effect/effect_services.h"
#include "game/effect/fx03_described.h"
#include "game/flow/item_inventory.h"
#include "game/flow/progress.h"
#include "game/loader/loader.h"
#include "game/object/area_zone.h"
#include "game/resource/c_resource.h"
#include "game/stage/area_state.h"
#include "game/stage/scene.h"

namespace {

using namespace pool_room;

constexpr uint32_t kFlagDrained = 479, kFlagUsed = 2582, kFlagDoorsHeld = 130;
constexpr uint32_t kFlagSinking = 3076, kFlagSettled = 3077;
constexpr uint32_t kStateCFull = 0x100;
constexpr int32_t kItem = 408;
constexpr int32_t kEventFile = 863;
constexpr float kSinkFloor = 1230.0f;
// Taken off on each pass: from 1500 down to 1230 is 270, and 270 / 0.4 makes about 675 passes.
constexpr float kSinkStep = 0.4f;

// Condition indices and message numbers are ours.
constexpr TriggerRecord kTriggers[] = {
    {1, {0x701, 1}, 0, 1, 0},
    {1, {0x703, 0}, 0, 2, 0},
    {2, {0, 0}, 0, 3, kAccept702Flag479Clear},
    {2, {0, 0}, 0, 4, kAccept702Flag479Clear},
    {2, {1, 0}, 0, 5, kAccept702Msg1},
    {8, {0, uint16_t(kItem), 0, uint16_t(kFlagUsed)}, 0, 5, kAccept702ItemCheck},
    {2, {2, 0}, 0, 5, kAccept702Flag2582Set},
    {5, {0, 0}, 0, 5, kAccept702T702a},
    {13, {0, 0}, 0, 6, 0},
    {13, {0, 0}, 0, 7, 0},
    {13, {1, 0}, 0, 8, 0},
    {13, {1, 0}, 0, 9, 0},
    {-1},
};
constexpr AreaExitHookTable kCallbacks = {{kAscr702Prefetch0, kAscr702Prefetch1}};
constexpr ControllerDescriptor kControllerList[] = {
    {kCtlT702aTrap, "T702A_TRAP_CONTROL"},
    {kCtlT702aEffect, "T702A_EFFECT_CONTROL"},
    {},
};
// Ours.
constexpr TriggerView kView = {{1800, 2000, 900}, 0xf80, 0x400, 0, {}, 476.3f};
// The two surfaces' contents are ours: the pool at its full and at its drained level.
constexpr WaterSurface kFull[] = {ascr_water_record(2, 0, 1300, kFullLevel, 1900, 2300, kFullLevel,
                                                    3300, 64, 64, 0.4f, -8, 0, 0.994f, 768, 0.01f),
                                  WaterSurface{}};
constexpr WaterSurface kDrained[] = {
    ascr_water_record(2, 0, 1300, kDrainedLevel, 1900, 2300, kDrainedLevel, 3300, 64, 64, 0.4f, -8,
                      0, 0.994f, 768, 0.01f),
    WaterSurface{}};
constexpr uint8_t kHookPoint[kHookPointBytes] = {};

constexpr int32_t kPrefetch0[] = {860, 861, 406, 481, -1};
constexpr int32_t kNext0[] = {864, 389, 865, 923, 1210, 866, 406, 481, -1};
constexpr int32_t kNext12[] = {864, 865, 866, 406, 481, -1};
constexpr int32_t kNext3[] = {864, 865, 824, 406, 481, -1};

bool flag(uint32_t n) { return game_flag_test(n); }
bool held() { return item_count(1, kItem) > 0; }

void zones_off() {
  area_zone_enable(1, 0);
  area_zone_enable(2, 0);
}

}  // namespace

void ascr_702_prefetch_0() { loader_next_area_read(kPrefetch0); }
void ascr_702_prefetch_1() { ascr_prefetch_by_set({kNext0, kNext12, kNext12, kNext3}); }

const WaterSurface* ascr_702_waters() { return flag(kFlagDrained) ? kDrained : kFull; }

void ascr_702_main() {
  if (g_AreaState.step != 0) {
    ascr_ambient_keep(kSounds, std::size(kSounds));
    return;
  }
  ascr_setup_begin();
  const bool drained = flag(kFlagDrained);
  // The level is the drained 1210 only if flag 479 is set and bit 0x100 of state C is clear; the
  // tables, guards and flood below go by the flag alone.
  g_AreaState.water_level = drained && !(sys_state_c() & kStateCFull) ? kDrainedLevel : kFullLevel;
  scrfx_set_stage_data(0, drained ? ascr_console_table(kDrained) : ascr_console_table(kFull), 0);
  ascr_place_player(kEntries);
  area_spawn_objects(kObjects);
  ascr_set_exit_hooks(kCallbacks);
  // The guards stand only in an undrained room. Flag 130, set here, is cleared again when
  // accept_t702a accepts the event.
  if (!drained) {
    game_flag_set(kFlagDoorsHeld);
    area_spawn_objects(kGuards);
  }
  area_spawn_kind30(kHookPoint, 1);
  ascr_set_view(kView);
  ascr_install_controllers(kControllerList);
  ascr_ambient_start(kSounds, std::size(kSounds));
  if (!drained) {
    // Descriptions 0 to 3 are the standing flood; the event's own begin at 4. A null description
    // is skipped and the rest still spawn.
    for (uint32_t n = 0; n < kFloodDescriptions; ++n)
      if (const EffectDescription* d = ascr_area_description(n))
        fx03_spawn_from_desc(d, kFloodEffects);
  } else {
    // The event that turns these zones off is no longer accepted in a drained room, so the set-up
    // has to do it.
    zones_off();
  }
}

void ascr_702_event_setup() {
  if (!flag(kFlagDrained)) progress().mask_b |= 0x1;
  res_request_file(kEventFile);
  ascr_register_triggers(kTriggers);
}

int32_t ascr_702_accept_flag479_clear() { return !flag(kFlagDrained); }
int32_t ascr_702_accept_msg1() { return !flag(kFlagUsed) && !held(); }
int32_t ascr_702_accept_item_check() { return !flag(kFlagUsed) && held(); }
int32_t ascr_702_accept_flag2582_set() { return flag(kFlagUsed); }
// Accepting also acts: it clears flag 130, which the set-up put on, and sets emset to 1. It needs
// flag 2582 set and 479 clear, and repeats the same writes if asked again in that state.
int32_t ascr_702_accept_t702a() {
  if (flag(kFlagDrained) || !flag(kFlagUsed)) return 0;
  game_flag_clear(kFlagDoorsHeld);
  g_AreaState.emset = 1;
  return 1;
}

// ---- Event T702A.

namespace {

constexpr float kFocal = 476.3f;
constexpr AreaFrameCut kCuts[] = {
    {1, {{1794.29f, 1869.77f, 2988.8f}, 0, 1292, 0, kFocal}},
    {331, {{2188.34f, 1754.95f, 3078.92f}, 179, 654, 0, kFocal}},
    {611, {{2145.93f, 2016.12f, 3090.63f}, 3768, 471, 0, kFocal}},
};
constexpr uint32_t kFloodCategory = 256;
constexpr uint32_t kImpulses = 7;
constexpr float kImpulseStrength = 6.0f;

}  // namespace

// The order within a pass counts: the settled level is written after the sinking, so it wins when
// both flags are set.
void T702A_TRAP_CONTROL(ControllerState* state) {
  zones_off();
  // Taken before the camera call, so that the move away from step 0 can be seen on the pass where
  // it happens and the flood's effects ended then.
  const uint8_t before = state->step;
  ascr_camera_on_frames(state, kCuts);
  if (before == 0 && state->step > 0) effect_end_category(kFloodCategory);
  float& level = g_AreaState.water_level;
  if (flag(kFlagSinking) && level > kSinkFloor) {
    // Ripples come on every tenth event frame, while the level sinks on every pass.
    if (progress().event_frame % 10 == 0) {
      for (uint32_t i = 0; i < kImpulses; ++i) {
        // Bits 8 to 15 of each draw give 0 to 255, so x runs from 1600 to 1855 and z, with 80 more
        // for each impulse, from 2200 to 2935. Both stay inside the pool's 1300 to 2300 and 1900
        // to 3300.
        const uint32_t r1 = frand_step(g_System.fast_random[0]);
        const uint32_t r2 = frand_step(g_System.fast_random[0]);
        const Vec4 at{1600.0f + float(r1 >> 8 & 0xff), 0,
                      2200.0f + 80.0f * float(i) + float(r2 >> 8 & 0xff), 1};
        water_add_impulse(at, kImpulseStrength);
      }
    }
    // The clamp keeps the last step from passing the floor: 1230.3 less 0.4 gives 1230, not
    // 1229.9.
    level = std::max(kSinkFloor, level - kSinkStep);
  }
  if (flag(kFlagSettled)) {
    // 1210 lies below the sink floor, so the test above fails from now on and the sinking cannot
    // resume.
    level = kDrainedLevel;
    effect_end_category(kFloodCategory);
  }
}

void T702A_EFFECT_CONTROL(ControllerState* state) {
  // The block starts at description 4, so the masks stand for 4, 5, 7 and then 6; the last two are
  // out of numeric order.
  static constexpr AreaDescStep kSteps[] = {{475, 0x1}, {505, 0x2}, {510, 0x8}, {520, 0x4}};
  ascr_area_desc_steps(state, kFloodDescriptions, kSteps, std::size(kSteps));
}
