// The beacon's light column: six rings 35.34 apart, or ten 78.54 apart when tall, going up from
// the beacon for the even modes and down for the odd ones.
#include "game/effect/effect_column_draw.h"
#include "game/effect/fx11_beacon.h"
#include "game/effect/fx11_fields.h"

namespace fx11 {

namespace {

constexpr uint32_t kBands = 6, kTallBands = 10;
constexpr float kSpacing = 35.34f, kTallSpacing = 78.54f;

ColumnShape shape(const EffectInstance* e) {
  const BeaconSetup s = get<BeaconSetup>(e, 0);
  const float radius = get<float>(e, kBeaconRadiusAt);
  const float direction = s.mode & 1 ? -1.0f : 1.0f;
  return s.tall ? ColumnShape{radius, kTallBands, kTallSpacing, direction}
                : ColumnShape{radius, kBands, kSpacing, direction};
}

}  // namespace

void column_draw(EffectInstance* e) { effect_column_draw(e, shape(e), false); }

void column_draw_textured(EffectInstance* e) { effect_column_draw(e, shape(e), true); }

}  // namespace fx11
