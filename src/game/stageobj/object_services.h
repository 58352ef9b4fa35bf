#pragma once
// Services that cross the object classes: an object of any class made through that class's own
// creator, the reset every event actor gets when its event ends, and an actor's item drop.
#include <cstdint>

struct GameObject;

// Class 1 companion, 2 enemy, 3 room character, 4 part (its own owner), 5 and 6 stage object;
// null for any other class and when the class's creator makes nothing.
GameObject* obj_create_by_class(uint8_t cls, uint8_t kind, uint8_t sub);

// Run by the event player on every event actor when the event ends: the frame flag 0x40000000,
// then the class's own return from event-actor state (detail, motion controller, event hold,
// routine 1 unless the object keeps its routine with flag 0x0080, and the kinds' extras).
void obj_event_reset(GameObject* object);

// Drops the item of the actor's drop index: a plain pickup object or the treasure pickup.
void obj_drop_item(GameObject* object);
