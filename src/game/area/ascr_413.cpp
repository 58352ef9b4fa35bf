// Area 0x413: the room behind area 0x402's upper exit. As in 0x410 its question's answer shows
// a follow-up message once.
#include <iterator>

#include "game/area/area_scripts.h"
#include "game/area/ascr_stage4b.h"

namespace {

constexpr uint32_t kFlagAnswered = 3072;

// The entry, object and the second sound's position are ours.
constexpr AreaEntryPoint kEntries[] = {{1500, 500, 600, 0}};
constexpr AreaObjectRecord kObjects[] = {{0, 5, 0x14, 0, 0, 1, {}, 0, 1300, 500, 1400}, {-1}};

// Condition indices are ours.
constexpr TriggerRecord kTriggers[] = {
    {1, {0x402, 2}, 0, 1, 0},
    {2, {4, 0}, 0, 2, kAccept4xxFollowUp},
    {18, {5, uint16_t(kFlagAnswered)}, 0, 2, 0},
    {2, {3, 0}, 0, 3, 0},
    {2, {8, 0}, 0, 4, 0},
    {-1},
};

constexpr AreaAmbientSound kSounds[] = {
    {0x1006080f, 0, false, {}},
    {0x1106080f, 1, true, {1500, 700, 1500}, 94000},
};

}  // namespace

void ascr_413_main() {
  ascr_side_room_main(
      {kEntries, std::size(kEntries), kObjects, kTriggers, sizeof(kTriggers), kSounds, true});
}
