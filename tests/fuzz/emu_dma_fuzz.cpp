// Random DMA chains, VIF code lists and GIF packets through the channel writes: no read or write
// may leave the emulated memories. The first byte picks the channel and mode; the rest is laid
// down in main memory where the chain starts, so tag addresses near it land inside it.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "emu/dma/dma_channel.h"
#include "emu/gif/gif.h"
#include "emu/gs/render_manager.h"
#include "emu/gs/texture_manager.h"
#include "emu/memory/console_memory.h"
#include "emu/vif/vif1.h"

namespace {

constexpr uint32_t kAt = 0x00100000;
constexpr uint32_t kArea = 0x00010000;

volatile uint32_t g_sink;

// Reads every byte it is told about, so that a wrong size shows up under AddressSanitizer.
uint32_t touch(uint32_t addr, uint64_t bytes) {
  if (bytes == 0) return 0;
  if (!emu::mem_range_ok(addr, bytes)) std::abort();
  const uint8_t* p = emu::to_ptr<uint8_t>(addr);
  uint32_t sum = 0;
  for (uint64_t i = 0; i < bytes; ++i) sum += p[i];
  return sum;
}

class SinkRender : public RenderManager {
 public:
  int RenderKickPrimitive(const GsVertex* list, int count, int) override {
    for (int i = 0; i < count; ++i) g_sink = g_sink + uint32_t(list[i].x);
    return 0;
  }
  void RenderBreakBatch() override {}
  void RenderTextureFlush() override {}
  int RenderRunMicroProgram(int) override {
    const VuCapture& c = EmuVu1().capture;
    g_sink = g_sink + c.list_count + c.at1_v3;
    if (c.list_count > kVuCaptureListSize) std::abort();
    return 0;
  }
  bool RenderFrameSkipped() const override { return false; }
  void RenderSetAntialias(bool) override {}
  void RenderDeviceCommand(uint32_t, uint32_t, uint32_t, uint32_t) override {}
};

class SinkTextures : public TextureManager {
 public:
  int TexCacheAdd(GsBitbltbuf, uint32_t, uint32_t, uint32_t data, uint32_t buffer_bytes,
                  uint32_t image_bytes, uint32_t, uint32_t, uint32_t copy_from) override {
    uint64_t reach = buffer_bytes > image_bytes ? buffer_bytes : image_bytes;
    g_sink = g_sink + touch(data, reach);
    if (copy_from) g_sink = g_sink + touch(copy_from, reach);
    return 0;
  }
  void TexVramCopy() override {}
  void TexVramScroll() override {}
  void TexCopyFrame() override {}
  void TexClear2(uint32_t, uint32_t, uint32_t) override {}
  void TexClear1(uint32_t, uint32_t) override {}
  void TexReleaseRange(uint32_t, uint32_t) override {}
};

SinkRender g_render;
SinkTextures g_textures;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  setenv("VDR3_HEADLESS", "1", 1);
  EmuInitMicroProgramTags();
  g_render_manager = &g_render;
  g_texture_manager = &g_textures;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const uint8_t mode = data[0];
  ++data;
  --size;
  if (size > kArea) size = kArea;
  uint8_t* area = emu::to_ptr<uint8_t>(kAt);
  // Behind the input one end tag, so that a walk running off the input stops there, then
  // empty memory, which a transfer's data reads as VIF NOPs: a whole area of end tags read as
  // data would be thousands of UNPACKs, each printing its debug lines.
  std::memset(area, 0, kArea + 16);
  const uint32_t end_tag = 0x70000000;
  std::memcpy(area + ((size + 15) & ~size_t(15)), &end_tag, 4);
  if (mode & 8) {
    // Chunks [quadwords, payload] linked by cnt tags and closed by an end tag, so that every
    // mutation stays a well-formed chain and only the VIF or GIF stream inside it changes.
    uint32_t at = 0;
    size_t in = 0;
    while (in < size && at + 32 <= kArea) {
      uint32_t qwc = data[in++];
      qwc = std::min<uint32_t>({qwc, uint32_t((size - in + 15) / 16), (kArea - at - 32) / 16});
      const uint32_t tag = 0x10000000 | qwc;
      std::memset(area + at, 0, 16);
      std::memcpy(area + at, &tag, 4);
      at += 16;
      const size_t n = std::min<size_t>(size - in, 16 * qwc);
      std::memcpy(area + at, data + in, n);
      in += n;
      at += 16 * qwc;
    }
    std::memset(area + at, 0, 16);
    std::memcpy(area + at, &end_tag, 4);
  } else {
    std::memcpy(area, data, size);
  }

  const int channel = (mode & 1) ? kEmuDmaGif : kEmuDmaVif1;
  EmuDmaChannel* c = EmuGetDmaChannel(channel);
  const uint32_t qwc = uint32_t((size + 15) / 16);
  if ((mode & 2) && !(mode & 8)) {
    c->madr.value = kAt;
    c->qwc.value = qwc;
    EmuDmaWriteChcr(c, 0x101);  // normal mode
  } else {
    c->tadr.value = kAt;
    c->qwc.value = 0;
    EmuDmaWriteChcr(c, (mode & 4) ? 0x1c5 : 0x105);  // chain mode, with or without TTE
  }
  return 0;
}
