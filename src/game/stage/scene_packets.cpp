// The stage scene's chain pieces.
#include "game/stage/scene_packets.h"

#include "class/c_system.h"
#include "emu/vif/vif1.h"

namespace scene_packets {

namespace {
constexpr uint32_t kVuModeWord = 1022;
}

// On false the builder hasn't been initialised and must not be written to.
bool open(PacketBuilder* b, uint32_t bytes) {
  void* p = sys_packet_alloc(bytes);
  if (p == nullptr) return false;
  PktInit(b, p);
  return true;
}

void vif(PacketBuilder* b, uint32_t code0, uint32_t code1) {
  PktOpenDmaCnt(b, 0);
  PktAddWord(b, code0);
  PktAddWord(b, code1);
}

// The two zero words are VIF NOPs that fill the rest of the tag's quadword.
void call(PacketBuilder* b, uint32_t packet) {
  PktOpenDmaCall(b, packet, 0);
  PktAddWord(b, 0);
  PktAddWord(b, 0);
}

void ad(PacketBuilder* b, const GsAdItem* items, uint32_t n, uint32_t vif0) {
  PktOpenDmaCnt(b, 0);
  PktAddWord(b, vif0);
  PktOpenDirect(b, 0);
  PktOpenGifTag(
      b, GifTag{}.with_eop(true).with_flg(GifFlg::Packed).with_nreg(1).with_reg(0, gsreg::kAd));
  for (uint32_t i = 0; i < n; ++i) PktAddAd(b, items[i]);
  // The GIF tag lies inside the DIRECT, so it is closed first.
  PktCloseGifTag(b);
  PktCloseDirect(b);
}

void mode(PacketBuilder* b, uint32_t m) {
  PktOpenDmaCnt(b, 0);
  PktAddWord(b, VifCode::make(VifCmd::Stcycl).with_cl(4).with_wl(4).raw);
  PktAddWord(b, VifCode::unpack(VifFormat::V4_32, kVuModeWord).with_unpack_num(1).raw);
  // Only the first word of the quadword carries the mode; the other three are cleared.
  PktAddQword(b, m, 0, 0, 0);
}

void close(PacketBuilder* b, DmaTag** first, DmaTag** closing) {
  PktCloseDmaTag(b);
  *closing = reinterpret_cast<DmaTag*>(b->write);
  // The closing address is taken just before this tag is written. In a chain with no other
  // content, first and closing are the same tag.
  PktOpenDmaEnd(b, 0);
  PktCloseDmaTag(b);
  *first = reinterpret_cast<DmaTag*>(b->base);
}

}  // namespace scene_packets
