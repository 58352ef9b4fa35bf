// Area 0x707: the lit room by the second lift. Until the lift event has been seen its lights are
// on, three sounds play and 24 described lights glow; once it has, the lights fade out from the
// event's frame 420 and the room stays dark and quiet.
#include <cstring>
#include <iterator>

#include "game/area/area_scripts.h"
#include "game/area/ascr_controllers.h"
#include "game/area/ascr_event_kit.h"
#include "game/area/ascr_setup.h"
#include "game/area/ascr_stage0.h"
#include "game/area/ascr_stage3b.h"
#include "game/area/ascr_stage7.h"
#include "game/effect/effect_core.h"
#include "game/effect/effect_services.h"
#include "game/effect/fx03_described.h"
#include "game/flow/item_inventory.h"
#include "game/flow/progress.h"
#include "game/loader/loader.h"
#include "game/resource/c_resource.h"
#include "game/sound/sound_services.h"
#include "game/stage/area_state.h"
#include "game/stage/light.h"
#include "game/stage/scene.h"

namespace {

// Sets up a room whose state hangs on flag 455, and takes it from lit to dark if that flag is set
// during the stay. Main handles the light parameters and sounds, latching a script byte once they
// are off. Each described light is an effect instance with its own small fade machine, which waits
// for the flag, then for the event frame, and then lowers its alpha until the instance is killed.
// The effect controller covers the skipped event by ending the lights at once.
constexpr uint32_t kFlagLiftSeen = 455, kFlagAsked = 3072, kFlagDoorsHeld = 130;
// Flag 327 is the one ascr_706.cpp calls kFlagE706aSeen, so an event in that area decides what is
// prefetched here.
constexpr uint32_t kFlagUsed = 2599, kFlagEnded = 3076, kFlagSet2Done = 327;
constexpr int32_t kCheckItem = 397, kPickupBar = 411, kPickup = 2341;
constexpr int32_t kEventFile = 878;
// Counts the area's effect descriptions, not the 22 object records made by light_record.
constexpr uint32_t kLightDescriptions = 24;
// Lights are created under the first value and ended through the second, which differs only in its
// lowest bit.
constexpr uint32_t kLightCategory = 0x10000001, kLightEndCategory = 0x10000000;
constexpr uint8_t kLayerLit = 254, kLayerDark = 1;
constexpr uint8_t kSpriteKind = 0, kQuadKind = 2;
constexpr uint16_t kFadeStart = 420;
constexpr uint8_t kFadeFrames = 60;

constexpr AreaEntryPoint kEntries[] = {
    {413, 100, 210, 0}, {400, 100, 1700, 0x800}, {100, 100, 900, 0x400}, {700, 100, 900, 0xc00}};
// Positions and keys are ours.
constexpr AreaObjectRecord light_record(uint8_t n) {
  // Lays the records out in two rows of eleven, 45 apart in x, with keys repeating every eight.
  // For n = 13 the key is 5, x is 150 + 45 * 2 = 240 and z is 500 + 900 * 1 = 1400.
  return {0,
          5,
          206,
          0,
          uint8_t(n % 8),
          1,
          {},
          0,
          150.0f + 45.0f * float(n % 11),
          100,
          500.0f + 900.0f * float(n / 11)};
}
constexpr AreaObjectRecord kObjects[] = {
    light_record(0),
    light_record(1),
    light_record(2),
    light_record(3),
    light_record(4),
    light_record(5),
    light_record(6),
    light_record(7),
    light_record(8),
    light_record(9),
    light_record(10),
    light_record(11),
    light_record(12),
    light_record(13),
    light_record(14),
    light_record(15),
    light_record(16),
    light_record(17),
    light_record(18),
    light_record(19),
    light_record(20),
    light_record(21),
    {0, 5, 207, 0, 0, 1, {}, 0, 400, 100, 1900},
    {0, 5, 208, 0, 0, 1, {}, 0, 400, 100, 1200},
    {-1},
};
// Twenty-two light records, two other objects and the end record.
static_assert(std::size(kObjects) == 25);
constexpr AreaObjectRecord kGuards[] = {
    {0, 5, 69, 0, 0, 1, {}, 0, 300, 100, 300}, {0, 5, 69, 0, 1, 1, {}, 0, 520, 100, 300}, {-1}};
// Condition indices and message numbers are ours.
constexpr TriggerRecord kTriggers[] = {
    {1, {0x706, 1}, 0, 1, 0},
    {18, {0, uint16_t(kFlagAsked)}, 0, 2, kAccept707Question},
    {5, {0, 0}, 0, 2, kAccept707T707a},
    {3, {uint16_t(kPickup), 0, uint16_t(kPickup), 1}, 0, 3, kAccept707Pickup},
    {8, {0, uint16_t(kCheckItem), 0, uint16_t(kFlagUsed)}, 0, 4, kAccept707ItemCheck},
    {2, {2, 0}, 0, 4, kAccept707Msg2},
    {13, {0, 0}, 0, 5, 0},
    {-1},
};
constexpr AreaExitHookTable kCallbacks = {{kAscr707Prefetch0}};
constexpr ControllerDescriptor kControllerList[] = {
    {kCtlT707aTrap, "T707A_TRAP_CONTROL"},
    {kCtlT707aEffect, "T707A_EFFECT_CONTROL"},
    {},
};
constexpr AreaAmbientSound kSounds[] = {
    {0x1006080f, 0, false, {}},
    {0xd005, 1, true, {400, 210, 1900}},
    {0x0100d005, 2, true, {400, 360, 1900}},
};
// The room's shadow item (ours).
const SceneEffectItem kItems[] = {scene_caster_item(4, 0), SceneEffectItem{}};
constexpr uint8_t kHookPoint[kHookPointBytes] = {};

constexpr int32_t kSlot0Set1[] = {873, 874, 802, 406, 481, -1};
constexpr int32_t kSlot0Set2Done[] = {873, 874, 824, 406, 481, -1};
constexpr int32_t kSlot0Set2[] = {873, 621, 622, 1226, 799, 874, 824, 406, -1};
constexpr int32_t kSlot0Set3[] = {873, 874, 1210, 406, 481, -1};

// Set by the set-up (dark 1.0, lit 0.0); nothing here reads it again.
float g_level;

bool flag(uint32_t n) { return game_flag_test(n); }

// Moves both light parameters together, so the room is never left with one on and one off.
void lights_param(int32_t value) {
  light_set_param(2, 0, value);
  light_set_param(2, 1, value);
}

// The fade of a light, kept in the instance's family word (the quad step owns its state bytes).
struct Fade {
  // 0 waits for flag 455, 1 waits for the event to reach frame 420, 2 is fading.
  uint8_t state;
  uint8_t left;   // frames
  uint8_t start;  // the alpha it fades from
  uint8_t spare;
};
// The struct is copied to and from the 32-bit family word byte for byte, so the sizes have to
// agree.
static_assert(sizeof(Fade) == sizeof(uint32_t));

// Loads the fade from the instance, moves it on by at most one state or one frame, and stores it
// again at the end.
void fade_step(EffectInstance* e) {
  Fade f;
  std::memcpy(&f, &e->family_word, sizeof f);
  switch (f.state) {
    case 0:
      if (flag(kFlagLiftSeen)) f.state = 1;
      break;
    case 1: {
      if (progress().event_frame < kFadeStart) break;
      // A bound colour animation has been writing its own alpha: the fade starts from the
      // description's.
      const fx03::SpriteWork& w = fx03::work<fx03::SpriteWork>(e);
      // This has to come before the alpha is read back as the start value, or the fade would begin
      // from the animation's alpha.
      if (w.cycle.flags & kColorCycleRunning)
        fx03::set_alpha(e, fx03::u8(fx03::desc_of(w.desc), fx03::kBaseAlpha));
      f.start = fx03::alpha(e);
      f.left = kFadeFrames;
      f.state = 2;
      break;
    }
    case 2:
      // With nothing left the count must not drop again: as an unsigned byte it would wrap from 0
      // to 255.
      if (f.left == 0) break;
      --f.left;
      // Multiplies before dividing because this is whole-number arithmetic. From a start of 128,
      // 30 frames left gives 128 * 30 / 60 = 64; dividing first would give 0.
      fx03::set_alpha(e, uint32_t(f.start) * f.left / kFadeFrames);
      if (f.left == 0) fx03::kill(e);
      break;
    default:
      break;
  }
  std::memcpy(&e->family_word, &f, sizeof f);
}

void fading_sprite(EffectInstance* e) {
  // The step runs before the fade, so the alpha set by the fade is the last one written in the
  // call.
  fx03_sprite_step_placed(e);
  fade_step(e);
}
void fading_quad(EffectInstance* e) {
  fx03_quad_step_placed(e);
  fade_step(e);
}
void light_update(EffectInstance* e) {
  // The top byte of the id holds the kind that ascr_707_light_create put there, which lets one
  // update routine serve both kinds.
  if (uint8_t(e->id >> 24) == kQuadKind)
    fading_quad(e);
  else
    fading_sprite(e);
}

void lights_spawn() {
  if (flag(kFlagLiftSeen)) {
    effect_set_layer_switch(kLayerDark);
    return;
  }
  effect_set_layer_switch(kLayerLit);
  for (uint32_t n = 0; n < kLightDescriptions; ++n) {
    const EffectDescription* d = ascr_area_description(n);
    // The first missing description ends the loop, so the area may have fewer than 24, but a gap
    // would hide those after it.
    if (!d) break;
    ascr_707_light_create(d, light_update);
  }
}

}  // namespace

EffectInstance* ascr_707_light_create(const EffectDescription* d, void (*update)(EffectInstance*)) {
  // Any kind other than 2 is treated as a sprite.
  const uint8_t kind = d->kind == kQuadKind ? kQuadKind : kSpriteKind;
  // Packs kind, 0xff, entry and bank from the top byte down: kind 2, entry 3 and bank 5 give
  // 0x02ff0305. Entry and bank must each fit in a byte or they would spill into the field above.
  const EffectId id =
      EffectId(uint32_t(kind) << 24 | 0xffu << 16 | uint32_t(d->entry) << 8 | d->bank);
  EffectInstance* e = effect_create(id, kLightCategory);
  if (!e) return nullptr;
  if (kind == kQuadKind)
    fx03_init_quad_placed(e, d);
  else
    fx03_init_sprite_placed(e, d);
  // Set after the init call, so this routine stays in place even if init chooses one of its own.
  e->update = effect_routine_id(update);
  // Zero is the fade's waiting state, so the light starts unfaded.
  e->family_word = 0;
  return e;
}

void ascr_707_place_player() { ascr_place_player(kEntries); }
const AreaObjectRecord* ascr_707_objects() { return kObjects; }
const AreaAmbientSound* ascr_707_sounds() { return kSounds; }
uint32_t ascr_707_scene_items() { return ascr_console_table(kItems); }

void ascr_707_prefetch_0() {
  ascr_prefetch_by_set(
      {nullptr, kSlot0Set1, flag(kFlagSet2Done) ? kSlot0Set2Done : kSlot0Set2, kSlot0Set3});
}

void ascr_707_main() {
  // Latch for the dark, silent state. The lit set-up does not write it and so relies on finding it
  // 0.
  uint8_t& quiet = g_AreaState.script_bytes[0];
  if (g_AreaState.step != 0) {
    if (quiet != 0) return;
    // Reached when the flag is set during the stay; the latch below makes this shutdown happen
    // once.
    if (flag(kFlagLiftSeen)) {
      lights_param(0);
      // Each sound stopped by the pair it was requested with.
      for (const AreaAmbientSound& s : kSounds) se_stop(s.id, ascr_ambient_param(s));
      quiet = 1;
    } else {
      ascr_ambient_keep(kSounds, std::size(kSounds));
    }
    return;
  }
  ascr_setup_begin();
  scrfx_set_stage_data(ascr_707_scene_items(), 0, ascr_stage_filter_index(ascr_303_stage_callback));
  const bool seen = flag(kFlagLiftSeen);
  if (!seen) {
    g_level = 0.0f;
    // Held until ascr_707_accept_t707a lets the event through and clears it.
    game_flag_set(kFlagDoorsHeld);
    area_spawn_objects(kGuards);
  } else {
    g_level = 1.0f;
  }
  area_spawn_kind30(kHookPoint, 1);
  ascr_707_place_player();
  area_spawn_objects(kObjects);
  ascr_set_exit_hooks(kCallbacks);
  ascr_install_controllers(kControllerList);
  if (!seen) {
    lights_param(1);
    ascr_ambient_start(kSounds, std::size(kSounds));
  } else {
    lights_param(0);
    // Nothing was started in this branch, so later calls must not go through the sound stops.
    quiet = 1;
  }
  lights_spawn();
}

void ascr_707_event_setup() {
  if (!flag(kFlagLiftSeen)) progress().mask_b |= 0x1;
  res_request_file(kEventFile);
  ascr_register_triggers(kTriggers);
}

int32_t ascr_707_accept_question() { return !flag(kFlagLiftSeen) && !flag(kFlagAsked); }
// More than a test: accepting also clears flag 130, so it should be asked only when the event may
// really start. A refusal leaves the flag alone.
int32_t ascr_707_accept_t707a() {
  if (flag(kFlagLiftSeen) || !flag(kFlagAsked)) return 0;
  game_flag_clear(kFlagDoorsHeld);
  return 1;
}
int32_t ascr_707_accept_pickup() { return flag(kFlagLiftSeen) && item_count(1, kPickupBar) <= 0; }
// While the item is held and flag 2599 is clear, this and message 2 are both accepted; the item
// check stands first in kTriggers.
int32_t ascr_707_accept_item_check() { return !flag(kFlagUsed) && item_count(1, kCheckItem) > 0; }
int32_t ascr_707_accept_msg2() { return !flag(kFlagUsed); }

// ---- The controllers.

namespace {

constexpr float kFocal = 478.3f;
constexpr AreaFrameCut kCuts[] = {
    {1, {{327.58f, 485.47f, 1365.16f}, 3841, 2172, 0, kFocal}},
    {180, {{275.38f, 390.11f, 1764.26f}, 3909, 3965, 0, kFocal}},
};

}  // namespace

void T707A_TRAP_CONTROL(ControllerState* state) { ascr_camera_on_frames(state, kCuts); }

void T707A_EFFECT_CONTROL(ControllerState* state) {
  // A skipped event may never reach the fade's frame 420, so the layer is switched and the lights
  // are ended here directly.
  if (ascr_event_skipped()) {
    effect_set_layer_switch(kLayerDark);
    effect_end_category(kLightEndCategory);
    return;
  }
  if (state->step == 0) {
    // The first call only moves the step on, so flag 3076 is looked at from the second call. Step
    // 2 has no branch, which makes the switch to the dark layer happen once.
    state->step = 1;
  } else if (state->step == 1 && flag(kFlagEnded)) {
    effect_set_layer_switch(kLayerDark);
    state->step = 2;
  }
}
