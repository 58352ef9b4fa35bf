#pragma once
// The bone warriors' own effects (kinds 0x13, 0x14 and 0x2e): the aura strung along their bones,
// the spark emitters on a few joints and the burst where a blow lands.
#include <cstdint>

struct EnemyObject;
struct EffectInstance;

// The aura: nine pair spawners, which string 35 particles along the bones, and five emitters.
void em13_fx_body(EnemyObject* warrior);
// The burst of a landed blow; value: the direction index in the low byte, the angle above it.
void em13_hit_fx(EnemyObject* warrior, uint32_t value);
// The update routine of every effect above, by the kind byte of its id.
void em13_fx_update(EffectInstance* instance);
