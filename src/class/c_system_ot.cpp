// The ordering table: 32 layers of packet chains, each a run of DMA tags, sent as one chain.
#include "class/c_system.h"
#include "diag/dbg_output.h"
#include "emu/kernel/emu_kernel.h"

namespace {
constexpr uint32_t kIdMask = 0x70000000;
constexpr uint32_t kKeepQwcId = 0x2000ffff;     // QWC, and the ID's bit that next already has
constexpr uint32_t kKeepAllButId = 0x8fffffff;  // IRQ, PCE and QWC
constexpr uint32_t kChcrTableSend = 0x1c5;      // chain, from memory, TTE, TIE, start

bool layer_ok(uint32_t layer) {
  if (layer < kOtLayers) return true;
  DbgPrintf("ordering table: layer %u does not exist; chain not linked\n", layer);
  return false;
}

DmaTag* tail(uint32_t layer) { return emu::to_ptr<DmaTag>(g_System.ot_tail[layer]); }

uint32_t word0(const DmaTag* t) { return uint32_t(t->lo); }
void set_tag(DmaTag* t, uint32_t w0, uint32_t addr) { t->lo = uint64_t(addr) << 32 | w0; }
}  // namespace

DmaTag* ot_table(uint32_t n) { return g_System.ot ? g_System.ot->table[n & 1] : nullptr; }

void sys_dma_chain_init(DmaTag* tags, uint32_t n) {
  for (uint32_t i = 0; i < n; ++i) {
    tags[i] = DmaTag{};
    if (i + 1 < n)
      set_tag(&tags[i], kDmaNextTag, emu::to_addr(&tags[i + 1]));
    else
      set_tag(&tags[i], kDmaEndTag, 0);
  }
}

// The closing tag keeps its own QWC, not the slot's: a chain built by the packet builder closes
// with a tag that counts the data behind it, and slots hold none, so taking the slot's count would
// drop that data (or send whatever follows the tag for a slot that had some).
void sys_dma_chain_insert(DmaTag* slot, DmaTag* first, DmaTag* closing) {
  set_tag(closing, (word0(closing) & kKeepQwcId) | kDmaNextTag, slot->addr());
  set_tag(slot, (word0(slot) & kKeepAllButId) | kDmaNextTag, emu::to_addr(first));
  static_assert((kKeepAllButId & kIdMask) == 0);
}

void ot_clear_all() {
  if (!g_System.ot) return;
  sys_dma_chain_init(ot_table(0), kOtTags);
  sys_dma_chain_init(ot_table(1), kOtTags);
}

void ot_begin_frame(uint32_t n) {
  DmaTag* table = ot_table(n);
  if (!table) return;
  sys_dma_chain_init(table, kOtTags);
  for (uint32_t i = 0; i < kOtLayers; ++i) g_System.ot_tail[i] = emu::to_addr(&table[i]);
}

void ot_link_chain(DmaTag* first, DmaTag* closing, uint32_t layer) {
  if (!first || !closing || !layer_ok(layer) || !g_System.ot_tail[layer]) return;
  sys_dma_chain_insert(tail(layer), first, closing);
  g_System.ot_tail[layer] = emu::to_addr(closing);
}

void ot_link_chain_cur(DmaTag* first, DmaTag* closing, uint32_t layer) {
  ot_link_chain(first, closing, layer);
}

void ot_link_chain_front(DmaTag* first, DmaTag* closing, uint32_t layer) {
  if (!first || !closing || !layer_ok(layer) || !g_System.ot_tail[layer]) return;
  sys_dma_chain_insert(tail(layer), first, closing);
}

void sys_ot_send(uint32_t n) {
  DmaTag* table = ot_table(n);
  if (!table) return;
  EmuFlushCache(0);
  EmuDmaChannel* vif1 = EmuGetDmaChannel(kEmuDmaVif1);
  EmuDmaSync(vif1, 0);
  vif1->qwc.value = 0;
  vif1->tadr.value = emu::to_addr(table);
  EmuDmaWriteChcr(vif1, kChcrTableSend);
}
