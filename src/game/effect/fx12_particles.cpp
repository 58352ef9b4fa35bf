// The hit-spark particles: fade patterns A and B of the dust and grit, the droplets of the
// sprays, the splash drops and the flat ground puff.
#include "game/effect/fx12_particles.h"

#include "game/effect/fx12_common.h"
#include "game/effect/fx12_fields.h"
#include "game/effect/fx12_owner.h"
#include "game/effect/fx12_tables.h"

namespace fx12 {

namespace {

// The colour slot of a spark kind, whose alpha is the particle's largest.
uint8_t spark_slot(uint8_t kind) {
  switch (kind) {
    case 51:
    case 55:
    case 59:
      return 1;
    case 53:
    case 57:
    case 61:
      return 3;
    default:
      return 0;
  }
}

// Kinds 53, 57 and 61 are not slowed on y.
bool damps_y(uint8_t kind) { return kind != 53 && kind != 57 && kind != 61; }

// Growth, spin and drift of both patterns.
void spark_common(EffectInstance* e, const SparkParamRow& row) {
  const uint8_t m = SparkFields{e}.multiplier();
  e->scale = uint16_t(e->scale + row.growth * (m ? m : 1));
  e->rotation = uint16_t(e->rotation + row.spin);
  e->acceleration.y += rand_f() * row.drift;
}

// The owner check, then the particle's parameter row and its slot's alpha; false when killed.
bool spark_begin(EffectInstance* e, const SparkParamRow*& row, uint8_t& max) {
  if (!check_owner(e)) return false;
  const SparkFields f{e};
  row = spark_row(f.style(), f.row());
  if (!row) {
    kill(e);
    return false;
  }
  max = slot_alpha(spark_slot(kind_of(e)));
  return true;
}

}  // namespace

void spark_step_a(EffectInstance* e) {
  const SparkParamRow* row;
  uint8_t max;
  if (!spark_begin(e, row, max)) return;
  const SparkFields f{e};
  const uint8_t kind = kind_of(e);
  switch (e->state[0]) {
    case 0:
      if (--f.counter() == 0) {
        f.counter() = row->hold;
        set_alpha(e, max);
        e->state[0] = 1;
      }
      if (alpha(e) < max) set_alpha(e, alpha(e) + f.alpha_step());
      break;
    case 1:
      if (--f.counter() == 0) {
        f.counter() = uint8_t(row->fade_out + (rand_r() & 7) + 1);
        e->state[0] = 2;
        const uint8_t step = uint8_t(max / f.counter());
        f.alpha_step() = step ? step : 1;
      }
      break;
    default:
      if (--f.counter() == 0) return kill(e);
      if (!fade_alpha(e, f.alpha_step(), false)) return;
      damp(e, 2, damps_y(kind));
      break;
  }
  spark_common(e, *row);
}

void spark_step_b(EffectInstance* e) {
  const SparkParamRow* row;
  uint8_t max;
  if (!spark_begin(e, row, max)) return;
  const SparkFields f{e};
  const uint8_t kind = kind_of(e);
  switch (e->state[0]) {
    case 0: {
      if (f.counter() == 0) {
        f.counter() = row->hold;
        set_alpha(e, max);
        e->state[0] = 1;
      }
      // Kind 55 rises by the counter as it was before this update's count.
      const uint32_t before = f.counter();
      --f.counter();
      const uint32_t by = kind == 55 ? before : f.counter();
      if (alpha(e) < max) set_alpha(e, alpha(e) + max / (by + 1));
      break;
    }
    case 1:
      if (--f.counter() == 0) {
        f.counter() = uint8_t(row->fade_out + (rand_r() & (kind == 57 ? 7 : 15)));
        e->state[0] = 2;
      }
      break;
    default:
      if (--f.counter() == 0) return kill(e);
      if (!fade_alpha(e, uint8_t(max / f.counter()), false)) return;
      damp(e, 2, damps_y(kind));
      break;
  }
  spark_common(e, *row);
}

void droplet_step(EffectInstance* e) {
  if (!check_owner(e)) return;
  if (!wait_then_fade(e, SparkFields{e}.alpha_step())) return;
  const uint8_t m = SparkFields{e}.multiplier();
  e->scale = uint16_t(e->scale + ((rand_r() & 31) + 7) * (m + 1u));
  e->rotation = uint16_t(e->rotation + (rand_r() & 3) + 2);
  damp(e, 3, false);
}

void splash_drop_step(EffectInstance* e) {
  if (!check_owner(e)) return;
  const SparkFields f{e};
  if (!wait_then_fade(e, f.alpha_step())) return;
  const uint32_t m = f.multiplier() + 1u;
  if (f.row() == 8) {
    e->scale = uint16_t(e->scale + ((rand_r() & 63) + 5) * m);
    e->rotation = uint16_t(e->rotation + (rand_r() & 3) + 2);
  } else {
    e->scale = uint16_t(e->scale + ((rand_r() & 31) + 8) * m);
    e->rotation = uint16_t(e->rotation + 5);
  }
  damp(e, 3, false);
}

void ground_puff_step(EffectInstance* e) {
  Fx12Object owner;
  if (!check_owner(e, &owner)) return;
  if (e->owner && owner.body) {
    // The floor's drift moves the point; it stays a point.
    const float w = e->position.w;
    fx12_floor_flow(owner.body, &e->position);
    e->position.w = w;
  }
  const SparkFields f{e};
  if (e->state[0] == 0) {
    if (--f.counter() == 0) e->state[0] = 1;
    return;
  }
  if (alpha(e) == 0) return kill(e);
  set_alpha(e, alpha(e) - 1);
}

}  // namespace fx12
