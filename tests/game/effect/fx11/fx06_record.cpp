// The orb spawners' calls, recorded.
#include "fx11_fixture.h"
#include "game/effect/effect_services.h"

namespace fx11test {
// Stands in for both orb spawners: each call is appended to one shared list, marked hit or not,
// and answered with 1.
std::vector<Orb>& orbs() {
  static std::vector<Orb> o;
  return o;
}
}  // namespace fx11test

int32_t fx06_spawn(const Vec4& p, uint8_t code, uint16_t life) {
  fx11test::orbs().push_back({p, code, life, false});
  return 1;
}
int32_t fx06_spawn_hit(const Vec4& p, uint8_t code, uint16_t life) {
  fx11test::orbs().push_back({p, code, life, true});
  return 1;
}
