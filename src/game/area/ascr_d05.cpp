// Area 0xD05: the core hall. Its stage object turns group 3 of the first stage model about the
// hall's pivot; its 'T' event wakes the core, whose glare fades out over the event's first
// hundred frames; the camera zone picks whether the hall's group 1 is drawn.
#include "game/area/area_scripts.h"
#include "game/area/ascr_controllers.h"
#include "game/area/ascr_event_kit.h"
#include "game/area/ascr_setup.h"
#include "game/area/ascr_staged.h"
#include "game/flow/progress.h"
#include "game/loader/loader.h"
#include "game/part/wp7a_core.h"
#include "game/record/callback_list.h"
#include "game/record/game_record.h"
#include "game/resource/c_resource.h"
#include "game/screenfx/screenfx_services.h"
#include "game/stage/area_state.h"

namespace {

// Flag 776 comes first: the 'T' event is refused until it is set. Flag 547 is set as the event is
// accepted and bars a second run. Flag 130 is kept as the opposite of 776.
constexpr uint32_t kFlagAwake = 776, kFlagSeen = 547, kFlagHeld = 130;
constexpr int32_t kEventFile = 507;

constexpr AreaEntryPoint kEntries[] = {{2484, 400, 5418, 0xc48}};
constexpr TriggerView kView = {{1563.18f, 697.86f, 6503.10f}, 0xf23, 0xa9a, 0, {}, 430.3f};
constexpr AreaObjectRecord kObjects[] = {
    {0, 5, 0xe6, 0, 0, 0, {}, 0, 2360, 400, 4837},
    {0, 6, 0x9e, 0, 0, 0, {}, 0, 220, 2158.1f, 5501.6f},
    {0, 6, 0x9f, 0, 0, 1, {}, 0x800, 1794, 680, 6780},
    {0, 6, 0x9f, 0, 1, 1, {}, 0, 1794, 680, 6560},
    {0, 6, 0xa0, 0, 0, 1, {}, 0, 1888.8f, 531.4f, 6668.8f},
    {0, 6, 0xad, 0, 0, 1, {}, 0xc00, 1825.7f, 540, 6668.7f},
    {0, 5, 0x6b, 0, 0, 1, {805}, 0x800, 2765, 400, 3975},
    {0, 5, 0x98, 0, 0, 1, {806}, 0x800, 2100, 400, 3975},
    {0, 5, 0x14, 0, 0, 1, {1613, 3072, 191, 1}, 0xa0, 1960, 400, 3930},
    {0, 5, 0x45, 0, 1, 0, {300, 500}, 0, 2514, 400, 3869},
    {-1},
};
// Condition index of the event is ours.
constexpr TriggerRecord kTriggers[] = {
    {2, {0, 0}, 0, 3, 0},
    {2, {1, 0}, 0, 4, kAcceptD05Flag776Clear},
    {2, {2, 0}, 0, 4, kAcceptD05Flag776Set},
    {5, {0, 0}, 0, 7, kAcceptD05T0},
    {1, {0xd04, 1}, 0, 1, 0},
    {1, {0xd07, 0}, 0, 2, kAcceptD05Flag776Set},
    {13, {0, 0}, 0, 5, 0},
    {13, {1, 0}, 0, 6, 0},
    {-1},
};
// Hook 0 reads ahead for 0xD04 and hook 1 for 0xD07, in the order of the two exits in kTriggers.
constexpr AreaExitHookTable kCallbacks = {{kAscrD05Prefetch0, kAscrD05Prefetch1}};
constexpr ControllerDescriptor kControllerList[] = {
    {kCtlTd05aCore, "TD05A_CORE_CONTROL"},
    {kCtlTd05aEffect, "TD05A_EFFECT_CONTROL"},
    {},
};
// The next areas' files (ours), ended by -1.
constexpr int32_t kToD04[] = {497, 406, 481, -1};
constexpr int32_t kToD07[] = {511, 406, 481, -1};

// The start and the turn below share this one record, so both work on model 0, group 3 and the
// same point.
constexpr AscrPivot kPivot = {
    {221.51f, 2153.14f, 5498.65f, 1}, 0, 3, 0x1009e06, 0x1706080f, 0x1009e06, false};

constexpr AreaCameraCut kCoreCut = {{1414.91f, 695.11f, 6539.27f}, 0xf60, 0xb62, 0, 472.3f};
constexpr AreaCameraCut kWakeCut = {{3060.49f, 545.23f, 4368.01f}, 0x26, 0x28e, 0, 430.3f};
constexpr uint16_t kWakeFrame = 180;
constexpr Vec4 kWakeAt = {2500, 400, 3850, 0};
constexpr int32_t kWakeVariant = 3;
// TD05A_EFFECT_CONTROL repeats these bounds as literals: its 100 is kFadeEnd and its 65 is 100 -
// 35. Change them together.
constexpr uint16_t kFadeFrom = 35, kFadeEnd = 100;
constexpr uint32_t kGlareTag = 1, kGlareTopByte = 19;

bool flag(uint32_t n) { return game_flag_test(n); }

// Each search resumes from the module just visited, so fn may change its fields but must leave it
// in place. Glares with another priority are passed over.
template <typename Fn>
void each_glare(Fn&& fn) {
  for (ScreenEffectModule* m = screfc_find_module(kScreenEffectBloomGlare, nullptr); m;
       m = screfc_find_module(kScreenEffectBloomGlare, m))
    if (m->priority == kGlareTag) fn(m);
}

}  // namespace

void ascr_d05_prefetch_0() { loader_next_area_read(kToD04); }
void ascr_d05_prefetch_1() { loader_next_area_read(kToD07); }

void ascr_d05_zone_groups() { ascr_staged_zone_groups(); }

void ascr_d05_glare_switch() {
  // The accept function sets flag 547 before the event runs, so a call during or after the event
  // switches the glare off, and a first visit has it on.
  const uint8_t enable = flag(kFlagSeen) ? 0 : 1;
  each_glare([enable](ScreenEffectModule* m) { m->enable = enable; });
}

void ascr_d05_main() {
  if (g_AreaState.step != 0) {
    // The setup call does not add the zone callback; each later call adds it again.
    callback_list_add(&game_record().callbacks, callback_code(ascr_d05_zone_groups));
    if (flag(kFlagAwake))
      game_flag_clear(kFlagHeld);
    else
      game_flag_set(kFlagHeld);
    return;
  }
  ascr_setup_begin();
  ascr_place_player(kEntries);
  area_spawn_objects(kObjects);
  ascr_set_exit_hooks(kCallbacks);
  ascr_install_controllers(kControllerList);
  ascr_set_view(kView);
  wp7a_spawn_self();
  ascr_d05_glare_switch();
  ascr_staged_overlays();
}

void ascr_d05_event_setup() {
  // The mask bit is raised only while flag 776 is still clear, but the file and the triggers are
  // asked for on every call.
  if (!flag(kFlagAwake)) progress().mask_b |= 0x1;
  res_request_file(kEventFile);
  ascr_register_triggers(kTriggers);
}

int32_t ascr_d05_accept_t0() {
  if (flag(kFlagSeen) || !flag(kFlagAwake)) return 0;
  // Setting the flag here makes the answer a one-time yes: the next call finds 547 set and returns
  // 0. Do not call this merely to look.
  game_flag_set(kFlagSeen);
  return 1;
}

void ascr_d05_sound_at_point(GameObject* object, int16_t, int16_t, int16_t, float, Mat4* out) {
  ascr_pivot_start(kPivot, object, out);
}

void ascr_d05_scr_matrix_set(GameObject* object, int16_t x, int16_t y, int16_t z, float scale,
                             Mat4* out) {
  ascr_pivot_turn(kPivot, object, x, y, z, scale, out);
}

void TD05A_CORE_CONTROL(ControllerState* state) {
  if (state->step == 0) {
    state->step = 1;
    ascr_camera_cut(kCoreCut);
    return;
  }
  // The test is "at or past" frame 180, so a call that misses the exact frame still wakes the
  // core. Step 2 then keeps it from being spawned twice.
  if (state->step == 1 && progress().event_frame >= kWakeFrame) {
    state->step = 2;
    wp7a_spawn_at(kWakeAt, kWakeVariant, 0);
    ascr_camera_cut(kWakeCut);
  }
}

void TD05A_EFFECT_CONTROL(ControllerState* state) {
  // A skip is handled before the step is looked at, so the glare ends in its final state however
  // far the fade had come.
  if (ascr_event_skipped()) {
    ascr_d05_glare_switch();
    return;
  }
  if (state->step == 0) {
    state->step = 1;
    return;
  }
  const int32_t f = progress().event_frame;
  if (state->step != 1 || f < kFadeFrom) return;
  // Integer division shapes the fade: frame 35 gives 65 * 36 / 65 = 36, frame 67 gives 1188 / 65 =
  // 18, frame 98 gives 1, and frame 99 already gives 0.
  const int32_t a = (100 - f) * 36 / 65;
  each_glare([a](ScreenEffectModule* m) {
    // Zero is not written to the byte; the module is switched off instead and keeps its last
    // value.
    if (a != 0)
      m->bytes()[kGlareTopByte] = uint8_t(a);
    else
      m->enable = 0;
  });
  // Leaving step 1 ends the writes, since past frame 100 the formula no longer describes a fade.
  if (f >= kFadeEnd) state->step = 2;
}
