/*
 * Records each request for a family-0 burst in one shared list and makes no particles, so a test
 * can read the arguments back. The list keeps growing until a test clears it.
 */
#include "burst_record.h"

#include "game/effect/effect_services.h"

void fx00_spawn_burst(const Vec4& position, const Vec4& gravity, uint32_t category,
                      uint32_t colour, uint32_t counts, uint32_t spreads, uint32_t angles,
                      uint32_t draw, float speed, float scale) {
  fxtest::bursts().push_back(fxtest::BurstCall{position, gravity, category, colour, counts,
                                               spreads, angles, draw, speed, scale});
}

namespace fxtest {
std::vector<BurstCall>& bursts() {
  static std::vector<BurstCall> b;
  return b;
}
}  // namespace fxtest
