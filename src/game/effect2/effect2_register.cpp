/*
 * Hands the mains of families 16 to 31 to the effect family table in one loop.
 */
#include <iterator>

#include "game/effect/effect_services.h"
#include "game/effect2/effect2_services.h"
#include "game/effect2/fx16.h"
#include "game/effect2/fx17.h"
#include "game/effect2/fx18.h"
#include "game/effect2/fx19.h"
#include "game/effect2/fx20.h"
#include "game/effect2/fx21.h"
#include "game/effect2/fx22.h"
#include "game/effect2/fx23.h"
#include "game/effect2/fx24.h"
#include "game/effect2/fx25.h"
#include "game/effect2/fx26.h"
#include "game/effect2/fx27.h"
#include "game/effect2/fx31.h"

namespace {
constexpr uint32_t kFirstFamily = 16;
// Position decides the family: entry 0 is family 16 and entry 15 is family 31. The assertion below
// checks only the count, so swapping two entries would still compile and run the wrong mains.
constexpr EffectRoutine kMains[] = {
    fx16_main, fx17_main, fx18_main, fx19_main, fx20_main, fx21_main, fx22_main, fx23_main,
    fx24_main, fx25_main, fx26_main, fx27_main, fx28_main, fx29_main, fx30_main, fx31_main};
static_assert(kFirstFamily + std::size(kMains) == kEffectFamilies);
}  // namespace

void effect2_register_families() {
  for (uint32_t i = 0; i < std::size(kMains); ++i)
    effect_register_family(kFirstFamily + i, kMains[i]);
}
