// The impact (kind 0): for one update it runs the emitters its material's row names in the
// variant of the current area, then dies.
#include "game/effect/fx12_common.h"
#include "game/effect/fx12_emit.h"
#include "game/effect/fx12_fields.h"
#include "game/effect/fx12_owner.h"
#include "game/effect/fx12_particles.h"
#include "game/effect/fx12_tables.h"
#include "game/stage/area_state.h"

namespace fx12 {

void impact_step(EffectInstance* e) {
  if (!check_owner(e)) return;
  const SparkFields f{e};
  const uint8_t style = f.style();
  // Callers pass styles 1-3; no emitter table exists for another.
  if (style >= 1 && style <= kStyles) {
    const ImpactRow& row =
        impact_rows_for_area(area_current_code())[f.row() < kMaterials ? f.row() : 0];
    for (uint8_t index : row) {
      if (index == kNoEmitter || index >= kEmitters) continue;
      ImpactEmitterTable[style - 1][index](e);
      // An emitter that found no owner to stand on has killed the impact: the row ends there.
      if (killed(e)) return;
    }
  }
  kill(e);
}

}  // namespace fx12
