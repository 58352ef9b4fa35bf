#pragma once
// Placed effects: fixed records that area scripts and stage objects hand to the effect system,
// and the description list that binds family-11 emitters to an owner. Each marks the area's
// pre-roll as wanted.
#include <cstdint>

#include "emu/memory/console_memory.h"
#include "game/effect/effect_core.h"

struct GameObject;

// Every record up to the one whose bank byte is 0xff, as placed effects (category 1) at the
// record's x, y, z (w left 0) with its parameter bytes; the number made.
int32_t effect_spawn_list(const PlacedEffectRecord* list);
// One record; `position`, when given, replaces the record's (all four floats). 1 when made.
int32_t effect_spawn_placed(const PlacedEffectRecord* record, const Vec4* position);
// Family-11 kind-14 emitters owned by `owner` from the kind-1 descriptions of the null-ended
// list, each with its offset from `reference` in its velocity; the pre-roll is then wanted
// for at least `steps` passes, whether or not any was made.
void fx11_spawn_desc_list(GameObject* owner, const emu::cptr<EffectDescription>* descriptions,
                          const Vec4* reference, uint16_t steps);
