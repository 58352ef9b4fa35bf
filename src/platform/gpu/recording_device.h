#pragma once
// A device that draws nothing and logs what it is asked: every call as one line of text, and
// every draw with the state it was made in. For tests of batching and state mapping.
#include <memory>
#include <string>
#include <vector>

#include "platform/gpu/basic_device.h"

namespace gpu {

struct RecordedDraw {
  std::string call;  // "DrawPrimitive", "DrawIndexedPrimitive", "DrawPrimitiveUP", ...
  PrimitiveType type = PrimitiveType::TriangleList;
  uint32_t primitive_count = 0;
  uint32_t vertex_count = 0;  // vertices the primitives take (indices for indexed draws)
  uint32_t start_vertex = 0, start_index = 0, min_index = 0, num_vertices = 0, stride = 0;
  int32_t base_vertex = 0;
  DeviceStateValues state;  // render, stage and sampler states, textures, streams, shaders
  Surface* render_target = nullptr;
  Surface* depth = nullptr;
  int vertex_program = -1, pixel_program = -1;  // the effect's program indices, -1 for none
  std::vector<uint8_t> vertices;                // user-memory draws: the vertices handed over
  std::vector<uint16_t> indices;                // user-memory indexed draws: the indices
  uint32_t render_state(RenderState s) const { return state.render[uint32_t(s)]; }
};

// A StretchRect that the device accepted.
struct RecordedCopy {
  Surface* src = nullptr;
  Surface* dst = nullptr;
  TexFilter filter = TexFilter::None;
};

// Results a test makes a device give in place of its own, for the losses and failures the OpenGL
// device never has. kOk leaves the call as it is. Shared, so they reach every device a
// recording adapter makes.
struct DeviceFaults {
  HResult cooperative_level = kOk;  // what test_cooperative_level answers
  HResult reset = kOk;              // reset fails with this and changes nothing
  HResult present = kOk;            // present fails with this and shows nothing
};

class RecordingDevice : public BasicDevice {
 public:
  RecordingDevice(const PresentParams& params, const Caps& caps);

  const std::vector<std::string>& calls() const { return calls_; }
  const std::vector<RecordedDraw>& draws() const { return draws_; }
  const std::vector<RecordedCopy>& copies() const { return copies_; }
  uint32_t present_count() const { return presents_; }
  void clear_log() {
    calls_.clear();
    draws_.clear();
    copies_.clear();
  }

  void set_faults(std::shared_ptr<const DeviceFaults> faults) { faults_ = std::move(faults); }

  HResult test_cooperative_level() override;
  HResult reset(const PresentParams& params) override;
  const PresentParams& present_params() const override { return params_; }
  Caps caps() const override { return caps_; }
  uint32_t available_texture_mem() const override { return kDefaultTextureMemory; }
  HResult begin_scene() override;
  HResult end_scene() override;
  HResult clear(uint32_t rect_count, const Rect* rects, uint32_t flags, uint32_t color, float z,
                uint32_t stencil) override;
  HResult present() override;

  std::unique_ptr<Texture> create_texture(uint32_t width, uint32_t height, uint32_t levels,
                                          uint32_t usage, Format format, Pool pool) override;
  std::unique_ptr<Surface> create_render_target(uint32_t width, uint32_t height, Format format,
                                                uint32_t multisample, uint32_t quality) override;
  std::unique_ptr<Surface> create_depth_stencil_surface(uint32_t width, uint32_t height,
                                                        Format format, uint32_t multisample,
                                                        uint32_t quality, bool discard) override;
  std::unique_ptr<Surface> create_offscreen_plain_surface(uint32_t width, uint32_t height,
                                                          Format format, Pool pool) override;
  std::unique_ptr<VertexBuffer> create_vertex_buffer(uint32_t length, uint32_t usage, uint32_t fvf,
                                                     Pool pool) override;
  std::unique_ptr<IndexBuffer> create_index_buffer(uint32_t length, uint32_t usage, Format format,
                                                   Pool pool) override;
  std::unique_ptr<Effect> create_effect(const EffectDesc& desc, std::string* errors) override;

  Surface* get_back_buffer(uint32_t index) override;
  Surface* get_render_target(uint32_t index) override;
  HResult set_render_target(uint32_t index, Surface* surface) override;
  Surface* get_depth_stencil_surface() override { return depth_; }
  HResult set_depth_stencil_surface(Surface* surface) override;
  HResult stretch_rect(Surface* src, const Rect* src_rect, Surface* dst, const Rect* dst_rect,
                       TexFilter filter) override;
  HResult color_fill(Surface* surface, const Rect* rect, uint32_t color) override;
  HResult get_render_target_data(Surface* render_target, Surface* dst) override;

  HResult set_render_state(RenderState state, uint32_t value) override;
  HResult set_texture_stage_state(uint32_t stage, TextureStageState state, uint32_t value) override;
  HResult set_sampler_state(uint32_t sampler, SamplerState state, uint32_t value) override;
  HResult set_texture(uint32_t stage, Texture* texture) override;
  HResult set_fvf(uint32_t fvf) override;
  HResult set_vertex_declaration(VertexDeclaration* decl) override;
  HResult set_stream_source(uint32_t stream, VertexBuffer* buffer, uint32_t offset,
                            uint32_t stride) override;
  HResult set_indices(IndexBuffer* buffer) override;
  HResult set_vertex_shader(const Shader* shader) override;
  HResult set_pixel_shader(const Shader* shader) override;
  void apply_state(const DeviceStateValues& values) override;
  using Device::set_render_state;

  HResult draw_primitive(PrimitiveType type, uint32_t start_vertex, uint32_t prim_count) override;
  HResult draw_indexed_primitive(PrimitiveType type, int32_t base_vertex, uint32_t min_index,
                                 uint32_t num_vertices, uint32_t start_index,
                                 uint32_t prim_count) override;
  HResult draw_primitive_up(PrimitiveType type, uint32_t prim_count, const void* vertices,
                            uint32_t stride) override;
  HResult draw_indexed_primitive_up(PrimitiveType type, uint32_t min_index, uint32_t num_vertices,
                                    uint32_t prim_count, const void* indices, Format index_format,
                                    const void* vertices, uint32_t stride) override;

  void forget(const void* resource) override;

 private:
  void log(std::string line) { calls_.push_back(std::move(line)); }
  RecordedDraw& record(const char* call, PrimitiveType type, uint32_t prim_count);
  HResult check_draw(uint32_t prim_count) const;

  PresentParams params_;
  Caps caps_;
  std::unique_ptr<Surface> back_[2];
  std::unique_ptr<Surface> auto_depth_;
  std::array<Surface*, 4> targets_{};
  Surface* depth_ = nullptr;
  bool in_scene_ = false;
  uint32_t presents_ = 0;
  std::vector<std::string> calls_;
  std::vector<RecordedDraw> draws_;
  std::vector<RecordedCopy> copies_;
  std::shared_ptr<const DeviceFaults> faults_;
};

// The caps of a device that can do what the port asks (shader model 3, 4096 textures).
Caps recording_caps();
std::unique_ptr<RecordingDevice> create_recording_device(const PresentParams& params);

}  // namespace gpu
