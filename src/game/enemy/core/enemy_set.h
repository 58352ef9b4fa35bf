#pragma once
// Where enemies come from and when they stop coming: the area's enemy set (a chunk of the area's
// data: entries per sub-group and event, their points, and respawn entries while a budget lasts),
// the fixed placement tables of the areas without one, the challenge's placement lists, the
// per-area defeat bits and the player's HP band.
#include <cstdint>

#include "emu/memory/console_memory.h"
#include "game/enemy/core/enemy_object.h"

// The parts every enemy of a kind carries: {enemy kind, part kind, key byte, part parameter:
// 1 when the part is made with its model}.
struct EnemyEquipRow {
  uint8_t kind;
  uint8_t part_kind;
  uint8_t key;
  uint8_t param;
};
inline constexpr uint32_t kEnemyEquipRows = 61;  // the 60 rows, then the end row
inline constexpr uint8_t kEquipEnd = 255;
extern const EnemyEquipRow EnemyEquipList[kEnemyEquipRows];

// The set chunk as stored (little-endian, read in place): u32 offsets from the chunk start, one
// per sub-group (0 = no set; the table ends at the smallest non-zero offset); at each offset an
// 8-byte header, the entries, the respawn entries, then the point groups {u8 event, u8 n, n
// points}, nothing padded.
inline constexpr uint32_t kSetHeaderBytes = 8;
inline constexpr uint32_t kSetEntryBytes = 8;
inline constexpr uint32_t kSetPointBytes = 16;
inline constexpr uint32_t kSetGroupHeadBytes = 2;
// Header bytes.
inline constexpr uint32_t kSetHeadEntries = 1;
inline constexpr uint32_t kSetHeadRespawns = 2;
inline constexpr uint32_t kSetHeadBudget = 3;  // 255 = unlimited
inline constexpr uint32_t kSetHeadGroups = 4;
inline constexpr uint32_t kSetHeadLiveCap = 5;
inline constexpr uint8_t kBudgetUnlimited = 255;

// An entry and a respawn entry (byte 0: the defeat id, or for a respawn entry how many of its
// kind and variant may live at once). 8 bytes.
struct EnemySetEntry {
  uint8_t defeat_id;  // below 64 = has a defeat bit
  uint8_t kind;
  uint8_t variant;  // low nibble
  uint8_t set_param;
  uint8_t spawn_mode;
  uint8_t group;
  uint8_t drop_index;  // 0 = random drop
  uint8_t event;
};
static_assert(sizeof(EnemySetEntry) == kSetEntryBytes);

// A point as the copy keeps it (the chunk's 16 bytes, aligned in the copy).
struct EnemySetPoint {
  int32_t x, y, z;  // whole units
  int16_t yaw;
  uint8_t group;
  uint8_t use;  // 255 a start point, 0 a respawn point out of view and near, other: no tests
};
static_assert(sizeof(EnemySetPoint) == kSetPointBytes);
inline constexpr uint8_t kPointStart = 255;
inline constexpr uint8_t kPointHidden = 0;

// The one manager. Its set is a copy in the game heap: header, entries, respawn entries and the
// points of the current event's group, each part on a 16-byte boundary.
struct EnemySet {
  emu::cptr<uint8_t> header;  // 0 = no set data
  emu::cptr<EnemySetEntry> entries;
  emu::cptr<EnemySetEntry> respawns;
  emu::cptr<EnemySetPoint> points;
  uint16_t countdown;     // frames to the next respawn draw
  uint16_t point_count;   // every point of the group
  uint16_t usable_count;  // the repeat guard: points whose use byte is not 255
  int16_t last_point;     // -1 none
  uint8_t ring_request;   // rings of five still to make at the centre
  int16_t ring_yaw;
  Vec4 ring_centre;
};
EnemySet& enemy_set();

// Game data the program does not carry: the fixed placement tables (areas 0xc0c-0xc0e; stages 0
// and 0xf), the ring placement, the challenge's placement lists and the list of areas that keep
// defeat masks. A table's per-area counts are rows {area, count}.
struct PlacementAreaCount {
  int16_t area;
  uint8_t count;
};
struct FixedPlacementTable {
  const EnemyPlacement* records;  // null = none
  const PlacementAreaCount* counts;
  uint32_t count_rows;
};
struct EnemySetData {
  FixedPlacementTable c0c;       // areas 0xc0c-0xc0e
  FixedPlacementTable stage_0f;  // areas 0x0XX and 0xfXX
  const EnemyPlacement* ring;    // one record: kind, variant and mode of the ring's five
  const EnemyPlacement* const* challenge_lists;  // by challenge number
  uint32_t challenge_list_count;
  const int16_t* defeat_areas;  // at most 320 area codes; the index is the mask's slot
  uint32_t defeat_area_count;
};
void enemy_set_data_install(const EnemySetData& data);

// What the enemy set asks of folders above it: the data-file request of an enemy kind.
struct EnemySetWorld {
  void (*request_kind)(uint8_t kind);
};
void enemy_set_world_install(const EnemySetWorld& world);
const EnemySetWorld& enemy_set_world();

// Creation. Every failure leaves no enemy and no part behind.
EnemyObject* enemy_set_place_one(const EnemyPlacement& placement);
EnemyObject* enemy_set_create_entry(const EnemySetEntry& entry, const EnemySetPoint& point);
EnemyObject* enemy_clone(GameObject* enemy);

// The chunk check: true when every offset, count, entry and point of every set lies inside.
bool enemy_set_chunk_check(const uint8_t* chunk, uint32_t size);
// The set of the sub-group in a checked chunk: its offset, 0 when it has none.
uint32_t enemy_set_chunk_offset(const uint8_t* chunk, uint32_t size, uint32_t sub_group);
// The registration behind enemy_set_register: a chunk that fails the check is dropped (one
// report) and the area has no set.
void enemy_set_chunk_register(uint32_t data, uint32_t size);

int32_t enemy_set_count_left();
// One more ring of five from the ring placement, at the centre and yaw given (the last request's
// place serves every pending ring). Requests count up to 255; each respawn step makes one ring.
void enemy_set_ring_request(const Vec4& centre, int16_t yaw);
void enemy_mark_defeated(GameObject* enemy);
int32_t enemy_set_is_defeated(uint32_t n);
GameObject* enemy_find_by_defeat_id(uint32_t n);
void enemy_defeat_masks_clear();
int32_t enemy_set_spawn_group(int32_t count);
// enemy_death_start's part: the first death after a quiet spell holds the next respawn 180 frames.
void enemy_set_death_delay();

// The current area's sub-group: its low nibble (+ 16 in 0xb60-0xb6f, 0xb80-0xb8f, 0xba0-0xbaf) in
// stage 0xb, else the area state's enemy-set byte.
uint8_t enemy_set_sub_group();
bool enemy_set_area_cleared();

// Installs the services the game flow calls and the start-up's (empty) game data.
void enemy_set_install();

inline constexpr uint32_t kSetAlign = 16;
inline constexpr uint8_t kDefeatBits = 64;
inline constexpr uint16_t kRespawnFrames = 60;
inline constexpr uint16_t kDeathDelayFrames = 180;
