// Area 0x91A: the hall of four events (a light orb, effect showers, emitters that follow the
// event), a puzzle, a colour correction for character 1 and a thunder of its own.
#include <cstring>
#include <iterator>

#include "class/c_task.h"
#include "class/c_vram.h"
#include "game/area/area_scripts.h"
#include "game/area/ascr_controllers.h"
#include "game/area/ascr_desc_recipe.h"
#include "game/area/ascr_event_kit.h"
#include "game/area/ascr_setup.h"
#include "game/area/ascr_stage7.h"
#include "game/area/ascr_stage9.h"
#include "game/area/ascr_stage9b.h"
#include "game/effect/effect_core.h"
#include "game/effect/effect_services.h"
#include "game/effect/fx03_described.h"
#include "game/flow/progress.h"
#include "game/flow/state_words.h"
#include "game/loader/loader.h"
#include "game/player/character_records.h"
#include "game/record/game_record.h"
#include "game/record/player_variant.h"
#include "game/resource/c_resource.h"
#include "game/screenfx/screenfx_services.h"
#include "game/sound/sound_services.h"
#include "game/stage/area_state.h"

namespace {

// These flags put the hall in order. Event 0 is accepted with 3076 set and 352 clear, event 1 with
// 352 set and 346 clear, the puzzle with 346 set and both 347 and 3075 clear, event 2 with 3075
// set and 347 clear, event 3 with 357 set and 348 clear. The code here only tests them, and the
// event masks, the thunder and the choice of sound rest on the same numbers.
constexpr uint32_t kFlagE0Gone = 352, kFlagE1Seen = 346, kFlagE2Seen = 347, kFlagE3Seen = 348;
constexpr uint32_t kFlagE3Key = 357, kFlagE0Key = 3076, kFlagExit911 = 3072;
constexpr uint32_t kFlagExit919 = 3073, kFlagE2Key = 3075;
constexpr int32_t kEventFile = 1227;
constexpr uint32_t kHallSound = 0x2706080f, kThunder = 0x2806080f;
constexpr int32_t kHallParam = 0x91a0;
constexpr uint32_t kSoundStart = 0x20, kSoundKeep = 4;
constexpr int32_t kColourCorrection = 16;
constexpr uint16_t kEvent1ColourFrame = 1594;
constexpr uint32_t kEventEffects = 2, kPlacedEffects = 1;
constexpr uint32_t kLastingFlags = 0x2000;
constexpr uint16_t kLastingEnd = 100;
constexpr uint8_t kLastingEvent = 2;
constexpr int32_t kCostume = 0x1d;
constexpr uint32_t kCostumeArea = 1, kCostumeTexture = 0x1d03;

constexpr AreaEntryPoint kEntries[] = {
    {1100, 700, 500, 2048}, {1300, 99, 500, 2048}, {2900, 700, 500, 2048}};
// Positions and keys are ours.
constexpr AreaObjectRecord kObjects[] = {
    {0, 7, 2, 0, 0, 1, {}, 0, 1200, 700, 700},
    {0, 7, 2, 1, 0, 1, {}, 0, 1400, 700, 700},
    {0, 7, 2, 2, 0, 1, {}, 0, 1600, 700, 700},
    {0, 7, 2, 3, 0, 1, {}, 0, 1800, 700, 700},
    {0, 7, 2, 4, 0, 1, {}, 0, 2000, 700, 700},
    {0, 6, 0x53, 0, 0, 1, {}, 0, 1300, 99, 800},
    {0, 6, 0x54, 0, 0, 1, {}, 0, 2600, 700, 600},
    {0, 6, 0x54, 1, 0, 1, {}, 0, 2700, 700, 600},
    {-1},
};
// Regions and the puzzle's other parameters are ours.
constexpr TriggerRecord kTriggers[] = {
    {1, {0x919, 1}, 0, 1, 0},
    {1, {0x90a, 0}, 0, 2, kAccept91aFlag347Set},
    {1, {0x909, 1}, 0, 5, 0},
    {0, {0, 0}, 0, 0, kAccept91aE0},
    {1, {0x911, 0}, 0, 0, kAccept91aExit911},
    {0, {1, 0}, 0, 4, kAccept91aE1},
    {9, {6, 0}, 0, 0, kAccept91aPuzzle},
    {0, {2, 0}, 0, 0, kAccept91aE2},
    {1, {0x919, 1}, 0, 0, kAccept91aExit919},
    {0, {3, 0}, 0, 0, kAccept91aE3},
    {2, {1, 1}, 0, 6, kAccept91aFlag347Set},
    {2, {0, 0}, 0, 7, 0},
    {13, {0, 0}, 0, 8, 0},
    {13, {1, 0}, 0, 9, 0},
    {-1},
};
constexpr AreaExitHookTable kCallbacks = {{kAscr91aPrefetch0, kAscr91aPrefetch1}};
constexpr ControllerDescriptor kControllerList[] = {
    {kCtlE91adEffect, "E91AD_EFFECT_CONTROL"},   {kCtlE91aaEffect, "E91AA_EFFECT_CONTROL"},
    {kCtlE91abEffect, "E91AB_EFFECT_CONTROL"},   {kCtlE91acEffect, "E91AC_EFFECT_CONTROL"},
    {kCtlE91adNextArea, "E91AD_NEXT_AREA_READ"}, {kCtlE91acNextArea, "E91AC_NEXT_AREA_READ"},
    {kCtlE91aaNextArea, "E91AA_NEXT_AREA_READ"}, {},
};
constexpr TriggerView kView = {{0, 0, 500}, 0, 0, 0, {}, 2400};

// ---- Described effects (ours): four emitters, eight and twelve shower pieces and two more.
using desc_recipe::Row;
constexpr uint8_t kBank = 9, kEntry = 2;
// Each value is the first index of a group in one shared array: emitters 0 to 3, first shower 4 to
// 11, second shower 12 to 23, the pair 24 and 25. Resizing a group moves all those after it.
constexpr uint32_t kEmitters = 0, kShowerA = 4, kShowerB = 12, kPair = 24, kDescriptions = 26;
struct DescRows {
  Row r[kDescriptions];
};
constexpr DescRows desc_rows() {
  DescRows t{};
  // The rows form a grid eight wide, and i / 8 is an integer division. Index 13 gives 1200 + 60 *
  // 5 = 1500, 200 + 40 * 1 = 240 and 480.
  for (uint32_t i = 0; i < kDescriptions; ++i)
    t.r[i] = Row{kBank,
                 kEntry,
                 uint8_t(i < kShowerA ? 1 : i % 2),
                 uint8_t(1 + i % 3),
                 0x800,
                 1,
                 0,
                 96,
                 1200.0f + 60.0f * float(i % 8),
                 200.0f + 40.0f * float(i / 8),
                 480.0f};
  return t;
}
constexpr auto kDesc = desc_recipe::describe_all(desc_rows().r);

// Prefetch lists are ours.
constexpr int32_t kTo919[] = {919, 406, 481, -1};
// The area numbers in these lists are decimal: 911 here is not the 0x911 of the trigger table, so
// the two can't be swapped.
constexpr int32_t kTo911a[] = {911, 406, 481, -1};
constexpr int32_t kTo911b[] = {911, 912, 406, 481, -1};
constexpr int32_t kNextE91ad[] = {911, 406, 481, -1};
constexpr int32_t kNextE91ac[] = {90, 406, 481, -1};
constexpr int32_t kNextE91aa[] = {919, 916, 406, 481, -1};

int32_t g_thunder;

bool flag(uint32_t n) { return game_flag_test(n); }
uint8_t character() { return game_player().kind; }
bool event_runs() { return (state_word_a() & kSAEventRuns) != 0; }

// An address of 0 becomes a null pointer, which the caller has to test before indexing.
const EffectDescription* descriptions() {
  const uint32_t at = ascr_console_table(kDesc.d);
  return at ? emu::to_ptr<const EffectDescription>(at) : nullptr;
}

// There is no range check, so first + count must stay within the 26 descriptions.
void spawn(uint32_t first, uint32_t count) {
  ascr_desc_spawn(kDesc.d + first, count, kEventEffects);
}

void lasting_emitters() {
  const EffectDescription* list = descriptions();
  if (!list) return;
  for (uint32_t i = 0; i < 4; ++i) {
    const EffectDescription* d = list + kEmitters + i;
    // The id packs the bank in the low byte, the entry above it and 0xff above that: bank 9 and
    // entry 2 give 0xff0209. The top byte stays 0, which ascr_91a_lasting_update needs to do its
    // work. If one creation fails, the other emitters are still tried.
    EffectInstance* e = effect_create(d->bank | uint32_t(d->entry) << 8 | 0xff0000, kPlacedEffects);
    if (!e) continue;
    fx03_init_emitter(e, d);
    e->flags |= kLastingFlags;
    e->update = effect_routine_id(ascr_91a_lasting_update);
  }
}

// The hall's thunder: never for character 0, held while the second event is due.
void thunder() {
  if (character() == 0) return;
  // The hold runs from flag 352 being set until flag 348 is set, so it spans events 1 and 2 as
  // well as the wait for event 3.
  if (flag(kFlagE0Gone) && !flag(kFlagE3Seen)) return;
  ascr_thunder_run(g_thunder, 363, kThunder);
}

// Character 1 has the correction at all times. For the others it needs a running event: the whole
// of letter 2, or letter 1 from frame 1594, so frame 1593 is still without it.
bool colour_correction_on() {
  if (character() == 1) return true;
  if (!event_runs()) return false;
  const ProgressRecord& p = progress();
  return p.event_letter == 2 || (p.event_letter == 1 && p.event_frame >= kEvent1ColourFrame);
}

// Must be called from a task that may sleep, since it waits for the loader to go idle after the
// costume request. A nonzero variant ends it there, without the player file; a missing character
// record counts as weapon level 0.
void player_model_request() {
  res_request_costume(kCostume);
  while (loader_busy()) task_sleep(1);
  if (pl_variant_get(&game_player(), 1) != 0) return;
  const CharacterRecord* c = pl_char_record(1);
  // The texture need not be there: the upload then changes nothing.
  res_request_player_file(emu::to_addr(vram_find_texture(kCostumeArea, kCostumeTexture)), 1,
                          c ? c->weapon_level : 0);
}

}  // namespace

int32_t& ascr_91a_thunder() { return g_thunder; }
void ascr_91a_prefetch_0() { loader_next_area_read(kTo919); }
void ascr_91a_prefetch_1() { ascr_prefetch_by_set({nullptr, kTo911a, kTo911b, kTo911b}); }

void ascr_91a_lasting_update(EffectInstance* e) {
  if (uint8_t(e->id >> 24) != 0) return;
  const ProgressRecord& p = progress();
  // Both tests are needed. E91AB_EFFECT_CONTROL places these emitters at frame 2100, already past
  // 100, so the frame alone would end them on their first update. With the letter they live on
  // into event 2 and end at its frame 100.
  if (p.event_frame >= kLastingEnd && p.event_letter == kLastingEvent) {
    e->flags |= kEffectKillAfter;
    return;
  }
  fx03_emitter_step_event(e);
}

void ascr_91a_main() {
  // Step 0 is the setup pass and any other step a running pass. Setup hands g_thunder to
  // ascr_thunder_draw before a running pass gives it to ascr_thunder_run.
  if (g_AreaState.step != 0) {
    se_request(kHallSound, kHallParam, nullptr, kSoundKeep, 0, 0, 0);
    thunder();
    // The switch is written again on each running pass, so the correction goes off by itself once
    // its event ends. Without the module nothing is done.
    if (ScreenEffectModule* m = screfc_find_module(kColourCorrection, nullptr))
      m->enable = colour_correction_on() ? 1 : 0;
    return;
  }
  ascr_setup_begin();
  ascr_place_player(kEntries);
  area_spawn_objects(kObjects);
  ascr_thunder_draw(g_thunder);
  ascr_set_exit_hooks(kCallbacks);
  ascr_install_controllers(kControllerList);
  ascr_set_view(kView);
  // Only the start request depends on the flags; running passes send the keep request regardless.
  // Character 1 gets no start between flag 352 and flag 347.
  const bool sounds = character() == 1 ? !flag(kFlagE0Gone) || flag(kFlagE2Seen) : flag(kFlagE3Key);
  if (sounds) se_request(kHallSound, kHallParam, nullptr, kSoundStart, 0, 0, 0);
}

// Bit n of mask_a stands for event n, and bits are only added here. With 352 set and the other
// flags clear the result is 0x2 | 0x4 = 0x6: event 2 is prepared even before its key flag 3075 is
// set.
void ascr_91a_event_setup() {
  ProgressRecord& p = progress();
  if (!flag(kFlagE0Gone)) {
    p.mask_a |= 0x1;
    res_request_by_kind(3, 0xb, nullptr);
  }
  if (!flag(kFlagE1Seen) && flag(kFlagE0Gone)) {
    p.mask_a |= 0x2;
    // This can sleep, so the event file request and the trigger registration below wait until the
    // loader is idle.
    player_model_request();
    ascr_party_request();
  }
  if (!flag(kFlagE2Seen) && flag(kFlagE0Gone)) p.mask_a |= 0x4;
  if (!flag(kFlagE3Seen) && flag(kFlagE3Key)) {
    p.mask_a |= 0x8;
    res_request_by_kind(3, 0xb, nullptr);
  }
  res_request_file(kEventFile);
  ascr_register_triggers(kTriggers);
}

int32_t ascr_91a_accept_flag347_set() { return flag(kFlagE2Seen); }
// Unlike the other accept tests this one has a side effect: accepting sets emset to 3, so it must
// not be called as a mere query.
int32_t ascr_91a_accept_e0() {
  if (!flag(kFlagE0Key) || flag(kFlagE0Gone)) return 0;
  g_AreaState.emset = 3;
  return 1;
}
int32_t ascr_91a_accept_exit911() { return flag(kFlagExit911); }
int32_t ascr_91a_accept_e1() { return !flag(kFlagE1Seen) && flag(kFlagE0Gone); }
int32_t ascr_91a_accept_puzzle() {
  return flag(kFlagE1Seen) && !flag(kFlagE2Seen) && !flag(kFlagE2Key);
}
int32_t ascr_91a_accept_e2() { return !flag(kFlagE2Seen) && flag(kFlagE2Key); }
int32_t ascr_91a_accept_exit919() { return flag(kFlagExit919); }
int32_t ascr_91a_accept_e3() { return !flag(kFlagE3Seen) && flag(kFlagE3Key); }

// ---- Controllers.

void E91AD_EFFECT_CONTROL(ControllerState* state) {
  constexpr uint32_t kOrbId = 0x191f0230;
  static constexpr uint16_t kPhases[5] = {50, 60, 15, 20, 15};
  constexpr float kRadius = 30.0f;
  if (ascr_event_skipped()) return;
  if (state->step == 0) state->step = 1;
  if (state->step != 1 || progress().event_frame < 60) return;
  // The step moves on before the creation, so a failed orb is not tried again.
  state->step = 2;
  EffectInstance* e = effect_create(kOrbId, kEventEffects);
  if (!e) return;
  std::memcpy(e->parameters + 12, &kRadius, sizeof kRadius);
  e->position = Vec4{1002, 269.219f, 483.091f, 1};
  std::memcpy(e->parameters, kPhases, sizeof kPhases);
}

// The first call only advances the step, so the emitters come on the second call at the earliest,
// and not before frame 451.
void E91AA_EFFECT_CONTROL(ControllerState* state) {
  switch (state->step) {
    case 0:
      state->step = 1;
      return;
    case 1:
      if (progress().event_frame < 451) return;
      spawn(kEmitters, 4);
      state->step = 2;
      return;
    case 2:
      state->step = 3;
      return;
    default:
      return;
  }
}

void E91AB_EFFECT_CONTROL(ControllerState* state) {
  // This test stands before the steps, so the lasting emitters are placed even when the event ends
  // before frame 2100.
  if (ascr_event_over()) {
    lasting_emitters();
    return;
  }
  const uint16_t frame = progress().event_frame;
  switch (state->step) {
    case 0:
      state->step = 1;
      return;
    case 1:
      if (frame < 1300) return;
      spawn(kPair, 2);
      state->step = 2;
      return;
    case 2:
      if (frame < 2100) return;
      lasting_emitters();
      state->step = 3;
      return;
    default:
      return;
  }
}

void E91AC_EFFECT_CONTROL(ControllerState* state) {
  static constexpr uint16_t kFrames[] = {60, 76, 92, 108, 124, 140};
  if (state->step < 2) {
    spawn(kShowerA, 8);
    state->step = 2;
    return;
  }
  // Step 2 maps to the first frame, and the early return above keeps the subtraction from
  // wrapping. At step 5, n is 3: from frame 108 it spawns descriptions 18 and 19. Each call spawns
  // one pair at most, so a late start catches up over several calls. Step 8 gives n = 6 and ends
  // it.
  const uint32_t n = state->step - 2u;
  if (n >= std::size(kFrames) || progress().event_frame < kFrames[n]) return;
  spawn(kShowerB + 2 * n, 2);
  ++state->step;
}

void E91AD_NEXT_AREA_READ(ControllerState* state) {
  if (g_AreaState.emset == 4) ascr_next_area_read_control(state, 1, kNextE91ad);
}
void E91AC_NEXT_AREA_READ(ControllerState* state) {
  ascr_next_area_read_control(state, 1, kNextE91ac);
}
void E91AA_NEXT_AREA_READ(ControllerState* state) {
  ascr_next_area_read_control(state, 1, kNextE91aa);
}
