// The OpenGL device's resources: making textures, surfaces, buffers and effects, and the copies
// and reads between surfaces (StretchRect, ColorFill, GetRenderTargetData) through our read and
// draw framebuffers.
#include "platform/gpu/gl_device.h"

#include <cstdlib>

#include <algorithm>

namespace gpu::gl {

// Returns null for a request that cannot be met. Depth formats and depth usage are refused here,
// since depth surfaces are made as renderbuffers, and compressed formats need the context's S3TC
// support.
std::unique_ptr<Texture> GlDevice::create_texture(uint32_t width, uint32_t height, uint32_t levels,
                                                  uint32_t use, Format format, Pool pool) {
  const GlFormat gf = gl_format(format);
  if (width == 0 || height == 0 || int32_t(std::max(width, height)) > ctx_->max_texture ||
      gf.internal == 0 || format_is_depth(format) || (use & usage::kDepthStencil) ||
      levels > MemTexture::full_chain(width, height) || (gf.compressed && !ctx_->s3tc))
    return nullptr;
  // A texture to be drawn into must be in the default pool and have a colour format.
  if ((use & usage::kRenderTarget) && (pool != Pool::Default || !is_color(format))) return nullptr;
  auto t = std::make_unique<GlTexture>(ctx_, registry_, width, height, levels, use, format, pool);
  // A texture name of 0 counts as failure except in system memory, where no OpenGL texture is
  // required.
  if (pool != Pool::SystemMem && t->name() == 0) return nullptr;
  return t;
}

std::unique_ptr<Surface> GlDevice::create_render_target(uint32_t width, uint32_t height,
                                                        Format format, uint32_t multisample,
                                                        uint32_t quality) {
  // make_surface does not compare format with usage, so this function and the depth one each check
  // the format before calling it.
  if (!is_color(format)) return nullptr;
  return make_surface(width, height, format, usage::kRenderTarget, multisample, quality);
}

// The discard argument is ignored.
std::unique_ptr<Surface> GlDevice::create_depth_stencil_surface(uint32_t width, uint32_t height,
                                                                Format format, uint32_t multisample,
                                                                uint32_t quality, bool) {
  if (!format_is_depth(format)) return nullptr;
  return make_surface(width, height, format, usage::kDepthStencil, multisample, quality);
}

std::unique_ptr<Surface> GlDevice::create_offscreen_plain_surface(uint32_t width, uint32_t height,
                                                                  Format format, Pool pool) {
  // Only system-memory colour surfaces are made here. They are the kind that
  // get_render_target_data accepts as its destination.
  if (width == 0 || height == 0 || pool != Pool::SystemMem || !is_color(format)) return nullptr;
  SurfaceDesc d;
  d.format = format;
  d.pool = pool;
  d.width = width;
  d.height = height;
  return std::make_unique<MemSurface>(registry_, d, true);
}

// Usage and vertex format are ignored; the layout is checked at draw time from the current vertex
// elements.
std::unique_ptr<VertexBuffer> GlDevice::create_vertex_buffer(uint32_t length, uint32_t, uint32_t,
                                                             Pool pool) {
  if (length == 0 || pool == Pool::SystemMem) return nullptr;
  return std::make_unique<GlVertexBuffer>(ctx_, registry_, length);
}

std::unique_ptr<IndexBuffer> GlDevice::create_index_buffer(uint32_t length, uint32_t, Format format,
                                                           Pool pool) {
  // Only 16-bit indices are accepted, because the draws compute offsets with two bytes per index
  // and pass GL_UNSIGNED_SHORT.
  if (length == 0 || format != Format::Index16 || pool == Pool::SystemMem) return nullptr;
  return std::make_unique<GlIndexBuffer>(ctx_, registry_, length);
}

std::unique_ptr<Effect> GlDevice::create_effect(const EffectDesc& desc, std::string* errors) {
  std::string problem = EffectCore::validate(desc);
  // The effect is built before its programs are checked because each check needs the prelude it
  // generates. An invalid description gets no effect and skips the checks.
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
  // On failure the message goes to errors if the caller gave one, and the half-checked effect is
  // destroyed on return. On success errors is left untouched.
  if (!problem.empty()) {
    if (errors) *errors = problem;
    return nullptr;
  }
  return effect;
}

HResult GlDevice::stretch_rect(Surface* src, const Rect* src_rect, Surface* dst,
                               const Rect* dst_rect, TexFilter filter) {
  auto* sa = src ? dynamic_cast<Attachable*>(src) : nullptr;
  auto* da = dst ? dynamic_cast<Attachable*>(dst) : nullptr;
  // Both surfaces must be attachable to a framebuffer and the destination writable; filters beyond
  // Linear have no blit equivalent here.
  if (!sa || !da || !da->writable() || filter > TexFilter::Linear) return kInvalidCall;
  const SurfaceDesc sd = src->desc(), dd = dst->desc();
  // Two multisampled surfaces are refused, but a multisampled source may go to a single-sample
  // destination, which resolves it.
  if (!is_color(sd.format) || !is_color(dd.format) || (dd.multisample && sd.multisample))
    return kInvalidCall;
  Rect s, d;
  if (!resolve_rect(src_rect, sd.width, sd.height, &s) ||
      !resolve_rect(dst_rect, dd.width, dd.height, &d))
    return kInvalidCall;
  const GLenum gl_filter = filter == TexFilter::Linear ? GL_LINEAR : GL_NEAREST;
  // A 4-sample 640 by 480 source going to 320 by 240 takes this path, while one going to another
  // 640 by 480 rect is resolved by the single blit below.
  if (sd.multisample && (s.width() != d.width() || s.height() != d.height())) {
    // OpenGL resolves only at equal size: resolve the whole source, then scale.
    auto resolved = resolve(src);
    if (!resolved) return kOutOfVideoMemory;
    // The resolved copy has the size of the source, so the source rect s applies to it unchanged.
    blit(resolved.get(), dst, s, d, gl_filter);
  } else {
    blit(src, dst, s, d, gl_filter);
  }
  return kOk;
}

// Fills by a scissored clear through the draw framebuffer, so the device's current targets stay as
// they were.
HResult GlDevice::color_fill(Surface* surface, const Rect* rect, uint32_t color) {
  auto* a = surface ? dynamic_cast<Attachable*>(surface) : nullptr;
  if (!a || !a->writable() || !is_color(surface->desc().format)) return kInvalidCall;
  const SurfaceDesc d = surface->desc();
  Rect r;
  if (!resolve_rect(rect, d.width, d.height, &r)) return kInvalidCall;
  bind_draw(surface);
  // The clear obeys both colour mask and scissor, so the mask is opened and the scissor set to the
  // rect, whatever the last draw left.
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glEnable(GL_SCISSOR_TEST);
  glScissor(r.left, r.top, r.width(), r.height());
  glClearColor(float((color >> 16) & 0xFF) / 255.0f, float((color >> 8) & 0xFF) / 255.0f,
               float(color & 0xFF) / 255.0f, float(color >> 24) / 255.0f);
  if (rasterising()) glClear(GL_COLOR_BUFFER_BIT);
  glDisable(GL_SCISSOR_TEST);
  copied_pixels_ += uint64_t(r.width()) * uint64_t(r.height());
  // The mask and scissor were changed without going through the applied-state cache, so the next
  // draw must not rely on it.
  applied_valid_ = false;
  glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
  return kOk;
}

HResult GlDevice::get_render_target_data(Surface* rt, Surface* dst) {
  auto* a = rt ? dynamic_cast<Attachable*>(rt) : nullptr;
  auto* mem = dst ? dynamic_cast<MemSurface*>(dst) : nullptr;
  if (!a || !mem) return kInvalidCall;
  const SurfaceDesc s = rt->desc(), d = dst->desc();
  // The pixels are read straight into the destination's memory with no scaling or conversion, so
  // size and format must match exactly.
  if (d.pool != Pool::SystemMem || s.width != d.width || s.height != d.height ||
      !is_color(s.format) || s.format != d.format)
    return kInvalidCall;
  Surface* read = rt;
  std::unique_ptr<Surface> resolved;
  // glReadPixels fails on a multisampled framebuffer, so such a target is resolved first. The
  // owner is declared outside the block to keep the copy alive until the read is done.
  if (s.multisample) {
    resolved = resolve(rt);
    if (!resolved) return kOutOfVideoMemory;
    read = resolved.get();
  }
  bind_read(read);
  // This format and type pair yields 0xAARRGGBB words, four bytes per pixel. Row 0 is already the
  // top row in our framebuffers, so no flip is needed, and the pack alignment of 1 set in the
  // constructor leaves no padding between rows.
  glReadPixels(0, 0, GLsizei(s.width), GLsizei(s.height), GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV,
               mem->bytes().data());
  glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
  bound_ = {};
  return kOk;
}

// Render targets and depth surfaces are renderbuffers; null for sizes and sample counts OpenGL
// cannot make.
std::unique_ptr<Surface> GlDevice::make_surface(uint32_t w, uint32_t h, Format format, uint32_t use,
                                                uint32_t samples, uint32_t quality) {
  // A sample count of 0 means single-sample and multisampling starts at 2, so 1 is refused.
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
  // The renderbuffer reports a failed allocation through ok(); returning null lets callers answer
  // with kOutOfVideoMemory.
  if (!s->ok()) return nullptr;
  return s;
}

// A single-sample copy of the whole of a multisampled surface; null when none can be made.
std::unique_ptr<Surface> GlDevice::resolve(Surface* src) {
  const SurfaceDesc sd = src->desc();
  auto resolved = make_surface(sd.width, sd.height, sd.format, usage::kRenderTarget, 0, 0);
  if (!resolved) return nullptr;
  const Rect all{0, 0, int32_t(sd.width), int32_t(sd.height)};
  // Source and destination rects are equal, as OpenGL requires when it resolves samples.
  blit(src, resolved.get(), all, all, GL_NEAREST);
  return resolved;
}

// The surface must be an Attachable: the cast result is used without a test, so callers check it
// first or pass a surface from make_surface.
void GlDevice::bind_read(Surface* s) {
  glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo_read_);
  const bool depth = format_is_depth(s->desc().format);
  dynamic_cast<Attachable*>(s)->attach(GL_READ_FRAMEBUFFER,
                                       depth ? GL_DEPTH_ATTACHMENT : GL_COLOR_ATTACHMENT0);
  glReadBuffer(GL_COLOR_ATTACHMENT0);
}

// Attaches colour only, so depth surfaces must not be passed here. The same Attachable
// precondition as in bind_read holds.
void GlDevice::bind_draw(Surface* s) {
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, fbo_draw_);
  dynamic_cast<Attachable*>(s)->attach(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0);
  glDrawBuffer(GL_COLOR_ATTACHMENT0);
}

// Copies colour from s to d, scaling when their sizes differ. Both rects must already be checked
// against their surfaces, and a multisampled source needs rects of equal size.
void GlDevice::blit(Surface* src, Surface* dst, const Rect& s, const Rect& d, GLenum filter) {
  bind_read(src);
  bind_draw(dst);
  // The scissor test also clips framebuffer blits, so one left on by a draw would cut the copy.
  glDisable(GL_SCISSOR_TEST);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  if (rasterising())
    glBlitFramebuffer(s.left, s.top, s.right, s.bottom, d.left, d.top, d.right, d.bottom,
                      GL_COLOR_BUFFER_BIT, filter);
  // The absolute values keep the count right for a rect whose edges are given in reverse order,
  // which a blit treats as mirroring.
  copied_pixels_ += uint64_t(std::abs(d.right - d.left)) * uint64_t(std::abs(d.bottom - d.top));
  // Both framebuffer targets return to fbo_, so a caller that wants to read the copied surface has
  // to bind it again, as present does.
  glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
  applied_valid_ = false;
}

}  // namespace gpu::gl
