// The OpenGL 3.3 core device's life: its GL objects, reset with its back buffers, scenes,
// present, and the forgetting of destroyed targets. The back buffers are framebuffer objects of
// ours.
#include "platform/gpu/gl_device.h"

#include <SDL2/SDL.h>

#include <algorithm>

namespace gpu::gl {
namespace {

// A zero back-buffer size takes the window's drawable.
void fill_drawable_size(SDL_Window* window, PresentParams* p) {
  if (p->back_buffer_width != 0 && p->back_buffer_height != 0) return;
  int w = 0, h = 0;
  SDL_GL_GetDrawableSize(window, &w, &h);
  p->back_buffer_width = uint32_t(std::max(w, 1));
  p->back_buffer_height = uint32_t(std::max(h, 1));
}

bool params_usable(const Context& ctx, const PresentParams& p) {
  return p.back_buffer_width != 0 && p.back_buffer_height != 0 &&
         int32_t(std::max(p.back_buffer_width, p.back_buffer_height)) <= ctx.max_texture &&
         is_color(p.back_buffer_format) && p.multisample != 1 &&
         int32_t(p.multisample) <= ctx.max_samples &&
         !(p.enable_auto_depth_stencil && !format_is_depth(p.auto_depth_stencil_format));
}

}  // namespace

GlDevice::GlDevice(std::shared_ptr<Context> ctx, GlGpu* gpu)
    : ctx_(std::move(ctx)), caps_(gpu->caps()) {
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

GlDevice::~GlDevice() {
  for (auto& p : fixed_)
    if (p.name) glDeleteProgram(p.name);
  for (auto& [key, s] : samplers_) glDeleteSamplers(1, &s);
  // The next device's samplers may get these names back.
  ctx_->forget_stage_bindings();
  glDeleteBuffers(1, &up_vertices_);
  glDeleteBuffers(1, &up_indices_);
  glDeleteFramebuffers(1, &fbo_);
  glDeleteFramebuffers(1, &fbo_read_);
  glDeleteFramebuffers(1, &fbo_draw_);
  glDeleteVertexArrays(1, &vao_);
}

HResult GlDevice::reset(const PresentParams& in) {
  PresentParams p = in;
  SDL_Window* window = static_cast<SDL_Window*>(p.window);
  if (window) fill_drawable_size(window, &p);
  if (!params_usable(*ctx_, p)) return kInvalidCall;
  if (window && SDL_GL_MakeCurrent(window, static_cast<SDL_GLContext>(ctx_->context)) != 0)
    return kNotAvailable;
  if (window) SDL_GL_SetSwapInterval(p.presentation_interval == PresentInterval::Immediate ? 0 : 1);
  params_ = p;
  if (!make_back_buffers(p)) return kOutOfVideoMemory;
  reset_states(p);
  return kOk;
}

// The two back buffers (the drawn one and the previous frame) and the automatic depth surface.
bool GlDevice::make_back_buffers(const PresentParams& p) {
  back_[0] = make_surface(p.back_buffer_width, p.back_buffer_height, p.back_buffer_format,
                          usage::kRenderTarget, p.multisample, p.multisample_quality);
  back_[1] = make_surface(p.back_buffer_width, p.back_buffer_height, p.back_buffer_format,
                          usage::kRenderTarget, 0, 0);
  auto_depth_.reset();
  if (p.enable_auto_depth_stencil)
    auto_depth_ =
        make_surface(p.back_buffer_width, p.back_buffer_height, p.auto_depth_stencil_format,
                     usage::kDepthStencil, p.multisample, p.multisample_quality);
  return back_[0] && back_[1] && (!p.enable_auto_depth_stencil || auto_depth_);
}

// Direct3D's states after a reset, drawing into the new back buffer.
void GlDevice::reset_states(const PresentParams& p) {
  state_ = DeviceStateValues::defaults(auto_depth_ != nullptr);
  targets_ = {};
  targets_[0] = back_[0].get();
  depth_ = auto_depth_.get();
  state_.viewport = {0, 0, p.back_buffer_width, p.back_buffer_height, 0.0f, 1.0f};
  in_scene_ = false;
  state_changed();
}

HResult GlDevice::begin_scene() {
  if (in_scene_) return kInvalidCall;
  in_scene_ = true;
  return kOk;
}

HResult GlDevice::end_scene() {
  if (!in_scene_) return kInvalidCall;
  in_scene_ = false;
  glFlush();
  return kOk;
}

HResult GlDevice::present() {
  if (!back_[0]) return kInvalidCall;
  const auto w = GLint(params_.back_buffer_width), h = GLint(params_.back_buffer_height);
  // A single-sample back buffer is shown as it is and then becomes the previous frame by trading
  // storage with it: no copy. A multisampled one is resolved into the previous frame, which is
  // shown.
  auto* drawn = static_cast<GlRenderbuffer*>(back_[0].get());
  auto* previous = static_cast<GlRenderbuffer*>(back_[1].get());
  const bool trade = drawn->desc().multisample == 0;
  if (!trade) blit(drawn, previous, {0, 0, w, h}, {0, 0, w, h}, GL_NEAREST);
  if (SDL_Window* window = static_cast<SDL_Window*>(params_.window)) {
    int ww = 0, wh = 0;
    SDL_GL_GetDrawableSize(window, &ww, &wh);
    bind_read(trade ? drawn : previous);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    // The window's rows run bottom up, ours top down. A shown offset moves the picture (in the
    // window's pixels as the back buffer's scale to it gives) over a black window.
    if (rasterising()) {
      const GLint dx = w > 0 ? GLint(int64_t(shown_dx_) * ww / w) : 0;
      const GLint dy = h > 0 ? GLint(int64_t(shown_dy_) * wh / h) : 0;
      if (dx != 0 || dy != 0) {
        // The clear takes the whole window whatever the frame's write mask and scissor were.
        GLboolean mask[4];
        glGetBooleanv(GL_COLOR_WRITEMASK, mask);
        const GLboolean scissor = glIsEnabled(GL_SCISSOR_TEST);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glDisable(GL_SCISSOR_TEST);
        const GLfloat black[4] = {0.0f, 0.0f, 0.0f, 1.0f};
        glClearBufferfv(GL_COLOR, 0, black);
        glColorMask(mask[0], mask[1], mask[2], mask[3]);
        if (scissor) glEnable(GL_SCISSOR_TEST);
      }
      glBlitFramebuffer(0, 0, w, h, dx, wh - dy, ww + dx, -dy, GL_COLOR_BUFFER_BIT,
                        ww == w && wh == h ? GL_NEAREST : GL_LINEAR);
    }
    copied_pixels_ += uint64_t(std::max(ww, 0)) * uint64_t(std::max(wh, 0));
    SDL_GL_SwapWindow(window);
  }
  if (trade) drawn->swap_storage(*previous);
  glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
  bound_ = {};
  return kOk;
}

void GlDevice::forget(const void* resource) {
  BasicDevice::forget(resource);
  for (auto& t : targets_)
    if (t == resource) t = nullptr;
  if (!targets_[0]) targets_[0] = back_[0].get();
  if (depth_ == resource) depth_ = nullptr;
  bound_ = {};
}

}  // namespace gpu::gl
