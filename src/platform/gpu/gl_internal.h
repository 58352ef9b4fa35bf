#pragma once
// Internals of the OpenGL device: the context, GL-backed resources and program building.
#include <array>
#include <epoxy/gl.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "platform/gpu/basic_device.h"

struct SDL_Window;

namespace gpu::gl {

// How a format is stored in OpenGL; internal 0 for formats OpenGL cannot hold.
struct GlFormat {
  GLenum internal = 0, format = 0, type = 0;
  bool compressed = false;
};
GlFormat gl_format(Format f);

inline bool is_color(Format f) { return f == Format::A8R8G8B8 || f == Format::X8R8G8B8; }

struct Context {
  SDL_Window* hidden_window = nullptr;  // the context's own drawable while no window is given
  void* context = nullptr;
  bool clip_control = false;
  bool s3tc = false;
  int32_t max_texture = 0;
  int32_t max_samples = 0;
  std::string renderer, version;
  // What each texture stage holds, so a draw binds only what changed. Whatever binds or deletes a
  // texture or sampler outside the draw path forgets it (deleting a name unbinds it, and the
  // name can come back for a new object).
  std::array<GLuint, kMaxStages> stage_texture{}, stage_sampler{};
  bool stages_known = false;
  void forget_stage_bindings() { stages_known = false; }
  ~Context();
};

// A surface that OpenGL can draw into or read from.
class Attachable {
 public:
  virtual void attach(GLenum fbo_target, GLenum attachment) const = 0;
  // False for managed surfaces: their pixels are the system-memory copy, which a GL write
  // would leave behind.
  virtual bool writable() const = 0;

 protected:
  ~Attachable() = default;
};

class GlTexture : public MemTexture {
 public:
  GlTexture(std::shared_ptr<Context> ctx, std::shared_ptr<Registry> registry, uint32_t width,
            uint32_t height, uint32_t levels, uint32_t usage, Format format, Pool pool);
  ~GlTexture() override;
  GLuint name() const { return name_; }

 protected:
  void level_unlocked(uint32_t level) override;
  std::unique_ptr<Surface> make_level_surface(uint32_t level) override;

 private:
  void upload(uint32_t level);
  std::shared_ptr<Context> ctx_;
  GLuint name_ = 0;
};

class GlRenderbuffer : public MemSurface, public Attachable {
 public:
  GlRenderbuffer(std::shared_ptr<Context> ctx, std::shared_ptr<Registry> registry,
                 const SurfaceDesc& desc);
  ~GlRenderbuffer() override;
  void attach(GLenum fbo_target, GLenum attachment) const override;
  bool writable() const override { return true; }
  bool ok() const { return name_ != 0; }
  // Trades pixels with a surface of the same description: each holds what the other held.
  void swap_storage(GlRenderbuffer& other) { std::swap(name_, other.name_); }

 private:
  std::shared_ptr<Context> ctx_;
  GLuint name_ = 0;
};

class GlBuffer : public MemBuffer {
 public:
  GlBuffer(std::shared_ptr<Context> ctx, uint32_t length);
  ~GlBuffer();
  GLuint name() const { return name_; }
  HResult finish_unlock();

 private:
  std::shared_ptr<Context> ctx_;
  GLuint name_ = 0;
};

// A vertex or index buffer in a GL buffer object: the two interfaces are the same.
template <typename Interface>
class GlBufferOf : public Interface {
 public:
  GlBufferOf(std::shared_ptr<Context> ctx, std::shared_ptr<Registry> registry, uint32_t length)
      : tracked_(std::move(registry), static_cast<const Interface*>(this)),
        buffer_(std::move(ctx), length) {}
  uint32_t length() const override { return buffer_.length(); }
  HResult lock(uint32_t offset, uint32_t size, void** out, uint32_t) override {
    return buffer_.lock(offset, size, out);
  }
  HResult unlock() override { return buffer_.finish_unlock(); }
  const GlBuffer& buffer() const { return buffer_; }

 private:
  Tracked tracked_;
  GlBuffer buffer_;
};
using GlVertexBuffer = GlBufferOf<VertexBuffer>;
using GlIndexBuffer = GlBufferOf<IndexBuffer>;

// A linked program with the uniforms every program has (from the epilogues).
struct Program {
  GLuint name = 0;
  GLint pixel = -1;           // vec2: 1 / viewport size
  GLint depth_fix = -1;       // bool: map depth 0..1 to -1..1 when clip control is missing
  GLint alpha_func = -1;      // int: Cmp value, 0 for no alpha test
  GLint alpha_ref = -1;       // float: 0..255
  std::vector<GLint> params;  // effect parameters, by handle
  uint64_t uploaded = ~0ull;  // commit serial last uploaded
};

// Compiles and links vertex and pixel bodies with the prelude and the epilogues; 0 and the log
// on failure. For pre-transformed vertices the vertex body runs for its outputs only and the
// vertex goes where its a_position (pixels, z, rhw) puts it, as Direct3D skips vertex
// processing for them.
GLuint build_program(const std::string& prelude, const std::string& vs_body,
                     const std::string& ps_body, bool flat, bool pretransformed, std::string* log);
// Compiles one stage alone (for checking an effect's programs at creation).
bool check_stage(const std::string& prelude, const std::string& body, bool pixel, std::string* log);
void fill_common_uniforms(Program* p);

// What the driver tells of its memory; each figure is absent when it cannot say.
struct DriverMemory {
  std::optional<uint64_t> nvx_available_kb;     // GL_NVX_gpu_memory_info
  std::optional<uint64_t> ati_texture_free_kb;  // GL_ATI_meminfo
  std::optional<uint64_t> mesa_video_mb;        // GLX_MESA_query_renderer
  std::string renderer;                         // GL_RENDERER
  uint64_t system_bytes = 0;
};
// The texture memory to report, in bytes: the first figure the driver gave, else the system
// memory a software rasteriser draws from, else kUnknownTextureMemory.
uint32_t texture_memory_figure(const DriverMemory& m);
// Asks the current context's driver (and, for GLX, the window's display).
DriverMemory query_driver_memory(SDL_Window* window, const std::string& renderer);

class GlEffect : public EffectCore {
 public:
  GlEffect(BasicDevice* device, std::shared_ptr<Context> ctx, const EffectDesc& desc);
  ~GlEffect() override;
  // Linked on first use, cached; null when the pair does not link.
  Program* program(int vs, int ps, bool flat, bool pretransformed) const;
  // Uploads the committed parameters to p and binds the uniform blocks.
  void prepare(Program* p) const;
  const std::string& prelude() const { return prelude_; }

 private:
  std::shared_ptr<Context> ctx_;
  std::string prelude_;
  mutable std::map<uint32_t, Program> programs_;
  mutable std::vector<GLuint> blocks_;  // one uniform buffer per matrix-array parameter
  mutable std::vector<ParamHandle> block_params_;
  mutable uint64_t blocks_uploaded_ = ~0ull;
};

}  // namespace gpu::gl
