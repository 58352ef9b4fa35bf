// The GL-backed resources: textures and their level surfaces, renderbuffers, buffer objects.
#include <vector>

#include "platform/gpu/gl_internal.h"

namespace gpu::gl {
namespace {

// Lets one level of a texture serve as a framebuffer attachment. gl_ is the same texture as the
// base class gets, kept under its concrete type to reach the GL name; this pointer does not own
// it.
class GlLevelSurface : public LevelSurface, public Attachable {
 public:
  GlLevelSurface(GlTexture* texture, uint32_t level) : LevelSurface(texture, level), gl_(texture) {}
  void attach(GLenum target, GLenum attachment) const override {
    glFramebufferTexture2D(target, attachment, GL_TEXTURE_2D, gl_->name(), GLint(level()));
  }
  // A managed texture is refused even though it has a GL object, and so is a default one whose
  // creation failed and left the name 0.
  bool writable() const override { return gl_->pool() == Pool::Default && gl_->name() != 0; }

 private:
  GlTexture* gl_;
};

}  // namespace

// Formats not listed give an empty result, whose internal value of 0 GlRenderbuffer takes as
// unsupported. Depth formats have no transfer format or type, so they suit renderbuffer storage
// and not the pixel uploads of GlTexture.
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

GlTexture::GlTexture(std::shared_ptr<Context> ctx, std::shared_ptr<Registry> registry,
                     uint32_t width, uint32_t height, uint32_t levels, uint32_t use, Format format,
                     Pool pool)
    : MemTexture(std::move(registry), width, height, levels, use, format, pool),
      ctx_(std::move(ctx)) {
  // A system memory texture gets no GL object; name_ stays 0 and upload does nothing.
  if (pool == Pool::SystemMem) return;
  const GlFormat gf = gl_format(format);
  // Clears errors left by earlier calls, so that the check at the end sees only those of this
  // creation.
  while (glGetError() != GL_NO_ERROR) {
  }
  glGenTextures(1, &name_);
  // The bind below replaces the texture on whichever unit is active, so the context must not rely
  // on the bindings it remembers.
  ctx_->forget_stage_bindings();
  glBindTexture(GL_TEXTURE_2D, name_);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, 0);
  // With GL's default maximum of 1000, a chain that stops before 1x1 would be incomplete under
  // mipmapped filtering. Three levels give a maximum of 2.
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
      // Without a memory copy the null pointer only reserves storage, and the pixels are undefined
      // until something is drawn or uploaded.
      glTexImage2D(GL_TEXTURE_2D, GLint(i), GLint(gf.internal), GLsizei(l.width), GLsizei(l.height),
                   0, gf.format, gf.type, has_memory() ? l.bytes.data() : nullptr);
    }
  }
  glBindTexture(GL_TEXTURE_2D, 0);
  // A failure, such as running out of memory, shows only as name_ being 0, which upload and
  // writable test.
  if (glGetError() != GL_NO_ERROR) {
    glDeleteTextures(1, &name_);
    name_ = 0;
  }
}

GlTexture::~GlTexture() {
  if (name_) glDeleteTextures(1, &name_);
}

void GlTexture::level_unlocked(uint32_t level) { upload(level); }

// Sends the whole level, whatever part was changed, so the bytes must cover all of it. The unit is
// left with no texture bound, hence the forgotten bindings here too.
void GlTexture::upload(uint32_t level) {
  if (!name_) return;
  const GlFormat gf = gl_format(format_);
  const Level& l = levels_[level];
  ctx_->forget_stage_bindings();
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
  // An unsupported or compressed format leaves name_ at 0 without any GL call.
  const GlFormat gf = gl_format(desc.format);
  if (gf.internal == 0 || gf.compressed) return;
  while (glGetError() != GL_NO_ERROR) {
  }
  glGenRenderbuffers(1, &name_);
  glBindRenderbuffer(GL_RENDERBUFFER, name_);
  // A sample count of 0 gives ordinary single-sampled storage, so one call covers both cases.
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

// Acts on the framebuffer bound to target. A name of 0 detaches whatever was at that attachment.
void GlRenderbuffer::attach(GLenum target, GLenum attachment) const {
  glFramebufferRenderbuffer(target, attachment, GL_RENDERBUFFER, name_);
}

// The target used here does not fix the buffer's later use. GL_ARRAY_BUFFER is not part of vertex
// array state, whereas binding an element buffer would change the current vertex array.
GlBuffer::GlBuffer(std::shared_ptr<Context> ctx, uint32_t length)
    : MemBuffer(length), ctx_(std::move(ctx)) {
  glGenBuffers(1, &name_);
  glBindBuffer(GL_ARRAY_BUFFER, name_);
  glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(length), bytes_.data(), GL_STATIC_DRAW);
  glBindBuffer(GL_ARRAY_BUFFER, 0);
}

GlBuffer::~GlBuffer() { glDeleteBuffers(1, &name_); }

// The bytes are sent only after the unlock succeeds; a failed one returns its code and leaves the
// GL copy as it was.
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
