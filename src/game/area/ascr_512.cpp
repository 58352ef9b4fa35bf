// The arena rooms 0x512-0x516 of stage 5, one pattern over five rooms (so one file): four
// guardians (class 5 kind 0x31), the way back to 0x50A once the room is cleared and answered,
// the way on to the next room once its exits open.
#include <iterator>

#include "game/area/area_scripts.h"
#include "game/area/ascr_setup.h"
#include "game/area/ascr_stage0.h"
#include "game/area/ascr_stage5.h"
#include "game/effect/effect_services.h"
#include "game/enemy/enemy_services.h"
#include "game/flow/progress.h"
#include "game/flow/trigger_accept_index.h"
#include "game/stage/area_state.h"
#include "game/stage/scene.h"

namespace {

constexpr uint32_t kFlagCleared = 3199, kFlagExitsOpen = 3198;
constexpr AreaEntryPoint kEntries[] = {{1600, 1000, 1500, 0}};

// Positions and keys are ours; the last room also has its way-out marker.
constexpr AreaObjectRecord kGuardians[] = {
    {0, 5, 0x31, 0, 0, 1, {}, 0, 1300, 1000, 1800},
    {0, 5, 0x31, 0, 1, 1, {}, 0, 1900, 1000, 1800},
    {0, 5, 0x31, 0, 2, 1, {}, 0, 1300, 1000, 2400},
    {0, 5, 0x31, 0, 3, 1, {}, 0, 1900, 1000, 2400},
    {-1},
};
constexpr AreaObjectRecord kLastRoomMarker[] = {{0, 5, 0x14, 0, 0, 1, {}, 0, 1600, 1000, 1300},
                                                {-1}};

// Per room: the room after it (0 for the last), its glints' first count and the parts its
// scene's own pass lights (ours).
struct ArenaRoom {
  uint16_t next;
  uint8_t glints;
  uint8_t parts[4];
};
constexpr uint16_t kFirstRoom = 0x512;
constexpr ArenaRoom kRooms[] = {{0x513, 1, {1, 2, 3, 4}},
                                {0x514, 1, {5, 6, 7, 0}},
                                {0x515, 1, {8, 9, 10, 11}},
                                {0x516, 1, {12, 13, 0, 0}},
                                {0, 0, {14, 15, 16, 76}}};

// The rooms' trigger lists: the exit back (cleared and answered), then the exit on.
TriggerRecord g_triggers[std::size(kRooms)][3];

const ArenaRoom& room_here() {
  const uint32_t i = uint32_t(g_AreaState.area - kFirstRoom);
  return kRooms[i < std::size(kRooms) ? i : 0];
}

int32_t room_filter(uint32_t key, uint32_t second, uint32_t part) {
  const ArenaRoom& r = room_here();
  return ascr_arena_filter(r.parts, sizeof r.parts, key, second, part);
}

void register_triggers(uint32_t i) {
  TriggerRecord* t = g_triggers[i];
  t[0] = {1, {0x50a, 1}, 0, 1, kAccept3199And3196};
  uint32_t n = 1;
  if (kRooms[i].next) t[n++] = {1, {kRooms[i].next, 0}, 0, 2, kAcceptFlag3198};
  t[n] = TriggerRecord{};
  t[n].type = -1;
  ascr_register_triggers(t, uint32_t((n + 1) * sizeof(TriggerRecord)));
}

void arena_room_main(uint32_t i) {
  if (g_AreaState.step != 0) {
    if (enemy_set_count_left() == 0) {
      game_flag_set(kFlagCleared);
      game_flag_set(kFlagExitsOpen);
    }
    return;
  }
  static const SceneEffectItem kItems[] = {scene_caster_item(3, 1), SceneEffectItem{}};
  ascr_setup_begin();
  ascr_place_player(kEntries);
  area_spawn_objects(kGuardians);
  if (!kRooms[i].next) area_spawn_objects(kLastRoomMarker);
  register_triggers(i);
  fx11_spawn_glints(kRooms[i].glints, 0, 0, 0);
  scrfx_set_stage_data(ascr_console_table(kItems), 0, ascr_stage_filter_index(room_filter));
}

}  // namespace

int32_t ascr_arena_filter(const uint8_t* parts, uint32_t count, uint32_t key, uint32_t second,
                          uint32_t part) {
  if (key != 1) return -1;
  if (second != 0) return 0;
  for (uint32_t i = 0; i < count; ++i)
    if (parts[i] != 0 && parts[i] == part) return 1;
  return 0;
}

void ascr_512_main() { arena_room_main(0); }
void ascr_513_main() { arena_room_main(1); }
void ascr_514_main() { arena_room_main(2); }
void ascr_515_main() { arena_room_main(3); }
void ascr_516_main() { arena_room_main(4); }
