// Stage B's per-room tables by the room's low byte: its objects, its triggers and its glint
// bytes. The maze's layout is ours: within each run of rooms every room leads on to the next and
// back to the one before (and, in the longer runs, across to the room half-way round), and each
// run leaves the stage by one door of its own.
#include <array>

#include "game/area/area_scripts.h"
#include "game/area/ascr_stage_b.h"

namespace {

// Builds, while compiling, a table of stage B's rooms indexed by the low byte of the area number.
// Rooms inside a run get ring doors, an exit and perhaps a treasure, while rooms 0xb0 to 0xbb are
// filled as chains of four. Both fillers append records through running counters and close each
// list with a record of type -1. The shared room script looks a room up, spawns its objects and
// copies its triggers up to and including that end record.
constexpr uint16_t kStage = 0xb00;
constexpr uint16_t kCleared = 3196, kChainAnswered = 3088, kOpenFlag = 3072;

struct Run {
  uint8_t first, last;
  uint16_t exit_area;
  uint16_t exit_door;
};
// Bounds are inclusive. Runs must not overlap each other or the chain rooms, since a later fill
// would write over the earlier rows.
constexpr Run kRuns[] = {
    {0x00, 0x04, 0x101, 2}, {0x10, 0x15, 0x704, 2}, {0x20, 0x27, 0xa04, 1},
    {0x30, 0x39, 0x714, 2}, {0x40, 0x4b, 0x904, 3}, {0x50, 0x5f, 0x914, 3},
    {0x60, 0x63, 0xd09, 2}, {0x70, 0x81, 0x101, 2}, {0x90, 0xa3, 0x904, 3},
};
constexpr uint8_t kChainFirst = 0xb0, kChainLast = 0xbb;

struct Treasure {
  uint8_t room;
  uint16_t message, item_kind, character, seal;
  uint16_t key, item;
  uint32_t message_cond, check_cond, pickup_cond;
};
// Each room must lie inside a run, or its row is never used. The seal flags match those the shared
// script tests for its seal effects.
constexpr Treasure kTreasures[] = {
    {0x40, 2, 371, 1, 2611, 1839, 361, kAcceptB40Message, kAcceptB40Check, kAcceptB40Pickup},
    {0x50, 1, 370, 0, 2612, 1840, 361, kAcceptB50Message, kAcceptB50Check, kAcceptB50Pickup},
    {0x70, 6, 368, 0, 2609, 1841, 247, kAcceptB70Message, kAcceptB70Check, kAcceptB70Pickup},
    {0x90, 7, 369, 1, 2610, 1842, 261, kAcceptB90Message, kAcceptB90Check, kAcceptB90Pickup},
};
constexpr uint16_t kTreasureRegion = 7;

constexpr AreaObjectRecord kObjectEnd = {-1, 0, 0, 0, 0, 0, {}, 0, 0, 0, 0};
constexpr TriggerRecord kTriggerEnd = {-1, {}, 0, 0, 0};

constexpr AreaObjectRecord object(uint8_t cls, uint8_t kind, uint8_t state,
                                  std::array<uint16_t, 6> keys, float x, float z) {
  return {0, cls, kind, 0, state, 1, {keys[0], keys[1], keys[2], keys[3], keys[4], keys[5]},
          0, x,   1000, z};
}

struct Rows {
  std::array<AscrBRoom, 192> room{};
  // Tells filled rooms from the gaps between runs, so that a lookup can refuse a gap.
  std::array<bool, 192> present{};
};

constexpr void ordinary(Rows& t, const Run& run, uint8_t index) {
  AscrBRoom& r = t.room[index];
  // Room 0x12 in the run 0x10 to 0x15 gives n = 6 and k = 2.
  const uint32_t n = uint32_t(run.last - run.first + 1), k = uint32_t(index - run.first);
  uint32_t o = 0, g = 0;
  r.objects[o++] = object(6, 162, 0, {}, 1600, 1500);
  r.triggers[g++] = {18, {0, kCleared}, 0, 3, kAccept3199Not3196};
  r.triggers[g++] = {1, {run.exit_area, run.exit_door}, 0, 0, kAccept3199And3196};
  // The remainder closes the ring: from 0x15, k + 1 is 6, which wraps to 0 and leads to 0xb10.
  const auto room = [&](uint32_t at) { return uint16_t(kStage | (run.first + at % n)); };
  r.triggers[g++] = {22, {room(k + 1), 1}, 0, 1, kAcceptFlag3198};
  // Adding n - 1 steps back one room without going below zero: 0x10 leads to 0x15. In a run of two
  // this would repeat the forward door. The 4 beside the room is the row of the shared entry table
  // to arrive at.
  if (n > 2) r.triggers[g++] = {22, {room(k + n - 1), 4}, 0, 4, kAcceptFlag3198};
  // Every run this long has an even length, so the crossing works both ways: 0x10 leads to 0x13
  // and 0x13 to 0x10.
  if (n >= 6) r.triggers[g++] = {22, {room(k + n / 2), 5}, 0, 5, kAcceptFlag3198};
  for (const Treasure& s : kTreasures) {
    if (s.room != index) continue;
    r.objects[o++] = object(5, 21, 0, {s.key, kOpenFlag, s.item, 1, 0, 0}, 904, 1690);
    // The three treasure triggers share one region, so their conditions choose between them:
    // message and check need the seal flag clear, the pick-up needs it set and the item's key flag
    // clear.
    r.triggers[g++] = {2, {s.message, 0}, 0, kTreasureRegion, s.message_cond};
    r.triggers[g++] = {
        8, {s.message, s.item_kind, s.character, s.seal}, 0, kTreasureRegion, s.check_cond};
    r.triggers[g++] = {4, {s.key, kOpenFlag, s.item, 1}, 0, kTreasureRegion, s.pickup_cond};
    r.glints[0] = 1;
  }
  r.objects[o] = kObjectEnd;
  r.triggers[g] = kTriggerEnd;
  t.present[index] = true;
}

constexpr void chain(Rows& t, uint8_t index) {
  AscrBRoom& r = t.room[index];
  // True for 0xb3, 0xb7 and 0xbb, the same rooms the shared clear rule treats as chain ends.
  const bool last = (index - kChainFirst) % 4 == 3;
  uint32_t o = 0, g = 0;
  // The flags run 3072, 3073, 3074, or 3072 alone in an end room. The clear rule waits for exactly
  // these, so the two must change together.
  for (uint16_t f = 0; f < (last ? 1 : 3); ++f)
    r.objects[o++] = object(5, 21, uint8_t(f), {0, uint16_t(kOpenFlag + f), 0xffff, 0, 0, 0},
                            1100 + 400 * f, 1200);
  r.triggers[g++] = {18, {5, kChainAnswered}, 0, 3, 0};
  r.triggers[g++] = {9, {11, 0}, 0, 0, kAcceptFlag3088};
  // An end room does not lead on to index + 1, which would join 0xb3 to the next group at 0xb4.
  if (last)
    r.triggers[g++] = {9, {10, 0}, 0, 1, kAcceptFlag3198};
  else
    r.triggers[g++] = {1, {uint16_t(kStage | (index + 1)), 0}, 0, 1, kAcceptFlag3198};
  r.objects[o] = kObjectEnd;
  r.triggers[g] = kTriggerEnd;
  t.present[index] = true;
}

constexpr Rows build() {
  Rows t{};
  for (const Run& run : kRuns)
    for (uint32_t i = run.first; i <= run.last; ++i) ordinary(t, run, uint8_t(i));
  for (uint32_t i = kChainFirst; i <= kChainLast; ++i) chain(t, uint8_t(i));
  return t;
}
constexpr Rows kRows = build();

}  // namespace

// Gives null for a gap such as 0x05 and for 0xc0 upward; the size test must come first to keep the
// index in range.
const AscrBRoom* ascr_b_room(uint8_t room) {
  return room < kRows.room.size() && kRows.present[room] ? &kRows.room[room] : nullptr;
}

// The end record is not counted, so a caller copying the list has to take one record more.
uint32_t ascr_b_trigger_count(const AscrBRoom& room) {
  uint32_t n = 0;
  while (n < kAscrBRoomTriggers && room.triggers[n].type >= 0) ++n;
  return n;
}
