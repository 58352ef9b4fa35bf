// Family 5's update: the kind byte picks the behaviour; the second set runs the first's.
#include "game/effect/effect_families.h"
#include "game/effect/fx05_kinds.h"

using namespace fx05;

namespace {

using KindRoutine = void (*)(EffectInstance*);

// Dispatches each update of a family 5 instance to the routine for its kind. The kind byte is
// folded by base_kind first, so 24 runs root_drop just as 10 does, and only folded kinds need a
// case here. A kind without a routine yields null, and fx05_main then leaves the instance
// untouched, neither updating nor killing it.
KindRoutine routine_of(uint8_t kind) {
  switch (base_kind(kind)) {
    case 0: return spray;
    case 1: return stain_update;
    case 2: return streak;
    case 3: return streak_managed;
    case 4: return follow_drop;
    case 5: return splash;
    case 6: return streak_side;
    case 7: return spray_timer;
    case 8: return delayed_drop;
    case 9: return burst_sprite;
    case 10: return root_drop;
    case 11: return long_streak;
    case 12: return flash;
    case 13: return spark_line;
    case 28: return ring;
    case 30: return spray_b;
    case 32: return emitter;
    case 34: return carried_drop;
    case 36: return spark_line;
    case 38: return puff_grow;
    case 39: return puff_pulse;
    case 42: return drops_52;
    default: return nullptr;  // 40, 41 and 43 up
  }
}

}  // namespace

void fx05_main(EffectInstance* e) {
  if (KindRoutine r = routine_of(kind_of(e))) r(e);
}
