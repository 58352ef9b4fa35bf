// Area 0x070: the foot of the tower, with six hook points for character 1 and two placed
// looping sounds.
#include <iterator>

#include "game/area/ascr_setup.h"
#include "game/area/ascr_stage0_rooms.h"
#include "game/stage/area_state.h"
#include "game/stage/scene.h"

namespace {

constexpr AreaEntryPoint kEntries[] = {
    {1450, 300, 100, 0}, {250, 1000, 3000, 1024}, {1527, 400, 2779, 2048}};

constexpr TriggerRecord kTriggers[] = {{1, {0x071, 0}, 0, 1, 0}, {2, {5, 3}, 0, 3, 0}, {-1}};

constexpr AreaObjectRecord kObjects[] = {
    {0, 5, 0x9b, 0, 0, 1, {}, 318, 2130, 1700, 400},
    {0, 5, 0xab, 0, 0, 1, {640, 0, 0, 0, 0, 0}, 3020, 250, 1057.5f, 3500},
    {0, 5, 0xab, 0, 0, 1, {640, 0, 0, 0, 0, 0}, 3210, 255, 1177.5f, 3510},
    {0, 5, 0xab, 0, 0, 1, {640, 0, 0, 0, 0, 0}, 2870, 400, 1057.5f, 3510},
    {0, 5, 0xab, 0, 0, 1, {640, 0, 0, 0, 0, 0}, 1000, 400, 1177.5f, 3530},
    {0, 5, 0xab, 0, 0, 1, {640, 0, 0, 0, 0, 0}, 2000, 430, 1057.5f, 3680},
    {0, 5, 0xab, 0, 0, 1, {640, 0, 0, 0, 0, 0}, 1710, 420, 1177.5f, 3685},
    {-1},
};

// The hook points' records belong to the stage object that reads them; the room's data gives
// their count, not their contents, so they are laid out empty.
constexpr int32_t kHookPoints = 6;
constexpr uint8_t kHookPointRecords[kHookPoints * kHookPointBytes] = {};

// The sounds' sources are the room's data; none is given here, so both sit at the origin.
constexpr AreaAmbientSound kSounds[] = {{0x1006080f, 0, true, {}}, {0x1106080f, 1, true, {}}};

}  // namespace

void ascr_070_main() {
  if (g_AreaState.step != 0) {
    ascr_ambient_keep(kSounds, std::size(kSounds));
    return;
  }
  ascr_setup_begin();
  scrfx_set_stage_data(0, 0, 0);
  ascr_place_player(kEntries);
  ascr_register_triggers(kTriggers);
  area_spawn_objects(kObjects);
  area_spawn_kind30(kHookPointRecords, kHookPoints);
  ascr_ambient_start(kSounds, std::size(kSounds));
}
