// libFuzzer target over the renderer as the GS and VIF interpreters reach it: micro-program
// draws built from the streams VIF1 captured (no prepared buffers, so every draw builds its
// vertices), GS primitives and the port's render commands from GIF packets, all on the real
// renderer over a recording device with the whole render-target table. Byte 0 picks the path
// (bit 0: a GIF packet, else a VIF1 code list) and the drawing state (bits 1-3: PRIM's type,
// bit 4: textured); the rest is laid down in main memory and processed.
#include <cstdint>
#include <cstring>
#include <memory>

#include "emu/gif/gif.h"
#include "emu/memory/console_memory.h"
#include "emu/render/gs_renderer.h"
#include "emu/render/render_doubles.h"
#include "emu/vif/vif1.h"
#include "support/recording_vertex_manager.h"

namespace {

constexpr uint32_t kAt = 0x00100000;
constexpr uint32_t kArea = 0x00010000;
constexpr uint32_t kWidth = 640, kHeight = 480;

std::unique_ptr<test::EffectRecordingDevice> g_device;
std::unique_ptr<test::TableTargets> g_targets;
std::unique_ptr<GsRenderer> g_rm;
test::FakeTextureCache g_cache;
test::RecordingVertexManager g_vertices;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  EmuInitMicroProgramTags();
  g_device = test::EffectRecordingDevice::create(kWidth, kHeight);
  if (!g_device) return 0;
  g_targets = std::make_unique<test::TableTargets>(g_device.get(), kWidth, kHeight);
  g_rm = CreateRenderManager(g_targets.get());
  if (!g_rm || g_rm->OnDeviceCreated(g_device.get()) < 0) g_rm.reset();
  g_render_manager = g_rm.get();
  g_texture_cache = &g_cache;
  g_texture_manager = &g_cache;
  g_vertex_manager = &g_vertices;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || !g_rm) return 0;
  const uint8_t mode = data[0];
  ++data;
  --size;
  if (size > kArea) size = kArea;
  EmuGsReset();
  EmuVu1Reset();
  GsRegisterFile& r = EmuGsRegisters();
  r.frame[0].raw = 0;
  r.prim.raw = uint64_t((mode >> 1) & 7) | uint64_t((mode >> 4) & 1) << 4;
  std::memset(emu::to_ptr<uint8_t>(kAt), 0, kArea + 16);
  std::memcpy(emu::to_ptr<uint8_t>(kAt), data, size);
  if (g_device->begin_scene() < 0 || g_rm->RenderBeginFrame() < 0) return 0;
  if (mode & 1)
    EmuGifProcess(kAt, uint32_t((size + 15) / 16));
  else
    EmuVif1Process(kAt, uint32_t((size + 3) / 4), 0, 0);
  g_rm->RenderEndFrame();
  g_device->end_scene();
  g_device->clear_log();
  g_device->committed.clear();
  g_device->copies.clear();
  g_device->fills.clear();
  g_vertices.calls.clear();
  return 0;
}
