// The port's render commands travel in the display list like any other packet, so they run
// at their place among the frame's draws.
#include "class/c_system.h"
#include "emu/gs/gs_registers.h"
#include "sdk/packet_builder.h"

namespace {
constexpr uint32_t kRenderPacketBytes = 6 * 16;
}  // namespace

void PktQueueRenderCommand(uint32_t layer, uint32_t command, uint32_t a0, uint32_t a1,
                           uint32_t a2) {
  // The packet's space comes from the arena like any other, so a full arena refuses it (and
  // reports) instead of the packet running past the arena's end.
  auto* start = static_cast<uint32_t*>(sys_packet_alloc(kRenderPacketBytes));
  if (!start) return;
  PacketBuilder b;
  PktInit(&b, start);
  PktOpenDmaCnt(&b, 0);
  PktAddWord(&b, kVifFlushE);
  PktAddWord(&b, 0);
  PktOpenDirect(&b, 0);
  // PACKED, NREG 1 (A+D), EOP; the close counts the two A+D quadwords into NLOOP.
  PktOpenGifTag(&b, 0x8000, 1u << 28, gsreg::kAd, 0);
  PktAddAd(&b, gsreg::kRenderCommand, a0, command << 24);
  PktAddAd(&b, gsreg::kArgumentCarrier, a1, a2);
  PktCloseGifTag(&b);
  PktCloseDirect(&b);
  PktAlign(&b, 2, 0);
  auto* end_tag = reinterpret_cast<DmaTag*>(b.write);
  PktOpenDmaEnd(&b, 0);
  PktCloseDmaTag(&b);
  ot_link_chain(reinterpret_cast<DmaTag*>(start), end_tag, layer);
}
