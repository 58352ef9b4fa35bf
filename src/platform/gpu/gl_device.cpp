// The OpenGL 3.3 core device. Every state is kept in the state store and reaches OpenGL at the
// next draw or clear; the back buffers are framebuffer objects of ours.
#include <SDL2/SDL.h>

#include <algorithm>
#include <cstring>

#include "platform/gpu/gl_internal.h"

namespace gpu::gl {
namespace {

constexpr GLenum kNvxAvailableVidmem = 0x9049;    // GL_NVX_gpu_memory_info, kilobytes
constexpr GLenum kAtiTextureFreeMemory = 0x87FC;  // GL_ATI_meminfo, kilobytes first

struct GlFormat {
  GLenum internal = 0, format = 0, type = 0;
  bool compressed = false;
};

GlFormat gl_format(Format f) {
  switch (f) {
    case Format::A8R8G8B8:
    case Format::X8R8G8B8:
      // 0xAARRGGBB words, bytes B, G, R, A.
      return {GL_RGBA8, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, false};
    case Format::DXT1:
      return {GL_COMPRESSED_RGBA_S3TC_DXT1_EXT, 0, 0, true};
    case Format::DXT3:
      return {GL_COMPRESSED_RGBA_S3TC_DXT3_EXT, 0, 0, true};
    case Format::DXT5:
      return {GL_COMPRESSED_RGBA_S3TC_DXT5_EXT, 0, 0, true};
    case Format::D16:
      return {GL_DEPTH_COMPONENT16, 0, 0, false};
    case Format::D24S8:
      return {GL_DEPTH24_STENCIL8, 0, 0, false};
    case Format::D24X8:
      return {GL_DEPTH_COMPONENT24, 0, 0, false};
    case Format::D32:
      return {GL_DEPTH_COMPONENT32F, 0, 0, false};
    default:
      return {};
  }
}

bool is_color(Format f) { return f == Format::A8R8G8B8 || f == Format::X8R8G8B8; }

GLenum gl_cmp(uint32_t v) {
  return v >= uint32_t(Cmp::Never) && v <= uint32_t(Cmp::Always) ? GL_NEVER + (v - 1) : GL_ALWAYS;
}

GLenum gl_blend(uint32_t v) {
  switch (Blend(v)) {
    case Blend::Zero:
      return GL_ZERO;
    case Blend::One:
      return GL_ONE;
    case Blend::SrcColor:
      return GL_SRC_COLOR;
    case Blend::InvSrcColor:
      return GL_ONE_MINUS_SRC_COLOR;
    case Blend::SrcAlpha:
      return GL_SRC_ALPHA;
    case Blend::InvSrcAlpha:
      return GL_ONE_MINUS_SRC_ALPHA;
    case Blend::DestAlpha:
      return GL_DST_ALPHA;
    case Blend::InvDestAlpha:
      return GL_ONE_MINUS_DST_ALPHA;
    case Blend::DestColor:
      return GL_DST_COLOR;
    case Blend::InvDestColor:
      return GL_ONE_MINUS_DST_COLOR;
  }
  return GL_ONE;
}

GLenum gl_blend_op(uint32_t v) {
  switch (BlendOp(v)) {
    case BlendOp::Add:
      return GL_FUNC_ADD;
    case BlendOp::Subtract:
      return GL_FUNC_SUBTRACT;
    case BlendOp::RevSubtract:
      return GL_FUNC_REVERSE_SUBTRACT;
    case BlendOp::Min:
      return GL_MIN;
    case BlendOp::Max:
      return GL_MAX;
  }
  return GL_FUNC_ADD;
}

GLenum gl_primitive(PrimitiveType t) {
  switch (t) {
    case PrimitiveType::PointList:
      return GL_POINTS;
    case PrimitiveType::LineList:
      return GL_LINES;
    case PrimitiveType::LineStrip:
      return GL_LINE_STRIP;
    case PrimitiveType::TriangleList:
      return GL_TRIANGLES;
    case PrimitiveType::TriangleStrip:
      return GL_TRIANGLE_STRIP;
    case PrimitiveType::TriangleFan:
      return GL_TRIANGLE_FAN;
  }
  return 0;
}

GLint gl_address(uint32_t v) {
  switch (TexAddress(v)) {
    case TexAddress::Mirror:
      return GL_MIRRORED_REPEAT;
    case TexAddress::Clamp:
      return GL_CLAMP_TO_EDGE;
    default:
      return GL_REPEAT;
  }
}

GLuint attribute_location(const VertexElement& e) {
  switch (e.usage) {
    case DeclUsage::Position:
    case DeclUsage::PositionT:
      return 0;
    case DeclUsage::BlendWeight:
      return 1;
    case DeclUsage::BlendIndices:
      return 2;
    case DeclUsage::Normal:
      return 3;
    case DeclUsage::Color:
      return 4 + e.usage_index;
    case DeclUsage::TexCoord:
      return 6 + e.usage_index;
    case DeclUsage::Tangent:
      return 14;
    case DeclUsage::Binormal:
      return 15;
  }
  return 0;
}
constexpr GLuint kAttributeCount = 16;

// The fixed pipeline: pre-transformed vertices (placed by the epilogue), stage 0 of the texture
// stages.
constexpr const char* kFixedVertex = R"(
in vec4 a_position;
in vec4 a_color0;
in vec2 a_texcoord0;
VDR3_COLOR_INTERP out vec4 v_color;
out vec2 v_uv;
vec4 vs_main() {
  v_color = a_color0;
  v_uv = a_texcoord0;
  return a_position;
}
)";

constexpr const char* kFixedPixel = R"(
VDR3_COLOR_INTERP in vec4 v_color;
in vec2 v_uv;
uniform sampler2D ff_tex;
uniform bool ff_has_tex;
uniform ivec3 ff_color;  // operation, argument 1, argument 2
uniform ivec3 ff_alpha;
vec4 ff_arg(int a, vec4 t) { return a == 2 ? t : v_color; }
vec4 ps_main() {
  // An empty stage reads white, so modulation shows the vertex colour.
  vec4 t = ff_has_tex ? texture(ff_tex, v_uv) : vec4(1.0);
  vec3 c1 = ff_arg(ff_color.y, t).rgb, c2 = ff_arg(ff_color.z, t).rgb;
  float a1 = ff_arg(ff_alpha.y, t).a, a2 = ff_arg(ff_alpha.z, t).a;
  vec3 rgb = v_color.rgb;
  float a = v_color.a;
  if (ff_color.x == 2) rgb = c1; else if (ff_color.x == 3) rgb = c2;
  else if (ff_color.x == 4) rgb = c1 * c2; else if (ff_color.x == 5) rgb = min(2.0 * c1 * c2, 1.0);
  if (ff_color.x != 1) {
    if (ff_alpha.x == 2) a = a1; else if (ff_alpha.x == 3) a = a2;
    else if (ff_alpha.x == 4) a = a1 * a2; else if (ff_alpha.x == 5) a = min(2.0 * a1 * a2, 1.0);
  }
  return vec4(rgb, a);
}
)";

class GlLevelSurface : public LevelSurface, public Attachable {
 public:
  GlLevelSurface(GlTexture* texture, uint32_t level) : LevelSurface(texture, level), gl_(texture) {}
  void attach(GLenum target, GLenum attachment) const override {
    glFramebufferTexture2D(target, attachment, GL_TEXTURE_2D, gl_->name(), GLint(level()));
  }
  bool writable() const override { return gl_->pool() == Pool::Default && gl_->name() != 0; }

 private:
  GlTexture* gl_;
};

class GlDevice;

class GlGpu : public Gpu {
 public:
  explicit GlGpu(std::shared_ptr<Context> ctx) : ctx_(std::move(ctx)) {}
  uint32_t adapter_count() const override { return 1; }
  HResult adapter_identifier(uint32_t adapter, AdapterIdentifier* out) const override {
    if (adapter != 0 || !out) return kInvalidCall;
    out->description = ctx_->renderer;
    out->driver = ctx_->version;
    return kOk;
  }
  uint32_t adapter_mode_count(uint32_t adapter, Format format) const override {
    return uint32_t(modes(adapter, format).size());
  }
  HResult enum_adapter_modes(uint32_t adapter, Format format, uint32_t mode,
                             DisplayMode* out) const override {
    auto list = modes(adapter, format);
    if (!out || mode >= list.size()) return kInvalidCall;
    *out = list[mode];
    return kOk;
  }
  HResult adapter_display_mode(uint32_t adapter, DisplayMode* out) const override {
    SDL_DisplayMode m;
    if (adapter != 0 || !out || SDL_GetDesktopDisplayMode(0, &m) != 0) return kInvalidCall;
    *out = {uint32_t(m.w), uint32_t(m.h), uint32_t(m.refresh_rate), Format::X8R8G8B8};
    return kOk;
  }
  HResult device_caps(uint32_t adapter, DeviceType type, Caps* out) const override {
    if (adapter != 0 || type != DeviceType::Hal || !out) return kInvalidCall;
    *out = caps();
    return kOk;
  }
  Caps caps() const {
    Caps c;
    // GLSL 3.30 does everything shader model 3 programs do.
    c.vertex_shader_version = shader_version(3, 0);
    c.pixel_shader_version = shader_version(3, 0);
    c.max_texture_width = c.max_texture_height = uint32_t(ctx_->max_texture);
    c.hw_transform_and_light = true;
    c.pure_device = true;
    return c;
  }
  HResult check_device_format(uint32_t adapter, DeviceType type, Format adapter_format,
                              uint32_t use, ResourceType resource, Format format) const override {
    if (adapter != 0 || type != DeviceType::Hal || !is_color(adapter_format)) return kNotAvailable;
    if (use & usage::kDepthStencil)
      return resource == ResourceType::Surface && format_is_depth(format) ? kOk : kNotAvailable;
    if (use & (usage::kRenderTarget | usage::kQueryPostPixelShaderBlending))
      return is_color(format) && resource != ResourceType::VertexBuffer ? kOk : kNotAvailable;
    switch (resource) {
      case ResourceType::Texture:
      case ResourceType::Surface:
        if (is_color(format)) return kOk;
        return format_is_compressed(format) && ctx_->s3tc ? kOk : kNotAvailable;
      case ResourceType::IndexBuffer:
        return format == Format::Index16 ? kOk : kNotAvailable;
      case ResourceType::VertexBuffer:
        return kOk;
    }
    return kNotAvailable;
  }
  HResult check_device_multisample_type(uint32_t adapter, DeviceType type, Format format, bool,
                                        uint32_t samples, uint32_t* quality) const override {
    if (adapter != 0 || type != DeviceType::Hal || !(is_color(format) || format_is_depth(format)))
      return kNotAvailable;
    if (samples == 1 || int32_t(samples) > ctx_->max_samples) return kNotAvailable;
    if (quality) *quality = 1;
    return kOk;
  }
  uint32_t available_texture_mem() const override;
  std::unique_ptr<Device> create_device(uint32_t adapter, DeviceType type,
                                        const PresentParams& params) override;

 private:
  std::vector<DisplayMode> modes(uint32_t adapter, Format format) const {
    std::vector<DisplayMode> out;
    if (adapter != 0 || format != Format::X8R8G8B8) return out;
    for (int i = 0, n = SDL_GetNumDisplayModes(0); i < n; ++i) {
      SDL_DisplayMode m;
      if (SDL_GetDisplayMode(0, i, &m) != 0) continue;
      DisplayMode d{uint32_t(m.w), uint32_t(m.h), uint32_t(m.refresh_rate), Format::X8R8G8B8};
      if (std::find(out.begin(), out.end(), d) == out.end()) out.push_back(d);
    }
    return out;
  }
  std::shared_ptr<Context> ctx_;
};

uint32_t GlGpu::available_texture_mem() const {
  GLint kb[4] = {0, 0, 0, 0};
  if (epoxy_has_gl_extension("GL_NVX_gpu_memory_info")) {
    glGetIntegerv(kNvxAvailableVidmem, kb);
  } else if (epoxy_has_gl_extension("GL_ATI_meminfo")) {
    glGetIntegerv(kAtiTextureFreeMemory, kb);
  } else {
    return kDefaultTextureMemory;
  }
  return uint32_t(std::min<uint64_t>(uint64_t(std::max(kb[0], 0)) * 1024, 0xFFFFFFFFu));
}

class GlDevice : public BasicDevice {
 public:
  GlDevice(std::shared_ptr<Context> ctx, GlGpu* gpu) : ctx_(std::move(ctx)), caps_(gpu->caps()) {
    texture_mem_ = gpu->available_texture_mem();
    glGenVertexArrays(1, &vao_);
    glBindVertexArray(vao_);
    glGenFramebuffers(1, &fbo_);
    glGenFramebuffers(1, &fbo_read_);
    glGenFramebuffers(1, &fbo_draw_);
    glGenBuffers(1, &up_vertices_);
    glGenBuffers(1, &up_indices_);
    if (ctx_->clip_control) glClipControl(GL_LOWER_LEFT, GL_ZERO_TO_ONE);
    glProvokingVertex(GL_FIRST_VERTEX_CONVENTION);
    glFrontFace(GL_CCW);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  }

  ~GlDevice() override {
    for (auto& p : fixed_)
      if (p.name) glDeleteProgram(p.name);
    for (auto& [key, s] : samplers_) glDeleteSamplers(1, &s);
    glDeleteBuffers(1, &up_vertices_);
    glDeleteBuffers(1, &up_indices_);
    glDeleteFramebuffers(1, &fbo_);
    glDeleteFramebuffers(1, &fbo_read_);
    glDeleteFramebuffers(1, &fbo_draw_);
    glDeleteVertexArrays(1, &vao_);
  }

  HResult test_cooperative_level() override { return kOk; }
  const PresentParams& present_params() const override { return params_; }
  Caps caps() const override { return caps_; }
  uint32_t available_texture_mem() const override { return texture_mem_; }

  HResult reset(const PresentParams& in) override {
    PresentParams p = in;
    SDL_Window* window = static_cast<SDL_Window*>(p.window);
    if (window && (p.back_buffer_width == 0 || p.back_buffer_height == 0)) {
      int w = 0, h = 0;
      SDL_GL_GetDrawableSize(window, &w, &h);
      p.back_buffer_width = uint32_t(std::max(w, 1));
      p.back_buffer_height = uint32_t(std::max(h, 1));
    }
    if (p.back_buffer_width == 0 || p.back_buffer_height == 0 ||
        int32_t(std::max(p.back_buffer_width, p.back_buffer_height)) > ctx_->max_texture ||
        !is_color(p.back_buffer_format) || p.multisample == 1 ||
        int32_t(p.multisample) > ctx_->max_samples ||
        (p.enable_auto_depth_stencil && !format_is_depth(p.auto_depth_stencil_format)))
      return kInvalidCall;
    if (window && SDL_GL_MakeCurrent(window, static_cast<SDL_GLContext>(ctx_->context)) != 0)
      return kNotAvailable;
    if (window)
      SDL_GL_SetSwapInterval(p.presentation_interval == PresentInterval::Immediate ? 0 : 1);
    params_ = p;
    back_[0] = make_surface(p.back_buffer_width, p.back_buffer_height, p.back_buffer_format,
                            usage::kRenderTarget, p.multisample, p.multisample_quality);
    back_[1] = make_surface(p.back_buffer_width, p.back_buffer_height, p.back_buffer_format,
                            usage::kRenderTarget, 0, 0);
    auto_depth_.reset();
    if (p.enable_auto_depth_stencil)
      auto_depth_ =
          make_surface(p.back_buffer_width, p.back_buffer_height, p.auto_depth_stencil_format,
                       usage::kDepthStencil, p.multisample, p.multisample_quality);
    if (!back_[0] || !back_[1] || (p.enable_auto_depth_stencil && !auto_depth_))
      return kOutOfVideoMemory;
    state_ = DeviceStateValues::defaults(auto_depth_ != nullptr);
    targets_ = {};
    targets_[0] = back_[0].get();
    depth_ = auto_depth_.get();
    state_.viewport = {0, 0, p.back_buffer_width, p.back_buffer_height, 0.0f, 1.0f};
    in_scene_ = false;
    state_changed();
    return kOk;
  }

  HResult begin_scene() override {
    if (in_scene_) return kInvalidCall;
    in_scene_ = true;
    return kOk;
  }

  HResult end_scene() override {
    if (!in_scene_) return kInvalidCall;
    in_scene_ = false;
    glFlush();
    return kOk;
  }

  HResult clear(uint32_t count, const Rect* rects, uint32_t flags, uint32_t color, float z,
                uint32_t stencil) override {
    if ((count > 0 && !rects) || (flags & 7) == 0 || (flags & ~7u)) return kInvalidCall;
    if ((flags & (clear::kZBuffer | clear::kStencil)) && !depth_) return kInvalidCall;
    if ((flags & clear::kStencil) && format_stencil_bits(depth_->desc().format) == 0)
      return kInvalidCall;
    if (!bind_targets()) return kInvalidCall;
    GLbitfield bits = 0;
    if (flags & clear::kTarget) {
      bits |= GL_COLOR_BUFFER_BIT;
      glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
      glClearColor(float((color >> 16) & 0xFF) / 255.0f, float((color >> 8) & 0xFF) / 255.0f,
                   float(color & 0xFF) / 255.0f, float(color >> 24) / 255.0f);
    }
    if (flags & clear::kZBuffer) {
      bits |= GL_DEPTH_BUFFER_BIT;
      glDepthMask(GL_TRUE);
      glClearDepth(std::clamp(z, 0.0f, 1.0f));
    }
    if (flags & clear::kStencil) {
      bits |= GL_STENCIL_BUFFER_BIT;
      glStencilMask(0xFF);
      glClearStencil(GLint(stencil & 0xFF));
    }
    const Viewport& vp = state_.viewport;
    const Rect whole{int32_t(vp.x), int32_t(vp.y), int32_t(vp.x + vp.width),
                     int32_t(vp.y + vp.height)};
    glEnable(GL_SCISSOR_TEST);
    for (uint32_t i = 0; i < std::max(count, 1u); ++i) {
      Rect r = whole;
      if (count > 0) {
        r.left = std::max(r.left, rects[i].left);
        r.top = std::max(r.top, rects[i].top);
        r.right = std::min(r.right, rects[i].right);
        r.bottom = std::min(r.bottom, rects[i].bottom);
      }
      if (r.left >= r.right || r.top >= r.bottom) continue;
      glScissor(r.left, r.top, r.width(), r.height());
      glClear(bits);
    }
    glDisable(GL_SCISSOR_TEST);
    applied_valid_ = false;  // the masks above changed
    return kOk;
  }

  HResult present() override {
    if (!back_[0]) return kInvalidCall;
    const auto w = GLint(params_.back_buffer_width), h = GLint(params_.back_buffer_height);
    blit(back_[0].get(), back_[1].get(), {0, 0, w, h}, {0, 0, w, h}, GL_NEAREST);
    if (SDL_Window* window = static_cast<SDL_Window*>(params_.window)) {
      int ww = 0, wh = 0;
      SDL_GL_GetDrawableSize(window, &ww, &wh);
      bind_read(back_[1].get());
      glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
      // The window's rows run bottom up, ours top down.
      glBlitFramebuffer(0, 0, w, h, 0, wh, ww, 0, GL_COLOR_BUFFER_BIT,
                        ww == w && wh == h ? GL_NEAREST : GL_LINEAR);
      SDL_GL_SwapWindow(window);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    bound_ = {};
    return kOk;
  }

  std::unique_ptr<Texture> create_texture(uint32_t width, uint32_t height, uint32_t levels,
                                          uint32_t use, Format format, Pool pool) override {
    const GlFormat gf = gl_format(format);
    if (width == 0 || height == 0 || int32_t(std::max(width, height)) > ctx_->max_texture ||
        gf.internal == 0 || format_is_depth(format) || (use & usage::kDepthStencil) ||
        levels > MemTexture::full_chain(width, height) || (gf.compressed && !ctx_->s3tc))
      return nullptr;
    if ((use & usage::kRenderTarget) && (pool != Pool::Default || !is_color(format)))
      return nullptr;
    auto t = std::make_unique<GlTexture>(ctx_, registry_, width, height, levels, use, format, pool);
    if (pool != Pool::SystemMem && t->name() == 0) return nullptr;
    return t;
  }

  std::unique_ptr<Surface> create_render_target(uint32_t width, uint32_t height, Format format,
                                                uint32_t multisample, uint32_t quality) override {
    if (!is_color(format)) return nullptr;
    return make_surface(width, height, format, usage::kRenderTarget, multisample, quality);
  }

  std::unique_ptr<Surface> create_depth_stencil_surface(uint32_t width, uint32_t height,
                                                        Format format, uint32_t multisample,
                                                        uint32_t quality, bool) override {
    if (!format_is_depth(format)) return nullptr;
    return make_surface(width, height, format, usage::kDepthStencil, multisample, quality);
  }

  std::unique_ptr<Surface> create_offscreen_plain_surface(uint32_t width, uint32_t height,
                                                          Format format, Pool pool) override {
    if (width == 0 || height == 0 || pool != Pool::SystemMem || !is_color(format)) return nullptr;
    SurfaceDesc d;
    d.format = format;
    d.pool = pool;
    d.width = width;
    d.height = height;
    return std::make_unique<MemSurface>(registry_, d, true);
  }

  std::unique_ptr<VertexBuffer> create_vertex_buffer(uint32_t length, uint32_t, uint32_t,
                                                     Pool pool) override {
    if (length == 0 || pool == Pool::SystemMem) return nullptr;
    return std::make_unique<GlVertexBuffer>(ctx_, registry_, length);
  }

  std::unique_ptr<IndexBuffer> create_index_buffer(uint32_t length, uint32_t, Format format,
                                                   Pool pool) override {
    if (length == 0 || format != Format::Index16 || pool == Pool::SystemMem) return nullptr;
    return std::make_unique<GlIndexBuffer>(ctx_, registry_, length);
  }

  std::unique_ptr<Effect> create_effect(const EffectDesc& desc, std::string* errors) override {
    std::string problem = EffectCore::validate(desc);
    auto effect = problem.empty() ? std::make_unique<GlEffect>(this, ctx_, desc) : nullptr;
    if (effect) {
      // Every program must compile on its own; pairs are linked when first drawn.
      for (size_t i = 0; i < desc.vertex_programs.size(); ++i)
        if (!check_stage(effect->prelude(), desc.vertex_programs[i], false, &problem))
          problem = "vertex program " + std::to_string(i) + ": " + problem;
      for (size_t i = 0; i < desc.pixel_programs.size() && problem.empty(); ++i)
        if (!check_stage(effect->prelude(), desc.pixel_programs[i], true, &problem))
          problem = "pixel program " + std::to_string(i) + ": " + problem;
    }
    if (!problem.empty()) {
      if (errors) *errors = problem;
      return nullptr;
    }
    return effect;
  }

  Surface* get_back_buffer(uint32_t index) override {
    return index < 2 ? back_[index].get() : nullptr;
  }
  Surface* get_render_target(uint32_t index) override {
    return index < targets_.size() ? targets_[index] : nullptr;
  }
  HResult set_render_target(uint32_t index, Surface* surface) override {
    if (index >= targets_.size() || (index == 0 && !surface)) return kInvalidCall;
    if (surface) {
      auto* a = dynamic_cast<Attachable*>(surface);
      const SurfaceDesc d = surface->desc();
      if (!a || !a->writable() || !is_color(d.format)) return kInvalidCall;
    }
    targets_[index] = surface;
    if (index == 0) state_.viewport = {0, 0, surface->desc().width, surface->desc().height, 0, 1};
    state_changed();
    return kOk;
  }
  Surface* get_depth_stencil_surface() override { return depth_; }
  HResult set_depth_stencil_surface(Surface* surface) override {
    if (surface &&
        (!dynamic_cast<Attachable*>(surface) || !format_is_depth(surface->desc().format)))
      return kInvalidCall;
    depth_ = surface;
    state_changed();
    return kOk;
  }

  HResult stretch_rect(Surface* src, const Rect* src_rect, Surface* dst, const Rect* dst_rect,
                       TexFilter filter) override {
    auto* sa = src ? dynamic_cast<Attachable*>(src) : nullptr;
    auto* da = dst ? dynamic_cast<Attachable*>(dst) : nullptr;
    if (!sa || !da || !da->writable() || filter > TexFilter::Linear) return kInvalidCall;
    const SurfaceDesc sd = src->desc(), dd = dst->desc();
    if (!is_color(sd.format) || !is_color(dd.format) || (dd.multisample && sd.multisample))
      return kInvalidCall;
    Rect s, d;
    if (!resolve_rect(src_rect, sd.width, sd.height, &s) ||
        !resolve_rect(dst_rect, dd.width, dd.height, &d))
      return kInvalidCall;
    const GLenum gl_filter = filter == TexFilter::Linear ? GL_LINEAR : GL_NEAREST;
    if (sd.multisample && (s.width() != d.width() || s.height() != d.height())) {
      // OpenGL resolves only at equal size: resolve the whole source, then scale.
      auto resolved = make_surface(sd.width, sd.height, sd.format, usage::kRenderTarget, 0, 0);
      if (!resolved) return kOutOfVideoMemory;
      const Rect all{0, 0, int32_t(sd.width), int32_t(sd.height)};
      blit(src, resolved.get(), all, all, GL_NEAREST);
      blit(resolved.get(), dst, s, d, gl_filter);
    } else {
      blit(src, dst, s, d, gl_filter);
    }
    return kOk;
  }

  HResult color_fill(Surface* surface, const Rect* rect, uint32_t color) override {
    auto* a = surface ? dynamic_cast<Attachable*>(surface) : nullptr;
    if (!a || !a->writable() || !is_color(surface->desc().format)) return kInvalidCall;
    const SurfaceDesc d = surface->desc();
    Rect r;
    if (!resolve_rect(rect, d.width, d.height, &r)) return kInvalidCall;
    bind_draw(surface);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glEnable(GL_SCISSOR_TEST);
    glScissor(r.left, r.top, r.width(), r.height());
    glClearColor(float((color >> 16) & 0xFF) / 255.0f, float((color >> 8) & 0xFF) / 255.0f,
                 float(color & 0xFF) / 255.0f, float(color >> 24) / 255.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
    applied_valid_ = false;
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    return kOk;
  }

  HResult get_render_target_data(Surface* rt, Surface* dst) override {
    auto* a = rt ? dynamic_cast<Attachable*>(rt) : nullptr;
    auto* mem = dst ? dynamic_cast<MemSurface*>(dst) : nullptr;
    if (!a || !mem) return kInvalidCall;
    const SurfaceDesc s = rt->desc(), d = dst->desc();
    if (d.pool != Pool::SystemMem || s.width != d.width || s.height != d.height ||
        !is_color(s.format) || s.format != d.format)
      return kInvalidCall;
    Surface* read = rt;
    std::unique_ptr<Surface> resolved;
    if (s.multisample) {
      resolved = make_surface(s.width, s.height, s.format, usage::kRenderTarget, 0, 0);
      if (!resolved) return kOutOfVideoMemory;
      const Rect all{0, 0, int32_t(s.width), int32_t(s.height)};
      blit(rt, resolved.get(), all, all, GL_NEAREST);
      read = resolved.get();
    }
    bind_read(read);
    glReadPixels(0, 0, GLsizei(s.width), GLsizei(s.height), GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV,
                 mem->bytes().data());
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    bound_ = {};
    return kOk;
  }

  HResult draw_primitive(PrimitiveType type, uint32_t start, uint32_t prims) override {
    const uint32_t n = primitive_vertex_count(type, prims);
    if (!state_.stream || prims == 0) return kInvalidCall;
    auto* vb = static_cast<GlVertexBuffer*>(state_.stream);
    if (!stream_fits(vb->length(), start + n)) return kInvalidCall;
    HResult r = prepare_draw(vb->buffer().name(), state_.stream_offset, state_.stream_stride);
    if (failed(r)) return r;
    glDrawArrays(gl_primitive(type), GLint(start), GLsizei(n));
    return kOk;
  }

  HResult draw_indexed_primitive(PrimitiveType type, int32_t base_vertex, uint32_t min_index,
                                 uint32_t num_vertices, uint32_t start_index,
                                 uint32_t prims) override {
    const uint32_t n = primitive_vertex_count(type, prims);
    if (!state_.stream || !state_.indices || prims == 0 || base_vertex < 0) return kInvalidCall;
    auto* vb = static_cast<GlVertexBuffer*>(state_.stream);
    auto* ib = static_cast<GlIndexBuffer*>(state_.indices);
    const std::vector<uint8_t>& index_bytes = ib->buffer().bytes();
    if ((size_t(start_index) + n) * 2 > index_bytes.size()) return kInvalidCall;
    const uint32_t top = max_index(index_bytes.data() + size_t(start_index) * 2, n);
    if (!stream_fits(vb->length(), uint32_t(base_vertex) + top + 1)) return kInvalidCall;
    (void)min_index;
    (void)num_vertices;
    HResult r = prepare_draw(vb->buffer().name(), state_.stream_offset, state_.stream_stride);
    if (failed(r)) return r;
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ib->buffer().name());
    glDrawElementsBaseVertex(gl_primitive(type), GLsizei(n), GL_UNSIGNED_SHORT,
                             reinterpret_cast<const void*>(uintptr_t(start_index) * 2),
                             base_vertex);
    return kOk;
  }

  HResult draw_primitive_up(PrimitiveType type, uint32_t prims, const void* vertices,
                            uint32_t stride) override {
    const uint32_t n = primitive_vertex_count(type, prims);
    if (!vertices || prims == 0 || stride == 0) return kInvalidCall;
    glBindBuffer(GL_ARRAY_BUFFER, up_vertices_);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(n) * stride, vertices, GL_STREAM_DRAW);
    HResult r = prepare_draw(up_vertices_, 0, stride);
    if (unset_user_streams(r)) glDrawArrays(gl_primitive(type), 0, GLsizei(n));
    return r;
  }

  HResult draw_indexed_primitive_up(PrimitiveType type, uint32_t min_index, uint32_t num_vertices,
                                    uint32_t prims, const void* indices, Format index_format,
                                    const void* vertices, uint32_t stride) override {
    const uint32_t n = primitive_vertex_count(type, prims);
    if (!vertices || !indices || prims == 0 || stride == 0 || num_vertices == 0 ||
        index_format != Format::Index16)
      return kInvalidCall;
    const uint32_t count = min_index + num_vertices;
    if (max_index(static_cast<const uint8_t*>(indices), n) >= count) return kInvalidCall;
    glBindBuffer(GL_ARRAY_BUFFER, up_vertices_);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(count) * stride, vertices, GL_STREAM_DRAW);
    HResult r = prepare_draw(up_vertices_, 0, stride);
    if (unset_user_streams(r)) {
      glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, up_indices_);
      glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(n) * 2, indices, GL_STREAM_DRAW);
      glDrawElements(gl_primitive(type), GLsizei(n), GL_UNSIGNED_SHORT, nullptr);
    }
    return r;
  }

  void forget(const void* resource) override {
    BasicDevice::forget(resource);
    for (auto& t : targets_)
      if (t == resource) t = nullptr;
    if (!targets_[0]) targets_[0] = back_[0].get();
    if (depth_ == resource) depth_ = nullptr;
    bound_ = {};
  }

 private:
  // The user-memory draws unset stream 0 and the indices whatever the outcome.
  bool unset_user_streams(HResult r) {
    state_.stream = nullptr;
    state_.indices = nullptr;
    return !failed(r);
  }

  static uint32_t max_index(const uint8_t* bytes, uint32_t n) {
    uint32_t top = 0;
    for (uint32_t i = 0; i < n; ++i) {
      uint16_t v;
      std::memcpy(&v, bytes + size_t(i) * 2, 2);
      top = std::max<uint32_t>(top, v);
    }
    return top;
  }

  bool stream_fits(uint32_t length, uint32_t vertices) const {
    const uint32_t stride = state_.stream_stride;
    if (stride == 0 || vertices == 0) return false;
    uint32_t last_end = 0;
    for (const VertexElement& e : elements())
      last_end = std::max<uint32_t>(last_end, e.offset + decl_type_size(e.type));
    return uint64_t(state_.stream_offset) + uint64_t(vertices - 1) * stride + last_end <= length;
  }

  std::vector<VertexElement> elements() const {
    if (state_.decl) {
      auto e = state_.decl->elements();
      return {e.begin(), e.end()};
    }
    return fvf_elements(state_.fvf);
  }

  std::unique_ptr<Surface> make_surface(uint32_t w, uint32_t h, Format format, uint32_t use,
                                        uint32_t samples, uint32_t quality) {
    if (w == 0 || h == 0 || int32_t(std::max(w, h)) > ctx_->max_texture || samples == 1 ||
        int32_t(samples) > ctx_->max_samples)
      return nullptr;
    SurfaceDesc d;
    d.format = format;
    d.usage = use;
    d.pool = Pool::Default;
    d.multisample = samples;
    d.multisample_quality = quality;
    d.width = w;
    d.height = h;
    auto s = std::make_unique<GlRenderbuffer>(ctx_, registry_, d);
    if (!s->ok()) return nullptr;
    return s;
  }

  void bind_read(Surface* s) {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo_read_);
    const bool depth = format_is_depth(s->desc().format);
    dynamic_cast<Attachable*>(s)->attach(GL_READ_FRAMEBUFFER,
                                         depth ? GL_DEPTH_ATTACHMENT : GL_COLOR_ATTACHMENT0);
    glReadBuffer(GL_COLOR_ATTACHMENT0);
  }

  void bind_draw(Surface* s) {
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, fbo_draw_);
    dynamic_cast<Attachable*>(s)->attach(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0);
    glDrawBuffer(GL_COLOR_ATTACHMENT0);
  }

  void blit(Surface* src, Surface* dst, const Rect& s, const Rect& d, GLenum filter) {
    bind_read(src);
    bind_draw(dst);
    glDisable(GL_SCISSOR_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glBlitFramebuffer(s.left, s.top, s.right, s.bottom, d.left, d.top, d.right, d.bottom,
                      GL_COLOR_BUFFER_BIT, filter);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    applied_valid_ = false;
  }

  // Attaches render target 0 and the depth surface to our framebuffer; false when OpenGL cannot
  // draw into the combination.
  bool bind_targets() {
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    Surface* color = targets_[0];
    if (!color) return false;
    if (bound_.color != color || bound_.depth != depth_) {
      dynamic_cast<Attachable*>(color)->attach(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0);
      glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, 0);
      if (depth_) {
        const bool stencil = format_stencil_bits(depth_->desc().format) != 0;
        dynamic_cast<Attachable*>(depth_)->attach(
            GL_FRAMEBUFFER, stencil ? GL_DEPTH_STENCIL_ATTACHMENT : GL_DEPTH_ATTACHMENT);
      }
      glDrawBuffer(GL_COLOR_ATTACHMENT0);
      bound_ = {color, depth_, glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE};
    }
    return bound_.complete;
  }

  GLuint sampler(uint32_t stage) {
    const auto& ss = state_.sampler[stage];
    const uint32_t min = ss[uint32_t(SamplerState::MinFilter)];
    const uint32_t mag = ss[uint32_t(SamplerState::MagFilter)];
    const uint32_t mip = ss[uint32_t(SamplerState::MipFilter)];
    const uint32_t u = ss[uint32_t(SamplerState::AddressU)];
    const uint32_t v = ss[uint32_t(SamplerState::AddressV)];
    const uint32_t key = (min & 3) | (mag & 3) << 2 | (mip & 3) << 4 | (u & 7) << 6 | (v & 7) << 9;
    auto it = samplers_.find(key);
    if (it != samplers_.end()) return it->second;
    GLuint s = 0;
    glGenSamplers(1, &s);
    const bool lin = min == uint32_t(TexFilter::Linear);
    GLint min_gl = lin ? GL_LINEAR : GL_NEAREST;
    if (mip == uint32_t(TexFilter::Point))
      min_gl = lin ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_NEAREST;
    if (mip == uint32_t(TexFilter::Linear))
      min_gl = lin ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_LINEAR;
    glSamplerParameteri(s, GL_TEXTURE_MIN_FILTER, min_gl);
    glSamplerParameteri(s, GL_TEXTURE_MAG_FILTER,
                        mag == uint32_t(TexFilter::Linear) ? GL_LINEAR : GL_NEAREST);
    glSamplerParameteri(s, GL_TEXTURE_WRAP_S, gl_address(u));
    glSamplerParameteri(s, GL_TEXTURE_WRAP_T, gl_address(v));
    samplers_.emplace(key, s);
    return s;
  }

  void apply_render_states() {
    if (applied_valid_ && applied_ == state_.render) return;
    const auto rs = [this](RenderState s) { return state_.render[uint32_t(s)]; };
    const bool z = rs(RenderState::ZEnable) != 0 && depth_ != nullptr;
    if (z) {
      glEnable(GL_DEPTH_TEST);
      glDepthFunc(gl_cmp(rs(RenderState::ZFunc)));
    } else {
      glDisable(GL_DEPTH_TEST);
    }
    glDepthMask(rs(RenderState::ZWriteEnable) ? GL_TRUE : GL_FALSE);
    if (rs(RenderState::AlphaBlendEnable)) {
      glEnable(GL_BLEND);
      const bool separate = rs(RenderState::SeparateAlphaBlendEnable) != 0;
      const uint32_t src = rs(RenderState::SrcBlend), dst = rs(RenderState::DestBlend);
      const uint32_t op = rs(RenderState::BlendOp);
      glBlendFuncSeparate(gl_blend(src), gl_blend(dst),
                          gl_blend(separate ? rs(RenderState::SrcBlendAlpha) : src),
                          gl_blend(separate ? rs(RenderState::DestBlendAlpha) : dst));
      glBlendEquationSeparate(gl_blend_op(op),
                              gl_blend_op(separate ? rs(RenderState::BlendOpAlpha) : op));
    } else {
      glDisable(GL_BLEND);
    }
    switch (Cull(rs(RenderState::CullMode))) {
      case Cull::CW:  // clockwise on screen is OpenGL's front with rows top down
        glEnable(GL_CULL_FACE);
        glCullFace(GL_FRONT);
        break;
      case Cull::CCW:
        glEnable(GL_CULL_FACE);
        glCullFace(GL_BACK);
        break;
      default:
        glDisable(GL_CULL_FACE);
        break;
    }
    const uint32_t mask = rs(RenderState::ColorWriteEnable);
    glColorMask(mask & color_write::kRed ? GL_TRUE : GL_FALSE,
                mask & color_write::kGreen ? GL_TRUE : GL_FALSE,
                mask & color_write::kBlue ? GL_TRUE : GL_FALSE,
                mask & color_write::kAlpha ? GL_TRUE : GL_FALSE);
    if (rs(RenderState::MultisampleAntialias))
      glEnable(GL_MULTISAMPLE);
    else
      glDisable(GL_MULTISAMPLE);
    const uint32_t fill = rs(RenderState::FillMode);
    glPolygonMode(GL_FRONT_AND_BACK, fill == uint32_t(Fill::Point)       ? GL_POINT
                                     : fill == uint32_t(Fill::Wireframe) ? GL_LINE
                                                                         : GL_FILL);
    applied_ = state_.render;
    applied_valid_ = true;
  }

  Program* fixed_program(bool flat) {
    Program& p = fixed_[flat ? 1 : 0];
    if (!p.name && !fixed_failed_) {
      std::string log;
      p.name = build_program("", kFixedVertex, kFixedPixel, flat, true, &log);
      fixed_failed_ = p.name == 0;
      if (p.name) {
        fill_common_uniforms(&p);
        p.params = {glGetUniformLocation(p.name, "ff_has_tex"),
                    glGetUniformLocation(p.name, "ff_color"),
                    glGetUniformLocation(p.name, "ff_alpha")};
        glUseProgram(p.name);
        glUniform1i(glGetUniformLocation(p.name, "ff_tex"), 0);
      }
    }
    return p.name ? &p : nullptr;
  }

  HResult prepare_draw(GLuint vertex_buffer, uint32_t offset, uint32_t stride) {
    if (!in_scene_) return kInvalidCall;
    const std::vector<VertexElement> elems = elements();
    if (elems.empty()) return kInvalidCall;
    const bool flat = state_.render[uint32_t(RenderState::ShadeMode)] == uint32_t(Shade::Flat);
    const bool pretransformed = std::any_of(elems.begin(), elems.end(), [](const VertexElement& e) {
      return e.usage == DeclUsage::PositionT;
    });
    Program* program = nullptr;
    const GlEffect* effect = nullptr;
    if (state_.vertex_shader || state_.pixel_shader) {
      if (!state_.vertex_shader || !state_.pixel_shader ||
          state_.vertex_shader->effect() != state_.pixel_shader->effect())
        return kInvalidCall;
      effect = dynamic_cast<const GlEffect*>(state_.vertex_shader->effect());
      if (!effect) return kInvalidCall;
      program = effect->program(state_.vertex_shader->index(), state_.pixel_shader->index(), flat,
                                pretransformed);
    } else {
      // Without programs only pre-transformed vertices can be drawn.
      if (!pretransformed) return kInvalidCall;
      program = fixed_program(flat);
    }
    if (!program) return kFail;
    if (!bind_targets()) return kInvalidCall;
    apply_render_states();
    const Viewport& vp = state_.viewport;
    glViewport(GLint(vp.x), GLint(vp.y), GLsizei(vp.width), GLsizei(vp.height));
    glDepthRange(vp.min_z, vp.max_z);
    glUseProgram(program->name);
    glUniform2f(program->pixel, 1.0f / float(vp.width), 1.0f / float(vp.height));
    glUniform1i(program->depth_fix, ctx_->clip_control ? 0 : 1);
    const bool alpha_test = state_.render[uint32_t(RenderState::AlphaTestEnable)] != 0;
    glUniform1i(program->alpha_func,
                alpha_test ? GLint(state_.render[uint32_t(RenderState::AlphaFunc)]) : 0);
    glUniform1f(program->alpha_ref, float(state_.render[uint32_t(RenderState::AlphaRef)] & 0xFF));
    if (effect) {
      effect->prepare(program);
    } else {
      const auto& st = state_.stage[0];
      glUniform1i(program->params[0], state_.textures[0] ? 1 : 0);
      glUniform3i(program->params[1], GLint(st[uint32_t(TextureStageState::ColorOp)]),
                  GLint(st[uint32_t(TextureStageState::ColorArg1)]),
                  GLint(st[uint32_t(TextureStageState::ColorArg2)]));
      glUniform3i(program->params[2], GLint(st[uint32_t(TextureStageState::AlphaOp)]),
                  GLint(st[uint32_t(TextureStageState::AlphaArg1)]),
                  GLint(st[uint32_t(TextureStageState::AlphaArg2)]));
    }
    for (uint32_t i = 0; i < kMaxStages; ++i) {
      auto* t = static_cast<GlTexture*>(state_.textures[i]);
      glActiveTexture(GL_TEXTURE0 + i);
      glBindTexture(GL_TEXTURE_2D, t ? t->name() : 0);
      glBindSampler(i, sampler(i));
    }
    glActiveTexture(GL_TEXTURE0);
    glBindBuffer(GL_ARRAY_BUFFER, vertex_buffer);
    bool used[kAttributeCount] = {};
    for (const VertexElement& e : elems) {
      const GLuint loc = attribute_location(e);
      const auto ptr = reinterpret_cast<const void*>(uintptr_t(offset + e.offset));
      used[loc] = true;
      glEnableVertexAttribArray(loc);
      switch (e.type) {
        case DeclType::Float1:
        case DeclType::Float2:
        case DeclType::Float3:
        case DeclType::Float4:
          glVertexAttribPointer(loc, GLint(uint32_t(e.type) + 1), GL_FLOAT, GL_FALSE,
                                GLsizei(stride), ptr);
          break;
        case DeclType::D3DColor:
          // BGRA byte order: the program reads (r, g, b, a) of the 0xAARRGGBB word.
          glVertexAttribPointer(loc, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, GLsizei(stride), ptr);
          break;
        case DeclType::UByte4:
          glVertexAttribPointer(loc, 4, GL_UNSIGNED_BYTE, GL_FALSE, GLsizei(stride), ptr);
          break;
        case DeclType::UByte4N:
          glVertexAttribPointer(loc, 4, GL_UNSIGNED_BYTE, GL_TRUE, GLsizei(stride), ptr);
          break;
        case DeclType::Short2:
          glVertexAttribPointer(loc, 2, GL_SHORT, GL_FALSE, GLsizei(stride), ptr);
          break;
      }
    }
    for (GLuint loc = 0; loc < kAttributeCount; ++loc) {
      if (used[loc]) continue;
      glDisableVertexAttribArray(loc);
      // A missing colour is white, as Direct3D's default diffuse.
      if (loc == 4 || loc == 5)
        glVertexAttrib4f(loc, 1.0f, 1.0f, 1.0f, 1.0f);
      else
        glVertexAttrib4f(loc, 0.0f, 0.0f, 0.0f, 1.0f);
    }
    return kOk;
  }

  struct Bound {
    Surface* color = nullptr;
    Surface* depth = nullptr;
    bool complete = false;
  };

  std::shared_ptr<Context> ctx_;
  Caps caps_;
  uint32_t texture_mem_ = 0;
  PresentParams params_;
  std::unique_ptr<Surface> back_[2];
  std::unique_ptr<Surface> auto_depth_;
  std::array<Surface*, 4> targets_{};
  Surface* depth_ = nullptr;
  Bound bound_;
  bool in_scene_ = false;
  GLuint vao_ = 0, fbo_ = 0, fbo_read_ = 0, fbo_draw_ = 0, up_vertices_ = 0, up_indices_ = 0;
  std::map<uint32_t, GLuint> samplers_;
  Program fixed_[2];
  bool fixed_failed_ = false;
  std::array<uint32_t, kRenderStateCount> applied_{};
  bool applied_valid_ = false;
};

std::unique_ptr<Device> GlGpu::create_device(uint32_t adapter, DeviceType type,
                                             const PresentParams& params) {
  if (adapter != 0 || type != DeviceType::Hal) return nullptr;
  auto device = std::make_unique<GlDevice>(ctx_, this);
  if (failed(device->reset(params))) return nullptr;
  return device;
}

}  // namespace

// ---------------------------------------------------------------------------------------------

Context::~Context() {
  if (context) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context));
  if (hidden_window) SDL_DestroyWindow(hidden_window);
  // The video subsystem stays initialised: quitting it unloads the GL driver under memory the
  // driver still holds; the program's SDL_Quit ends it.
}

GlTexture::GlTexture(std::shared_ptr<Context> ctx, std::shared_ptr<Registry> registry,
                     uint32_t width, uint32_t height, uint32_t levels, uint32_t use, Format format,
                     Pool pool)
    : MemTexture(std::move(registry), width, height, levels, use, format, pool),
      ctx_(std::move(ctx)) {
  if (pool == Pool::SystemMem) return;
  const GlFormat gf = gl_format(format);
  while (glGetError() != GL_NO_ERROR) {
  }
  glGenTextures(1, &name_);
  glBindTexture(GL_TEXTURE_2D, name_);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, 0);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, GLint(levels_.size()) - 1);
  if (format == Format::X8R8G8B8) glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_A, GL_ONE);
  for (uint32_t i = 0; i < levels_.size(); ++i) {
    const Level& l = levels_[i];
    if (gf.compressed) {
      // Compressed storage needs data: zeros (transparent black blocks) until written.
      std::vector<uint8_t> zeros(size_t(l.pitch) * format_row_count(format, l.height), 0);
      glCompressedTexImage2D(GL_TEXTURE_2D, GLint(i), gf.internal, GLsizei(l.width),
                             GLsizei(l.height), 0, GLsizei(zeros.size()), zeros.data());
    } else {
      glTexImage2D(GL_TEXTURE_2D, GLint(i), GLint(gf.internal), GLsizei(l.width), GLsizei(l.height),
                   0, gf.format, gf.type, has_memory() ? l.bytes.data() : nullptr);
    }
  }
  glBindTexture(GL_TEXTURE_2D, 0);
  if (glGetError() != GL_NO_ERROR) {
    glDeleteTextures(1, &name_);
    name_ = 0;
  }
}

GlTexture::~GlTexture() {
  if (name_) glDeleteTextures(1, &name_);
}

void GlTexture::level_unlocked(uint32_t level) { upload(level); }

void GlTexture::upload(uint32_t level) {
  if (!name_) return;
  const GlFormat gf = gl_format(format_);
  const Level& l = levels_[level];
  glBindTexture(GL_TEXTURE_2D, name_);
  if (gf.compressed)
    glCompressedTexSubImage2D(GL_TEXTURE_2D, GLint(level), 0, 0, GLsizei(l.width),
                              GLsizei(l.height), gf.internal, GLsizei(l.bytes.size()),
                              l.bytes.data());
  else
    glTexSubImage2D(GL_TEXTURE_2D, GLint(level), 0, 0, GLsizei(l.width), GLsizei(l.height),
                    gf.format, gf.type, l.bytes.data());
  glBindTexture(GL_TEXTURE_2D, 0);
}

std::unique_ptr<Surface> GlTexture::make_level_surface(uint32_t level) {
  return std::make_unique<GlLevelSurface>(this, level);
}

GlRenderbuffer::GlRenderbuffer(std::shared_ptr<Context> ctx, std::shared_ptr<Registry> registry,
                               const SurfaceDesc& desc)
    : MemSurface(std::move(registry), desc, false), ctx_(std::move(ctx)) {
  const GlFormat gf = gl_format(desc.format);
  if (gf.internal == 0 || gf.compressed) return;
  while (glGetError() != GL_NO_ERROR) {
  }
  glGenRenderbuffers(1, &name_);
  glBindRenderbuffer(GL_RENDERBUFFER, name_);
  glRenderbufferStorageMultisample(GL_RENDERBUFFER, GLsizei(desc.multisample), gf.internal,
                                   GLsizei(desc.width), GLsizei(desc.height));
  glBindRenderbuffer(GL_RENDERBUFFER, 0);
  if (glGetError() != GL_NO_ERROR) {
    glDeleteRenderbuffers(1, &name_);
    name_ = 0;
  }
}

GlRenderbuffer::~GlRenderbuffer() {
  if (name_) glDeleteRenderbuffers(1, &name_);
}

void GlRenderbuffer::attach(GLenum target, GLenum attachment) const {
  glFramebufferRenderbuffer(target, attachment, GL_RENDERBUFFER, name_);
}

GlBuffer::GlBuffer(std::shared_ptr<Context> ctx, uint32_t length)
    : MemBuffer(length), ctx_(std::move(ctx)) {
  glGenBuffers(1, &name_);
  glBindBuffer(GL_ARRAY_BUFFER, name_);
  glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(length), bytes_.data(), GL_STATIC_DRAW);
  glBindBuffer(GL_ARRAY_BUFFER, 0);
}

GlBuffer::~GlBuffer() { glDeleteBuffers(1, &name_); }

HResult GlBuffer::finish_unlock() {
  HResult r = unlock();
  if (failed(r)) return r;
  // The whole buffer: the port fills its buffers once, whole.
  glBindBuffer(GL_ARRAY_BUFFER, name_);
  glBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(bytes_.size()), bytes_.data());
  glBindBuffer(GL_ARRAY_BUFFER, 0);
  return kOk;
}

}  // namespace gpu::gl

namespace gpu {

std::unique_ptr<Gpu> create_gpu() {
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return nullptr;
  auto ctx = std::make_shared<gl::Context>();
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  ctx->hidden_window =
      SDL_CreateWindow("vdr3 gpu", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, 16, 16,
                       SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
  if (!ctx->hidden_window) return nullptr;
  ctx->context = SDL_GL_CreateContext(ctx->hidden_window);
  if (!ctx->context) return nullptr;
  if (epoxy_gl_version() < 33 || !epoxy_is_desktop_gl()) return nullptr;
  ctx->clip_control = epoxy_gl_version() >= 45 || epoxy_has_gl_extension("GL_ARB_clip_control");
  ctx->s3tc = epoxy_has_gl_extension("GL_EXT_texture_compression_s3tc");
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &ctx->max_texture);
  glGetIntegerv(GL_MAX_SAMPLES, &ctx->max_samples);
  ctx->renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  ctx->version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
  return std::make_unique<gl::GlGpu>(std::move(ctx));
}

}  // namespace gpu
