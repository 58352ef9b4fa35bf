// The light pillar's cylinder: six bands of 35.34 going up, plain or with the bank-35 texture.
#include "game/effect/effect_column_draw.h"
#include "game/effect/fx13_common.h"
#include "game/effect/fx13_routines.h"

namespace {

constexpr uint32_t kBands = 6;
constexpr float kBandHeight = 35.34f;

ColumnShape shape(EffectInstance* e) {
  return ColumnShape{fx13::fields<fx13::PillarFields>(e).radius, kBands, kBandHeight, 1.0f};
}

}  // namespace

void fx_pillar_draw(EffectInstance* e) { effect_column_draw(e, shape(e), false); }

void fx_pillar_draw_textured(EffectInstance* e) { effect_column_draw(e, shape(e), true); }
