/*
 * Queues each burst request in one shared list; spawning creates nothing here and returns null.
 */
#include "game/part/wpcb.h"

std::vector<WpcbEffectRequest>& wpcb_effect_requests() {
  static std::vector<WpcbEffectRequest> requests;
  return requests;
}

EffectInstance* wpcb_effect_spawn(const Vec4& point, const Vec4* second, uint8_t mode) {
  wpcb_effect_requests().push_back({point, second != nullptr, mode});
  return nullptr;
}
