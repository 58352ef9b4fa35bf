#pragma once
// The kind-0xcb part (the light bolt an enemy throws): its burst effect, asked for by the
// thrower at the bolt. (Not built yet: the requests are only recorded, see the pending list.)
#include <cstdint>
#include <vector>

#include "sdk/vu0_types.h"

struct EffectInstance;

// The bolt's burst at the point, sprayed around the second point's direction when there is one;
// the effect, or null.
EffectInstance* wpcb_effect_spawn(const Vec4& point, const Vec4* second, uint8_t mode);

struct WpcbEffectRequest {
  Vec4 point;
  bool second;
  uint8_t mode;
};
// The requests made so far (a stand-in's record that tests read and clear).
std::vector<WpcbEffectRequest>& wpcb_effect_requests();
