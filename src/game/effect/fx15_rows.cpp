// The built-in burst table: rows 0-15 grow with their number, rows 16-23 vary rows 3-15.
#include "emu/memory/console_memory.h"
#include "game/effect/fx15_common.h"

namespace {

// Row 3 has m = 4: puff speed 1.68, debris speed 6.4, spark speed 4.4. The fields not set here
// stay 0, which selects debris rule 0 and puff timing 0.
BurstParamRow by_rule(uint32_t n) {
  const float m = float(n + 1);
  BurstParamRow r{};
  r.puff_speed = 0.42f * m;
  r.puff_speed_range = 0.3f * m;
  r.slow_rise = 0.0005f * m;
  r.slow_rise_range = 0.0048f * m;
  r.rise = 0.0075f * m;
  r.rise_range = 0.0025f * m;
  r.debris_speed = 5.2f + 0.4f * float(n);
  r.debris_speed_range = 0.3f * m;
  r.spark_speed = 2.96f + 0.48f * float(n);
  r.spark_speed_range = 0.48f * m;
  r.size = uint8_t(n);
  return r;
}

// Debris speed, spark speed and size stay those of the base row. The rise factors are a fifth of
// by_rule's and use scale in place of m, so row 17 rises at 0.003 where row 15 has 0.12.
BurstParamRow slow(uint32_t base, float puff, float puff_range, float scale) {
  BurstParamRow r = by_rule(base);
  r.puff_speed = puff;
  r.puff_speed_range = puff_range;
  r.slow_rise = 0.0001f * scale;
  r.slow_rise_range = 0.00096f * scale;
  r.rise = 0.0015f * scale;
  r.rise_range = 0.0005f * scale;
  r.debris_count_rule = 1;
  r.puff_timing = 1;
  return r;
}

BurstParamRow long_puffs(uint32_t base) {
  BurstParamRow r = by_rule(base);
  r.debris_count_rule = 1;
  // Timing 2 selects the longest hold and fade in the smoke's timing function.
  r.puff_timing = 2;
  return r;
}

// Must write all kBurstRows entries.
void fill(BurstParamRow* rows) {
  for (uint32_t n = 0; n < 16; ++n) rows[n] = by_rule(n);
  rows[16] = slow(13, 6.72f, 4.8f, 1.0f);
  rows[17] = slow(15, 8.4f, 6.0f, 2.0f);
  rows[18] = long_puffs(3);
  rows[19] = long_puffs(7);
  rows[20] = long_puffs(11);
  rows[21] = long_puffs(15);
  rows[22] = by_rule(15);
  rows[23] = by_rule(15);
}

BurstParamRow* g_rows = nullptr;
uint32_t g_rows_generation = 0;

}  // namespace

const BurstParamRow* fx15_burst_row(uint32_t n) {
  if (n >= kBurstRows) return nullptr;
  // The table is built on first use and again after the console memory generation changes, as the
  // old block no longer counts then.
  if (!g_rows || g_rows_generation != emu::console_static_generation()) {
    g_rows = emu::console_static<BurstParamRow>(kBurstRows);
    g_rows_generation = emu::console_static_generation();
    if (g_rows) fill(g_rows);
  }
  return g_rows ? g_rows + n : nullptr;
}
