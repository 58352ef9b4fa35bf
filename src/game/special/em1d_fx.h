#pragma once
// em1d's effect set: effect instances of family 0xff that follow the enemy's body, its weapon
// part and its arena's floor, run by one update that picks the behaviour by the id's kind byte.
#include <cstdint>

struct EffectInstance;
struct GameObject;

// Creates the instances of effect type `type` (0-14) for the em1d object; the last one made, or
// null when none was (a type above 14, no effect data, or no weapon part where the type needs
// it).
EffectInstance* em1dfx_create(GameObject* owner, uint8_t type);
// The update of every instance of the set.
void em1dfx_update(EffectInstance* e);
