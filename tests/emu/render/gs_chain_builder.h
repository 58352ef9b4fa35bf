#pragma once
// Writes a VIF1 DMA chain of GIF packets into console memory, as the game's drawing lists lay
// them out: each packet behind a cnt tag whose VIF words are a NOP and a DIRECT of its size.
// Shared by the GS path's benchmark and the tests that pin what that path draws.
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <utility>

#include "emu/dma/dma_channel.h"
#include "emu/memory/console_memory.h"

namespace test {

class GsChainBuilder {
 public:
  explicit GsChainBuilder(uint32_t start) : start_(start), at_(start) {}
  uint32_t start() const { return start_; }
  uint32_t at() const { return at_; }
  uint32_t bytes() const { return at_ - start_; }

  // The VIF words of the packets that follow: 0x51 writes DIRECTHL instead of DIRECT.
  void direct_code(uint32_t cmd) { direct_ = cmd; }

  // A+D register writes as one PACKED packet.
  void ad(std::initializer_list<std::pair<uint8_t, uint64_t>> writes) {
    begin(1 + uint32_t(writes.size()));
    w64(uint64_t(writes.size()) | 1ull << 15 | 1ull << 60);  // EOP, PACKED, NREG 1
    w64(0xe);                                                // A+D
    for (auto [reg, value] : writes) {
      w64(value);
      w64(reg);
    }
  }
  // Textured sprites as one REGLIST packet of PRIM, TEX0_1, RGBAQ, UV, XYZF2, UV, XYZF2 loops:
  // sprite k of the packet is sprite i + k of the screen grid.
  void sprites(int i, int count, uint64_t tex0, uint32_t rgba = 0x80808080) {
    begin((7 * uint32_t(count) + 1) / 2 + 1);
    gif_sprites(i, count, tex0, rgba);
  }
  void sprite(int i, uint64_t tex0, uint32_t rgba = 0x80808080) { sprites(i, 1, tex0, rgba); }
  // A Gouraud triangle strip of vertices PACKED RGBAQ, XYZ2 pairs with PRIM in the tag.
  void strip(int s, int vertices = 12) {
    begin(1 + 2 * uint32_t(vertices));
    const uint64_t prim = 4 | 1u << 3;
    w64(uint64_t(vertices) | 1ull << 15 | 1ull << 46 | prim << 47 | 2ull << 60);
    w64(0x51);
    for (int v = 0; v < vertices; ++v) {
      w32(uint32_t(v * 8));
      w32(uint32_t(s));
      w32(0x80);
      w32(0x80);
      w32(0x8000 + uint32_t(v / 2) * 320 + uint32_t(s % 20) * 16);
      w32(0x8000 + uint32_t(v % 2) * 256 + uint32_t(s / 20 % 30) * 160);
      w32(uint32_t(1000 + s));
      w32(0);
    }
  }
  // A textured triangle strip with PRIM in the tag and PACKED UV, RGBAQ, XYZ2 loops.
  void uv_strip(int s, int vertices) {
    begin(1 + 3 * uint32_t(vertices));
    const uint64_t prim = 4 | 1u << 3 | 1u << 4 | 1u << 8;
    w64(uint64_t(vertices) | 1ull << 15 | 1ull << 46 | prim << 47 | 3ull << 60);
    w64(0x513);
    for (int v = 0; v < vertices; ++v) {
      w32(uint32_t(v * 64 + s));
      w32(uint32_t(v * 32));
      w32(0);
      w32(0);
      w32(uint32_t(v * 9));
      w32(uint32_t(s));
      w32(0x40);
      w32(0x80);
      w32(0x8000 + uint32_t(v / 2) * 320);
      w32(0x8000 + uint32_t(v % 2) * 256 + uint32_t(s) * 16);
      w32(uint32_t(2000 + s));
      w32(0);
    }
  }
  // One sprite packet whose VIF words are two NOPs and whose data starts with the DIRECT code:
  // the VIF reads it as a code list.
  void sprite_behind_code_list(int i, uint64_t tex0) {
    w32(6 | 1u << 28);  // cnt
    w32(0);
    w32(0);
    w32(0);
    w32(0);
    w32(0);
    w32(0);
    w32(direct_ << 24 | 5);
    gif_sprites(i, 1, tex0, 0x80808080);
  }
  // An UNPACK of qwc quadwords of V4_32 data to VU1 quadword vu_qw under CL = WL = 4: the tag's
  // VIF words are the STCYCL and the UNPACK, its data the bytes.
  void unpack(uint32_t vu_qw, const uint8_t* bytes, uint32_t qwc) {
    w32(qwc | 1u << 28);
    w32(0);
    w32(0x01000404);
    w32(0x6cu << 24 | (qwc & 0xff) << 16 | vu_qw);
    for (uint32_t i = 0; i < qwc * 16; i += 4) {
      uint32_t v;
      std::memcpy(&v, bytes + i, 4);
      w32(v);
    }
  }
  // A next tag to addr, which the chain goes on from.
  void next(uint32_t addr) {
    w32(2u << 28);
    w32(addr);
    w32(0);
    w32(0);
    at_ = addr;
  }
  void end() {
    w32(7u << 28);
    w32(0);
    w32(0);
    w32(0);
  }

 private:
  uint32_t start_, at_;
  uint32_t direct_ = 0x50;

  void gif_sprites(int i, int count, uint64_t tex0, uint32_t rgba) {
    const uint32_t items = 7 * uint32_t(count);
    w64(uint64_t(count) | 1ull << 15 | 1ull << 58 | 7ull << 60);
    w64(0x4343160);
    for (int k = 0; k < count; ++k) {
      const int n = i + k;
      const uint64_t x = 0x8000 + uint64_t(n % 600) * 16, y = 0x8000 + uint64_t(n / 600 % 440) * 16;
      w64(6 | 1u << 4 | 1u << 8);  // sprite, textured, UV
      w64(tex0);
      w64(rgba);
      w64(uint64_t(n % 64) * 16 | uint64_t(n % 32) * 16 << 16);
      w64(x | y << 16 | uint64_t(n) << 32);
      w64((n % 64 + 16) << 4 | uint64_t((n % 32 + 16) << 4) << 16);
      w64((x + 256) | (y + 256) << 16 | uint64_t(n) << 32);
    }
    if (items % 2) w64(0);
  }
  void begin(uint32_t qwc) {
    w32(qwc | 1u << 28);  // cnt
    w32(0);
    w32(0);
    w32(direct_ << 24 | qwc);
  }
  void patch32(uint32_t addr, uint32_t v) { std::memcpy(emu::to_ptr<uint8_t>(addr), &v, 4); }
  void w32(uint32_t v) {
    patch32(at_, v);
    at_ += 4;
  }
  void w64(uint64_t v) {
    w32(uint32_t(v));
    w32(uint32_t(v >> 32));
  }
};

// A 256x256 PSMCT32 texture with TCC, at one of four places.
inline uint64_t chain_tex0(int n) {
  const uint64_t tbp = 0x1000 + uint64_t(n % 4) * 0x400;
  return tbp | 4ull << 14 | 8ull << 26 | 8ull << 30 | 1ull << 34;
}

// Starts VIF1's chain mode with tag transfer at the chain's start.
inline void walk_vif1_chain(uint32_t start) {
  EmuDmaChannel* ch = EmuGetDmaChannel(kEmuDmaVif1);
  ch->tadr.value = start;
  ch->qwc.value = 0;
  EmuDmaWriteChcr(ch, 0x1c5);
}

}  // namespace test
