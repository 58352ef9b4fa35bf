#pragma once
// What the effect core's files share among themselves.
#include "game/effect/effect_core.h"

namespace effect {

void empty_record(EffectDataRecord& r);
// The stores, with both cursors at the store's start when the manager was reset by hand.
EffectStores* ready_stores();

}  // namespace effect
