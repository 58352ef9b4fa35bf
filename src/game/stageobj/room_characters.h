#pragma once
// Room characters (class 3): the non-player characters placed per room. Their generic routines
// run around the kind code of NpcKindTable; creation attaches the parts NpcPartList names; the
// placement tables say which characters each room holds.
#include <cstdint>

#include "game/stageobj/stageobj_flow.h"
#include "sdk/vu0_types.h"

struct GameObject;

// The room-character manager: what the placement of one room keeps.
struct NpcManager {
  uint8_t placed;        // placements taken in the room list and by requests
  uint8_t requested;     // characters created by requests
  uint8_t kind_count;    // entries of kinds in use
  uint8_t kinds[8];      // kinds whose data was requested
  uint32_t placed_mask;  // area 0x101: bit n set = placement n of kind 1 counts as placed
};
NpcManager* npc_manager();

// Placement record of one room character (28 bytes on the console). A sub of 0xffff ends a
// list; a null condition always holds.
struct NpcPlacement {
  uint16_t kind;
  uint16_t sub;
  uint8_t room_param;
  Vec4 position;  // x, y, z
  int16_t yaw;
  bool (*condition)();
};
inline constexpr uint16_t kNpcListEnd = 0xffff;

// Rows of the single-character table and the room lists: 0xff in door, enemy set or difficulty
// matches any; an area of 0xffff ends a table.
struct NpcListRow {
  uint16_t area;
  uint8_t door;
  uint8_t emset;
  uint8_t difficulty;
  const NpcPlacement* placements;
};
struct NpcRequestRow {
  uint16_t area;  // 0xffff ends the table
  int8_t limit;
  const NpcPlacement* placements;
};
inline constexpr uint16_t kNpcTableEnd = 0xffff;
inline constexpr uint8_t kNpcAny = 0xff;

// The area content's tables; null restores the built-in one.
void npc_tables_install(const NpcListRow* single, const NpcListRow* rooms,
                        const NpcRequestRow* requests);
// Whether a row matches the current area, door, enemy set and difficulty.
bool npc_row_matches(const NpcListRow& row);

// The placement conditions A-I.
bool npc_condition_a();
bool npc_condition_b();
bool npc_condition_c();
bool npc_condition_d();
bool npc_condition_e();
bool npc_condition_f();
bool npc_condition_g();
bool npc_condition_h();
bool npc_condition_i();

// NpcPartList: {kind, sub (0xff or 0xfe any), part kind (0xff no part), part flags}.
struct NpcPartRow {
  uint8_t kind;  // 0xff ends the list
  uint8_t sub;
  uint8_t part_kind;
  uint8_t part_flags;
};
extern const NpcPartRow NpcPartList[];

// Room character kind 1's hit points by sub bit 0x80 and a random index 0-7.
extern const int16_t kNpc01HitPoints[2][8];

// Creates the character with its parts; null when the object, a part or the kind's part row
// is missing.
GameObject* npc_create(NpcManager* manager, const NpcPlacement& placement);
// Creates the current room's characters: 0 when a room list matched, 1 when none did.
int32_t npc_place_room(NpcManager* manager);
// Creates one more requested character whose point is out of view; 1 when one was created.
int32_t npc_place_request(NpcManager* manager);
// Lists the room's character kinds (at most eight) and asks request for the data of each
// whose condition holds.
void npc_room_entry_find(NpcManager* manager, NpcDataRequest request);

// The class dispatcher (routines 0-4) and its routines.
void npc_dispatch(GameObject* object);
void npc_init(GameObject* object);
void npc_main(GameObject* object);
void npc_end(GameObject* object);
void npc_free(GameObject* object);
void npc_release(GameObject* object);
void npc_hit_reaction(GameObject* object);
// The default kind routines.
void npc_kind_default_init(GameObject* object);
void npc_kind_default_main(GameObject* object);
void npc_kind_setup(GameObject* object);
void npc_kind_empty(GameObject* object);
