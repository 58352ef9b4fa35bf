// Area 0x908: a room whose rain sound starts at its set-up once flag 363 is set, or in the frame
// the room's own event sets flag 3072, and then only once (flag 3078 marks it).
#include "game/area/area_scripts.h"
#include "game/area/ascr_setup.h"
#include "game/area/ascr_stage9.h"
#include "game/flow/progress.h"
#include "game/loader/loader.h"
#include "game/resource/c_resource.h"
#include "game/sound/sound_services.h"
#include "game/stage/area_state.h"

namespace {

// Runs one room in two parts: ascr_908_main sets the room up while the area step is 0 and keeps
// its thunder and rain going in later frames, while ascr_908_event_setup requests the event's
// resources and registers the triggers. Game flags carry the rain's state from one frame to the
// next. Both ways of starting the rain go through rain_begin, and g_thunder passes from the set-up
// to the frames.
constexpr uint32_t kFlagRain = 363, kFlagStarted = 3072, kFlagRainOn = 3078;
constexpr int32_t kEventFile = 899;
constexpr int32_t kRain = 0x9080;

constexpr AreaEntryPoint kEntries[] = {{135, 599, 500, 1024}};
// Positions and keys are ours.
constexpr AreaObjectRecord kObjectsA[] = {
    {0, 5, 0x58, 0, 0, 1, {}, 0, 400, 599, 500}, {0, 5, 0x14, 0, 0, 1, {}, 0, 500, 599, 300},
    {0, 5, 0x5f, 0, 0, 1, {}, 0, 700, 599, 500}, {0, 5, 0xe9, 0, 0, 1, {}, 0, 300, 599, 800},
    {0, 5, 0xe9, 0, 1, 1, {}, 0, 500, 599, 800}, {0, 5, 0xe9, 0, 2, 1, {}, 0, 700, 599, 800},
    {0, 5, 0xe9, 0, 3, 1, {}, 0, 300, 599, 200}, {0, 5, 0xe9, 0, 4, 1, {}, 0, 500, 599, 200},
    {0, 5, 0xe9, 0, 5, 1, {}, 0, 700, 599, 200}, {-1},
};
// Twelve objects on a grid of four by three: with n the fifth field, x is 900 + 100 * (n % 4) and
// z is 300 + 200 * (n / 4), so n = 6 stands at x 1100, z 500.
constexpr AreaObjectRecord kObjectsB[] = {
    {0, 5, 0xe3, 0, 0, 1, {}, 0, 900, 599, 300},
    {0, 5, 0xe3, 0, 1, 1, {}, 0, 1000, 599, 300},
    {0, 5, 0xe3, 0, 2, 1, {}, 0, 1100, 599, 300},
    {0, 5, 0xe3, 0, 3, 1, {}, 0, 1200, 599, 300},
    {0, 5, 0xe3, 0, 4, 1, {}, 0, 900, 599, 500},
    {0, 5, 0xe3, 0, 5, 1, {}, 0, 1000, 599, 500},
    {0, 5, 0xe3, 0, 6, 1, {}, 0, 1100, 599, 500},
    {0, 5, 0xe3, 0, 7, 1, {}, 0, 1200, 599, 500},
    {0, 5, 0xe3, 0, 8, 1, {}, 0, 900, 599, 700},
    {0, 5, 0xe3, 0, 9, 1, {}, 0, 1000, 599, 700},
    {0, 5, 0xe3, 0, 10, 1, {}, 0, 1100, 599, 700},
    {0, 5, 0xe3, 0, 11, 1, {}, 0, 1200, 599, 700},
    {-1},
};
constexpr TriggerRecord kTriggers[] = {
    {1, {0x907, 1}, 0, 1, 0},
    {0, {0, 0}, 0, 2, kAccept908Flag363Clear},
    {2, {0, 1}, 0, 3, 0},
    {-1},
};
constexpr AreaExitHookTable kCallbacks = {{kAscr908Prefetch0}};
// Prefetch list is ours.
constexpr int32_t kTo907[] = {955, 406, 481, -1};

int32_t g_thunder;

// Sets the mark together with the request: the frame branch tests it on each pass and would
// otherwise request the sound again for as long as flag 3072 stays set.
void rain_begin() {
  se_request(0x1306080f, kRain, nullptr, 0x20, 0, 0, 0);
  game_flag_set(kFlagRainOn);
}

}  // namespace

int32_t& ascr_908_thunder() { return g_thunder; }
void ascr_908_prefetch_0() { loader_next_area_read(kTo907); }
int32_t ascr_908_accept_flag363_clear() { return !game_flag_test(kFlagRain); }

void ascr_908_main() {
  if (g_AreaState.step != 0) {
    ascr_thunder_run(g_thunder);
    if (!game_flag_test(kFlagRainOn) && game_flag_test(kFlagStarted)) rain_begin();
    ascr_rain_keep(kRain);
    return;
  }
  ascr_setup_begin();
  ascr_set_exit_hooks(kCallbacks);
  ascr_place_player(kEntries);
  area_spawn_objects(kObjectsA);
  area_spawn_objects(kObjectsB);
  ascr_thunder_draw(g_thunder);
  // Flag 3078 is not tested here, so with flag 363 set a new set-up requests the rain even if the
  // mark is already there.
  if (game_flag_test(kFlagRain)) rain_begin();
}

void ascr_908_event_setup() {
  // Flag 363 also closes the event's trigger row, so the mask bit and the three variants are asked
  // for only while the event can still be accepted.
  if (!game_flag_test(kFlagRain)) {
    progress().mask_a |= 0x1;
    for (uint16_t variant : {0, 1, 2}) res_request_by_kind(3, 0x17, &variant);
  }
  res_request_file(kEventFile);
  ascr_register_triggers(kTriggers);
}
