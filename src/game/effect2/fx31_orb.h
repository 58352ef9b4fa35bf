#pragma once
// The light orb's record: its parameters, its heap block and the children it scatters.
#include <cstdint>

#include "game/effect/effect_core.h"
#include "game/effect/effect_draw.h"
#include "game/menu/scroll_layer_rect.h"

namespace fx31::orb {

inline constexpr uint32_t kPhase0 = 0, kPhase1 = 2, kPhase2 = 4, kPhase3 = 6, kPhase4 = 8,
                          kCounter = 10, kRadius = 12, kBowl = 16, kWidth = 20, kDisc = 24,
                          kBowlAlpha = 28, kDiscAlpha = 29, kFrameCounter = 30;
// The child mask lives in the work byte.
inline constexpr uint32_t kMaskByte = 2;
inline constexpr uint8_t kNoGlows = 1, kNoRays = 2, kNoSparkles = 4;
// Child bits of a frame.
inline constexpr uint32_t kGlowBit = 1, kRaysBit = 2, kSparkleBit = 4;

struct Block {
  DomeBuffer disc;
  UvRect rects[2];
  uint8_t pad[8];
};
static_assert(sizeof(Block) == 112);

inline Block* block(const EffectInstance* e) { return emu::to_ptr<Block>(e->buffer); }

}  // namespace fx31::orb

// The common set-up of both orb kinds; false (the orb ended) without its block.
bool fx31_orb_setup(EffectInstance* orb);
// The children the bits ask for that the orb's mask allows; the children's data entry.
uint8_t fx31_orb_children(EffectInstance* orb, uint32_t bits);
