// Area 0x717: the room of 0x707 in its later form. Before the later lift event (flag 483) its 24
// described lights stand invisible and fade in over 60 frames from that event's frame 330 (or at
// once on flag 3073); once the event has been seen they glow from the start.
#include <cstring>
#include <iterator>

#include "game/area/area_scripts.h"
#include "game/area/ascr_controllers.h"
#include "game/area/ascr_event_kit.h"
#include "game/area/ascr_setup.h"
#include "game/area/ascr_stage0.h"
#include "game/area/ascr_stage3b.h"
#include "game/area/ascr_stage7.h"
#include "game/area/ascr_stage7b.h"
#include "game/effect/effect_core.h"
#include "game/effect/effect_services.h"
#include "game/effect/fx03_described.h"
#include "game/flow/item_inventory.h"
#include "game/flow/progress.h"
#include "game/record/game_record.h"
#include "game/resource/c_resource.h"
#include "game/stage/area_state.h"
#include "game/stage/light.h"
#include "game/stage/scene.h"

namespace {

constexpr uint32_t kFlagLiftSeen = 483, kFlagOldLiftSeen = 455, kFlagUsed = 2586;
constexpr uint32_t kFlagAsked = 3073, kFlagEnded = 3072, kFlagSetTwo = 2346;
constexpr int32_t kItem = 411;
constexpr int32_t kEventFile = 927;
constexpr uint32_t kLightDescriptions = 24;
constexpr uint32_t kPlacedEffects = 1;
constexpr uint8_t kLayerLit = 1, kLayerWaiting = 254;
// Ten frames after the second camera cut of kCuts, so the lights begin to rise when the new view
// is already standing.
constexpr uint16_t kFadeStart = 330;
constexpr uint8_t kFadeFrames = 60;

// Condition indices and message numbers are ours.
constexpr TriggerRecord kTriggers[] = {
    {1, {0x716, 1}, 0, 1, 0},
    {8, {0, uint16_t(kItem), 0, uint16_t(kFlagUsed)}, 0, 2, kAccept717ItemCheck},
    {5, {0, 0}, 0, 2, kAccept717T0},
    {2, {0, 0}, 0, 2, kAccept717Msg0},
    {2, {1, 0}, 0, 2, kAccept717Msg1},
    {13, {0, 0}, 0, 3, 0},
    {-1},
};
static_assert(std::size(kTriggers) == 7);
constexpr AreaExitHookTable kCallbacks = {{kAscr717Prefetch0}};
constexpr ControllerDescriptor kControllerList[] = {
    {kCtlT717aTrap, "T717A_TRAP_CONTROL"},
    {kCtlT707aEffect717, "T707A_EFFECT_CONTROL"},
    {},
};

constexpr int32_t kSlot0Hard[] = {924, 925, 542, 528, 406, 481, -1};
constexpr int32_t kSlot0Easy[] = {924, 925, 641, 102, 406, 481, -1};
constexpr int32_t kSlot0Set3[] = {924, 925, 528, 102, 406, 481, -1};

bool flag(uint32_t n) { return game_flag_test(n); }
bool held() { return item_count(1, kItem) > 0; }

// Called either from the set-up or later from ascr_717_main, which uses script byte 1 to keep it
// from running twice. The count 3 must match the one given to ascr_ambient_keep.
void lights_on() {
  light_set_param(2, 0, 1);
  light_set_param(2, 1, 1);
  ascr_ambient_start(ascr_707_sounds(), 3);
}

// The fade of a light, kept in the instance's family word (the placed steps own its state
// bytes): its state, frames counted, the alpha it reaches and whether its colour binding was
// running before the set-up switched it off.
struct Fade {
  // 0 waits for flag 483, 1 waits for the event's frame 330, 2 is fading, 3 is finished.
  uint8_t state;
  uint8_t count;
  uint8_t target;
  uint8_t bound;
};
// The record has to fill the family word exactly, since load and store copy sizeof(Fade) bytes
// over it.
static_assert(sizeof(Fade) == sizeof(uint32_t));

// Gives back a copy, so a changed Fade has no effect until store writes it into the instance.
Fade load(const EffectInstance* e) {
  Fade f;
  std::memcpy(&f, &e->family_word, sizeof f);
  return f;
}
void store(EffectInstance* e, const Fade& f) { std::memcpy(&e->family_word, &f, sizeof f); }

// Sprites and quads keep their colour binding at the same place of their work.
ColorCycle& cycle(EffectInstance* e) { return fx03::work<fx03::SpriteWork>(e).cycle; }
// cycle() reads quads through the sprite layout as well; if the two offsets parted, it would
// change some other field of a quad.
static_assert(offsetof(fx03::SpriteWork, cycle) == offsetof(fx03::QuadWork, cycle));

// Ends the fade at the exact target and lets the colour binding run again if lights_spawn had
// stopped it. No branch of fade_step handles state 3, so a light is left alone from here on.
void arrive(EffectInstance* e, Fade& f) {
  fx03::set_alpha(e, f.target);
  if (f.bound) cycle(e).flags |= kColorCycleRunning;
  f.state = 3;
}

void fade_step(EffectInstance* e) {
  Fade f = load(e);
  // The shortcut covers states 1 and 2 only. A light still in state 0 when both flags are already
  // set needs two calls: the first moves it to state 1, the second brings it to full alpha.
  if ((f.state == 1 || f.state == 2) && flag(kFlagAsked)) {
    arrive(e, f);
  } else if (f.state == 0) {
    if (flag(kFlagLiftSeen)) f.state = 1;
  } else if (f.state == 1) {
    if (progress().event_frame >= kFadeStart) f.state = 2;
  } else if (f.state == 2) {
    ++f.count;
    // Multiplying before dividing keeps the steps even: a target of 128 gives 2 at count 1, 64 at
    // count 30 and the full 128 at count 60. Dividing first would stop at 120.
    fx03::set_alpha(e, uint32_t(f.target) * f.count / kFadeFrames);
    if (f.count >= kFadeFrames) arrive(e, f);
  }
  store(e, f);
}

// With flag 483 set the lights are spawned plainly and carry no Fade. Otherwise each one is
// created with ascr_717_light_update, made invisible and given a Fade in state 0. In that second
// path a missing description ends the loop, while a light that could not be created is just passed
// over.
void lights_spawn() {
  if (flag(kFlagLiftSeen)) {
    effect_set_layer_switch(kLayerLit);
    for (uint32_t n = 0; n < kLightDescriptions; ++n)
      if (const EffectDescription* d = ascr_area_description(n))
        fx03_spawn_from_desc(d, kPlacedEffects);
    return;
  }
  effect_set_layer_switch(kLayerWaiting);
  for (uint32_t n = 0; n < kLightDescriptions; ++n) {
    const EffectDescription* d = ascr_area_description(n);
    if (!d) break;
    EffectInstance* e = ascr_707_light_create(d, ascr_717_light_update);
    if (!e) continue;
    Fade f{};
    ColorCycle& c = cycle(e);
    // A running colour binding would work against the fade, so it is stopped and noted in bound.
    // Its target is then the alpha of the description and not the instance's present one.
    if (c.flags & kColorCycleRunning) {
      f.target = fx03::u8(d, fx03::kBaseAlpha);
      f.bound = 1;
      c.flags &= ~kColorCycleRunning;
    } else {
      f.target = fx03::alpha(e);
    }
    // Has to follow the reading of the target above, which would otherwise be 0 for lights without
    // a binding.
    fx03::set_alpha(e, 0);
    store(e, f);
  }
}

}  // namespace

void ascr_717_light_update(EffectInstance* e) {
  if (uint8_t(e->id >> 24) == 2)
    fx03_quad_step_placed(e);
  else
    fx03_sprite_step_placed(e);
  // Runs after the placed step, so an alpha set by the fade is the last one written in this
  // update.
  fade_step(e);
}
uint8_t ascr_717_light_target(const EffectInstance* e) { return load(e).target; }

void ascr_717_prefetch_0() {
  // Difficulty 2 and above takes the hard list, 0 and 1 the easy one; the last entry does not
  // depend on difficulty.
  const int32_t* sets12 = game_record().difficulty > 1 ? kSlot0Hard : kSlot0Easy;
  ascr_prefetch_by_set({nullptr, sets12, sets12, kSlot0Set3});
}

void ascr_717_main() {
  uint8_t& lit = g_AreaState.script_bytes[1];
  if (g_AreaState.step != 0) {
    if (flag(kFlagSetTwo) && !flag(kFlagLiftSeen)) g_AreaState.emset = 2;
    // Needs the same two flags that make waiting lights jump to full alpha, so room lights, sounds
    // and effects come on together. From then on lit is 1 and only the sounds are kept going.
    if (lit == 0 && flag(kFlagLiftSeen) && flag(kFlagAsked)) {
      lights_on();
      lit = 1;
    } else if (lit == 1) {
      ascr_ambient_keep(ascr_707_sounds(), 3);
    }
    return;
  }
  ascr_setup_begin();
  scrfx_set_stage_data(ascr_707_scene_items(), 0, ascr_stage_filter_index(ascr_303_stage_callback));
  ascr_707_place_player();
  area_spawn_objects(ascr_707_objects());
  ascr_set_exit_hooks(kCallbacks);
  ascr_install_controllers(kControllerList);
  if (flag(kFlagLiftSeen)) {
    lights_on();
    lit = 1;
  } else {
    light_set_param(2, 0, 0);
    light_set_param(2, 1, 0);
  }
  lights_spawn();
}

void ascr_717_event_setup() {
  if (!flag(kFlagLiftSeen)) progress().mask_b |= 0x1;
  res_request_file(kEventFile);
  ascr_register_triggers(kTriggers);
}

int32_t ascr_717_accept_item_check() { return !flag(kFlagUsed) && held(); }
// More than a test: on acceptance it also switches emset to 3, so it must not be called just to
// ask whether the event is ready.
int32_t ascr_717_accept_t0() {
  if (flag(kFlagLiftSeen) || !flag(kFlagUsed)) return 0;
  g_AreaState.emset = 3;
  return 1;
}
int32_t ascr_717_accept_msg0() {
  return !flag(kFlagLiftSeen) && !flag(kFlagOldLiftSeen) && !held();
}
int32_t ascr_717_accept_msg1() { return !flag(kFlagLiftSeen) && flag(kFlagOldLiftSeen); }

// ---- The controllers.

namespace {

constexpr float kFocal = 478.3f;
constexpr AreaFrameCut kCuts[] = {
    {1, {{327.58f, 485.47f, 1365.16f}, 3841, 2172, 0, kFocal}},
    {320, {{275.38f, 390.11f, 1764.26f}, 3909, 3965, 0, kFocal}},
};

}  // namespace

void T717A_TRAP_CONTROL(ControllerState* state) { ascr_camera_on_frames(state, kCuts); }

void T707A_EFFECT_CONTROL_717(ControllerState* state) {
  if (ascr_event_skipped()) {
    effect_set_layer_switch(kLayerLit);
    return;
  }
  // The first call only arms the controller; flag 3072 is looked at from the second call on, and
  // step 2 makes the layer change happen once.
  if (state->step == 0) {
    state->step = 1;
  } else if (state->step == 1 && flag(kFlagEnded)) {
    effect_set_layer_switch(kLayerLit);
    state->step = 2;
  }
}
