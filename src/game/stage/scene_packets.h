#pragma once
// The small pieces the stage scene writes its frame chains with, over the packet builder.
#include <cstdint>

#include "sdk/packet_builder.h"

namespace scene_packets {

// A chain of up to `bytes` from the frame packet arena; false when the arena is full.
bool open(PacketBuilder* b, uint32_t bytes);
// A cnt tag carrying two VIF codes and no data.
void vif(PacketBuilder* b, uint32_t code0, uint32_t code1 = 0);
// A call tag to a return-tagged packet.
void call(PacketBuilder* b, uint32_t packet);
// A cnt tag whose DIRECT sends one A+D GIF packet of the given registers; `vif0` is the VIF code
// before the DIRECT (a flush, or 0 for none).
void ad(PacketBuilder* b, const GsAdItem* items, uint32_t n, uint32_t vif0 = 0);
// The micro-program mode word to VU1 quadword 1022.
void mode(PacketBuilder* b, uint32_t mode);
// An end tag; the first and closing tags of the chain for linking.
void close(PacketBuilder* b, DmaTag** first, DmaTag** closing);

}  // namespace scene_packets
