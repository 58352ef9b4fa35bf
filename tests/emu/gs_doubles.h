#pragma once
// Recording stand-ins for the render manager, texture cache and vertex manager, and a writer that
// lays out chains and packets in console memory for the DMA, VIF and GIF tests.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "emu/dma/dma_channel.h"
#include "emu/gif/gif.h"
#include "emu/gs/render_manager.h"
#include "emu/gs/texture_manager.h"
#include "emu/gs/vertex_manager.h"
#include "emu/memory/console_memory.h"
#include "emu/vif/vif1.h"
#include "recording_vertex_manager.h"

namespace test {

struct Kick {
  std::vector<GsVertex> vertices;
  GsPrim prim;
  GsTex0 tex0_1;
  uint32_t current_rgba = 0;  // flat sprites take their colour from it at the hand-over
  uint64_t alpha_1 = 0;
};

class RecordingRenderManager : public RenderManager {
 public:
  std::vector<Kick> kicks;
  std::vector<std::string> events;  // in order: "kick", "break", "flush", "mscnt N", "aa 0/1", ...
  std::vector<VuCapture> captures;  // the capture as each micro-program draw saw it
  std::vector<std::vector<uint32_t>> device_commands;
  bool skipped = false;

  int RenderKickPrimitive(const GsVertex* list, int count, int mode) override {
    EXPECT_EQ(mode, 0);
    const GsRegisterFile& r = EmuGsRegisters();
    Kick k{std::vector<GsVertex>(list, list + count), r.prim, r.tex0[0], r.current_rgba,
           r.alpha[0].raw};
    kicks.push_back(k);
    events.push_back("kick");
    return skipped ? -1 : 0;
  }
  void RenderBreakBatch() override { events.push_back("break"); }
  void RenderTextureFlush() override { events.push_back("texflush"); }
  int RenderRunMicroProgram(int program) override {
    events.push_back("mscnt " + std::to_string(program));
    captures.push_back(EmuVu1().capture);
    return 0;
  }
  bool RenderFrameSkipped() const override { return skipped; }
  void RenderSetAntialias(bool on) override { events.push_back(on ? "aa 1" : "aa 0"); }
  void RenderDeviceCommand(uint32_t command, uint32_t p, uint32_t a1, uint32_t a2) override {
    device_commands.push_back({command, p, a1, a2});
  }
};

struct TexAdd {
  uint32_t bitbltbuf_lo, bitbltbuf_hi, rrw, rrh, data, buffer_bytes, image_bytes, key0, key1,
      copy_from;
};

class RecordingTextureManager : public TextureManager {
 public:
  std::vector<TexAdd> adds;
  std::vector<std::string> calls;

  int TexCacheAdd(GsBitbltbuf bitbltbuf, uint32_t rrw, uint32_t rrh, uint32_t data,
                  uint32_t buffer_bytes, uint32_t image_bytes, uint32_t key0, uint32_t key1,
                  uint32_t copy_from) override {
    // The cache reads the pixels in place: every byte it is told about must be readable.
    EXPECT_TRUE(emu::mem_range_ok(data, image_bytes));
    adds.push_back({bitbltbuf.lo(), bitbltbuf.hi(), rrw, rrh, data, buffer_bytes, image_bytes, key0,
                    key1, copy_from});
    return 0;
  }
  void TexVramCopy() override { calls.push_back("copy"); }
  void TexVramScroll() override { calls.push_back("scroll"); }
  void TexCopyFrame() override { calls.push_back("frame"); }
  void TexClear2(uint32_t a, uint32_t b, uint32_t block) override {
    calls.push_back("clear2 " + std::to_string(a) + " " + std::to_string(b) + " " +
                    std::to_string(block));
  }
  void TexClear1(uint32_t k0, uint32_t k1) override {
    calls.push_back("clear1 " + std::to_string(k0) + " " + std::to_string(k1));
  }
  void TexReleaseRange(uint32_t from, uint32_t to) override {
    calls.push_back("release " + std::to_string(from) + " " + std::to_string(to));
  }
};

// Writes 32-bit words, quadword-aligned blocks and 64-bit values at a console address.
class Writer {
 public:
  explicit Writer(uint32_t at) : at_(at) {}
  uint32_t here() const { return at_; }
  Writer& w32(uint32_t v) {
    std::memcpy(emu::to_ptr<uint8_t>(at_), &v, 4);
    at_ += 4;
    return *this;
  }
  Writer& w64(uint64_t v) { return w32(uint32_t(v)).w32(uint32_t(v >> 32)); }
  Writer& w128(uint64_t lo, uint64_t hi) { return w64(lo).w64(hi); }
  // An A+D item.
  Writer& ad(uint8_t reg, uint64_t data) {
    GsAdItem{reg, data}.store(emu::to_ptr<uint8_t>(at_));
    at_ += 16;
    return *this;
  }
  // regs: the descriptors, register 0 in the low nibble.
  Writer& gif_tag(uint32_t nloop, uint32_t flg, uint32_t nreg, uint64_t regs, bool pre = false,
                  uint32_t prim = 0, bool eop = true) {
    const GifTag tag = GifTag{0, regs}
                           .with_nloop(nloop)
                           .with_eop(eop)
                           .with_pre(pre)
                           .with_prim(prim)
                           .with_flg(GifFlg(flg))
                           .with_nreg(nreg);
    return w128(tag.lo, tag.hi);
  }
  Writer& dma_tag(DmaTagId id, uint32_t qwc, uint32_t addr, uint32_t vif0 = 0, uint32_t vif1 = 0) {
    const DmaTag tag =
        DmaTag{}.with_id(id).with_qwc(qwc).with_addr(addr).with_vif0(vif0).with_vif1(vif1);
    return w128(tag.lo, tag.hi);
  }
  Writer& pad_to_qw() {
    while (at_ % 16) w32(0);
    return *this;
  }

 private:
  uint32_t at_;
};

// Installs the recorders and resets the emulation; removes them again.
class GsFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    emu::mem_clear_all();
    EmuGsReset();
    EmuVu1Reset();
    g_render_manager = &render;
    g_texture_manager = &textures;
    g_vertex_manager = &vertices;
  }
  void TearDown() override {
    g_render_manager = nullptr;
    g_texture_manager = nullptr;
    g_vertex_manager = nullptr;
  }

  static constexpr uint32_t kBuf = 0x00100000;  // a free spot in main memory
  RecordingRenderManager render;
  RecordingTextureManager textures;
  RecordingVertexManager vertices;
};

inline float as_float(uint32_t w) {
  float f;
  std::memcpy(&f, &w, 4);
  return f;
}

}  // namespace test
