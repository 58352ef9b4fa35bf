#pragma once
// The game-heap blocks of trigger nodes, records and condition blocks.
#include <cstdint>

struct ActorObject;
struct GameObject;

// Zeroed, 16-byte aligned; null when the game heap is full.
void* trigger_heap_alloc(uint32_t size);
// The game heap ignores what does not lie in it: a record may lie in area data.
void trigger_heap_free(uint32_t addr);
// The actor layout that carries the interaction point; null for a part (class 4) or none.
ActorObject* trigger_owner(GameObject* object);
