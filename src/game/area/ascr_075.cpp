// Area 0x075: a passage whose camera set follows the door the player came in by.
#include <iterator>

#include "game/area/area_scripts.h"
#include "game/area/ascr_setup.h"
#include "game/area/ascr_stage0_rooms.h"
#include "game/camera/camera_controller.h"
#include "game/loader/loader.h"
#include "game/record/game_record.h"
#include "game/stage/area_state.h"

namespace {

constexpr AreaEntryPoint kEntries[] = {{13420, 1000, 8400, 3072}, {12350, 1000, 11650, 2048}};
constexpr AreaObjectRecord kObjects[] = {{-1}};

constexpr TriggerRecord kTriggers[] = {
    {1, {0x071, 2}, 0, 1, 0},
    {1, {0x076, 0}, 0, 2, kAscrAcceptFlag383Clear},
    {2, {1, 3}, 0, 2, kAscrAcceptFlag383Set},
    {13, {0, 0}, 0, 4, 0},
    {13, {1, 0}, 0, 5, 0},
    {-1},
};

// The sound's source is the room's data, not given here: it sits at the origin.
constexpr AreaAmbientSound kSounds[] = {{0x1006080f, 0, true, {}}};

// The next areas' files, ended by -1.
constexpr int32_t kPrefetch0[] = {747, 481, -1};  // Area/area071.ldt, Area/areaset.dat
constexpr int32_t kPrefetch1[] = {
    750, 297, 1226, 799, 751,
    824, 481, -1};  // Area/area076.ldt, Npc/npc1d00.ldt, Npc/npc0b.ldt, Enemy/em01.ldt,
                    // Event/event076.lev, Enemy/em32.ldt, Area/areaset.dat
constexpr AreaExitHookTable kCallbacks = {{kAscr075Prefetch0, kAscr075Prefetch1}};
}  // namespace

void ascr_075_prefetch_0() { loader_next_area_read(kPrefetch0); }
void ascr_075_prefetch_1() { loader_next_area_read(kPrefetch1); }

void ascr_075_main() {
  if (g_AreaState.step != 0) {
    ascr_ambient_keep(kSounds, std::size(kSounds));
    return;
  }
  ascr_setup_begin();
  ascr_set_exit_hooks(kCallbacks);
  ascr_place_player(kEntries);
  area_spawn_objects(kObjects);
  ascr_register_triggers(kTriggers);
  // Door 0 takes camera set 0, door 1 set 1.
  if (g_AreaState.door < 2) cam_select_data_set(&game_record().camera_controller, g_AreaState.door);
  ascr_ambient_start(kSounds, std::size(kSounds));
}
