// Settled states of an object's chains, taken on an event's camera cuts.
#include <cstring>

#include "class/c_pchain.h"
#include "class/c_settle.h"
#include "emu/memory/console_memory.h"

// Listed pairs share a group across classes, so cls 0 kind 1 and cls 3 kind 29 both read group C;
// an unlisted pair falls to the default.
uint8_t pchain_settle_group(uint8_t cls, uint8_t kind) {
  if ((cls == 0 && (kind == 0 || kind == 4)) || (cls == 1 && kind == 7) ||
      (cls == 3 && kind == 28) || (cls == 6 && kind == 166))
    return kSettleGroupA;
  if ((cls == 0 && kind == 1) || (cls == 3 && kind == 29)) return kSettleGroupC;
  if ((cls == 0 && kind == 2) || (cls == 1 && kind == 2) || (cls == 3 && kind == 30) ||
      (cls == 6 && kind == 176))
    return kSettleGroupD;
  return kSettleDefault;
}

void pchain_restore_settled(PointChain* chain) {
  // The lookup takes the chain count as one byte, so a count of 256 would wrap to 0; larger counts
  // leave here.
  if (chain == nullptr || chain->chain_count == 0 || chain->chain_count > 255) return;
  const uint8_t cls = chain->cls, kind = chain->kind;
  // The player-side costumes share their settled states.
  const bool any_variant =
      cls == 0 || (cls == 1 && kind == 7) || (cls == 3 && (kind == 28 || kind == 29));
  const PointChainHeader* h = emu::to_ptr<PointChainHeader>(chain->headers);
  // Each point needs a position and a velocity of 16 bytes each, so a chain of 5 points adds 160.
  uint32_t need = 0;
  for (uint32_t c = 0; c < chain->chain_count; ++c) need += 2 * h[c].count * sizeof(Vec4);
  uint32_t at = settle_find(pchain_settle_group(cls, kind), kSettleChainState, cls, kind,
                            any_variant ? -1 : chain->variant, uint8_t(chain->chain_count), need);
  if (at == 0) return;
  // The state is read as one run, each chain's positions and then its velocities, in header order;
  // both sizes come from the live headers.
  for (uint32_t c = 0; c < chain->chain_count; ++c) {
    const uint32_t bytes = h[c].count * sizeof(Vec4);
    std::memcpy(emu::to_ptr<uint8_t>(h[c].positions), emu::to_ptr<uint8_t>(at), bytes);
    at += bytes;
    std::memcpy(emu::to_ptr<uint8_t>(h[c].velocities), emu::to_ptr<uint8_t>(at), bytes);
    at += bytes;
  }
}
