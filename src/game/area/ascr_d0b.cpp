// Area 0xD0B: the last hall of the stage and its two events. The first event's effects fade in
// the hall's described sprites, brighten the bloom glow, lay sparks along the hall's paths, and
// end with family-5 pairs and a light orb on its third actor; its glare switches with the hall's
// group 2. The second event spawns one described effect and changes the music.
#include <iterator>

#include "class/c_model.h"
#include "game/area/area_scripts.h"
#include "game/area/ascr_controllers.h"
#include "game/area/ascr_event_kit.h"
#include "game/area/ascr_helpers.h"
#include "game/area/ascr_model_parts.h"
#include "game/area/ascr_setup.h"
#include "game/area/ascr_stage2.h"
#include "game/area/ascr_stage8.h"
#include "game/area/ascr_stage8_data.h"
#include "game/area/ascr_staged.h"
#include "game/effect/effect_core.h"
#include "game/effect/effect_services.h"
#include "game/flow/progress.h"
#include "game/object/game_object.h"
#include "game/record/game_record.h"
#include "game/resource/c_resource.h"
#include "game/screenfx/screenfx_services.h"
#include "game/sound/sound_manager.h"
#include "game/sound/sound_services.h"
#include "game/stage/area_state.h"
#include "game/stage/scene.h"

namespace {

constexpr uint32_t kFlagFirstSeen = 364, kFlagSecondSeen = 368;
constexpr uint32_t kFlagSecondDue = 3073, kFlagFirstBarred = 3074;
constexpr int32_t kEventFile = 961;
constexpr uint8_t kActorClass = 2, kActorKind = 27;

constexpr AreaEntryPoint kEntries[] = {{1973, 300, 658, 0x80e}};
constexpr AreaObjectRecord kObjects[] = {
    {0, 5, 0x45, 0, 1, 0, {300, 350}, 0xd63, 1844, 399, 551},
    {0, 6, 0x63, 0, 0, 1, {}, 0, 1260, 500, 1200},
    {0, 6, 0x93, 0, 0, 1, {}, 0, 0, 0, 0},
    {-1},
};
// Condition indices are ours.
constexpr TriggerRecord kTriggers[] = {
    {1, {0x103, 0}, 0, 1, kAccept8Flag3072Set},
    {0, {0, 0}, 0, 2, kAcceptD0bE0},
    {0, {1, 0}, 0, 2, kAcceptD0bE1},
    {-1},
};
constexpr ControllerDescriptor kControllerList[] = {
    {kCtlEd0bbEffect, "ED0BB_EFFECT_CONTROL"},
    {kCtlEd0bbScrefc, "ED0BB_SCREFC_CONTROL"},
    {kCtlEd0baEffect, "ED0BA_EFFECT_CONTROL"},
    {kCtlEd0baProg, "ED0BA_PROG"},
    {},
};
constexpr AreaAmbientSound kSounds[] = {{0x1006080f, 0, false, {}}};

// The hall's two light items: types 6 and 10 from one point with a reach of 1500.
constexpr SceneEffectItem kItems[] = {
    {6, 0, {900, 1100, 1100}, {0, 0, 0}, 1500.0f, 0, 0, {0, 0}, 0x70808080},
    {10, 0, {900, 1100, 1100}, {0, 0, 0}, 1500.0f, 0, 0, {0, 0}, 0x70808080},
    {},
};

bool flag(uint32_t n) { return game_flag_test(n); }

}  // namespace

void ascr_d0b_main() {
  if (g_AreaState.step != 0) {
    ascr_ambient_keep(kSounds, std::size(kSounds));
    return;
  }
  ascr_setup_begin();
  scrfx_set_stage_data(ascr_console_table(kItems), 0, 0);
  ascr_place_player(kEntries);
  area_spawn_objects(kObjects);
  ascr_register_triggers(kTriggers);
  ascr_install_controllers(kControllerList);
  ascr_ambient_start(kSounds, std::size(kSounds));
}

void ascr_d0b_event_setup() {
  ProgressRecord& p = progress();
  if (!flag(kFlagFirstSeen)) {
    p.mask_a |= 0x1;
    res_request_by_kind(kActorClass, kActorKind, nullptr);
  }
  if (!flag(kFlagSecondSeen)) {
    p.mask_a |= 0x2;
    res_request_by_kind(kActorClass, kActorKind, nullptr);
    res_request_by_kind(3, 11, nullptr);
  }
  res_request_file(kEventFile);
}

int32_t ascr_d0b_accept_e0() { return !flag(kFlagFirstSeen) && !flag(kFlagFirstBarred); }

int32_t ascr_d0b_accept_e1() {
  if (!flag(kFlagSecondDue) || flag(kFlagSecondSeen)) return 0;
  game_flag_set(kFlagSecondSeen);
  return 1;
}

// ---- ED0BB_EFFECT_CONTROL.

namespace {

constexpr uint32_t kEventEffects = 2, kPlacedEffects = 1;
constexpr uint32_t kOrbId = 0x181f0230, kOrbCategory = 0x10000000;
constexpr uint32_t kOrbSlot = 2;

// The hall's described effects (ours): sprites along the walls that fade in, and the lights
// that come on with them.
constexpr auto kFadingSprites = ascr8::line<26>(ascr8::sprite(700, 420, 500), 40, 30);
constexpr auto kHallLights = ascr8::line<58>(ascr8::sprite(600, 80, 400), 20, 20);

// The bloom glow's colour word, alpha in its top byte.
constexpr uint32_t kGlowColourAt = 16;
constexpr uint8_t kGlowOn = 0, kGlowTinted = 2, kGlareWithGlow = 3;
constexpr uint16_t kTintFrom = 1417, kTintFrames = 30;

constexpr Vec4 kPairLow = {1230, 520, 1250, 1}, kPairHigh = {1230, 540, 1240, 1};
constexpr int16_t kPairAngle = 0x400;

template <typename Fn>
void each_module(int32_t kind, Fn&& fn) {
  for (ScreenEffectModule* m = screfc_find_module(kind, nullptr); m;
       m = screfc_find_module(kind, m))
    fn(m);
}

void fading_sprites() {
  const EffectDescription* list =
      ascr8_description(kFadingSprites.d, std::size(kFadingSprites.d), 0);
  if (!list) return;
  for (size_t i = 0; i < std::size(kFadingSprites.d); ++i) {
    const EffectDescription* d = list + i;
    EffectInstance* e =
        effect_create(uint32_t(d->bank) | uint32_t(d->entry) << 8 | 0xffu << 16, kEventEffects);
    if (!e) continue;
    e->update = effect_routine_id(ascr_d0b_fx_main);
    ascr_d0b_sprite_init(e, d);
  }
}

void descriptions() {
  effect_end_category(kPlacedEffects);
  fading_sprites();
  ascr8_fx03_spawn_all(kHallLights.d, std::size(kHallLights.d), kEventEffects);
}

// Frames from the tint's start, held at its end when a call comes late.
void glow_tint(uint16_t frame) {
  const uint32_t t = frame - kTintFrom < kTintFrames ? frame - kTintFrom : kTintFrames;
  const uint32_t a = t * 255 / kTintFrames;
  each_module(kScreenEffectBloomGlow, [t, a](ScreenEffectModule* m) {
    if (m->priority == kGlowOn) m->enable = 1;
    if (m->priority != kGlowTinted) return;
    const uint32_t top = m->at<uint32_t>(kGlowColourAt) & 0xff000000u;
    m->put<uint32_t>(kGlowColourAt, top | a << 16 | a << 8 | t);
    m->enable = 1;
  });
  each_module(kScreenEffectBloomGlare, [](ScreenEffectModule* m) {
    if (m->priority == kGlareWithGlow) m->enable = 1;
  });
}

void glow_off() {
  each_module(kScreenEffectBloomGlow, [](ScreenEffectModule* m) {
    if (m->priority == kGlowOn || m->priority == kGlowTinted) m->enable = 0;
  });
  each_module(kScreenEffectBloomGlare, [](ScreenEffectModule* m) {
    if (m->priority == kGlareWithGlow) m->enable = 0;
  });
}

void sparks(uint8_t group, uint8_t first, uint8_t count) {
  for (uint8_t i = 0; i < count; ++i) {
    EffectInstance* e = effect_create(kAscrD0bSparksId, kEventEffects);
    if (!e) continue;
    e->update = effect_routine_id(ascr_d0b_fx_main);
    e->parameters[0] = group;
    e->parameters[1] = uint8_t(first + i);
  }
}

void orb() {
  GameObject* actor = ascr_event_slot(kOrbSlot);
  if (!actor) return;
  EffectInstance* e = effect_create(kOrbId, kOrbCategory | kEventEffects);
  if (!e) return;
  const Mat4* joint = actor->model ? model_world_matrix(actor->model.get(), 0) : nullptr;
  e->position = joint ? joint->row[3] : actor->position;
  ascr_d0b_orb_params(e);
}

struct Step {
  uint16_t frame;
  void (*make)();
};
const Step kSteps[] = {
    {1140, descriptions},
    {kTintFrom, nullptr},  // the tint, below
    {1530, [] { sparks(0, 0, 4); }},
    {1560, glow_off},
    {1710, [] { sparks(1, 4, 5); }},
    {2582, [] { fx05_spawn_pair(kPairLow, 7, kPairAngle, kEventEffects); }},
    {2608, [] { fx05_spawn_pair(kPairHigh, 3, kPairAngle, kEventEffects); }},
    {2664, [] { fx05_spawn_pair(kPairLow, 7, kPairAngle, kEventEffects); }},
    {3384, orb},
    {3436, [] { effect_end_category(kOrbCategory); }},
};
constexpr uint8_t kTintStep = 2;

}  // namespace

// Every step whose frame has come runs in the call; the tint repeats on every call through its
// last frame.
void ED0BB_EFFECT_CONTROL(ControllerState* state) {
  if (ascr_event_skipped()) return;
  if (state->step == 0) state->step = 1;
  const uint16_t f = progress().event_frame;
  while (state->step >= 1 && state->step <= std::size(kSteps) &&
         f >= kSteps[state->step - 1].frame) {
    if (state->step == kTintStep) {
      glow_tint(f);
      if (f < kTintFrom + kTintFrames) return;
    } else {
      kSteps[state->step - 1].make();
    }
    ++state->step;
  }
}

// ---- ED0BB_SCREFC_CONTROL, ED0BA_EFFECT_CONTROL, ED0BA_PROG.

namespace {

// The next area's files (ours), ended by -1.
constexpr int32_t kTo103[] = {1240, 406, 481, -1};
constexpr uint16_t kPrefetchFrame = 5;
constexpr uint32_t kSwitchedGroup = 2;
struct GlareSwitch {
  uint16_t frame;
  uint8_t enable;
  int8_t group;  // -1 leaves the hall's group as it is, else 0 hidden, 1 shown
};
constexpr GlareSwitch kGlareSwitches[] = {{1215, 1, -1}, {1735, 0, 0}, {3650, 1, 1}, {4196, 0, -1}};

ScreenEffectModule* tagged_glare() {
  for (ScreenEffectModule* m = screfc_find_module(kScreenEffectBloomGlare, nullptr); m;
       m = screfc_find_module(kScreenEffectBloomGlare, m))
    if (m->priority != 0) return m;
  return nullptr;
}

constexpr auto kSecondEvent = ascr8::line<1>(ascr8::sprite(1230, 520, 1250), 0, 0);
constexpr AreaDescStep kSecondSteps[] = {{2080, 0x1}};

constexpr uint16_t kMusicFrame = 2164;
constexpr uint32_t kMusicCommand = 256;
constexpr int32_t kMusicFile = 111;
constexpr uint32_t kEndMotion = 24, kEndMotionFlags = 64;

}  // namespace

// The group switches with the glare whether or not the hall has a tagged glare.
void ED0BB_SCREFC_CONTROL(ControllerState* state) {
  ascr_next_area_read_control(state, kPrefetchFrame, kTo103);
  ScreenEffectModule* m = tagged_glare();
  if (ascr_event_over()) {
    if (m) m->enable = 0;
    return;
  }
  const uint16_t f = progress().event_frame;
  for (const GlareSwitch& s : kGlareSwitches) {
    if (s.frame != f) continue;
    if (s.group >= 0) ascr_stage_group_show(kSwitchedGroup, s.group != 0);
    if (m) m->enable = s.enable;
  }
}

void ED0BA_EFFECT_CONTROL(ControllerState* state) {
  ascr_desc_steps(state, kSecondEvent.d, kSecondSteps);
}

void ED0BA_PROG(ControllerState*) {
  ProgressRecord& p = progress();
  if (p.event_frame == kMusicFrame) {
    se_set_flag30();
    bgm_request(kMusicCommand, 0, kMusicFile);
  }
  if (ascr_event_over())
    ascr_actor_motion(ascr_event_actor_find(&p, kActorClass, kActorKind), 0, kEndMotion,
                      kEndMotionFlags);
}
