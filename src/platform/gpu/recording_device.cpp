/*
 * Checks each request the way a real device would, keeps the resulting state, and writes down what
 * was accepted instead of drawing. State setters go through BasicDevice first and are logged when
 * it accepts them; draw calls pass check_draw, and record then copies the current state into a new
 * RecordedDraw that the caller completes. Resources live in plain memory and share one registry.
 * reset builds the back buffers and the default state, so it has to succeed before the device is
 * used. Targets and depth are held as plain pointers, which forget clears when a resource goes
 * away.
 */
#include "platform/gpu/recording_device.h"

#include <cstring>

namespace gpu {
namespace {

// A vertex or index buffer in memory: the two interfaces are the same.
template <typename Interface>
class MemBufferOf : public Interface {
 public:
  // Tracked gets the address of the Interface part, the same pointer type that callers pass to the
  // device.
  MemBufferOf(std::shared_ptr<Registry> registry, uint32_t length)
      : tracked_(std::move(registry), static_cast<const Interface*>(this)), buffer_(length) {}
  uint32_t length() const override { return buffer_.length(); }
  // The lock flags are dropped, so the kind of lock asked for makes no difference to the result.
  HResult lock(uint32_t offset, uint32_t size, void** out, uint32_t) override {
    return buffer_.lock(offset, size, out);
  }
  HResult unlock() override { return buffer_.unlock(); }

 private:
  Tracked tracked_;
  MemBuffer buffer_;
};
using MemVertexBuffer = MemBufferOf<VertexBuffer>;
using MemIndexBuffer = MemBufferOf<IndexBuffer>;

class RecordingTexture : public MemTexture {
 public:
  using MemTexture::MemTexture;
  // Gives create_texture a way to run make_surfaces once the object is fully constructed.
  void init() { make_surfaces(); }
};

std::string str(uint32_t v) { return std::to_string(v); }
std::string set(const void* p) { return p ? "set" : "null"; }

}  // namespace

// Also the default caps of a RecordingAdapter. The texture limits are enforced by create_texture:
// a side of 4096 passes, 4097 gives null.
Caps recording_caps() {
  Caps c;
  c.vertex_shader_version = shader_version(3, 0);
  c.pixel_shader_version = shader_version(3, 0);
  c.max_texture_width = c.max_texture_height = 4096;
  c.hw_transform_and_light = true;
  c.pure_device = true;
  return c;
}

// Returns null if reset refuses the parameters, for example a back buffer with a zero side. The
// log is cleared because reset writes a line itself, and a test should start with an empty one. No
// faults are attached here; set_faults does that.
std::unique_ptr<RecordingDevice> create_recording_device(const PresentParams& params) {
  auto d = std::make_unique<RecordingDevice>(params, recording_caps());
  if (failed(d->reset(params))) return nullptr;
  d->clear_log();
  return d;
}

// Only stores the values. The back buffers, bound targets and default state do not exist until
// reset has run.
RecordingDevice::RecordingDevice(const PresentParams& params, const Caps& caps)
    : params_(params), caps_(caps) {}

HResult RecordingDevice::test_cooperative_level() {
  return faults_ ? faults_->cooperative_level : kOk;
}

// A failure leaves the surfaces, state and scene flag as they were, since both checks come before
// the first assignment. On success everything bound before is dropped, including an open scene.
HResult RecordingDevice::reset(const PresentParams& p) {
  // A forced failure is logged, while the zero size below is refused without a line.
  if (faults_ && failed(faults_->reset)) {
    log("Reset failed");
    return faults_->reset;
  }
  if (p.back_buffer_width == 0 || p.back_buffer_height == 0) return kInvalidCall;
  params_ = p;
  SurfaceDesc d;
  d.format = p.back_buffer_format;
  d.usage = usage::kRenderTarget;
  d.width = p.back_buffer_width;
  d.height = p.back_buffer_height;
  d.multisample = p.multisample;
  back_[0] = std::make_unique<MemSurface>(registry_, d, false);
  // Only the first back buffer takes the requested multisampling; the second has none.
  d.multisample = 0;
  back_[1] = std::make_unique<MemSurface>(registry_, d, false);
  // The old depth surface goes even when the new parameters ask for none, and the default state
  // below depends on whether one exists.
  auto_depth_.reset();
  if (p.enable_auto_depth_stencil) {
    d.format = p.auto_depth_stencil_format;
    d.usage = usage::kDepthStencil;
    // The depth surface has to match the multisampling of back buffer 0, with which it is used, so
    // the value zeroed above is set again.
    d.multisample = p.multisample;
    auto_depth_ = std::make_unique<MemSurface>(registry_, d, false);
  }
  state_ = DeviceStateValues::defaults(auto_depth_ != nullptr);
  state_.viewport = {0, 0, p.back_buffer_width, p.back_buffer_height, 0.0f, 1.0f};
  // The back buffers were just replaced, so all four slots are emptied and slot 0 is pointed at
  // the new one. Old pointers must not survive this step.
  targets_ = {};
  targets_[0] = back_[0].get();
  depth_ = auto_depth_.get();
  in_scene_ = false;
  log("Reset " + str(p.back_buffer_width) + "x" + str(p.back_buffer_height));
  return kOk;
}

HResult RecordingDevice::begin_scene() {
  // Scenes do not nest: a second begin without an end is refused and leaves no line.
  if (in_scene_) return kInvalidCall;
  in_scene_ = true;
  log("BeginScene");
  return kOk;
}

HResult RecordingDevice::end_scene() {
  if (!in_scene_) return kInvalidCall;
  in_scene_ = false;
  log("EndScene");
  return kOk;
}

// Rectangles are checked only for a null pointer with a nonzero count, and just their count is
// logged. A clear with flags 1, colour ff000000, z 1 and stencil 0 over the whole target gives
// "Clear 0 1 ff000000 1 0".
HResult RecordingDevice::clear(uint32_t count, const Rect* rects, uint32_t flags, uint32_t color,
                               float z, uint32_t stencil) {
  if ((count > 0 && !rects) || (flags & 7) == 0) return kInvalidCall;
  // Clearing depth or stencil needs a bound depth surface, so this fails after
  // set_depth_stencil_surface(nullptr).
  if ((flags & (clear::kZBuffer | clear::kStencil)) && !depth_) return kInvalidCall;
  char text[96];
  std::snprintf(text, sizeof text, "Clear %u %u %08x %g %u", count, flags, color, double(z),
                stencil);
  log(text);
  return kOk;
}

// A forced failure is logged but not counted. The count runs on over clear_log, which empties only
// the three lists.
HResult RecordingDevice::present() {
  if (faults_ && failed(faults_->present)) {
    log("Present failed");
    return faults_->present;
  }
  ++presents_;
  log("Present");
  return kOk;
}

std::unique_ptr<Texture> RecordingDevice::create_texture(uint32_t width, uint32_t height,
                                                         uint32_t levels, uint32_t use,
                                                         Format format, Pool pool) {
  // A format for which one pixel has no row size is refused, as are depth and index formats. Zero
  // levels pass this check and go on to the texture as they are.
  if (width == 0 || height == 0 || width > caps_.max_texture_width ||
      height > caps_.max_texture_height || format_row_bytes(format, 1) == 0 ||
      format_is_depth(format) || format == Format::Index16 ||
      levels > MemTexture::full_chain(width, height))
    return nullptr;
  // Render targets may live only in the default pool, as in Direct3D 9.
  if ((use & usage::kRenderTarget) && pool != Pool::Default) return nullptr;
  auto t = std::make_unique<RecordingTexture>(registry_, width, height, levels, use, format, pool);
  t->init();
  log("CreateTexture " + str(width) + "x" + str(height) + " " + format_name(format));
  return t;
}

// Unlike textures and buffers, the surfaces made here and in the next two methods add no line to
// the log. The size is not held against the texture limits, and the multisample values are only
// stored in the description.
std::unique_ptr<Surface> RecordingDevice::create_render_target(uint32_t width, uint32_t height,
                                                               Format format, uint32_t ms,
                                                               uint32_t quality) {
  if (width == 0 || height == 0 || format_channel_bits(format) == 0) return nullptr;
  SurfaceDesc d;
  d.format = format;
  d.usage = usage::kRenderTarget;
  d.width = width;
  d.height = height;
  d.multisample = ms;
  d.multisample_quality = quality;
  return std::make_unique<MemSurface>(registry_, d, false);
}

std::unique_ptr<Surface> RecordingDevice::create_depth_stencil_surface(uint32_t width,
                                                                       uint32_t height,
                                                                       Format format, uint32_t ms,
                                                                       uint32_t quality, bool) {
  if (width == 0 || height == 0 || !format_is_depth(format)) return nullptr;
  SurfaceDesc d;
  d.format = format;
  d.usage = usage::kDepthStencil;
  d.width = width;
  d.height = height;
  d.multisample = ms;
  d.multisample_quality = quality;
  return std::make_unique<MemSurface>(registry_, d, false);
}

std::unique_ptr<Surface> RecordingDevice::create_offscreen_plain_surface(uint32_t width,
                                                                         uint32_t height,
                                                                         Format format, Pool pool) {
  // Only system memory is accepted, which is also the pool get_render_target_data requires of its
  // destination.
  if (width == 0 || height == 0 || pool != Pool::SystemMem || format_channel_bits(format) == 0)
    return nullptr;
  SurfaceDesc d;
  d.format = format;
  d.pool = pool;
  d.width = width;
  d.height = height;
  return std::make_unique<MemSurface>(registry_, d, true);
}

// Usage, vertex format and pool are ignored; only the length matters, and zero is refused.
std::unique_ptr<VertexBuffer> RecordingDevice::create_vertex_buffer(uint32_t length, uint32_t,
                                                                    uint32_t, Pool) {
  if (length == 0) return nullptr;
  log("CreateVertexBuffer " + str(length));
  return std::make_unique<MemVertexBuffer>(registry_, length);
}

std::unique_ptr<IndexBuffer> RecordingDevice::create_index_buffer(uint32_t length, uint32_t,
                                                                  Format format, Pool) {
  // Only 16-bit indices are supported, in line with RecordedDraw::indices and the user-memory
  // indexed draw.
  if (length == 0 || format != Format::Index16) return nullptr;
  log("CreateIndexBuffer " + str(length));
  return std::make_unique<MemIndexBuffer>(registry_, length);
}

std::unique_ptr<Effect> RecordingDevice::create_effect(const EffectDesc& desc,
                                                       std::string* errors) {
  // An empty text means the description is valid. Otherwise the text goes to the caller if errors
  // is given, and nothing is logged.
  const std::string problem = EffectCore::validate(desc);
  if (!problem.empty()) {
    if (errors) *errors = problem;
    return nullptr;
  }
  log("CreateEffect");
  return std::make_unique<EffectCore>(this, desc);
}

Surface* RecordingDevice::get_back_buffer(uint32_t index) {
  return index < 2 ? back_[index].get() : nullptr;
}

Surface* RecordingDevice::get_render_target(uint32_t index) {
  return index < targets_.size() ? targets_[index] : nullptr;
}

// Slot 0 must always hold a surface, while null unbinds the other slots. The device does not own
// the surface; forget takes it out of the slot when it goes away.
HResult RecordingDevice::set_render_target(uint32_t index, Surface* surface) {
  if (index >= targets_.size() || (index == 0 && !surface)) return kInvalidCall;
  if (surface && !(surface->desc().usage & usage::kRenderTarget)) return kInvalidCall;
  targets_[index] = surface;
  // Changing slot 0 resets the viewport to the whole surface, so a 256x128 target gives 0, 0, 256,
  // 128. A caller wanting another viewport must set it after the target. The other slots leave it
  // alone.
  if (index == 0) state_.viewport = {0, 0, surface->desc().width, surface->desc().height, 0, 1};
  log("SetRenderTarget " + str(index) + " " + set(surface));
  return kOk;
}

// Null is allowed and unbinds depth. The size is not compared with that of the render target.
HResult RecordingDevice::set_depth_stencil_surface(Surface* surface) {
  if (surface && !format_is_depth(surface->desc().format)) return kInvalidCall;
  depth_ = surface;
  log("SetDepthStencilSurface " + set(surface));
  return kOk;
}

HResult RecordingDevice::stretch_rect(Surface* src, const Rect* src_rect, Surface* dst,
                                      const Rect* dst_rect, TexFilter filter) {
  if (!src || !dst) return kInvalidCall;
  Rect s, d;
  // The resolved rectangles serve only as a check. The recorded copy keeps the two surfaces and
  // the filter, not the areas, and no pixels move.
  if (!resolve_rect(src_rect, src->desc().width, src->desc().height, &s) ||
      !resolve_rect(dst_rect, dst->desc().width, dst->desc().height, &d))
    return kInvalidCall;
  copies_.push_back({src, dst, filter});
  log("StretchRect " + str(uint32_t(filter)));
  return kOk;
}

HResult RecordingDevice::color_fill(Surface* surface, const Rect* rect, uint32_t color) {
  Rect r;
  // The rectangle is validated but not logged, and the surface keeps its contents.
  if (!surface || !resolve_rect(rect, surface->desc().width, surface->desc().height, &r))
    return kInvalidCall;
  char text[64];
  std::snprintf(text, sizeof text, "ColorFill %08x", color);
  log(text);
  return kOk;
}

// Copies no data: the destination is left as it was, so a test cannot read pixels back through it.
HResult RecordingDevice::get_render_target_data(Surface* rt, Surface* dst) {
  if (!rt || !dst || dst->desc().pool != Pool::SystemMem) return kInvalidCall;
  log("GetRenderTargetData");
  return kOk;
}

// This and the setters below call BasicDevice first and log only what it accepted, so a refused
// value leaves no line. Render states are logged by name; stage and sampler states by number.
HResult RecordingDevice::set_render_state(RenderState s, uint32_t value) {
  HResult r = BasicDevice::set_render_state(s, value);
  if (!failed(r)) log(std::string("SetRenderState ") + render_state_name(s) + " " + str(value));
  return r;
}

HResult RecordingDevice::set_texture_stage_state(uint32_t stage, TextureStageState s,
                                                 uint32_t value) {
  HResult r = BasicDevice::set_texture_stage_state(stage, s, value);
  if (!failed(r))
    log("SetTextureStageState " + str(stage) + " " + str(uint32_t(s)) + " " + str(value));
  return r;
}

HResult RecordingDevice::set_sampler_state(uint32_t sampler, SamplerState s, uint32_t value) {
  HResult r = BasicDevice::set_sampler_state(sampler, s, value);
  if (!failed(r))
    log("SetSamplerState " + str(sampler) + " " + str(uint32_t(s)) + " " + str(value));
  return r;
}

HResult RecordingDevice::set_texture(uint32_t stage, Texture* texture) {
  HResult r = BasicDevice::set_texture(stage, texture);
  if (!failed(r)) log("SetTexture " + str(stage) + " " + set(texture));
  return r;
}

HResult RecordingDevice::set_fvf(uint32_t fvf) {
  HResult r = BasicDevice::set_fvf(fvf);
  if (!failed(r)) log("SetFVF " + str(fvf));
  return r;
}

HResult RecordingDevice::set_vertex_declaration(VertexDeclaration* decl) {
  HResult r = BasicDevice::set_vertex_declaration(decl);
  if (!failed(r)) log("SetVertexDeclaration " + (decl ? str(decl->size()) : std::string("null")));
  return r;
}

HResult RecordingDevice::set_stream_source(uint32_t stream, VertexBuffer* buffer, uint32_t offset,
                                           uint32_t stride) {
  HResult r = BasicDevice::set_stream_source(stream, buffer, offset, stride);
  // The stream number is not part of the line.
  if (!failed(r)) log("SetStreamSource " + set(buffer) + " " + str(offset) + " " + str(stride));
  return r;
}

HResult RecordingDevice::set_indices(IndexBuffer* buffer) {
  HResult r = BasicDevice::set_indices(buffer);
  if (!failed(r)) log("SetIndices " + set(buffer));
  return r;
}

HResult RecordingDevice::set_vertex_shader(const Shader* shader) {
  HResult r = BasicDevice::set_vertex_shader(shader);
  // Logs the program index, the same number that record stores in vertex_program.
  if (!failed(r)) log("SetVertexShader " + (shader ? str(uint32_t(shader->index())) : "null"));
  return r;
}

HResult RecordingDevice::set_pixel_shader(const Shader* shader) {
  HResult r = BasicDevice::set_pixel_shader(shader);
  if (!failed(r)) log("SetPixelShader " + (shader ? str(uint32_t(shader->index())) : "null"));
  return r;
}

// There is no result to test, so the line is written each time.
void RecordingDevice::apply_state(const DeviceStateValues& values) {
  BasicDevice::apply_state(values);
  log("ApplyStateBlock");
}

// Must cover every plain pointer the device has bound, or a later draw would record a surface that
// is gone. Records already made keep their pointers, so those are good for comparing but not for
// reading through once the surface is destroyed.
void RecordingDevice::forget(const void* resource) {
  BasicDevice::forget(resource);
  for (auto& t : targets_)
    if (t == resource) t = nullptr;
  // Slot 0 may not stay empty, so it falls back to the first back buffer. The viewport is not
  // changed with it.
  if (!targets_[0]) targets_[0] = back_[0].get();
  if (depth_ == resource) depth_ = nullptr;
}

// The conditions shared by all four draws: an open scene, at least one primitive, and a known
// vertex layout from a declaration or an FVF. Streams are left to the callers, because user-memory
// draws have none.
HResult RecordingDevice::check_draw(uint32_t prim_count) const {
  if (!in_scene_ || prim_count == 0) return kInvalidCall;
  if (!state_.decl && fvf_elements(state_.fvf).empty()) return kInvalidCall;
  // Both shaders or neither: a programmable stage is not mixed with a fixed one.
  if (bool(state_.vertex_shader) != bool(state_.pixel_shader)) return kInvalidCall;
  return kOk;
}

// Call it only after all checks have passed, since it adds the draw and its line at once. The
// reference points into draws_ and is valid only until the next draw is added or the log cleared,
// so callers fill in the rest straight away.
RecordedDraw& RecordingDevice::record(const char* call, PrimitiveType type, uint32_t prims) {
  RecordedDraw& d = draws_.emplace_back();
  d.call = call;
  d.type = type;
  d.primitive_count = prims;
  // Depends on the type: two primitives of a triangle list take 6 vertices, of a strip 4.
  d.vertex_count = primitive_vertex_count(type, prims);
  // A full copy, so later state changes do not alter this draw.
  d.state = state_;
  d.render_target = targets_[0];
  d.depth = depth_;
  d.vertex_program = state_.vertex_shader ? state_.vertex_shader->index() : -1;
  d.pixel_program = state_.pixel_shader ? state_.pixel_shader->index() : -1;
  log(std::string(call) + " " + str(uint32_t(type)) + " " + str(prims));
  return d;
}

HResult RecordingDevice::draw_primitive(PrimitiveType type, uint32_t start, uint32_t prims) {
  if (failed(check_draw(prims)) || !state_.stream) return kInvalidCall;
  RecordedDraw& d = record("DrawPrimitive", type, prims);
  d.start_vertex = start;
  d.stride = state_.stream_stride;
  return kOk;
}

// The index and vertex ranges are stored as given, without comparing them with the buffer lengths.
HResult RecordingDevice::draw_indexed_primitive(PrimitiveType type, int32_t base_vertex,
                                                uint32_t min_index, uint32_t num_vertices,
                                                uint32_t start_index, uint32_t prims) {
  if (failed(check_draw(prims)) || !state_.stream || !state_.indices) return kInvalidCall;
  RecordedDraw& d = record("DrawIndexedPrimitive", type, prims);
  d.base_vertex = base_vertex;
  d.min_index = min_index;
  d.num_vertices = num_vertices;
  d.start_index = start_index;
  d.stride = state_.stream_stride;
  return kOk;
}

HResult RecordingDevice::draw_primitive_up(PrimitiveType type, uint32_t prims, const void* vertices,
                                           uint32_t stride) {
  if (failed(check_draw(prims)) || !vertices || stride == 0) return kInvalidCall;
  // User-memory draws unbind the stream and indices, so a later buffer draw must set them again.
  // This happens before record so that the copied state shows them as null, and after the checks
  // so that a refused draw changes nothing.
  state_.stream = nullptr;
  state_.indices = nullptr;
  RecordedDraw& d = record("DrawPrimitiveUP", type, prims);
  d.stride = stride;
  const auto* v = static_cast<const uint8_t*>(vertices);
  // The caller may reuse its memory after the call, so the bytes are copied. Two triangles of a
  // list at stride 20 take 6 * 20 = 120 bytes.
  d.vertices.assign(v, v + size_t(d.vertex_count) * stride);
  return kOk;
}

HResult RecordingDevice::draw_indexed_primitive_up(PrimitiveType type, uint32_t min_index,
                                                   uint32_t num_vertices, uint32_t prims,
                                                   const void* indices, Format index_format,
                                                   const void* vertices, uint32_t stride) {
  if (failed(check_draw(prims)) || !vertices || !indices || stride == 0 || num_vertices == 0 ||
      index_format != Format::Index16)
    return kInvalidCall;
  state_.stream = nullptr;
  state_.indices = nullptr;
  RecordedDraw& d = record("DrawIndexedPrimitiveUP", type, prims);
  d.min_index = min_index;
  d.num_vertices = num_vertices;
  d.stride = stride;
  const auto* v = static_cast<const uint8_t*>(vertices);
  // Copies from vertex 0, not from min_index, so the recorded indices fit the copy without
  // shifting. With min_index 2, num_vertices 4 and stride 20 that is (2 + 4) * 20 = 120 bytes.
  d.vertices.assign(v, v + size_t(min_index + num_vertices) * stride);
  // For an indexed draw vertex_count is the number of indices: two triangles of a list give 6, or
  // 12 bytes at two bytes each.
  d.indices.resize(d.vertex_count);
  std::memcpy(d.indices.data(), indices, d.indices.size() * 2);
  return kOk;
}

}  // namespace gpu
