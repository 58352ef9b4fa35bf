#pragma once
// The weapon parts of em03 (kinds 0xac and 0xad): the throw of the kind-0xac part and the
// fields em03 reads and writes on a carried one.
#include <cstdint>

struct GameObject;
struct PartObject;

// A kind-0xac part thrown from the owner's position and angle (variant 1, mode byte 1). (Not
// built yet: the request is only recorded, see the pending list.)
void wpac_spawn(GameObject* owner, uint32_t mode);
// The requests made so far, and the owner of the last.
uint32_t wpac_spawn_requests();
GameObject* wpac_spawn_last_owner();

// The part's frame counter (its turn_count), which its own code counts.
int16_t wpac_turn_count(const PartObject* part);
// The throw-mode byte: 1 after a throw, 2 while the throw motion carries key 0x20.
uint8_t wpac_throw_mode(const PartObject* part);
void wpac_throw_mode_set(PartObject* part, uint8_t mode);
