#include "sdk/packet_builder.h"

#include <cstring>

#include "diag/dbg_output.h"
#include "emu/memory/console_memory.h"
#include "emu/vif/vif1.h"

namespace {

constexpr const char* kModule = "sdk\\packet_builder";
constexpr int kLineBufferOutside = 20;

constexpr uint32_t kAddrNoSpaceBits = 0x60000000;  // bits 29-30 of a tag address

// A tag's ADDR: the address-space bits 29-30 dropped, except that a scratch-pad address (top
// nibble 7) keeps naming the scratch pad, where clearing them would land outside it.
uint32_t tag_address(uint32_t address) {
  if ((address >> 28) == 7) return emu::scratch_address(address);
  return address & ~kAddrNoSpaceBits;
}

// The console address of the cursor in words: the buffer lies in console memory, and alignment
// is the console's. Counted from the buffer's start, so a cursor at the very end of a region
// is still a valid place.
uint32_t word_index(const PacketBuilder* b) {
  // A host buffer (refused at PktInit) still gets its alignment from its own address.
  const uint32_t base = emu::is_console_ptr(b->base)
                            ? emu::to_addr(b->base) / 4
                            : uint32_t(reinterpret_cast<uintptr_t>(b->base) / 4);
  return base + uint32_t(b->write - b->base);
}

void pad_to(PacketBuilder* b, uint32_t words_mod, uint32_t want) {
  while ((word_index(b) & (words_mod - 1)) != want) *b->write++ = 0;
}

void put64(PacketBuilder* b, uint64_t v) {
  std::memcpy(b->write, &v, 8);
  b->write += 2;
}

uint64_t load64(const uint32_t* p) {
  uint64_t v;
  std::memcpy(&v, p, 8);
  return v;
}

void store64(uint32_t* p, uint64_t v) { std::memcpy(p, &v, 8); }

// flags are the caller's IRQ and PCE bits.
void open_dma(PacketBuilder* b, DmaTagId id, uint32_t address, uint32_t flags) {
  PktCloseDmaTag(b);
  b->dma_tag = b->write;
  put64(b, DmaTag{flags}.with_id(id).with_addr(address).lo);
  b->vif_code = nullptr;
}

}  // namespace

void PktInit(PacketBuilder* b, void* buffer) {
  // The channel walks the packet by console addresses: a packet in a host local or on the host
  // heap can never be sent (a local packet belongs in a ConsoleLocal).
  if (!buffer || !emu::is_console_ptr(buffer)) DbgReportOnce(kModule, kLineBufferOutside);
  b->base = static_cast<uint32_t*>(buffer);
  b->write = b->base;
  b->dma_tag = nullptr;
}

void PktReset(PacketBuilder* b) {
  b->write = b->base;
  b->dma_tag = nullptr;
}

uint32_t* PktCloseDmaTag(PacketBuilder* b) {
  pad_to(b, 4, 0);
  if (b->dma_tag) {
    uint32_t qwords = uint32_t(b->write - b->dma_tag) / 4 - 1;
    const DmaTag tag{load64(b->dma_tag)};
    store64(b->dma_tag, tag.with_qwc(tag.qwc() + qwords).lo);
  }
  b->dma_tag = nullptr;
  return b->write;
}

void PktOpenDmaCnt(PacketBuilder* b, uint32_t flags) { open_dma(b, DmaTagId::Cnt, 0, flags); }
void PktOpenDmaRet(PacketBuilder* b, uint32_t flags) { open_dma(b, DmaTagId::Ret, 0, flags); }
void PktOpenDmaEnd(PacketBuilder* b, uint32_t flags) { open_dma(b, DmaTagId::End, 0, flags); }

void PktOpenDmaNext(PacketBuilder* b, uint32_t address, uint32_t flags) {
  open_dma(b, DmaTagId::Next, tag_address(address), flags);
}

void PktOpenDmaCall(PacketBuilder* b, uint32_t address, uint32_t flags) {
  open_dma(b, DmaTagId::Call, tag_address(address), flags);
}

void PktAddDmaRef(PacketBuilder* b, uint32_t address, uint32_t qwc, uint32_t vif0, uint32_t vif1,
                  uint32_t flags) {
  PktCloseDmaTag(b);
  const DmaTag tag = DmaTag{flags}
                         .with_qwc(qwc)
                         .with_id(DmaTagId::Ref)
                         .with_addr(tag_address(address))
                         .with_vif0(vif0)
                         .with_vif1(vif1);
  put64(b, tag.lo);
  put64(b, tag.hi);
}

void PktOpenDirect(PacketBuilder* b, int32_t interrupt) {
  // The code is the last word of its quadword, so the GS data starts on the next one.
  pad_to(b, 4, 3);
  b->vif_code = b->write;
  *b->write++ = VifCode::make(VifCmd::Direct).with_irq(interrupt != 0).raw;
}

void PktCloseDirect(PacketBuilder* b) {
  if (b->vif_code) {
    const VifCode code{*b->vif_code};
    const uint32_t quadwords = uint32_t(b->write - (b->vif_code + 1)) / 4;
    *b->vif_code = code.with_immediate(code.immediate() + quadwords).raw;
  }
  b->vif_code = nullptr;
}

void PktOpenUnpack(PacketBuilder* b, uint32_t address, uint8_t command, uint32_t cycle_length,
                   uint32_t write_length) {
  const VifCode stcycl = VifCode::make(VifCmd::Stcycl).with_cl(cycle_length).with_wl(write_length);
  *b->write++ = stcycl.raw;
  b->vif_code = b->write;
  const VifCode unpack = VifCode{}.with_cmd(command).with_immediate(address);
  *b->write++ = unpack.raw;
  // CL and WL of 0 stand for 256.
  uint32_t cl = stcycl.cl() ? stcycl.cl() : 256;
  uint32_t wl = stcycl.wl() ? stcycl.wl() : 256;
  uint32_t bits = (32u >> unpack.vl()) * (unpack.vn() + 1);
  uint32_t unit_bits = bits;
  uint32_t rows = 1;
  if (wl > cl) {
    unit_bits = bits * cl;
    rows = wl;
  }
  b->unpack_info = (unit_bits & 0xffff) | rows << 16;
}

void PktCloseUnpack(PacketBuilder* b) {
  if (b->vif_code) {
    uint32_t words = uint32_t(b->write - (b->vif_code + 1));
    uint32_t unit_bits = b->unpack_info & 0xffff;
    uint32_t rows = b->unpack_info >> 16;
    uint32_t num = unit_bits ? words * 32 / unit_bits * rows : 0;
    const VifCode code{*b->vif_code};
    *b->vif_code = code.with_num(code.num() + num).raw;
  }
  b->vif_code = nullptr;
}

void PktOpenGifTag(PacketBuilder* b, uint32_t w0, uint32_t w1, uint32_t w2, uint32_t w3) {
  PktOpenGifTag(b, GifTag{uint64_t(w1) << 32 | w0, uint64_t(w3) << 32 | w2});
}

void PktOpenGifTag(PacketBuilder* b, const GifTag& tag) {
  b->gif_tag = b->write;
  tag.store(b->write);
  b->write += 4;
}

void PktCloseGifTag(PacketBuilder* b) {
  if (uint32_t* at = b->gif_tag) {
    const GifTag tag = GifTag::load(at);
    const uint32_t nreg = tag.nreg();
    uint64_t n = uint64_t(b->write - at) / 2 - 2;  // 64-bit words after the tag
    if (tag.flg() != GifFlg::Reglist) n /= 2;
    if (tag.flg() != GifFlg::Image) n = (n + nreg - 1) / nreg;
    tag.with_nloop(tag.nloop() + uint32_t(n)).store(at);
  }
  pad_to(b, 4, 0);
  b->gif_tag = nullptr;
}

void PktAlign(PacketBuilder* b, uint32_t n, uint32_t offset) {
  uint32_t mod = 1u << n;
  pad_to(b, mod, offset & (mod - 1));
}

void PktAddWord(PacketBuilder* b, uint32_t word) { *b->write++ = word; }
void PktAddWordAlt(PacketBuilder* b, uint32_t word) { *b->write++ = word; }

void PktAddQword(PacketBuilder* b, uint32_t w0, uint32_t w1, uint32_t w2, uint32_t w3) {
  *b->write++ = w0;
  *b->write++ = w1;
  *b->write++ = w2;
  *b->write++ = w3;
}

void PktAddQwords(PacketBuilder* b, const void* source, uint32_t n) {
  std::memcpy(b->write, source, size_t(n) * 16);
  b->write += size_t(n) * 4;
}

void PktAddAd(PacketBuilder* b, uint32_t reg, uint32_t data_low, uint32_t data_high) {
  PktAddAd(b, GsAdItem{uint8_t(reg), uint64_t(data_high) << 32 | data_low});
}

void PktAddAd(PacketBuilder* b, const GsAdItem& item) {
  item.store(b->write);
  b->write += 4;
}
