// The row-driven emitters (indices 0, 1 and 3): dust and grit whose look comes from the
// parameter row of the impact's style and material. Every random draw is taken in the order the
// particle's fields are set, since the particles' looks follow from that order.
#include "game/effect/fx12_common.h"
#include "game/effect/fx12_emit.h"
#include "game/effect/fx12_fields.h"
#include "game/effect/fx12_tables.h"
#include "game/effect/fx12_turn.h"

namespace fx12 {

namespace {

constexpr uint16_t kMoving = kEffectVisible | kEffectMove | kEffectFirstMove | kEffectBaseMotion;
constexpr int16_t kDepthBias = -10;

// Kinds by style (rows) and index 0, 1, 3 (columns).
constexpr uint8_t kKinds[kStyles][3] = {{50, 51, 53}, {54, 55, 57}, {58, 59, 61}};

uint8_t kind_for(uint8_t style, uint8_t index) { return kKinds[style - 1][index == 3 ? 2 : index]; }

}  // namespace

void emit_rows(EffectInstance* impact, uint8_t style, uint8_t index) {
  const SparkFields in{impact};
  const SparkParamRow* row = spark_row(style, in.row());
  if (!row) return;
  const uint8_t m = in.multiplier();
  uint32_t count = row->count;
  if (style != 3 && m != 0) count *= m;
  // Style 1 and style 2's index 0 fade in by a step of their own; the others rise by pattern B.
  const bool own_step = style == 1 || (style == 2 && index == 0);
  const uint8_t start_alpha = style == 1 ? 1 : style == 3 ? 0 : index == 0 ? 1 : 8;
  const uint8_t max = slot_alpha(index);
  const uint8_t kind = kind_for(style, index);
  for (uint32_t i = 0; i < count; ++i) {
    EffectInstance* p = emit_particle(impact, kind, row->bank, true);
    if (!p) continue;
    const SparkFields f{p};
    p->position = impact->position;
    p->flags |= kMoving;
    p->draw_kind = row->draw_kind;
    p->blend = row->blend;
    p->colour = slot_colour(index);
    set_alpha(p, start_alpha);
    p->scale = uint16_t(row->size + (rand_r() & row->size_mask));
    p->rotation = uint16_t(row->rotation + (rand_r() & row->rotation_mask));
    frame_list(p, row->frame_list);
    float rise = 0;
    if (style == 1) {
      rise = rand_f() * row->rise1;
      rise += rand_f() * row->rise2;
    } else {
      rise = row->rise1 + rand_f() * row->rise2;
    }
    p->velocity = Vec4{0, rise, 0, 0};
    p->depth_bias = kDepthBias;
    int32_t tilt = row->tilt, yaw = 0;
    if (style == 3) tilt += int32_t(rand_r() & 31);
    yaw = int32_t(rand_r() & row->yaw_mask);
    if (style == 2) yaw -= row->yaw_mask / 2;
    tilt_yaw(p->velocity, tilt, yaw);
    if (style == 1) p->velocity.y += 0.5f;
    turn_to_normal(p->velocity, impact->prev_position);
    p->acceleration = p->velocity;
    scale3(p->acceleration, row->drag);
    f.counter() =
        uint8_t(own_step ? row->fade_in + (rand_r() & 1) + 1 : row->fade_in + (rand_r() & 3));
    if (style != 3) {
      p->position.x += (rand_f() - 0.5f) * row->jitter[0];
      p->position.y += (rand_f() - 0.5f) * row->jitter[1];
      p->position.z += (rand_f() - 0.5f) * row->jitter[2];
    }
    if (style == 2) {
      p->position.x += 3 * p->velocity.x;
      p->position.y += 3 * p->velocity.y;
      p->position.z += 3 * p->velocity.z;
    }
    if (style != 2 && m != 0) {
      p->scale = uint16_t(p->scale * m);
      scale3(p->velocity, m);
      scale3(p->acceleration, m);
    } else if (style == 2 && (index == 0 ? m != 0 : m > 1)) {
      p->scale = uint16_t(p->scale * m);
      scale3(p->velocity, 0.8f * m);
      scale3(p->acceleration, 0.8f * m);
    }
    if (own_step) {
      const uint8_t step = uint8_t(max / f.counter());
      f.alpha_step() = step ? step : 1;
    }
  }
}

}  // namespace fx12
