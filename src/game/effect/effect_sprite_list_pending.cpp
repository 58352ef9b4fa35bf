// A stand-in until its owner is built: the records are counted, never linked, drawn or emptied.
#include "game/effect/effect_sprite_list_pending.h"

EffectSpriteListCalls& effect_sprite_list_calls() {
  static EffectSpriteListCalls calls;
  return calls;
}

void effect_sprite_list_append(uint32_t record) {
  EffectSpriteListCalls& c = effect_sprite_list_calls();
  ++c.appended;
  c.last = record;
}
