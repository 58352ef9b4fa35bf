// The light column: a ring of 32 points at three heights, drawn as two bands of textured quads
// in two layers. Its lower edges glow blue with a pulse of the phase; the second layer takes a
// colour that steps once a frame through the room's table.
#include "game/area/ascr_073_column.h"

#include <cstring>
#include <initializer_list>

#include "base/calc.h"
#include "base/heap.h"
#include "game/area/ascr_stage0_rooms.h"
#include "game/effect/effect_draw_records.h"
#include "game/effect/effect_services.h"
#include "game/flow/heap.h"

namespace {

constexpr EffectId kColumnId = 0xff0123;
constexpr uint32_t kColumnCategory = 1;
constexpr Vec4 kColumnAt = {1557.5f, 0, 1485, 1};
constexpr int32_t kRingPoints = 32;
constexpr int32_t kRingStep = 4096 / kRingPoints;
constexpr float kRadius = 80.0f;
constexpr float kHeights[3] = {300.0f, 150.0f, 0.0f};  // top, middle, bottom edge
constexpr uint16_t kPhaseStep = 64;
constexpr uint32_t kLayerColour = 0x800080;
constexpr uint32_t kLayerAlpha[2] = {0xfe800000, 0xff000000};

constexpr uint32_t kColours[32] = {
    0x39388B, 0x39378C, 0x39358E, 0x3A3391, 0x3B3194, 0x3D2F97, 0x3E2D9A, 0x402B9D,
    0x4129A0, 0x4327A1, 0x4625A2, 0x4A24A1, 0x50239D, 0x582297, 0x602190, 0x67208A,
    0x6D2086, 0x692089, 0x62218F, 0x5A2295, 0x52239C, 0x4B24A0, 0x4725A2, 0x4426A2,
    0x4228A0, 0x402A9D, 0x3E2D9B, 0x3D2F97, 0x3C3194, 0x3B3391, 0x3A358F, 0x39368C,
};
constexpr uint32_t kBlue = 0x804040;  // red 0x40, green 0x40, blue 0x80

struct LayerU {
  float base, width;
};
constexpr LayerU kLayerU[2] = {{0.0004f, 0.03098125f}, {0.5039f, 0.0307625f}};

uint32_t with_alpha(uint32_t rgb, uint32_t alpha) { return (rgb & 0xffffff) | alpha << 24; }

// The colour of an edge (0 top, 1 middle, 2 bottom) of a layer.
uint32_t edge_colour(const EffectInstance* e, uint32_t layer, uint32_t edge) {
  if (edge == 0) return 0;
  if (layer == 0) {
    const uint32_t b = uint32_t(4.0f * (1.0f + calc_sin(ascr_073_column_phase(e))));
    return with_alpha(kBlue, edge == 1 ? (64 + b) / 2 : 64 + b);
  }
  const uint32_t t = kColours[e->parameters[2] & 31];
  return with_alpha(t, edge == 1 ? 0x20 : 0x40);
}

Vec4 ring_point(const EffectInstance* e, int32_t index, float height) {
  const int32_t a = (index % kRingPoints) * kRingStep;
  return Vec4{e->position.x + kRadius * calc_sin(a), e->position.y + height,
              e->position.z + kRadius * calc_cos(a), 1.0f};
}

}  // namespace

uint16_t ascr_073_column_phase(const EffectInstance* e) {
  uint16_t v;
  std::memcpy(&v, e->parameters, 2);
  return v;
}
uint16_t ascr_073_column_frames(const EffectInstance* e) {
  uint16_t v;
  std::memcpy(&v, e->parameters + 2, 2);
  return v;
}

ColumnCorner ascr_073_column_corner(const EffectInstance* e, uint32_t layer, uint32_t band,
                                    uint32_t segment, uint32_t corner) {
  const LayerU& lu = kLayerU[layer & 1];
  const float u0 = float(segment & 15) * lu.width + lu.base;
  const bool next = corner & 1, bottom = corner >= 2;
  const uint32_t edge = band + (bottom ? 1 : 0);  // band 0 spans edges 0-1, band 1 edges 1-2
  return ColumnCorner{next ? u0 + lu.width : u0, 0.5f * float(edge), edge_colour(e, layer, edge)};
}

EffectInstance* ascr_073_column_create() {
  EffectInstance* e = effect_create(kColumnId, kColumnCategory);
  if (!e) return nullptr;
  e->position = kColumnAt;
  e->update = effect_routine_id(ascr_073_column_update);
  e->draw = effect_routine_id(ascr_073_column_draw);
  return e;
}

void ascr_073_column_update(EffectInstance* e) {
  if (e->state[0] == 0) {
    auto* layers = static_cast<ColumnLayers*>(heap_alloc(game_heap(), sizeof(ColumnLayers), 16));
    // Without its layers the column has nothing to draw with: it ends at once.
    if (!layers) {
      e->flags |= kEffectKillAfter;
      return;
    }
    std::memset(layers, 0, sizeof(ColumnLayers));
    for (ColumnLayer& l : layers->layer) {
      l.texture = e->texture.addr;
      l.colour = kLayerColour;
      l.alpha[0] = kLayerAlpha[0];
      l.alpha[1] = kLayerAlpha[1];
    }
    e->buffer = emu::to_addr(layers);
    e->flags |= kEffectVisible;
    e->state[0] = 1;
  }
  const uint16_t phase = uint16_t((ascr_073_column_phase(e) + kPhaseStep) & 0xfff);
  const uint16_t frames = uint16_t(ascr_073_column_frames(e) + 1);
  std::memcpy(e->parameters, &phase, 2);
  std::memcpy(e->parameters + 2, &frames, 2);
}

void ascr_073_column_draw(EffectInstance* e) {
  using namespace effect_draw;
  Blend blend;
  if (!e->buffer || !blend_of(e->blend, blend)) return;
  QuadVertex ring[3][kRingPoints];
  for (int32_t h = 0; h < 3; ++h)
    for (int32_t i = 0; i < kRingPoints; ++i)
      ring[h][i].ok = project(ring[h][i].s, ring_point(e, i, kHeights[h]), e->depth_bias);
  EffectInstance flat = *e;
  for (int32_t s = 0; s < kRingPoints; ++s) {
    const int32_t n = (s + 1) % kRingPoints;
    for (uint32_t band : {0u, 1u}) {
      for (uint32_t layer = 0; layer < 2; ++layer) {
        QuadVertex q[4] = {ring[band][s], ring[band][n], ring[band + 1][s], ring[band + 1][n]};
        bool ok = true;
        for (uint32_t c = 0; c < 4; ++c) {
          const ColumnCorner k = ascr_073_column_corner(e, layer, band, uint32_t(s), c);
          q[c].u = k.u;
          q[c].v = k.v;
          ok = ok && q[c].ok;
        }
        if (!ok) continue;
        // The records take one colour a quad: the lower edge's, where the column glows.
        flat.colour = ascr_073_column_corner(e, layer, band, uint32_t(s), 2).colour;
        const QuadVertex* x[4] = {&q[0], &q[1], &q[2], &q[3]};
        if (!quad_record(&flat, blend, e->palette, x, 4, deepest(x, 4))) return;
      }
    }
  }
}
