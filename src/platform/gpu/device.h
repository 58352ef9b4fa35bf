#pragma once
// The gpu layer: a Direct3D 9-shaped device. One implementation draws with OpenGL 3.3 core
// (create_gpu), the other records calls for tests (recording_device.h).
//
// Ownership: create_* return the one owner of a resource. Surfaces of a texture belong to the
// texture and live as long as it does. The device never owns what is bound to it. One rule
// holds for every resource (textures with their level surfaces, surfaces, vertex and index
// buffers, declarations): when it is destroyed, every binding of it (device, state blocks,
// effect parameters) becomes null, and every ResourceWatcher of the device is told, so that a
// cache of what was last bound above this layer drops its pointer too and nothing dangles.
// Resources may outlive their device; they then do nothing.
//
// Orientation: row 0 of every surface is the top row of the picture, as in Direct3D; pitch is
// in bytes.
#include <cstddef>
#include <memory>
#include <span>
#include <string>
#include <type_traits>

#include "platform/gpu/gpu_types.h"

namespace gpu {

class Effect;
struct EffectDesc;

class Resource {
 public:
  virtual ~Resource() = default;
};

class Surface : public Resource {
 public:
  virtual SurfaceDesc desc() const = 0;
  // Only surfaces with memory (managed or system-memory pool) can be locked; null rect = whole.
  virtual HResult lock_rect(LockedRect* out, const Rect* rect, uint32_t flags) = 0;
  virtual HResult unlock_rect() = 0;
};

class Texture : public Resource {
 public:
  virtual uint32_t level_count() const = 0;
  virtual HResult level_desc(uint32_t level, SurfaceDesc* out) const = 0;
  // Null for a level that does not exist. The surface is the texture's.
  virtual Surface* surface_level(uint32_t level) = 0;
  virtual HResult lock_rect(uint32_t level, LockedRect* out, const Rect* rect, uint32_t flags) = 0;
  virtual HResult unlock_rect(uint32_t level) = 0;
};

class VertexBuffer : public Resource {
 public:
  virtual uint32_t length() const = 0;
  // size 0 locks to the end.
  virtual HResult lock(uint32_t offset, uint32_t size, void** out, uint32_t flags) = 0;
  virtual HResult unlock() = 0;
};

class IndexBuffer : public Resource {
 public:
  virtual uint32_t length() const = 0;
  virtual HResult lock(uint32_t offset, uint32_t size, void** out, uint32_t flags) = 0;
  virtual HResult unlock() = 0;
};

class VertexDeclaration : public Resource {
 public:
  virtual std::span<const VertexElement> elements() const = 0;
  // Bytes from the first element to the end of the last one (the stride of a packed vertex).
  virtual uint32_t size() const = 0;
};

// Told of each destruction of a resource of the device while the address is still that
// resource's: whoever keeps a pointer to something it set (a state cache, a pending draw)
// drops it here, before a later resource can take the same address.
class ResourceWatcher {
 public:
  virtual void resource_destroyed(const void* resource) = 0;

 protected:
  ~ResourceWatcher() = default;
};

// The watcher hears for as long as this lives; it may outlive the device.
class ResourceWatch {
 public:
  virtual ~ResourceWatch() = default;
};

// Captures and re-applies every device state: render, stage and sampler states, textures,
// vertex format or declaration, stream 0, indices, shaders and viewport (not render targets).
class StateBlock : public Resource {
 public:
  virtual HResult capture() = 0;
  virtual HResult apply() = 0;
};

// A vertex or pixel program of an effect, set on the device by the effect's passes.
class Shader {
 public:
  virtual ~Shader() = default;
  virtual const Effect* effect() const = 0;
  virtual int index() const = 0;
  virtual bool is_pixel() const = 0;
};

class Device {
 public:
  virtual ~Device() = default;

  // Lifecycle. OpenGL has no device loss: the cooperative level is always fine, and reset
  // rebuilds the back buffers and the automatic depth surface with the new parameters.
  virtual HResult test_cooperative_level() = 0;
  virtual HResult reset(const PresentParams& params) = 0;
  virtual const PresentParams& present_params() const = 0;
  virtual Caps caps() const = 0;
  virtual uint32_t available_texture_mem() const = 0;
  virtual HResult begin_scene() = 0;
  virtual HResult end_scene() = 0;
  virtual HResult clear(uint32_t rect_count, const Rect* rects, uint32_t flags, uint32_t color,
                        float z, uint32_t stencil) = 0;
  // Shows back buffer 0 in the window and keeps it as back buffer 1 (the previous frame). What
  // back buffer 0 holds afterwards is not kept: the next frame draws it anew.
  virtual HResult present() = 0;
  // Pixels the device has written other than by drawing (clears, colour fills, copies between
  // surfaces and the present's own), since it was made: divided by the back buffer's, the
  // full-screen passes a frame costs beside its draws. 0 where the device does not count.
  virtual uint64_t copied_pixels() const { return 0; }
  // Where present() puts back buffer 0 in the window: moved by (dx, dy) back-buffer pixels, black
  // where the move uncovers the window. The frame kept as back buffer 1 is not moved.
  virtual void set_shown_offset(int32_t dx, int32_t dy) = 0;
  virtual void shown_offset(int32_t* dx, int32_t* dy) const = 0;

  // Resources; null on failure or bad arguments. levels 0 makes the full chain.
  virtual std::unique_ptr<Texture> create_texture(uint32_t width, uint32_t height, uint32_t levels,
                                                  uint32_t usage, Format format, Pool pool) = 0;
  virtual std::unique_ptr<Surface> create_render_target(uint32_t width, uint32_t height,
                                                        Format format, uint32_t multisample,
                                                        uint32_t quality) = 0;
  virtual std::unique_ptr<Surface> create_depth_stencil_surface(uint32_t width, uint32_t height,
                                                                Format format, uint32_t multisample,
                                                                uint32_t quality, bool discard) = 0;
  // System-memory surfaces receive render-target pixels (get_render_target_data).
  virtual std::unique_ptr<Surface> create_offscreen_plain_surface(uint32_t width, uint32_t height,
                                                                  Format format, Pool pool) = 0;
  virtual std::unique_ptr<VertexBuffer> create_vertex_buffer(uint32_t length, uint32_t usage,
                                                             uint32_t fvf, Pool pool) = 0;
  virtual std::unique_ptr<IndexBuffer> create_index_buffer(uint32_t length, uint32_t usage,
                                                           Format format, Pool pool) = 0;
  virtual std::unique_ptr<VertexDeclaration> create_vertex_declaration(
      std::span<const VertexElement> elements) = 0;
  // A block of every state, captured at creation.
  virtual std::unique_ptr<StateBlock> create_state_block() = 0;
  // Null when the description is inconsistent or a program does not compile; errors (the
  // compiler's messages) go to *errors when given.
  virtual std::unique_ptr<Effect> create_effect(const EffectDesc& desc, std::string* errors) = 0;

  // The resource pointers given to watchers are the interface pointers (Texture*, Surface*,
  // VertexBuffer*, ...) as create_* and surface_level hand them out.
  virtual std::unique_ptr<ResourceWatch> watch_resources(ResourceWatcher* watcher) = 0;

  // Targets. Back buffer 0 is the one drawn into, 1 the previous presented frame.
  virtual Surface* get_back_buffer(uint32_t index) = 0;
  virtual Surface* get_render_target(uint32_t index) = 0;
  // Setting a target also sets the viewport to the whole target. Target 0 cannot be null.
  virtual HResult set_render_target(uint32_t index, Surface* surface) = 0;
  virtual Surface* get_depth_stencil_surface() = 0;
  virtual HResult set_depth_stencil_surface(Surface* surface) = 0;

  // Copies between render-target surfaces (texture levels of render-target textures, render
  // targets, back buffers); a multisampled source is resolved first. Null rects are whole.
  virtual HResult stretch_rect(Surface* src, const Rect* src_rect, Surface* dst,
                               const Rect* dst_rect, TexFilter filter) = 0;
  virtual HResult color_fill(Surface* surface, const Rect* rect, uint32_t color) = 0;
  // Reads a render target into a system-memory surface of the same size and format.
  virtual HResult get_render_target_data(Surface* render_target, Surface* dst) = 0;

  // States.
  virtual HResult set_render_state(RenderState state, uint32_t value) = 0;
  virtual uint32_t get_render_state(RenderState state) const = 0;
  virtual HResult set_texture_stage_state(uint32_t stage, TextureStageState state,
                                          uint32_t value) = 0;
  virtual uint32_t get_texture_stage_state(uint32_t stage, TextureStageState state) const = 0;
  virtual HResult set_sampler_state(uint32_t sampler, SamplerState state, uint32_t value) = 0;
  virtual uint32_t get_sampler_state(uint32_t sampler, SamplerState state) const = 0;
  virtual HResult set_texture(uint32_t stage, Texture* texture) = 0;
  virtual Texture* get_texture(uint32_t stage) const = 0;
  virtual HResult set_viewport(const Viewport& viewport) = 0;
  virtual Viewport get_viewport() const = 0;
  // A vertex format clears the declaration and the other way round.
  virtual HResult set_fvf(uint32_t fvf) = 0;
  virtual HResult set_vertex_declaration(VertexDeclaration* decl) = 0;
  virtual HResult set_stream_source(uint32_t stream, VertexBuffer* buffer, uint32_t offset,
                                    uint32_t stride) = 0;
  virtual HResult set_indices(IndexBuffer* buffer) = 0;
  // Null shaders draw with the fixed pipeline, which takes pre-transformed vertices only.
  virtual HResult set_vertex_shader(const Shader* shader) = 0;
  virtual HResult set_pixel_shader(const Shader* shader) = 0;

  // Draws (inside begin_scene / end_scene). The user-memory draws leave stream 0 and the
  // indices unset afterwards, as Direct3D does.
  virtual HResult draw_primitive(PrimitiveType type, uint32_t start_vertex,
                                 uint32_t prim_count) = 0;
  virtual HResult draw_indexed_primitive(PrimitiveType type, int32_t base_vertex,
                                         uint32_t min_index, uint32_t num_vertices,
                                         uint32_t start_index, uint32_t prim_count) = 0;
  virtual HResult draw_primitive_up(PrimitiveType type, uint32_t prim_count, const void* vertices,
                                    uint32_t stride) = 0;
  virtual HResult draw_indexed_primitive_up(PrimitiveType type, uint32_t min_index,
                                            uint32_t num_vertices, uint32_t prim_count,
                                            const void* indices, Format index_format,
                                            const void* vertices, uint32_t stride) = 0;

  // Typed convenience for the enum-valued states.
  template <typename E>
  HResult set_render_state(RenderState state,
                           E value) requires(!std::is_same_v<E, uint32_t> && std::is_enum_v<E>) {
    return set_render_state(state, uint32_t(value));
  }
};

// The adapter side (Direct3D's object): adapters, modes, caps, format checks, device creation.
class Gpu {
 public:
  virtual ~Gpu() = default;
  virtual uint32_t adapter_count() const = 0;
  virtual HResult adapter_identifier(uint32_t adapter, AdapterIdentifier* out) const = 0;
  virtual uint32_t adapter_mode_count(uint32_t adapter, Format format) const = 0;
  virtual HResult enum_adapter_modes(uint32_t adapter, Format format, uint32_t mode,
                                     DisplayMode* out) const = 0;
  virtual HResult adapter_display_mode(uint32_t adapter, DisplayMode* out) const = 0;
  virtual HResult device_caps(uint32_t adapter, DeviceType type, Caps* out) const = 0;
  virtual HResult check_device_format(uint32_t adapter, DeviceType type, Format adapter_format,
                                      uint32_t usage, ResourceType resource,
                                      Format format) const = 0;
  virtual HResult check_device_multisample_type(uint32_t adapter, DeviceType type, Format format,
                                                bool windowed, uint32_t samples,
                                                uint32_t* quality_levels) const = 0;
  // Video memory left for textures, in bytes.
  virtual uint32_t available_texture_mem() const = 0;
  virtual std::unique_ptr<Device> create_device(uint32_t adapter, DeviceType type,
                                                const PresentParams& params) = 0;
};

// Texture memory reported by the recording device.
inline constexpr uint32_t kDefaultTextureMemory = 256u << 20;

// Texture memory reported when the driver tells nothing (a hardware Mesa driver on an EGL
// context has no memory query). Direct3D 9 counts shared system memory in its figure, so on
// any machine that runs OpenGL 3.3 it is well above the 0x12800000 bytes the options menu asks
// before it offers its largest mode; a figure below that would hide a mode the machine can
// show. 1 GiB hides none, and whether 1600 x 1200 textures can be had is still decided by the
// maximum texture size the driver does tell.
inline constexpr uint32_t kUnknownTextureMemory = 1u << 30;

// Null when no OpenGL 3.3 core context can be had (no video driver, old GL).
std::unique_ptr<Gpu> create_gpu();

// Whether the OpenGL devices put pixels anywhere (on at first). Off, they take and check every
// call, keep every state and resource and answer as ever, but their draws, clears and copies
// write no pixel and the present shows nothing new: for long runs whose pictures nobody reads,
// which would otherwise spend most of their time in a software rasteriser. For the whole
// process, so that a device made anew (a reset, a changed mode) keeps it.
void set_rasterising(bool on);
bool rasterising();

}  // namespace gpu
