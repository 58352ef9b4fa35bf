// Area 0x604: the crypt. Character 2's watch (flags 3076, 3077) and the crypt's enemies decide
// when its doors hold (flag 130); event E604A is the duel of two enemy actors.
#include <iterator>

#include "class/c_model.h"
#include "class/c_motion.h"
#include "game/area/area_scripts.h"
#include "game/area/ascr_controllers.h"
#include "game/area/ascr_desc_recipe.h"
#include "game/area/ascr_event_kit.h"
#include "game/area/ascr_model_parts.h"
#include "game/area/ascr_setup.h"
#include "game/area/ascr_stage6.h"
#include "game/effect/effect_core.h"
#include "game/effect/effect_services.h"
#include "game/enemy/enemy_services.h"
#include "game/event/event_player.h"
#include "game/flow/item_inventory.h"
#include "game/flow/progress.h"
#include "game/object/game_object.h"
#include "game/record/game_record.h"
#include "game/resource/c_resource.h"
#include "game/stage/area_state.h"

namespace {

constexpr uint32_t kFlagDoorsHeld = 130, kFlagWatchReady = 3076, kFlagWatchDone = 3077;
constexpr uint32_t kFlagE604aSeen = 312, kFlagE604bSeen = 315, kFlagT604aSeen = 477;
constexpr uint32_t kFlagT604bSeen = 481, kFlagAsked = 3078, kFlagCleared = 1501;
constexpr int32_t kEventFile = 642;
// The count must go past this number, so the doors are held on the fourth counted call, not the
// third.
constexpr uint32_t kWatchFrames = 3;

constexpr AreaEntryPoint kEntries[] = {{1510, 8, 1145, 0xde}};
// Positions and keys are ours.
constexpr AreaObjectRecord kObjects[] = {
    {0, 5, 0xa0, 0, 0, 1, {}, 0, 1400, 8, 1800}, {0, 5, 0xa1, 0, 0, 1, {}, 0, 1600, 8, 1800},
    {0, 5, 0x5f, 0, 0, 1, {}, 0, 1500, 8, 2200}, {0, 5, 0x58, 0, 0, 1, {}, 0, 1300, 8, 1400},
    {0, 6, 0x7a, 0, 0, 1, {}, 0, 1700, 8, 1400}, {-1},
};
// Same two guards as in kGuards, with the same keys but placed at z 1300 instead of 2000. Set-up
// spawns one list or the other, not both.
constexpr AreaObjectRecord kGuards0[] = {
    {0, 5, 0x45, 0, 0, 1, {}, 0, 1200, 8, 1300}, {0, 5, 0x45, 0, 1, 1, {}, 0, 1800, 8, 1300}, {-1}};
constexpr AreaObjectRecord kGuards[] = {
    {0, 5, 0x45, 0, 0, 1, {}, 0, 1200, 8, 2000}, {0, 5, 0x45, 0, 1, 1, {}, 0, 1800, 8, 2000}, {-1}};
// Condition indices are ours.
constexpr TriggerRecord kTriggers[] = {
    {1, {0x603, 1}, 0, 1, kAccept604Flag130Clear},
    {0, {0, 0}, 0, 2, kAccept604E604a},
    {5, {0, 0}, 0, 3, kAccept604T604a},
    {18, {0, uint16_t(kFlagAsked)}, 0, 3, kAccept604Question},
    {0, {1, 0}, 0, 4, kAccept604E604b},
    {5, {1, 0}, 0, 5, kAccept604T604b},
    {3, {2345, 0, 137, 1}, 0, 6, 0},
    {1, {0x710, 0}, 0, 7, kAccept604Flag3073Set},
    {1, {0x808, 0}, 0, 7, kAccept604Flag3074Set},
    {2, {1, 0}, 0, 8, 0},
    {13, {0, 0}, 0, 9, 0},
    {13, {1, 0}, 0, 10, 0},
    {-1},
};
constexpr AreaExitHookTable kCallbacks = {{kAscrStage5Prefetch, kAscrStage5Prefetch}};
constexpr ControllerDescriptor kControllerList[] = {
    {kCtlE604aEnemy, "E604A_ENEMY_CONTROL"},
    {kCtlT604bCamera, "T604B_CAMERA_CONTROL"},
    {kCtlT604bEnemy, "T604B_ENEMY_CONTROL"},
    {kCtlE604aEffect, "E604A_EFFECT_CONTROL"},
    {kCtlT604aEffect, "T604A_EFFECT_CONTROL"},
    {kCtlT604bEffect, "T604B_EFFECT_CONTROL"},
    {},
};
constexpr AreaAmbientSound kSounds[] = {
    {0x1006080f, 0, false, {}},
    {0x1106080f, 1, true, {1636, 305, 2366}},
    {0x1206080f, 2, true, {1383, 322, 2361}},
    {0x1406080f, 3, true, {1499, 631, 2265}},
};
// Uses index 4, clear of the 0 to 3 in kSounds.
constexpr AreaAmbientSound kQuietSound[] = {{0x1306080f, 4, false, {}}};

// Lives for the whole program rather than for one visit, so set-up has to put it back to zero.
uint32_t g_watch = 0;

bool flag(uint32_t n) { return game_flag_test(n); }
uint8_t character() { return game_player().kind; }
// An empty enemy set is not enough: the effect manager's accumulator must also have come back to
// zero before the crypt counts as cleared.
bool crypt_cleared() {
  return enemy_set_count_left() == 0 && g_EffectManager.work.accumulator == 0;
}

// The list is picked from flag 477 on each call, so once that flag is set during a visit, the next
// keep call already uses the quiet list.
void sounds(bool start) {
  const bool quiet = flag(kFlagT604aSeen);
  const AreaAmbientSound* list = quiet ? kQuietSound : kSounds;
  const size_t n = quiet ? std::size(kQuietSound) : std::size(kSounds);
  if (start)
    ascr_ambient_start(list, n);
  else
    ascr_ambient_keep(list, n);
}

}  // namespace

uint32_t ascr_604_watch() { return g_watch; }

// Counts calls for character 2 while flag 3076 is set and 3077 is not. The count goes 1, 2, 3 and
// returns each time; at 4 it holds the doors and closes the watch.
void ascr_604_count_watch() {
  if (character() != 2 || flag(kFlagWatchDone) || !flag(kFlagWatchReady)) return;
  if (++g_watch <= kWatchFrames) return;
  game_flag_set(kFlagDoorsHeld);
  // Without this flag the doors would be held again on the next call after ascr_604_clear_watch
  // had released them, because the count is already past its limit.
  game_flag_set(kFlagWatchDone);
}

// Releases the doors once the crypt is cleared, under a different condition for each character:
// before T604A for character 0, before E604B for character 2. Beyond those points flag 130 is left
// as it is.
void ascr_604_clear_watch() {
  if (!flag(kFlagDoorsHeld)) return;
  if (character() == 0 && !flag(kFlagT604aSeen)) {
    if (!crypt_cleared()) return;
    game_flag_clear(kFlagDoorsHeld);
    // Character 0 alone gets this flag here; it is what lets the question be accepted, and the
    // question in turn comes before T604A.
    game_flag_set(kFlagCleared);
  } else if (character() == 2 && !flag(kFlagE604bSeen)) {
    if (crypt_cleared()) game_flag_clear(kFlagDoorsHeld);
  }
}

void ascr_604_main() {
  if (g_AreaState.step != 0) {
    // The count runs before the release, so doors held in this call can be released in the same
    // call if the crypt is already clear.
    ascr_604_count_watch();
    ascr_604_clear_watch();
    sounds(false);
    return;
  }
  ascr_setup_begin();
  ascr_set_exit_hooks(kCallbacks);
  ascr_place_player(kEntries);
  area_spawn_objects(kObjects);
  ascr_install_controllers(kControllerList);
  if (character() == 0) {
    area_spawn_objects(kGuards0);
  } else {
    area_spawn_objects(kGuards);
    effect_set_layer_switch(1);
  }
  g_watch = 0;
  sounds(true);
}

// E events are marked in mask_a and T events in mask_b. With no flags set the call adds 0x1 to
// each; with only E604A seen it adds 0x2 to mask_a and 0x3 to mask_b. The flags are read at this
// moment, so E604B and T604B are not marked by the same run that marks E604A.
void ascr_604_event_setup() {
  ProgressRecord& p = progress();
  if (!flag(kFlagE604aSeen)) {
    p.mask_a |= 0x1;
    res_request_by_kind(3, 10, nullptr);
    res_request_by_kind(2, 3, nullptr);
  }
  if (flag(kFlagE604aSeen) && !flag(kFlagE604bSeen)) {
    p.mask_a |= 0x2;
    res_request_by_kind(3, 11, nullptr);
  }
  if (!flag(kFlagT604aSeen)) p.mask_b |= 0x1;
  // The same resource is requested for E604A above, but the two branches need opposite values of
  // flag 312, so one run asks for it once.
  if (!flag(kFlagT604bSeen) && flag(kFlagE604aSeen)) {
    res_request_by_kind(2, 3, nullptr);
    p.mask_b |= 0x2;
  }
  res_request_file(kEventFile);
  ascr_register_triggers(kTriggers);
}

int32_t ascr_604_accept_flag130_clear() { return !flag(kFlagDoorsHeld); }
int32_t ascr_604_accept_e604a() { return !flag(kFlagE604aSeen); }
int32_t ascr_604_accept_t604a() {
  // Both tests precede the write to emset, so a refused event leaves the enemy set alone. The
  // E604B test below keeps the same order.
  if (flag(kFlagT604aSeen) || !flag(kFlagAsked)) return 0;
  g_AreaState.emset = 0;
  return 1;
}
int32_t ascr_604_accept_question() { return !flag(kFlagT604aSeen) && flag(kFlagCleared); }
int32_t ascr_604_accept_e604b() {
  // Needs item 137 in hand as well as the event unseen.
  if (flag(kFlagE604bSeen) || item_count(2, 137) <= 0) return 0;
  g_AreaState.emset = 0;
  return 1;
}
int32_t ascr_604_accept_t604b() { return !flag(kFlagT604bSeen) && character() == 2; }
int32_t ascr_604_accept_flag3073_set() { return flag(3073); }
int32_t ascr_604_accept_flag3074_set() { return flag(3074); }

// ---- The events' controllers.

namespace {

constexpr uint32_t kModelFlagsCleared = kModelFlagHidden | 0x8;
constexpr uint32_t kMotionFlags = 64;

// Writes the previous position too, so that the jump does not show up as a movement from the old
// place to the new one.
void place(GameObject* a, const Vec4& at, int16_t yaw) {
  a->position = at;
  a->prev_position = at;
  a->angles.y = yaw;
}

constexpr AreaCameraCut kT604bCut = {{1400, 170.7f, 1987.85f}, 0xfb3, 0x4ad, 0, 430.3f};

// The duel's eighteen described effects (ours: blood and sparks between the two).
using desc_recipe::Row;
constexpr Row kRow = {4, 0, 1, 2, 0x800, 1, 0, 32, 1500, 60, 1750};
// All eighteen rows are written out because C++ would fill any left out with zeros, not with kRow.
constexpr Row kRows[18] = {kRow, kRow, kRow, kRow, kRow, kRow, kRow, kRow, kRow,
                           kRow, kRow, kRow, kRow, kRow, kRow, kRow, kRow, kRow};
constexpr auto kDescriptions = desc_recipe::describe_all(kRows);
struct AtFrame {
  uint16_t offset;  // from the series' first frame
  uint32_t which;
};
// Each bit in the mask stands for one row of kRows: 7 << 10 at offset 20 spawns rows 10, 11 and
// 12. Over the whole series each of the eighteen rows is used once.
constexpr AtFrame kSeries[] = {
    {0, 1 << 0 | 1 << 2}, {2, 1 << 1 | 1 << 3},   {5, 1 << 4 | 1 << 6}, {7, 1 << 5 | 1 << 7},
    {13, 1 << 8},         {18, 1 << 9},           {20, 7 << 10},        {23, 1 << 13 | 1 << 14},
    {26, 1 << 15},        {31, 1 << 16 | 1 << 17}};
// The offsets are added to these, so E604A's series runs from frame 3067 to 3098 and T604A's from
// 30 to 61.
constexpr uint16_t kE604aFirst = 3067, kT604aFirst = 30;
constexpr uint16_t kImpactFrame = 3100;
constexpr uint32_t kImpactId = 0x1c1f0000;
constexpr Vec4 kImpactAt = {1500, 60, 1750, 1};  // ours

// Called by the effect controllers on each run; it acts when the event frame equals one of the
// series' frames. The match is exact, so a frame that is not seen spawns nothing later. The
// descriptions are copied to console memory only on a matching frame.
void series(uint16_t first) {
  if (ascr_event_skipped()) return;
  const uint16_t frame = progress().event_frame;
  for (const AtFrame& s : kSeries) {
    if (frame != first + s.offset) continue;
    const uint32_t at = ascr_console_copy(kDescriptions.d, sizeof kDescriptions.d);
    if (!at) return;
    const auto* d = emu::to_ptr<const EffectDescription>(at);
    // The shift binds tighter than the &, so the test below reads bit i of the mask.
    for (uint32_t i = 0; i < std::size(kRows); ++i)
      if (s.which >> i & 1) fx03_spawn_from_desc(d + i, 2);
  }
}

constexpr AreaDescStep kT604bSteps[] = {{61, 1 << 0 | 1 << 1}};

}  // namespace

// Driven by exact event frames. The actors are looked up anew on each call and tested before use,
// since either may be absent.
void E604A_ENEMY_CONTROL(ControllerState* state) {
  GameObject* a1 = event_actor(1);
  GameObject* a2 = event_actor(2);
  switch (progress().event_frame) {
    case 2865:
      if (!a2) break;
      place(a2, Vec4{1388.72f, 3.70f, 1757.38f, 1}, 1968);
      // The actor is shown only after it has been placed, so it does not appear at its old
      // position.
      if (Model* m = a2->model.get()) m->flags &= ~kModelFlagsCleared;
      ascr_actor_motion(a2, 0, 0, kMotionFlags);
      break;
    case 2894:
      if (!a1) break;
      place(a1, Vec4{1624.53f, 3.70f, 1733.03f, 1}, 2264);
      ascr_actor_motion(a1, 0, 36, kMotionFlags);
      // The class index is checked because the cast below is valid only for a layered controller;
      // with another kind the speed is left unchanged.
      if (MotionController* c = a1->motion_links.motion.get();
          c && c->class_index == kMotionClassLayers)
        motion_set_speed(static_cast<MotionControllerLayers*>(c), 133, 0);
      break;
    case 2990:
    case 2991:
      if (a1) ascr_actor_motion(a1, 0, 25, kMotionFlags);
      if (a2) ascr_actor_motion(a2, 0, 25, kMotionFlags);
      break;
    // The controller switches itself off here, after its last cue.
    case 3221:
      state->active = 0;
      break;
    default:
      break;
  }
}

void T604B_CAMERA_CONTROL(ControllerState* state) { ascr_camera_control(state, kT604bCut); }

// Sets both actors up on frame 2, changes their motions at 80 and 120, turns the first one slowly
// and ends at 269. Each actor is tested separately, so one can be missing without stopping the
// other.
void T604B_ENEMY_CONTROL(ControllerState* state) {
  GameObject* a1 = event_actor(1);
  GameObject* a2 = event_actor(2);
  const uint16_t frame = progress().event_frame;
  if (frame == 2) {
    if (a1) {
      ascr_actor_motion(a1, 0, 0x59, 0x40040);
      place(a1, Vec4{800, 8, 2100, 1}, 0x400);
    }
    if (a2) {
      ascr_actor_motion(a2, 0, 0x19, 0x40);
      place(a2, Vec4{650, 8, 2060, 1}, 0x400);
    }
  } else if (frame == 80) {
    if (a2) ascr_actor_motion(a2, 0, 0x1e20, 0x40);
  } else if (frame == 120) {
    if (a1) ascr_actor_motion(a1, 0, 0xa20, 0x40);
  } else if (frame >= 131 && frame <= 229) {
    // Run once a frame from 131 to 229, this makes 99 steps of 2, so a yaw of 0x400 ends at 1222.
    // The sum is an int and is cast back to the field's 16 bits.
    if (a1) a1->angles.y = int16_t(a1->angles.y + 2);
  } else if (frame == 269) {
    state->active = 0;
  }
}

void E604A_EFFECT_CONTROL(ControllerState*) {
  series(kE604aFirst);
  // The skip test inside series() ends only that function, so the impact needs its own. It comes
  // at 3100, two frames after the last of the series.
  if (!ascr_event_skipped() && progress().event_frame == kImpactFrame)
    if (EffectInstance* e = effect_create(kImpactId, 2)) {
      e->position = kImpactAt;
      e->prev_position = kImpactAt;
    }
}

void T604A_EFFECT_CONTROL(ControllerState*) { series(kT604aFirst); }

void T604B_EFFECT_CONTROL(ControllerState* state) {
  ascr_desc_steps(state, kDescriptions.d, kT604bSteps);
}
