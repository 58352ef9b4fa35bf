#pragma once
// The quadword writer the water files build their packets with.
#include <cstdint>
#include <cstring>

#include "emu/dma/dma_channel.h"
#include "emu/gs/gs_registers.h"
#include "emu/memory/console_memory.h"

namespace water {

struct QuadWriter {
  uint32_t* w;
  uint32_t addr() const { return emu::to_addr(w); }
  void word(uint32_t v) { *w++ = v; }
  void u64(uint64_t v) {
    std::memcpy(w, &v, 8);
    w += 2;
  }
  void words(uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
    const uint32_t q[4] = {a, b, c, d};
    std::memcpy(w, q, 16);
    w += 4;
  }
  void tag(const DmaTag& t) {
    u64(t.lo);
    u64(t.hi);
  }
  void gif(const GifTag& t) {
    t.store(w);
    w += 4;
  }
  void ad(uint8_t reg, uint64_t data) {
    GsAdItem{reg, data}.store(w);
    w += 4;
  }
  void floats(float a, float b, float c, float d) {
    const float v[4] = {a, b, c, d};
    std::memcpy(w, v, 16);
    w += 4;
  }
};

// A PACKED GIF tag of `items` A+D entries, EOP.
inline GifTag ad_list(uint32_t items) {
  return GifTag{}
      .with_nloop(items)
      .with_eop(true)
      .with_flg(GifFlg::Packed)
      .with_nreg(1)
      .with_reg(0, gsreg::kAd);
}

}  // namespace water
