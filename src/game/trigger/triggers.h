#pragma once
// The map-trigger list: registration, object-bound triggers, the once-a-frame runner and the
// queries that area control, menus, stage objects and companions make of it.
#include <cstdint>

#include "game/flow/trigger_records.h"

struct GameObject;

// Drops the previous nodes (the game heap that holds them is rebuilt at every area load) and
// adds a node per record up to the first negative type; 0 empties the list. The last node added.
TriggerNode* trigger_list_register(TriggerList* list, uint32_t records);
// A node for the record (or a heap copy / own condition block when there is no condition
// table); null when the game heap is full.
TriggerNode* trigger_add(TriggerList* list, GameObject* object, uint32_t record,
                         uint32_t conditions);
// Binds the node in the object's interaction point to a copy of the record, or to one built
// from the object's trigger keys when there is none.
void trigger_attach(int32_t type, GameObject* object, uint32_t corners, uint32_t record);
void trigger_remove(TriggerList* list, TriggerNode* node);
// Tests the triggers in list order and runs the first handler that takes the frame: 1 when one
// did, 0 when none.
int32_t trigger_list_run(TriggerList* list);

// The first trigger of the handler type whose condition holds for the player (the object is not
// read); null when none.
TriggerNode* trigger_find(TriggerList* list, GameObject* object, int32_t type);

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

// The pick-up stage object (class 5, kinds 20-23, 95-97, 106, 231) whose first trigger key is
// the key; null when none.
GameObject* pickup_object_find(TriggerList* list, int32_t key);
