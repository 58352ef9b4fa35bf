// The OpenGL adapter: the one context, its display modes, capabilities and format checks, the
// texture memory it reports, and the making of devices on it.
#include <SDL2/SDL.h>

#include <algorithm>
#include <atomic>

#include "platform/gpu/gl_device.h"

namespace gpu::gl {

// Opens a single OpenGL 3.3 core context on a hidden window and answers adapter queries from the
// limits recorded then. create_gpu fills a shared Context and hands it to GlGpu, which passes it
// on to each device, so the context lives until its last holder lets go. The destructor deletes
// the context before its window and checks both for null, so a setup that stops halfway still
// cleans up what it made. The rasterising flag is process-wide and independent of any context.
Context::~Context() {
  if (context) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context));
  if (hidden_window) SDL_DestroyWindow(hidden_window);
  // The video subsystem stays initialised: quitting it unloads the GL driver under memory the
  // driver still holds; the program's SDL_Quit ends it.
}

HResult GlGpu::adapter_identifier(uint32_t adapter, AdapterIdentifier* out) const {
  if (adapter != 0 || !out) return kInvalidCall;
  out->description = ctx_->renderer;
  out->driver = ctx_->version;
  return kOk;
}

// Counts the same list that enum_adapter_modes indexes. The list is rebuilt on each call, so an
// index holds only while the display's modes stay the same.
uint32_t GlGpu::adapter_mode_count(uint32_t adapter, Format format) const {
  return uint32_t(modes(adapter, format).size());
}

HResult GlGpu::enum_adapter_modes(uint32_t adapter, Format format, uint32_t mode,
                                  DisplayMode* out) const {
  auto list = modes(adapter, format);
  if (!out || mode >= list.size()) return kInvalidCall;
  *out = list[mode];
  return kOk;
}

HResult GlGpu::adapter_display_mode(uint32_t adapter, DisplayMode* out) const {
  SDL_DisplayMode m;
  // The null check stands before the SDL call, and a failed query leaves *out untouched.
  if (adapter != 0 || !out || SDL_GetDesktopDisplayMode(0, &m) != 0) return kInvalidCall;
  *out = {uint32_t(m.w), uint32_t(m.h), uint32_t(m.refresh_rate), Format::X8R8G8B8};
  return kOk;
}

HResult GlGpu::device_caps(uint32_t adapter, DeviceType type, Caps* out) const {
  if (adapter != 0 || type != DeviceType::Hal || !out) return kInvalidCall;
  *out = caps();
  return kOk;
}

Caps GlGpu::caps() const {
  Caps c;
  // GLSL 3.30 does everything shader model 3 programs do.
  c.vertex_shader_version = shader_version(3, 0);
  c.pixel_shader_version = shader_version(3, 0);
  c.max_texture_width = c.max_texture_height = uint32_t(ctx_->max_texture);
  c.hw_transform_and_light = true;
  c.pure_device = true;
  return c;
}

HResult GlGpu::check_device_format(uint32_t adapter, DeviceType type, Format adapter_format,
                                   uint32_t use, ResourceType resource, Format format) const {
  if (adapter != 0 || type != DeviceType::Hal || !is_color(adapter_format)) return kNotAvailable;
  // Usage is judged before resource type: a depth-stencil request is settled here, even if
  // render-target bits are set too.
  if (use & usage::kDepthStencil)
    return resource == ResourceType::Surface && format_is_depth(format) ? kOk : kNotAvailable;
  if (use & (usage::kRenderTarget | usage::kQueryPostPixelShaderBlending))
    return is_color(format) && resource != ResourceType::VertexBuffer ? kOk : kNotAvailable;
  switch (resource) {
    case ResourceType::Texture:
    case ResourceType::Surface:
      if (is_color(format)) return kOk;
      // Compressed textures depend on the driver's S3TC extension.
      return format_is_compressed(format) && ctx_->s3tc ? kOk : kNotAvailable;
    case ResourceType::IndexBuffer:
      return format == Format::Index16 ? kOk : kNotAvailable;
    case ResourceType::VertexBuffer:
      return kOk;
  }
  return kNotAvailable;
}

HResult GlGpu::check_device_multisample_type(uint32_t adapter, DeviceType type, Format format, bool,
                                             uint32_t samples, uint32_t* quality) const {
  if (adapter != 0 || type != DeviceType::Hal || !(is_color(format) || format_is_depth(format)))
    return kNotAvailable;
  // A count of 1 is refused, while 0 passes as no multisampling. With a maximum of 8, 4 passes and
  // 16 does not.
  if (samples == 1 || int32_t(samples) > ctx_->max_samples) return kNotAvailable;
  if (quality) *quality = 1;
  return kOk;
}

uint32_t GlGpu::available_texture_mem() const {
  return texture_memory_figure(query_driver_memory(ctx_->hidden_window, ctx_->renderer));
}

std::unique_ptr<Device> GlGpu::create_device(uint32_t adapter, DeviceType type,
                                             const PresentParams& params) {
  if (adapter != 0 || type != DeviceType::Hal) return nullptr;
  auto device = std::make_unique<GlDevice>(ctx_, this);
  // A device whose first reset fails is destroyed on return, so callers get a working device or
  // null.
  if (failed(device->reset(params))) return nullptr;
  return device;
}

std::vector<DisplayMode> GlGpu::modes(uint32_t adapter, Format format) const {
  std::vector<DisplayMode> out;
  // An unsupported format yields an empty list, which callers see as zero modes.
  if (adapter != 0 || format != Format::X8R8G8B8) return out;
  for (int i = 0, n = SDL_GetNumDisplayModes(0); i < n; ++i) {
    SDL_DisplayMode m;
    if (SDL_GetDisplayMode(0, i, &m) != 0) continue;
    DisplayMode d{uint32_t(m.w), uint32_t(m.h), uint32_t(m.refresh_rate), Format::X8R8G8B8};
    // SDL can list one size and rate under several pixel formats; all are reported as X8R8G8B8
    // here, so they would show up as duplicates.
    if (std::find(out.begin(), out.end(), d) == out.end()) out.push_back(d);
  }
  return out;
}

}  // namespace gpu::gl

namespace gpu {
namespace {
// Relaxed ordering makes the flag itself free of data races but orders no other memory, so it
// can't signal that other data is ready.
std::atomic<bool> g_rasterising{true};
}  // namespace

void set_rasterising(bool on) { g_rasterising.store(on, std::memory_order_relaxed); }
bool rasterising() { return g_rasterising.load(std::memory_order_relaxed); }

// Returns null on any failure; the local shared pointer then releases whatever was created.
std::unique_ptr<Gpu> create_gpu() {
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return nullptr;
  auto ctx = std::make_shared<gl::Context>();
  // SDL reads these attributes when it creates the window and context, so they must be set before
  // both.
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
  // Epoxy reports versions as major times ten plus minor, so 33 is 3.3. This and the queries below
  // need a current context, which SDL_GL_CreateContext has just provided.
  if (epoxy_gl_version() < 33 || !epoxy_is_desktop_gl()) return nullptr;
  // Clip control is core from 4.5 and an extension before that; without it use_program turns on
  // the shader's depth fix.
  ctx->clip_control = epoxy_gl_version() >= 45 || epoxy_has_gl_extension("GL_ARB_clip_control");
  ctx->s3tc = epoxy_has_gl_extension("GL_EXT_texture_compression_s3tc");
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &ctx->max_texture);
  glGetIntegerv(GL_MAX_SAMPLES, &ctx->max_samples);
  ctx->renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  ctx->version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
  return std::make_unique<gl::GlGpu>(std::move(ctx));
}

}  // namespace gpu
