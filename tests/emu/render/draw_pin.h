#pragma once
// One hash over every draw a recording device logged: call, type, counts, stride, vertex and
// index bytes. The pin tests compare it with the value the path gave before it was changed.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "emu/gif/gif.h"
#include "emu/render/gs_renderer.h"
#include "platform/gpu/recording_device.h"
#include "render_doubles.h"

namespace test {

inline uint64_t fnv(uint64_t h, const void* data, size_t n) {
  const auto* p = static_cast<const uint8_t*>(data);
  for (size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 0x100000001b3ull;
  return h;
}

inline uint64_t hash_draws(const std::vector<gpu::RecordedDraw>& draws) {
  uint64_t h = 0xcbf29ce484222325ull;
  for (const gpu::RecordedDraw& d : draws) {
    h = fnv(h, d.call.data(), d.call.size());
    h = fnv(h, &d.type, sizeof d.type);
    h = fnv(h, &d.primitive_count, sizeof d.primitive_count);
    h = fnv(h, &d.stride, sizeof d.stride);
    h = fnv(h, d.vertices.data(), d.vertices.size());
    h = fnv(h, d.indices.data(), d.indices.size() * 2);
  }
  return h;
}

// A frame begun on a 640x480 recording device, with a render manager on the device's own targets
// and the GS state reset; the device's log starts empty. ok() says whether it all was made.
struct RecordingFrame {
  RecordingFrame() {
    EmuGsReset();
    gpu::PresentParams p;
    p.back_buffer_width = 640;
    p.back_buffer_height = 480;
    device = gpu::create_recording_device(p);
    targets = std::make_unique<FrameOnlyTargets>(device.get());
    rm = CreateRenderManager(targets.get());
    made = rm && rm->OnDeviceCreated(device.get()) == 0;
    device->begin_scene();
    made = made && rm->RenderBeginFrame() == 0;
    device->clear_log();
  }
  bool ok() const { return made; }

  std::unique_ptr<gpu::RecordingDevice> device;
  std::unique_ptr<FrameOnlyTargets> targets;
  std::unique_ptr<GsRenderer> rm;
  bool made = false;
};

}  // namespace test
