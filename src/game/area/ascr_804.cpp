// Area 0x804: the room of four stations. The station questions' answers (flags 3081-3084) and the
// character played decide which station event may start; one camera controller serves all four
// and takes its last cut from the running event's row.
#include <iterator>

#include "game/area/area_scripts.h"
#include "game/area/ascr_controllers.h"
#include "game/area/ascr_setup.h"
#include "game/area/ascr_stage8.h"
#include "game/area/ascr_stage8_data.h"
#include "game/event/event_controllers.h"
#include "game/flow/progress.h"
#include "game/loader/loader.h"
#include "game/record/game_record.h"
#include "game/resource/c_resource.h"
#include "game/sound/sound_services.h"
#include "game/stage/area_state.h"
#include "game/stage/scene.h"

namespace {

// Station n, from 0 to 3, uses kFlagStation + n (488 to 491) for done and kFlagAnswer + n (3081 to
// 3084) for a pending answer, so each run of four numbers has to stay unbroken.
constexpr uint32_t kFlagPassage = 1296, kFlagAsked = 3072, kFlagStation = 488;
constexpr uint32_t kFlagAnswer = 3081, kFlagDoorsHeld = 130, kFlagKey = 3085;
constexpr int32_t kEventFile = 699;
constexpr uint32_t kOpenSound = 0x106080f;

constexpr AreaEntryPoint kEntries[] = {{2880, 800, 2000, 3072}, {1300, 800, 2700, 1536}};
// Positions and keys are ours.
constexpr AreaObjectRecord kObjects[] = {
    {0, 5, 169, 0, 0, 1, {}, 0, 2000, 800, 2000},
    {0, 5, 170, 0, 0, 1, {}, 0, 1700, 800, 1700},
    {0, 5, 170, 0, 1, 1, {}, 0, 2300, 800, 1700},
    {0, 5, 170, 0, 2, 1, {}, 0, 2300, 800, 2300},
    {0, 5, 170, 0, 3, 1, {}, 0, 1700, 800, 2300},
    {0, 5, 69, 0, 1, 0, {}, 0, 2600, 800, 2100},
    {0, 5, 116, 0, 0, 1, {}, 0, 1400, 800, 2600},
    {0, 6, 123, 0, 0, 1, {}, 0, 2000, 800, 1500},
    {-1},
};
constexpr AscrWaterRecord kWater[] = {
    {4, 0, {1450, 470, 1350}, {1950, 470, 1750}, 32, 32, 0.3f, -128, 128, 0.996f, 0.03f, 0.03f}};
constexpr TriggerView kView = {{2260, 723.65f, 2394}, 3565, 3070, 0, {}, 430.3f};

// The station questions: answers 1-4 set flags 3081-3084, answer 5 nothing.
constexpr TriggerRecord question(uint16_t n, uint16_t condition, uint32_t accept) {
  // The flag numbers stand in answer order and the closing 0 is the fifth answer. For example
  // question(2, 6, kAccept804StationC2) builds {18, {2, 3081, 3082, 3083, 3084, 0}, 0, 6,
  // kAccept804StationC2}.
  return {18, {n, 3081, 3082, 3083, 3084, 0}, 0, condition, accept};
}
// Condition indices and the records' other bytes are ours.
constexpr TriggerRecord kTriggers[] = {
    {1, {0x802, 3}, 0, 1, kAccept8Flag1296Set},
    {18, {0, uint16_t(kFlagAsked)}, 0, 2, kAccept8PassageShut},
    {2, {1, 0}, 0, 2, kAccept804Message1},
    {1, {0x802, 4}, 0, 3, 0},
    {7, {300, 0}, 0, 4, 0},
    {7, {uint16_t(-300), 0}, 0, 5, 0},
    question(2, 6, kAccept804StationC2),
    question(5, 6, kAccept804StationC0),
    {5, {0, 0}, 0, 7, kAccept804T0},
    {5, {1, 0}, 0, 8, kAccept804T1},
    {5, {2, 0}, 0, 9, kAccept804T2},
    {5, {3, 0}, 0, 10, kAccept804T3},
    {2, {4, 0}, 0, 6, kAccept804AllDone},
    {2, {7, 0}, 0, 6, kAccept804AllDone},
    {2, {3, 0}, 0, 7, kAccept804DoneC2_0},
    {2, {3, 0}, 0, 8, kAccept804DoneC2_1},
    {2, {3, 0}, 0, 9, kAccept804DoneC2_2},
    {2, {3, 0}, 0, 10, kAccept804DoneC2_3},
    {2, {6, 0}, 0, 7, kAccept804DoneC0_0},
    {2, {6, 0}, 0, 8, kAccept804DoneC0_1},
    {2, {6, 0}, 0, 9, kAccept804DoneC0_2},
    {2, {6, 0}, 0, 10, kAccept804DoneC0_3},
    {3, {2339, 0, 141, 1}, 0, 11, kAccept8Flag489Set},
    {4, {1565, uint16_t(kFlagKey)}, 0, 12, kAccept8Flag491Set},
    {13, {0, 0}, 0, 13, 0},
    {13, {1, 0}, 0, 14, 0},
    {13, {0, 0}, 0, 15, 0},
    {13, {1, 0}, 0, 16, 0},
    {13, {0, 0}, 0, 17, 0},
    {13, {0, 0}, 0, 18, 0},
    {13, {1, 0}, 0, 19, 0},
    {-1},
};
// Counts 31 rows and the closing -1 row, so adding or dropping a trigger means changing this
// number too.
static_assert(std::size(kTriggers) == 32);

constexpr AreaExitHookTable kCallbacks = {{kAscr804Prefetch0, kAscr804Prefetch1}};
constexpr int32_t kNext0Set1[] = {696, 528, 601, 406, 481, -1};
constexpr int32_t kNext0[] = {696, 413, 760, 406, 481, -1};
constexpr int32_t kNext1[] = {696, 413, 406, 481, -1};

constexpr ControllerDescriptor kControllerList[] = {{kCtlT804Camera, "T804_CAMERA_CONTROL"}, {}};
constexpr AreaAmbientSound kSounds[] = {{0x1006080f, 4, false, {}}};
constexpr auto kFlashes = ascr8::line<31>(ascr8::flash(1500, 900, 1400), 16, 40);
// C++ has no zero-length arrays, so one value-initialised item stands in the table that
// ascr_console_table receives.
constexpr SceneEffectItem kNoItems[1] = {};

bool flag(uint32_t n) { return game_flag_test(n); }
uint8_t character() { return game_player().kind; }
// Tests flags 488 to 491 and stops at the first one that is clear.
bool all_stations_done() {
  for (uint32_t n = 0; n < 4; ++n)
    if (!flag(kFlagStation + n)) return false;
  return true;
}

// Takes a pending answer for a station not yet done. Acceptance has side effects, so this can't
// serve as a plain query: with n = 1, flag 3082 set and 489 clear, it clears 3082, sets 130 and
// returns 1, and a second call returns 0.
int32_t station_event(uint32_t n) {
  if (!flag(kFlagAnswer + n) || flag(kFlagStation + n)) return 0;
  game_flag_clear(kFlagAnswer + n);
  if (n == 1) game_flag_set(kFlagDoorsHeld);
  return 1;
}
// A station already done: its answer shows the character's message instead and is taken back.
int32_t station_done(uint8_t who, uint32_t n) {
  // Needs the done flag set where station_event needs it clear, so one answer can't satisfy both.
  // All three tests come before the clear, so a call for the other character leaves the answer
  // pending.
  if (character() != who || !flag(kFlagAnswer + n) || !flag(kFlagStation + n)) return 0;
  game_flag_clear(kFlagAnswer + n);
  return 1;
}

// The cache is static because ascr_804_main passes the list on as an address, which has to stay
// good after this call returns.
WaterSurface* waters() {
  static AscrWaterList cache;
  return ascr_water_list(cache, kWater, uint32_t(std::size(kWater)));
}

}  // namespace

void ascr_804_prefetch_0() { ascr8_next_area_by_set(kNext0Set1, kNext0); }
// This slot has one list, so it goes to the loader directly with no choice between two.
void ascr_804_prefetch_1() { loader_next_area_read(kNext1); }

// Builds the room while step is 0 and afterwards just keeps the ambient sound going. The triggers
// aren't registered in this routine but in ascr_804_event_setup.
void ascr_804_main() {
  if (g_AreaState.step != 0) {
    ascr_ambient_keep(kSounds, std::size(kSounds));
    return;
  }
  ascr_setup_begin();
  scrfx_set_stage_data(ascr_console_table(kNoItems), emu::to_addr(waters()), 0);
  ascr_place_player(kEntries);
  area_spawn_objects(kObjects);
  ascr_set_exit_hooks(kCallbacks);
  ascr_install_controllers(kControllerList);
  ascr_set_view(kView);
  ascr8_fx11_spawn_all(kFlashes.d, std::size(kFlashes.d), 2);
  ascr_ambient_start(kSounds, std::size(kSounds));
  // Repeats for a station finished on an earlier visit what station_event does when it starts
  // station 1, so flag 130 is set again on entry.
  if (flag(kFlagStation + 1)) game_flag_set(kFlagDoorsHeld);
}

// Bits 0 to 3 of mask_b stand for stations 0 to 3, and a bit is added for each station not yet
// done. With 488 and 490 set, the bits added are 0x2 and 0x8, and neither res_request_by_kind call
// is made. Bits are added but not cleared, so one set beforehand stays.
void ascr_804_event_setup() {
  ProgressRecord& p = progress();
  if (!flag(488)) {
    p.mask_b |= 0x1;
    res_request_by_kind(2, 16, nullptr);
  }
  if (!flag(489)) p.mask_b |= 0x2;
  if (!flag(490)) {
    p.mask_b |= 0x4;
    // Same request as for station 0; when both stations are open it is made twice.
    res_request_by_kind(2, 16, nullptr);
  }
  if (!flag(491)) p.mask_b |= 0x8;
  res_request_file(kEventFile);
  ascr_register_triggers(kTriggers);
}

// Accepting also opens the passage: it needs 3072 set and 1296 clear, then sets 1296 and asks for
// the sound. While 1296 stays set the first test turns later calls away, so the sound isn't
// repeated.
int32_t ascr_804_accept_message1() {
  if (flag(kFlagPassage) || !flag(kFlagAsked)) return 0;
  game_flag_set(kFlagPassage);
  se_request(kOpenSound, 0, nullptr, 0, 0, 0, 0);
  return 1;
}
// The question is offered while at least one station is left. This one is for character 2 and the
// next for character 0, so the two can't both be accepted.
int32_t ascr_804_accept_station_c2() { return character() == 2 && !all_stations_done(); }
int32_t ascr_804_accept_station_c0() { return character() == 0 && !all_stations_done(); }
// The number in the name is the station index. A return of 1 has already used up the answer flag,
// so these four must be called just when the event can really start.
int32_t ascr_804_accept_t0() { return station_event(0); }
int32_t ascr_804_accept_t1() { return station_event(1); }
int32_t ascr_804_accept_t2() { return station_event(2); }
int32_t ascr_804_accept_t3() { return station_event(3); }
// Has no character test and is the exact opposite of the condition in both question routines, so a
// question and this message can't be accepted in the same state.
int32_t ascr_804_accept_all_done() { return all_stations_done(); }
// The name gives the character and then the station: c2_0 is character 2 at station 0, and the c0
// routines do the same for character 0.
int32_t ascr_804_accept_done_c2_0() { return station_done(2, 0); }
int32_t ascr_804_accept_done_c2_1() { return station_done(2, 1); }
int32_t ascr_804_accept_done_c2_2() { return station_done(2, 2); }
int32_t ascr_804_accept_done_c2_3() { return station_done(2, 3); }
int32_t ascr_804_accept_done_c0_0() { return station_done(0, 0); }
int32_t ascr_804_accept_done_c0_1() { return station_done(0, 1); }
int32_t ascr_804_accept_done_c0_2() { return station_done(0, 2); }
int32_t ascr_804_accept_done_c0_3() { return station_done(0, 3); }

// Frames 120 and 230 are met exactly: an event skipped past them keeps the cut it had.
void T804_CAMERA_CONTROL(ControllerState* state) {
  static constexpr float kFocal = 459.27f;
  static constexpr AreaCameraCut kFirst = {{2208.78f, 670.89f, 2373.66f}, 3759, 3020, 0, 430.3f};
  static constexpr AreaCameraCut kSecond = {{1641.71f, 540.29f, 2373.39f}, 273, 3484, 0, kFocal};
  // Indexed by event_letter, so the rows follow the order of the stations' events.
  static constexpr AreaCameraCut kLast[] = {
      {{2319.9f, 610.63f, 1777.31f}, 183, 440, 0, kFocal},
      {{2133.97f, 810.54f, 1902.83f}, 3894, 3697, 0, kFocal},
      {{2181.28f, 571.61f, 1875.52f}, 241, 3117, 0, kFocal},
      {{2171.91f, 812.57f, 2147.15f}, 3881, 3099, 0, kFocal},
  };
  const ProgressRecord& p = progress();
  switch (state->step) {
    case 0:
      // The first cut is made on the first call, whatever the event frame is.
      ascr_camera_cut(kFirst);
      state->step = 1;
      break;
    case 1:
      // Missing frame 120 also leaves step at 1, so the test for frame 230 is not reached and the
      // first cut stays to the end.
      if (p.event_frame != 120) break;
      ascr_camera_cut(kSecond);
      state->step = 2;
      break;
    case 2:
      if (p.event_frame != 230) break;
      // A letter of 4 or more has no row, so the second cut stays, yet the step still moves on to
      // 3. Letter 2 takes the third row.
      if (p.event_letter < std::size(kLast)) ascr_camera_cut(kLast[p.event_letter]);
      state->step = 3;
      break;
    default:
      break;
  }
}
