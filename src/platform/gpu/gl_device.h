/*
 * Puts a Direct3D-style device on top of one shared OpenGL context. A reset builds the back
 * buffers first and the default states second, because those states point at the new surfaces.
 * Draws check their arguments against the state store and pass through prepare_draw before the
 * OpenGL call, while a clear needs only bind_targets. Fills and blits work on framebuffers of
 * their own, then bind fbo_ again and mark the applied states stale, since they change masks and
 * scissor directly. Surfaces set as targets are borrowed pointers, so forget has to drop them when
 * a resource goes away.
 */
#pragma once
// The OpenGL adapter and device. The adapter (gl_gpu.cpp) answers for the one context; the
// device keeps every state in the state store and pushes it to OpenGL at the next draw or clear
// (gl_device_state.cpp), makes and copies resources (gl_device_resources.cpp), draws
// (gl_device_draw.cpp) and lives, resets and presents (gl_device.cpp).
#include <array>
#include <map>
#include <memory>
#include <vector>

#include "platform/gpu/gl_internal.h"

namespace gpu::gl {

class GlGpu : public Gpu {
 public:
  explicit GlGpu(std::shared_ptr<Context> ctx) : ctx_(std::move(ctx)) {}
  uint32_t adapter_count() const override { return 1; }
  HResult adapter_identifier(uint32_t adapter, AdapterIdentifier* out) const override;
  uint32_t adapter_mode_count(uint32_t adapter, Format format) const override;
  HResult enum_adapter_modes(uint32_t adapter, Format format, uint32_t mode,
                             DisplayMode* out) const override;
  HResult adapter_display_mode(uint32_t adapter, DisplayMode* out) const override;
  HResult device_caps(uint32_t adapter, DeviceType type, Caps* out) const override;
  Caps caps() const;
  HResult check_device_format(uint32_t adapter, DeviceType type, Format adapter_format,
                              uint32_t use, ResourceType resource, Format format) const override;
  HResult check_device_multisample_type(uint32_t adapter, DeviceType type, Format format,
                                        bool windowed, uint32_t samples,
                                        uint32_t* quality) const override;
  uint32_t available_texture_mem() const override;
  std::unique_ptr<Device> create_device(uint32_t adapter, DeviceType type,
                                        const PresentParams& params) override;

 private:
  std::vector<DisplayMode> modes(uint32_t adapter, Format format) const;
  std::shared_ptr<Context> ctx_;
};

class GlDevice : public BasicDevice {
 public:
  GlDevice(std::shared_ptr<Context> ctx, GlGpu* gpu);
  ~GlDevice() override;

  // The device's life (gl_device.cpp).
  HResult test_cooperative_level() override { return kOk; }
  const PresentParams& present_params() const override { return params_; }
  Caps caps() const override { return caps_; }
  uint32_t available_texture_mem() const override { return texture_mem_; }
  HResult reset(const PresentParams& in) override;
  HResult begin_scene() override;
  HResult end_scene() override;
  HResult present() override;
  uint64_t copied_pixels() const override { return copied_pixels_; }
  void forget(const void* resource) override;

  // Targets (gl_device_state.cpp).
  Surface* get_back_buffer(uint32_t index) override {
    // Index 0 is the buffer being drawn and 1 the previous frame. The Surface objects stay put
    // over a present, which trades the storage inside them, so a pointer obtained here lasts until
    // the next reset.
    return index < 2 ? back_[index].get() : nullptr;
  }
  Surface* get_render_target(uint32_t index) override {
    return index < targets_.size() ? targets_[index] : nullptr;
  }
  HResult set_render_target(uint32_t index, Surface* surface) override;
  Surface* get_depth_stencil_surface() override { return depth_; }
  HResult set_depth_stencil_surface(Surface* surface) override;

  // Resources, their copies and reads (gl_device_resources.cpp).
  std::unique_ptr<Texture> create_texture(uint32_t width, uint32_t height, uint32_t levels,
                                          uint32_t use, Format format, Pool pool) override;
  std::unique_ptr<Surface> create_render_target(uint32_t width, uint32_t height, Format format,
                                                uint32_t multisample, uint32_t quality) override;
  std::unique_ptr<Surface> create_depth_stencil_surface(uint32_t width, uint32_t height,
                                                        Format format, uint32_t multisample,
                                                        uint32_t quality, bool discard) override;
  std::unique_ptr<Surface> create_offscreen_plain_surface(uint32_t width, uint32_t height,
                                                          Format format, Pool pool) override;
  std::unique_ptr<VertexBuffer> create_vertex_buffer(uint32_t length, uint32_t use, uint32_t fvf,
                                                     Pool pool) override;
  std::unique_ptr<IndexBuffer> create_index_buffer(uint32_t length, uint32_t use, Format format,
                                                   Pool pool) override;
  std::unique_ptr<Effect> create_effect(const EffectDesc& desc, std::string* errors) override;
  HResult stretch_rect(Surface* src, const Rect* src_rect, Surface* dst, const Rect* dst_rect,
                       TexFilter filter) override;
  HResult color_fill(Surface* surface, const Rect* rect, uint32_t color) override;
  HResult get_render_target_data(Surface* rt, Surface* dst) override;

  // Clears and draws (gl_device_draw.cpp).
  HResult clear(uint32_t count, const Rect* rects, uint32_t flags, uint32_t color, float z,
                uint32_t stencil) override;
  HResult draw_primitive(PrimitiveType type, uint32_t start, uint32_t prims) override;
  HResult draw_indexed_primitive(PrimitiveType type, int32_t base_vertex, uint32_t min_index,
                                 uint32_t num_vertices, uint32_t start_index,
                                 uint32_t prims) override;
  HResult draw_primitive_up(PrimitiveType type, uint32_t prims, const void* vertices,
                            uint32_t stride) override;
  HResult draw_indexed_primitive_up(PrimitiveType type, uint32_t min_index, uint32_t num_vertices,
                                    uint32_t prims, const void* indices, Format index_format,
                                    const void* vertices, uint32_t stride) override;

 private:
  // The surfaces last attached to fbo_ and whether OpenGL accepted the pair. Present empties it
  // because trading storage changes what lies behind the same Surface pointers, which the pointers
  // alone would not show; forget empties it so that no destroyed surface stays recorded.
  struct Bound {
    Surface* color = nullptr;
    Surface* depth = nullptr;
    bool complete = false;
  };

  // gl_device.cpp
  bool make_back_buffers(const PresentParams& p);
  // Must follow make_back_buffers: target 0, the depth surface and the viewport are taken from
  // what that call made.
  void reset_states(const PresentParams& p);

  // gl_device_state.cpp
  std::vector<VertexElement> elements() const;
  // Attaches render target 0 and the depth surface to our framebuffer; false when OpenGL cannot
  // draw into the combination.
  bool bind_targets();
  GLuint sampler(uint32_t stage);
  void apply_render_states();
  Program* fixed_program(bool flat);
  HResult select_program(const std::vector<VertexElement>& elems, Program** program,
                         const GlEffect** effect);
  void use_program(const Program& program);
  void set_fixed_uniforms(const Program& program);
  void bind_textures();
  HResult prepare_draw(GLuint vertex_buffer, uint32_t offset, uint32_t stride);

  // gl_device_resources.cpp
  std::unique_ptr<Surface> make_surface(uint32_t w, uint32_t h, Format format, uint32_t use,
                                        uint32_t samples, uint32_t quality);
  std::unique_ptr<Surface> resolve(Surface* src);
  void bind_read(Surface* s);
  void bind_draw(Surface* s);
  void blit(Surface* src, Surface* dst, const Rect& s, const Rect& d, GLenum filter);

  // gl_device_draw.cpp
  bool clear_allowed(uint32_t count, const Rect* rects, uint32_t flags) const;
  // Returns true when prepare_draw succeeded and the draw may go on; the streams are unset either
  // way.
  bool unset_user_streams(HResult r);
  bool stream_fits(uint32_t length, uint32_t vertices) const;

  // Declared ahead of the surfaces, so this share of the context is released after back_ and
  // auto_depth_ are destroyed.
  std::shared_ptr<Context> ctx_;
  Caps caps_;
  // Read once in the constructor, so later allocations do not change the reported figure.
  uint32_t texture_mem_ = 0;
  PresentParams params_;
  // Running total of pixels covered by clears, fills, blits and window presents. It grows by the
  // covered area even when rasterising() is false and the OpenGL call is skipped.
  uint64_t copied_pixels_ = 0;
  // The first may be multisampled; the second is made single-sample so that it can receive the
  // resolve in present.
  std::unique_ptr<Surface> back_[2];
  std::unique_ptr<Surface> auto_depth_;
  // Not owned. When forget removes the surface in slot 0, back buffer 0 takes its place; the other
  // slots simply become null.
  std::array<Surface*, 4> targets_{};
  // Not owned, and null when there is no depth surface, so it needs a test before use.
  Surface* depth_ = nullptr;
  Bound bound_;
  bool in_scene_ = false;
  // fbo_ carries the current targets, and the read and draw framebuffers serve copies, so a copy
  // does not disturb the attachments of fbo_.
  GLuint vao_ = 0, fbo_ = 0, fbo_read_ = 0, fbo_draw_ = 0, up_vertices_ = 0, up_indices_ = 0;
  // Sampler objects owned by the device. After deleting them the destructor also clears the
  // context's stage bindings, because OpenGL may hand the same names to a later device.
  std::map<uint32_t, GLuint> samplers_;
  struct StageSampler {
    uint32_t key = 0;
    GLuint name = 0;
  };
  std::array<StageSampler, kMaxStages> stage_samplers_{};
  Program fixed_[2];
  bool fixed_failed_ = false;
  std::array<uint32_t, kRenderStateCount> applied_{};
  // False means applied_ no longer describes OpenGL's real state. Code that sets masks or scissor
  // directly has to clear it, as clear, color_fill and blit do.
  bool applied_valid_ = false;
};

}  // namespace gpu::gl
