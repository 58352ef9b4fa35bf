// A model chain drawn through the main 2D list: its node names the chain, and a short chain
// behind it puts back the GS state the 2D drawing expects.
#include <cstring>

#include "class/c_prim_list.h"
#include "class/c_system.h"
#include "emu/dma/dma_channel.h"
#include "emu/memory/console_memory.h"

namespace {
constexpr uint32_t kNodeControl = 0x08080000;  // kind 2 (an external chain), one quadword
constexpr uint32_t kVifDirect4 = 0x50000004;
constexpr uint32_t kVifFlush = 0x11000000;
constexpr uint32_t kStateResetQw = 4;

void put(uint32_t* q, uint32_t w0, uint32_t w1, uint32_t w2, uint32_t w3) {
  q[0] = w0;
  q[1] = w1;
  q[2] = w2;
  q[3] = w3;
}
}  // namespace

void prim_state_reset_init(uint32_t* p) {
  put(p, 0x8003, 0x10000000, 0xE, 0);  // GIF tag NLOOP 3, EOP, A+D
  put(p + 4, 0x517fd, 0, 0x47, 0);     // TEST_1
  put(p + 8, 5, 0, 0x01, 0);           // RGBAQ
  put(p + 12, 0x360, 0, 0x14, 0);      // TEX1_1
}

void prim_list_insert_model(DmaTag* start, DmaTag* end, int32_t depth) {
  if (!start || !end || g_SysBlocks.state_reset == 0) return;
  auto* node = static_cast<uint32_t*>(sys_packet_alloc(16));
  auto* reset = static_cast<uint32_t*>(sys_packet_alloc(32));
  if (!node || !reset) return;
  const DmaTag ref = DmaTag{}
                         .with_id(DmaTagId::Ref)
                         .with_qwc(kStateResetQw)
                         .with_addr(g_SysBlocks.state_reset & 0x0fffffff)
                         .with_vif1(kVifDirect4);
  const DmaTag closing = DmaTag{}.with_id(DmaTagId::End).with_vif0(kVifFlush);
  std::memcpy(reset, &ref, 16);
  std::memcpy(reset + 4, &closing, 16);
  put(node, 0, kNodeControl, emu::to_addr(start), emu::to_addr(reset + 4));
  *end = DmaTag{}
             .with_id(DmaTagId::Next)
             .with_addr(emu::to_addr(reset))
             .with_vif0(end->vif0())
             .with_vif1(end->vif1());
  const int32_t bucket = depth < 0 ? 0 : depth >> 6;
  prim_list_insert(&g_PrimLists[kPrimListMain], node, uint32_t(bucket));
}
