#pragma once
// Words of the model's DMA packets, shared by the model's drawing files only. A tag's address
// word is stored with its top four bits cleared.
#include <cstdint>
#include <cstring>

#include "class/c_model.h"
#include "emu/memory/console_memory.h"

namespace model_words {

// DMA tag IDs (word 0, bits 28-30).
inline constexpr uint32_t kCnt = 0x10000000, kNext = 0x20000000, kRef = 0x30000000;
inline constexpr uint32_t kCall = 0x50000000, kRet = 0x60000000, kEnd = 0x70000000;
inline constexpr uint32_t kAddrMask = 0x0fffffff;
// VIF codes.
inline constexpr uint32_t kNop = 0, kFlushe = 0x10000000, kFlush = 0x11000000;
inline constexpr uint32_t kMscnt = 0x17000000, kStmask = 0x20000000;
inline constexpr uint32_t kStcycl44 = 0x01000404, kStcycl42 = 0x01000204, kStcycl41 = 0x01000104;
inline constexpr uint32_t kUnpackLights = 0x6c0803f8;  // V4-32, 8 quadwords to 0x3F8
inline constexpr uint32_t kUnpackConsts = 0x6c0003e8;  // V4-32 to 0x3E8, NUM in bits 16-23
inline constexpr uint32_t direct(uint32_t q) { return 0x50000000 | q; }
// GS registers written through A+D.
inline constexpr uint32_t kRegPrim = 0x00, kRegTex0 = 0x06, kRegClamp1 = 0x08, kRegFogcol = 0x3D;
inline constexpr uint32_t kRegTexa = 0x3B, kRegTexflush = 0x3F, kRegTest1 = 0x47;
inline constexpr uint32_t kRegAlpha1 = 0x42, kRegBitbltbuf = 0x50, kRegTrxpos = 0x51;
inline constexpr uint32_t kRegTrxreg = 0x52, kRegTrxdir = 0x53;
// Material packet: word indices and the PRIM bits the passes change.
inline constexpr int kMatAlphaWord = 8, kMatPrimWord = 12, kMatColourWord = 24;
inline constexpr uint32_t kPrimFog = 0x20, kPrimAbe = 0x40;

inline uint32_t* words(uint32_t addr) { return emu::to_ptr<uint32_t>(addr); }

inline void quad(uint32_t* q, uint32_t w0, uint32_t w1, uint32_t w2, uint32_t w3) {
  q[0] = w0;
  q[1] = w1;
  q[2] = w2;
  q[3] = w3;
}
inline void tag(uint32_t* q, uint32_t id, uint32_t qwc, uint32_t addr, uint32_t vif0,
                uint32_t vif1) {
  quad(q, id | qwc, addr & kAddrMask, vif0, vif1);
}
inline void set_addr(uint32_t* q, uint32_t addr) { q[1] = addr & kAddrMask; }
// GIF tag, NLOOP n, EOP, one A+D register.
inline void gif_ad(uint32_t* q, uint32_t nloop) { quad(q, 0x8000 | nloop, 0x10000000, 0xE, 0); }
inline void ad(uint32_t* q, uint64_t value, uint32_t reg) {
  quad(q, uint32_t(value), uint32_t(value >> 32), reg, 0);
}
inline uint32_t float_bits(float f) {
  uint32_t w;
  std::memcpy(&w, &f, 4);
  return w;
}
inline float bits_float(uint32_t w) {
  float f;
  std::memcpy(&f, &w, 4);
  return f;
}
// The 8 bytes of a micro-program symbol (its call tag) into q, words 2 and 3 left as given; a
// missing symbol gives zero words.
inline void copy_symbol(uint32_t* q, uint32_t symbol) {
  if (symbol == 0) {
    q[0] = q[1] = 0;
    return;
  }
  const uint32_t* s = words(symbol);
  q[0] = s[0];
  q[1] = s[1];
}

// Symbol address of a variant in a program table (console address, 0 = none).
inline uint32_t program_symbol(uint32_t table, uint32_t variant) {
  return table != 0 && variant < 17 ? words(table)[variant] : 0;
}

}  // namespace model_words

// The frame buffer whose chain is the model's current one (model_select_frame_buffer).
inline uint32_t model_current_buffer(const Model* model) {
  return model->cur_chain_start != 0 && model->cur_chain_start == model->buffer[1].chain_start;
}

// The installed view hooks (null when none).
const ModelViewHooks* model_view_hooks();
