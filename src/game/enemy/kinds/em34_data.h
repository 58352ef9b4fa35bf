#pragma once
// em34's hit-effect block: the points and lists, and the offset vectors its points on joints 0
// and 6 use.
#include <array>

#include "game/enemy/core/kind_hit_fx.h"
#include "sdk/vu0_types.h"

extern const KindFxSource Em34HitFx;
extern const Vec4 Em34FxOffsets[56];
