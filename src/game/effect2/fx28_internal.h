#pragma once
// Family 28's kinds, its description lists and the one spawner every mounted set goes through.
#include <cstdint>

#include "game/effect/effect_core.h"

struct GameObject;

namespace fx28 {

inline constexpr uint8_t kFamily = 28;
enum Kind : uint8_t {
  kNone,
  kDust,
  kDustPiece,
  kJointSprite,
  kEmitter,
  kSpritePair,
  kSprite,
  kTargetSprite,
  kKinds
};
inline constexpr uint32_t kCategory = 0x100000;
inline constexpr uint32_t kLists = 15;

// Element `index` of description list 1-15 in console memory; null past the list.
EffectDescription* list_desc(uint32_t list, uint32_t index);
// Set A's two descriptions and set C's one.
EffectDescription* set_a_desc(uint32_t index);
EffectDescription* set_c_desc();
// Row r (0-25) of the row table: its list, count and indices.
struct Row {
  uint8_t list, count;
  uint8_t index[7];
};
const Row* row(uint32_t r);

// One mounted effect of `kind` from the description, stepping `step`, on the object at its
// position: only for a description of the kind byte the kind wants (1 for the emitter, else 0).
EffectInstance* mount(GameObject* object, const EffectDescription* d, uint8_t kind, uint8_t step);

void dust(EffectInstance* e);
void dust_piece(EffectInstance* e);
void mounted(EffectInstance* e);

}  // namespace fx28
