// Area 0x80B: the hall of three 'E' events and one 'T' event. Two controllers fade the bloom
// glow in and out over set event frames; the third 'E' event starts only after a short freeze.
#include <iterator>

#include "game/area/area_scripts.h"
#include "game/area/ascr_controllers.h"
#include "game/area/ascr_desc_recipe.h"
#include "game/area/ascr_freeze_wait.h"
#include "game/area/ascr_setup.h"
#include "game/area/ascr_stage8.h"
#include "game/effect/effect_core.h"
#include "game/effect/effect_families.h"
#include "game/effect/effect_services.h"
#include "game/effect/overlay.h"
#include "game/event/event_controllers.h"
#include "game/flow/progress.h"
#include "game/resource/c_resource.h"
#include "game/screenfx/screenfx_services.h"
#include "game/stage/area_state.h"
#include "game/stage/scene.h"

namespace {

constexpr uint32_t kFlagE0Seen = 336, kFlagE1Seen = 337, kFlagE2Seen = 338, kFlagT0Seen = 558;
constexpr uint32_t kFlagE1Ready = 3075, kFlagT0Ready = 3078;
constexpr int32_t kEventFile = 550;

constexpr AreaEntryPoint kEntries[] = {{1700, 0, 1000, 3072}, {300, 0, 1250, 2048}};
// Keys are ours.
constexpr AreaObjectRecord kObjects[] = {
    {0, 6, 90, 0, 0, 1, {}, 0, 0, 0, 0}, {0, 6, 157, 0, 0, 1, {}, 1024, 680, 801, 999.5f}, {-1}};
// The item's place and key are ours.
constexpr SceneEffectItem kItems[] = {{4, 0, {0, 40, 0}, {}, 0, 0, 0, {}, 0x80808080}, {}};
// Condition indices are ours.
constexpr TriggerRecord kTriggers[] = {
    {0, {0, 0}, 0, 1, kAccept8Flag336Clear},
    {0, {1, 0}, 0, 2, kAccept80bE1},
    {1, {0x80b, 1}, 0, 3, kAccept8Flag3077Set},
    {0, {2, 0}, 0, 2, kAccept80bE2},
    {1, {0x910, 0}, 0, 4, kAccept8Flag3072Set},
    {5, {0, 0}, 0, 5, kAccept80bT0},
    {-1},
};
constexpr ControllerDescriptor kControllerList[] = {
    {kCtlE80baEffect, "E80BA_EFFECT_CONTROL"},
    {kCtlE80bbEffect, "E80BB_EFFECT_CONTROL"},
    {kCtlT80baCamera, "T80BA_CAMERA_CONTROL"},
    {kCtlE80bbNextArea, "E80BB_NEXT_AREA_READ"},
    {},
};
constexpr float kSoundReach = 99991;
constexpr AreaAmbientSound kSounds[] = {{0x1006080f, 0, true, {40, 150, 1335}, kSoundReach},
                                        {0x1106080f, 1, true, {40, 150, 665}, kSoundReach}};
constexpr int32_t kNextFiles[] = {296, 297, 548, 549, 1226, 298, 299, -1};
// The event's description (ours: a glow over the altar).
constexpr EffectDescription kEventList[] = {
    desc_recipe::describe({4, 0, 0, 1, 0x800, 1, 0, 64, 680, 900, 999.5f})};

constexpr Vec4 kBurstAt = {230, 50, 1024, 1.0f};
constexpr uint16_t kBurstLife = 600;
constexpr uint8_t kOverlayFirst = 7, kOverlayLast = 11;
constexpr uint32_t kE2Calls = 2, kE2Passes = 40;

// Lives at file scope and so outlasts a visit; ascr_80b_main has to clear it, together with
// g_wait, on each entry.
uint32_t g_e2_calls = 0;
AscrFreezeWait g_wait{};

bool flag(uint32_t n) { return game_flag_test(n); }

// Starts 4 x 2 + 10 + 15 = 33 effects at one point, all with the same life of 600. Set-up calls it
// once when flag 337 is already set.
void ground_burst() {
  for (int i = 0; i < 4; ++i) {
    fx06_spawn(kBurstAt, 0x80, kBurstLife);
    fx06_spawn(kBurstAt, 0x81, kBurstLife);
  }
  for (int i = 0; i < 10; ++i) fx06_spawn(kBurstAt, 0x82, kBurstLife);
  for (int i = 0; i < 15; ++i) fx06_spawn(kBurstAt, 2, kBurstLife);
}

// The bloom glow's colour alpha: the high byte of its colour word at offset 16.
void glow_alpha(ScreenEffectModule* m, uint32_t alpha) {
  // Keeps the low 24 bits and cuts the alpha to one byte before shifting. A word of 0x00808080
  // with alpha 0x20 becomes 0x20808080.
  m->put<uint32_t>(16, (m->at<uint32_t>(16) & 0x00ffffffu) | (alpha & 0xffu) << 24);
}

// A linear fade between alpha 0 and 32 over the frames from "from" up to, but not including, "to".
// The span is a divisor, so "to" must be greater than "from".
struct GlowFade {
  uint8_t ended, start;  // the alpha in the event's last frame and at its start
  uint16_t from, to;
  bool rising;
};
// Without a glow module the fade writes nothing and waits in its first step.
void glow_fade(ControllerState* state, const GlowFade& f) {
  ScreenEffectModule* m = screfc_find_module(kScreenEffectBloomGlow, nullptr);
  // With script status 3 the fade is not played out: the end value is written on each call,
  // whatever step was reached.
  if (progress().script_status == 3) {
    if (m) glow_alpha(m, f.ended);
    return;
  }
  if (state->step == 0) {
    if (m) glow_alpha(m, f.start);
    state->step = 1;
  }
  const uint16_t frame = progress().event_frame;
  // A missing module leaves step 1 in place. If one turns up later, the fade joins at the current
  // frame instead of starting over.
  if (!m || state->step != 1 || frame < f.from) return;
  const uint32_t span = f.to - f.from;
  if (frame < f.to) {
    // Integer arithmetic, rounded down. Rising from 2760 to 2900, frame 2830 gives 70 * 32 / 140 =
    // 16; falling from 3535 to 3650, frame 3600 gives 50 * 32 / 115 = 13. The range tests above
    // keep both differences from going negative.
    glow_alpha(m, f.rising ? (frame - f.from) * 32 / span : (f.to - frame) * 32 / span);
    return;
  }
  // The ramp itself stops short: its last rising frame gives 139 * 32 / 140 = 31. This write
  // brings the exact end value, also when the frame counter jumped over the range.
  glow_alpha(m, f.ended);
  state->step = 2;
}

}  // namespace

void ascr_80b_main() {
  if (g_AreaState.step != 0) {
    ascr_ambient_keep(kSounds, std::size(kSounds));
    return;
  }
  ascr_setup_begin();
  scrfx_set_stage_data(ascr_console_table(kItems), 0, 0);
  ascr_install_controllers(kControllerList);
  ascr_place_player(kEntries);
  area_spawn_objects(kObjects);
  ascr_ambient_start(kSounds, std::size(kSounds));
  if (flag(kFlagE1Seen)) ground_burst();
  // The third event's call count and freeze wait start afresh here, so a half-finished wait from
  // an earlier visit doesn't shorten the next one.
  g_e2_calls = 0;
  ascr_freeze_wait_reset(g_wait);
  for (uint8_t preset = kOverlayFirst; preset <= kOverlayLast; ++preset)
    effect_overlay_setup(preset);
}

// The first two events are independent, so with no flags set mask_a gains 0x1 and 0x2 together.
// The third is offered only when both have been seen, and the 'T' event has its own bit in mask_b.
void ascr_80b_event_setup() {
  ProgressRecord& p = progress();
  if (!flag(kFlagE0Seen)) {
    p.mask_a |= 0x1;
    res_request_by_kind(2, 25, nullptr);
    res_request_by_kind(3, 31, nullptr);
    res_request_by_kind(3, 30, nullptr);
  }
  if (!flag(kFlagE1Seen)) {
    p.mask_a |= 0x2;
    res_request_by_kind(2, 25, nullptr);
  }
  if (flag(kFlagE0Seen) && flag(kFlagE1Seen) && !flag(kFlagE2Seen)) {
    p.mask_a |= 0x4;
    res_request_by_kind(3, 31, nullptr);
    res_request_by_kind(3, 30, nullptr);
    res_request_by_kind(3, 11, nullptr);
  }
  if (!flag(kFlagT0Seen)) p.mask_b |= 0x1;
  res_request_file(kEventFile);
  ascr_register_triggers(kTriggers);
}

// Needs flag 3075 besides the event's own flag being clear. emset is written on acceptance only.
int32_t ascr_80b_accept_e1() {
  if (flag(kFlagE1Seen) || !flag(kFlagE1Ready)) return 0;
  g_AreaState.emset = 0;
  return 1;
}
int32_t ascr_80b_accept_e2() {
  if (flag(kFlagE2Seen) || !flag(kFlagE1Seen)) return 0;
  // The first two calls that get past the flags are just counted and refused; from the third on
  // the effect accumulator is looked at.
  if (g_e2_calls < kE2Calls) {
    ++g_e2_calls;
    return 0;
  }
  // Placed before the freeze wait on purpose: the wait's 40 passes are not entered until the
  // accumulator is 0.
  if (g_EffectManager.work.accumulator != 0) return 0;
  return ascr_freeze_wait_pass(g_wait, true, kE2Passes);
}
int32_t ascr_80b_accept_t0() { return !flag(kFlagT0Seen) && flag(kFlagT0Ready); }

// Rises from alpha 0 to 0x20 over frames 2760 to 2900. The first value in the braces is the end
// alpha and the second the start, so the order is easy to misread.
void E80BA_EFFECT_CONTROL(ControllerState* state) { glow_fade(state, {0x20, 0, 2760, 2900, true}); }
void E80BB_EFFECT_CONTROL(ControllerState* state) {
  glow_fade(state, {0, 0x20, 3535, 3650, false});
}

void T80BA_CAMERA_CONTROL(ControllerState* state) {
  static constexpr AreaCameraCut kCut = {{736.8f, 340.15f, 1063}, 5, 967, 0, 736.3f};
  // This function doesn't move the step itself; that is left to ascr_camera_control, which
  // receives the state. The glow below is spawned on each call that finds step 0.
  if (state->step != 0) return;
  ascr_camera_control(state, kCut);
  if (const EffectDescription* d = ascr8_description(kEventList, std::size(kEventList), 0))
    fx03_spawn_from_desc(d, 2);
}

void E80BB_NEXT_AREA_READ(ControllerState* state) {
  ascr_next_area_read_control(state, 1, kNextFiles);
}
