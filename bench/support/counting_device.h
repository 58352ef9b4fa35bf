#pragma once
// A device for benchmarks of the GS path: it keeps the device's state as the recording device
// does but logs nothing, and only counts the draws it is handed; and the render manager over it,
// drawing into the frame's target only.
#include <time.h>

#include <cstdint>
#include <memory>

#include "../../tests/emu/render/render_doubles.h"
#include "emu/render/gs_renderer.h"
#include "platform/gpu/recording_device.h"

namespace bench {

// Keeps the device's state like the recording device but logs nothing: draws are counted.
class CountingDevice : public gpu::RecordingDevice {
 public:
  using RecordingDevice::RecordingDevice;
  uint64_t draws = 0, primitives = 0;

  gpu::HResult set_render_state(gpu::RenderState s, uint32_t v) override {
    return BasicDevice::set_render_state(s, v);
  }
  gpu::HResult set_texture_stage_state(uint32_t t, gpu::TextureStageState s, uint32_t v) override {
    return BasicDevice::set_texture_stage_state(t, s, v);
  }
  gpu::HResult set_sampler_state(uint32_t t, gpu::SamplerState s, uint32_t v) override {
    return BasicDevice::set_sampler_state(t, s, v);
  }
  gpu::HResult set_texture(uint32_t stage, gpu::Texture* t) override {
    return BasicDevice::set_texture(stage, t);
  }
  gpu::HResult set_fvf(uint32_t fvf) override { return BasicDevice::set_fvf(fvf); }
  gpu::HResult set_vertex_declaration(gpu::VertexDeclaration* d) override {
    return BasicDevice::set_vertex_declaration(d);
  }
  gpu::HResult set_stream_source(uint32_t s, gpu::VertexBuffer* b, uint32_t o,
                                 uint32_t stride) override {
    return BasicDevice::set_stream_source(s, b, o, stride);
  }
  gpu::HResult set_indices(gpu::IndexBuffer* b) override { return BasicDevice::set_indices(b); }
  gpu::HResult set_vertex_shader(const gpu::Shader* s) override {
    return BasicDevice::set_vertex_shader(s);
  }
  gpu::HResult set_pixel_shader(const gpu::Shader* s) override {
    return BasicDevice::set_pixel_shader(s);
  }
  void apply_state(const gpu::DeviceStateValues& v) override { BasicDevice::apply_state(v); }
  // The calls without a state-only form (targets, depth) are logged by the recording device;
  // each frame starts with an empty log, so a long run does not grow it without end.
  gpu::HResult begin_scene() override {
    clear_log();
    return RecordingDevice::begin_scene();
  }
  gpu::HResult draw_primitive(gpu::PrimitiveType, uint32_t, uint32_t prims) override {
    return count(prims);
  }
  gpu::HResult draw_indexed_primitive(gpu::PrimitiveType, int32_t, uint32_t, uint32_t, uint32_t,
                                      uint32_t prims) override {
    return count(prims);
  }
  gpu::HResult draw_primitive_up(gpu::PrimitiveType, uint32_t prims, const void*,
                                 uint32_t) override {
    return count(prims);
  }
  gpu::HResult draw_indexed_primitive_up(gpu::PrimitiveType, uint32_t, uint32_t, uint32_t prims,
                                         const void*, gpu::Format, const void*, uint32_t) override {
    return count(prims);
  }

 private:
  gpu::HResult count(uint32_t prims) {
    ++draws;
    primitives += prims;
    return gpu::kOk;
  }
};

// The counting device of width x height and a render manager on it, made the current one.
struct CountingRig {
  std::unique_ptr<CountingDevice> device;
  std::unique_ptr<test::FrameOnlyTargets> targets;
  std::unique_ptr<GsRenderer> rm;

  // Null when made, else what failed.
  const char* open(uint32_t width, uint32_t height) {
    gpu::PresentParams params;
    params.back_buffer_width = width;
    params.back_buffer_height = height;
    device = std::make_unique<CountingDevice>(params, gpu::recording_caps());
    if (gpu::failed(device->reset(params))) return "device not made";
    targets = std::make_unique<test::FrameOnlyTargets>(device.get());
    rm = CreateRenderManager(targets.get());
    if (!rm || rm->OnDeviceCreated(device.get()) != 0) return "render manager not created";
    g_render_manager = rm.get();
    return nullptr;
  }
  ~CountingRig() {
    if (g_render_manager == rm.get()) g_render_manager = nullptr;
  }
};

// This thread's CPU time: the machine is shared, so waiting for a core is no part of the cost.
inline double thread_cpu_seconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

}  // namespace bench
