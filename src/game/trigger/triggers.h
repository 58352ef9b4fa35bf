#pragma once
// The map-trigger list: registration, object-bound triggers, the once-a-frame runner and the
// queries that area control, menus, stage objects and companions make of it.
#include <cstdint>

#include "game/flow/trigger_records.h"
#include "sdk/vu0_types.h"

struct GameObject;

// Handler types the list's own operations name.
inline constexpr int32_t kTriggerTypeEventE = 0;
inline constexpr int32_t kTriggerTypeItemOnce = 3;
inline constexpr int32_t kTriggerTypePickup = 4;
inline constexpr int32_t kTriggerTypeEventT = 5;
inline constexpr int32_t kTriggerTypeItemMessage = 8;
inline constexpr int32_t kTriggerTypePickupSequence = 10;
inline constexpr int32_t kTriggerTypeAreaCallback = 13;
inline constexpr int32_t kTriggerTypeGiveItem = 14;

// Drops the previous nodes (the game heap that holds them is rebuilt at every area load) and
// adds a node per record up to the first negative type; 0 empties the list. The last node added.
TriggerNode* trigger_list_register(TriggerList* list, uint32_t records);
// The area's condition table (the data of chunk type 29, size bytes; 0 for none): its entry
// count goes with it, so that a record's index past the table names no condition.
void trigger_conditions_set(TriggerList* list, uint32_t table, uint32_t size);
// A node for the record (or a heap copy / own condition block when there is no condition
// table of count entries); null when the game heap is full. A condition index at or past the
// count gives no condition, so the trigger never runs.
TriggerNode* trigger_add(TriggerList* list, GameObject* object, uint32_t record,
                         uint32_t conditions, uint32_t count);
// Binds the node in the object's interaction point to a copy of the record, or to one built
// from the object's trigger keys when there is none.
void trigger_attach(int32_t type, GameObject* object, uint32_t corners, uint32_t record);
// Unlinks the node and gives back the heap blocks trigger_add took for it, never a record or a
// condition its caller supplied; a node not in the list is left alone.
void trigger_remove(TriggerList* list, TriggerNode* node);
// Tests the triggers in list order and runs the first handler that takes the frame: 1 when one
// did, 0 when none.
int32_t trigger_list_run(TriggerList* list);

// The first trigger of the handler type whose condition holds for the player (the object is not
// read); null when none.
TriggerNode* trigger_find(TriggerList* list, GameObject* object, int32_t type);
// The same for the first trigger of type 8 or 14 whose second parameter is the key (type 14
// only while its fifth parameter is 0).
TriggerNode* trigger_find_by_flag2(TriggerList* list, GameObject* object, uint32_t key);
// The first trigger whose region holds the point (height within 100).
TriggerNode* trigger_find_region(TriggerList* list, const Vec4& point);
// 0 when some region holds the point, 2 when none does; mode 0 (height not tested) answers 1 for
// a region whose first flag is set, mode 1 runs the pick-up sequence of every region that holds
// the point and answers its first non-zero result.
int32_t trigger_region_query(TriggerList* list, const Vec4& point, int32_t mode);
// Sets (non-zero) or clears the game flag the node's record names (its fourth parameter).
void trigger_record_flag(TriggerNode* node, int32_t set);

// Choice rows for the pick-up triggers' item and count: 12 bytes each, ended by condition 0.
struct TriggerPickupChoice {
  int16_t key;
  int16_t item;
  int16_t count;
  uint8_t condition;  // 1 always, 2 item held, 3 game flag set, 4 settings bit set
  int8_t difficulty;  // -1 any
  uint32_t parameter;
};
static_assert(sizeof(TriggerPickupChoice) == 12);
// For every pick-up trigger (type 4), the first row that holds sets its item and count.
void trigger_pickup_choose(TriggerList* list, uint32_t rows);
// The pick-up stage object (class 5) whose first trigger key is the key, or null.
GameObject* pickup_object_find(TriggerList* list, uint32_t key);
// Sets the first flag of every trigger of type 4 or 10 whose first parameter is the key.
void trigger_flag_set_by_key(TriggerList* list, uint32_t key);
// 1 when a trigger of type 4 or 10 has the key as its first (second) parameter and that game
// flag is set.
int32_t trigger_flag_test(TriggerList* list, uint32_t key);
int32_t trigger_flag2_test(TriggerList* list, uint32_t key);

// A handler's answer: -1 not this one now (try the next node), 0 running (call again), 1 done.
using TriggerHandler = int32_t (*)(TriggerList* list, TriggerNode* node, TriggerRecord* record);
inline constexpr int32_t kTriggerHandlerCount = 24;
// The runner calls handlers through this table, indexed by the record's type; the handlers'
// module installs it at start-up (until then, and for an empty entry, a node is passed over).
void trigger_handlers_install(const TriggerHandler (&table)[kTriggerHandlerCount]);

// A record's acceptance word is an index into this table (0 = none); 0 from the function skips
// the trigger.
using TriggerAccept = int32_t (*)();
void trigger_accepts_install(const TriggerAccept* table, uint32_t count);
