// The texture memory the OpenGL adapter reports: what the driver tells, through whichever query
// it offers. Kept apart from the rest of the device because the GLX query brings in Xlib, whose
// macros (None, Bool, Status) would clash with the device's own names.
#include <epoxy/gl.h>
#include <unistd.h>

#include <algorithm>
#include <optional>
#include <string>

#include "platform/gpu/gl_internal.h"

// After the device's own headers, whose names Xlib's macros would otherwise replace.
// clang-format off
#include <SDL2/SDL.h>
#include <SDL2/SDL_syswm.h>
#if defined(SDL_VIDEO_DRIVER_X11)
#include <epoxy/glx.h>
#endif
// clang-format on

namespace gpu::gl {
namespace {

constexpr GLenum kNvxAvailableVidmem = 0x9049;    // GL_NVX_gpu_memory_info, kilobytes
constexpr GLenum kAtiTextureFreeMemory = 0x87FC;  // GL_ATI_meminfo, kilobytes first

uint32_t clamp_bytes(uint64_t bytes) { return uint32_t(std::min<uint64_t>(bytes, 0xFFFFFFFFu)); }

bool is_software_renderer(const std::string& renderer) {
  for (const char* name : {"llvmpipe", "softpipe", "SWR", "Software Rasterizer"})
    if (renderer.find(name) != std::string::npos) return true;
  return false;
}

// Mesa's own figure for the current GLX context (GLX_MESA_query_renderer), in megabytes. An
// EGL context (SDL's offscreen and Wayland drivers) has no such query.
std::optional<uint64_t> mesa_video_mb(SDL_Window* window) {
#if defined(SDL_VIDEO_DRIVER_X11)
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
    return std::nullopt;
  Display* display = info.info.x11.display;
  if (!display || !epoxy_has_glx(display) || !glXGetCurrentContext() ||
      !epoxy_has_glx_extension(display, DefaultScreen(display), "GLX_MESA_query_renderer"))
    return std::nullopt;
  unsigned int mb = 0;
  if (glXQueryCurrentRendererIntegerMESA(GLX_RENDERER_VIDEO_MEMORY_MESA, &mb) && mb)
    return uint64_t(mb);
#else
  (void)window;
#endif
  return std::nullopt;
}

}  // namespace

uint32_t texture_memory_figure(const DriverMemory& m) {
  if (m.nvx_available_kb) return clamp_bytes(*m.nvx_available_kb * 1024);
  if (m.ati_texture_free_kb) return clamp_bytes(*m.ati_texture_free_kb * 1024);
  if (m.mesa_video_mb) return clamp_bytes(*m.mesa_video_mb << 20);
  // A software rasteriser's textures live in system memory, which Mesa's own query reports for
  // it too.
  if (is_software_renderer(m.renderer) && m.system_bytes) return clamp_bytes(m.system_bytes);
  return kUnknownTextureMemory;
}

DriverMemory query_driver_memory(SDL_Window* window, const std::string& renderer) {
  DriverMemory m;
  m.renderer = renderer;
  GLint kb[4] = {0, 0, 0, 0};
  if (epoxy_has_gl_extension("GL_NVX_gpu_memory_info")) {
    glGetIntegerv(kNvxAvailableVidmem, kb);
    if (kb[0] > 0) m.nvx_available_kb = uint64_t(kb[0]);
  } else if (epoxy_has_gl_extension("GL_ATI_meminfo")) {
    glGetIntegerv(kAtiTextureFreeMemory, kb);
    if (kb[0] > 0) m.ati_texture_free_kb = uint64_t(kb[0]);
  }
  if (!m.nvx_available_kb && !m.ati_texture_free_kb) m.mesa_video_mb = mesa_video_mb(window);
  const long pages = sysconf(_SC_PHYS_PAGES), page = sysconf(_SC_PAGESIZE);
  if (pages > 0 && page > 0) m.system_bytes = uint64_t(pages) * uint64_t(page);
  return m;
}

}  // namespace gpu::gl
