#include "sdk/packet_builder.h"

#include <cstring>

#include "emu/gs/gs_registers.h"
#include "emu/memory/console_memory.h"

namespace {

constexpr uint32_t kAddrNoSpaceBits = 0x60000000;  // bits 29-30 of a tag address
constexpr uint32_t kGifRegAd = 0xe;

uint32_t word_index(const uint32_t* p) { return uint32_t(reinterpret_cast<uintptr_t>(p) >> 2); }

void pad_to(PacketBuilder* b, uint32_t words_mod, uint32_t want) {
  while ((word_index(b->write) & (words_mod - 1)) != want) *b->write++ = 0;
}

void open_dma(PacketBuilder* b, DmaTagId id, uint32_t word1, uint32_t flags) {
  PktCloseDmaTag(b);
  b->dma_tag = b->write;
  *b->write++ = flags | (uint32_t(id) << kDmaIdShift);
  *b->write++ = word1;
  b->vif_code = nullptr;
}

}  // namespace

void PktInit(PacketBuilder* b, void* buffer) {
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
    b->dma_tag[0] += qwords;
  }
  b->dma_tag = nullptr;
  return b->write;
}

void PktOpenDmaCnt(PacketBuilder* b, uint32_t flags) { open_dma(b, DmaTagId::Cnt, 0, flags); }
void PktOpenDmaRet(PacketBuilder* b, uint32_t flags) { open_dma(b, DmaTagId::Ret, 0, flags); }
void PktOpenDmaEnd(PacketBuilder* b, uint32_t flags) { open_dma(b, DmaTagId::End, 0, flags); }

void PktOpenDmaNext(PacketBuilder* b, uint32_t address, uint32_t flags) {
  open_dma(b, DmaTagId::Next, address & ~kAddrNoSpaceBits, flags);
}

void PktOpenDmaCall(PacketBuilder* b, uint32_t address, uint32_t flags) {
  open_dma(b, DmaTagId::Call, address & ~kAddrNoSpaceBits, flags);
}

void PktAddDmaRef(PacketBuilder* b, uint32_t address, uint32_t qwc, uint32_t vif0, uint32_t vif1,
                  uint32_t flags) {
  PktCloseDmaTag(b);
  *b->write++ = qwc | flags | (uint32_t(DmaTagId::Ref) << kDmaIdShift);
  *b->write++ = address & ~kAddrNoSpaceBits;
  *b->write++ = vif0;
  *b->write++ = vif1;
}

void PktOpenDirect(PacketBuilder* b, int32_t interrupt) {
  // The code is the last word of its quadword, so the GS data starts on the next one.
  pad_to(b, 4, 3);
  b->vif_code = b->write;
  *b->write++ = interrupt ? kVifDirectIrq : kVifDirect;
}

void PktCloseDirect(PacketBuilder* b) {
  if (b->vif_code) *b->vif_code += uint32_t(b->write - (b->vif_code + 1)) / 4;
  b->vif_code = nullptr;
}

void PktOpenUnpack(PacketBuilder* b, uint32_t address, uint8_t command, uint32_t cycle_length,
                   uint32_t write_length) {
  *b->write++ = kVifStcycl | (write_length & 0xff) << 8 | (cycle_length & 0xff);
  b->vif_code = b->write;
  *b->write++ = uint32_t(command) << 24 | (address & 0xffff);
  uint32_t cl = (cycle_length & 0xff) ? (cycle_length & 0xff) : 256;
  uint32_t wl = (write_length & 0xff) ? (write_length & 0xff) : 256;
  uint32_t bits = (32u >> (command & 3)) * (((command >> 2) & 3) + 1);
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
    *b->vif_code += (num & 0xff) << 16;
  }
  b->vif_code = nullptr;
}

void PktOpenGifTag(PacketBuilder* b, uint32_t w0, uint32_t w1, uint32_t w2, uint32_t w3) {
  b->gif_tag = b->write;
  *b->write++ = w0;
  *b->write++ = w1;
  *b->write++ = w2;
  *b->write++ = w3;
}

void PktCloseGifTag(PacketBuilder* b) {
  if (uint32_t* tag = b->gif_tag) {
    GifFlg flg = GifFlg((tag[1] >> 26) & 3);
    uint32_t nreg = tag[1] >> 28;
    if (nreg == 0) nreg = 16;
    uint64_t n = uint64_t(b->write - tag) / 2 - 2;  // 64-bit words after the tag
    if (flg != GifFlg::Reglist) n /= 2;
    if (flg != GifFlg::Image) n = (n + nreg - 1) / nreg;
    uint64_t value = (uint64_t(tag[1]) << 32 | tag[0]) + n;
    tag[0] = uint32_t(value);
    tag[1] = uint32_t(value >> 32);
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
  PktAddQword(b, data_low, data_high, reg, 0);
}
