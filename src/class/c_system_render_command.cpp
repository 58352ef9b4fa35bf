// The port's render commands travel in the display list like any other packet, so they run
// at their place among the frame's draws.
#include "class/c_system.h"
#include "emu/gs/gs_registers.h"
#include "emu/vif/vif1.h"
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
  PktAddWord(&b, VifCode::make(VifCmd::Flushe).raw);
  PktAddWord(&b, VifCode::make(VifCmd::Nop).raw);
  PktOpenDirect(&b, 0);
  // The close counts the two A+D quadwords into NLOOP.
  PktOpenGifTag(
      &b, GifTag{}.with_eop(true).with_flg(GifFlg::Packed).with_nreg(1).with_reg(0, gsreg::kAd));
  PktAddAd(&b,
           GsAdItem{gsreg::kRenderCommand, GsRenderCommand{}.with_command(command).with_p(a0).raw});
  PktAddAd(&b, GsAdItem{gsreg::kArgumentCarrier, GsArgumentCarrier{}.with_a1(a1).with_a2(a2).raw});
  PktCloseGifTag(&b);
  PktCloseDirect(&b);
  PktAlign(&b, 2, 0);
  auto* end_tag = reinterpret_cast<DmaTag*>(b.write);
  PktOpenDmaEnd(&b, 0);
  PktCloseDmaTag(&b);
  ot_link_chain(reinterpret_cast<DmaTag*>(start), end_tag, layer);
}
