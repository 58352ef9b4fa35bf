#pragma once
// What the OpenGL device and the recording device share: the state store with its defaults,
// state blocks, the forgetting of destroyed resources, memory-backed textures, surfaces and
// buffers, and the effect's parameter store. Internal to the gpu layer.
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "platform/gpu/device.h"
#include "platform/gpu/effect.h"

namespace gpu {

// Objects that hold non-owning pointers to resources and drop them when a resource goes.
class Forgetter {
 public:
  virtual void forget(const void* resource) = 0;

 protected:
  ~Forgetter() = default;
};

class BasicDevice;

class Registry {
 public:
  BasicDevice* device = nullptr;  // null once the device is gone

  void add(Forgetter* f) { listeners_.push_back(f); }
  void remove(Forgetter* f);
  void forget(const void* resource);

 private:
  std::vector<Forgetter*> listeners_;
};

// A resource's link to its device's registry: tells it when the resource goes.
class Tracked {
 public:
  Tracked(std::shared_ptr<Registry> registry, const void* self)
      : registry_(std::move(registry)), self_(self) {}
  ~Tracked() {
    if (registry_) registry_->forget(self_);
  }
  Tracked(const Tracked&) = delete;
  Tracked& operator=(const Tracked&) = delete;

 private:
  std::shared_ptr<Registry> registry_;
  const void* self_;
};

struct DeviceStateValues {
  std::array<uint32_t, kRenderStateCount> render{};
  std::array<std::array<uint32_t, kStageStateCount>, kMaxStages> stage{};
  std::array<std::array<uint32_t, kSamplerStateCount>, kMaxStages> sampler{};
  std::array<Texture*, kMaxStages> textures{};
  uint32_t fvf = 0;
  VertexDeclaration* decl = nullptr;
  VertexBuffer* stream = nullptr;
  uint32_t stream_offset = 0, stream_stride = 0;
  IndexBuffer* indices = nullptr;
  const Shader* vertex_shader = nullptr;
  const Shader* pixel_shader = nullptr;
  Viewport viewport;
  bool operator==(const DeviceStateValues&) const = default;

  // Direct3D's defaults after creation and reset.
  static DeviceStateValues defaults(bool has_depth);
  void forget(const void* resource);
};

// The state side of Device: stores, validates and returns states. Subclasses draw.
class BasicDevice : public Device, public Forgetter {
 public:
  BasicDevice();
  ~BasicDevice() override;

  void set_shown_offset(int32_t dx, int32_t dy) override {
    shown_dx_ = dx;
    shown_dy_ = dy;
  }
  void shown_offset(int32_t* dx, int32_t* dy) const override {
    *dx = shown_dx_;
    *dy = shown_dy_;
  }
  HResult set_render_state(RenderState state, uint32_t value) override;
  uint32_t get_render_state(RenderState state) const override;
  HResult set_texture_stage_state(uint32_t stage, TextureStageState state, uint32_t value) override;
  uint32_t get_texture_stage_state(uint32_t stage, TextureStageState state) const override;
  HResult set_sampler_state(uint32_t sampler, SamplerState state, uint32_t value) override;
  uint32_t get_sampler_state(uint32_t sampler, SamplerState state) const override;
  HResult set_texture(uint32_t stage, Texture* texture) override;
  Texture* get_texture(uint32_t stage) const override;
  HResult set_viewport(const Viewport& viewport) override;
  Viewport get_viewport() const override;
  HResult set_fvf(uint32_t fvf) override;
  HResult set_vertex_declaration(VertexDeclaration* decl) override;
  HResult set_stream_source(uint32_t stream, VertexBuffer* buffer, uint32_t offset,
                            uint32_t stride) override;
  HResult set_indices(IndexBuffer* buffer) override;
  HResult set_vertex_shader(const Shader* shader) override;
  HResult set_pixel_shader(const Shader* shader) override;
  std::unique_ptr<StateBlock> create_state_block() override;
  std::unique_ptr<VertexDeclaration> create_vertex_declaration(
      std::span<const VertexElement> elements) override;
  std::unique_ptr<ResourceWatch> watch_resources(ResourceWatcher* watcher) override;

  const DeviceStateValues& state() const { return state_; }
  // Every state at once (state blocks, effect save/restore).
  virtual void apply_state(const DeviceStateValues& values);
  const std::shared_ptr<Registry>& registry() const { return registry_; }
  void forget(const void* resource) override;

 protected:
  // Called after any state changed, so a drawing device can mark its caches.
  virtual void state_changed() {}

  DeviceStateValues state_;
  std::shared_ptr<Registry> registry_;
  int32_t shown_dx_ = 0, shown_dy_ = 0;
};

class BasicStateBlock : public StateBlock, public Forgetter {
 public:
  explicit BasicStateBlock(BasicDevice* device);
  ~BasicStateBlock() override;
  HResult capture() override;
  HResult apply() override;
  void forget(const void* resource) override;

 private:
  std::shared_ptr<Registry> registry_;
  DeviceStateValues values_;
};

class BasicDeclaration : public VertexDeclaration {
 public:
  BasicDeclaration(std::shared_ptr<Registry> registry, std::span<const VertexElement> elements);
  std::span<const VertexElement> elements() const override { return elements_; }
  uint32_t size() const override { return size_; }

 private:
  Tracked tracked_;
  std::vector<VertexElement> elements_;
  uint32_t size_ = 0;
};
// The elements of the screen-quad vertex format (and of no other: empty).
std::vector<VertexElement> fvf_elements(uint32_t fvf);
uint32_t fvf_stride(uint32_t fvf);

// A texture whose levels live in system memory (managed and system-memory pools) or nowhere
// (default pool: drawn into only). Subclasses upload at unlock.
class MemTexture : public Texture {
 public:
  MemTexture(std::shared_ptr<Registry> registry, uint32_t width, uint32_t height, uint32_t levels,
             uint32_t usage, Format format, Pool pool);
  ~MemTexture() override;

  uint32_t level_count() const override { return uint32_t(levels_.size()); }
  HResult level_desc(uint32_t level, SurfaceDesc* out) const override;
  Surface* surface_level(uint32_t level) override;
  HResult lock_rect(uint32_t level, LockedRect* out, const Rect* rect, uint32_t flags) override;
  HResult unlock_rect(uint32_t level) override;

  bool has_memory() const { return pool_ != Pool::Default; }
  const std::vector<uint8_t>& level_bytes(uint32_t level) const { return levels_[level].bytes; }
  uint32_t level_pitch(uint32_t level) const { return levels_[level].pitch; }
  Format format() const { return format_; }
  Pool pool() const { return pool_; }
  uint32_t usage() const { return usage_; }

  // Full chain length of a width x height texture.
  static uint32_t full_chain(uint32_t width, uint32_t height);

 protected:
  virtual void level_unlocked(uint32_t /*level*/) {}
  // Makes the surface object of a level; subclasses give their own kind.
  virtual std::unique_ptr<Surface> make_level_surface(uint32_t level);
  void make_surfaces();

  struct Level {
    uint32_t width = 0, height = 0, pitch = 0;
    std::vector<uint8_t> bytes;
    bool locked = false;
  };
  Tracked tracked_;
  std::shared_ptr<Registry> registry_;
  std::vector<Level> levels_;
  std::vector<std::unique_ptr<Surface>> surfaces_;
  uint32_t usage_;
  Format format_;
  Pool pool_;
};

// Level surface of a MemTexture.
class LevelSurface : public Surface {
 public:
  LevelSurface(MemTexture* texture, uint32_t level) : texture_(texture), level_(level) {}
  SurfaceDesc desc() const override;
  HResult lock_rect(LockedRect* out, const Rect* rect, uint32_t flags) override {
    return texture_->lock_rect(level_, out, rect, flags);
  }
  HResult unlock_rect() override { return texture_->unlock_rect(level_); }
  MemTexture* texture() const { return texture_; }
  uint32_t level() const { return level_; }

 private:
  MemTexture* texture_;
  uint32_t level_;
};

// A standalone surface: with memory when lockable (system-memory plain surfaces), else a
// description only (render targets and depth surfaces of the recording device).
class MemSurface : public Surface {
 public:
  MemSurface(std::shared_ptr<Registry> registry, const SurfaceDesc& desc, bool with_memory);
  SurfaceDesc desc() const override { return desc_; }
  HResult lock_rect(LockedRect* out, const Rect* rect, uint32_t flags) override;
  HResult unlock_rect() override;
  std::vector<uint8_t>& bytes() { return bytes_; }
  uint32_t pitch() const { return pitch_; }

 protected:
  Tracked tracked_;
  SurfaceDesc desc_;
  std::vector<uint8_t> bytes_;
  uint32_t pitch_ = 0;
  bool with_memory_;
  bool locked_ = false;
};

// A buffer kept in system memory; subclasses upload at unlock.
class MemBuffer {
 public:
  explicit MemBuffer(uint32_t length) : bytes_(length) {}
  HResult lock(uint32_t offset, uint32_t size, void** out);
  HResult unlock();
  uint32_t length() const { return uint32_t(bytes_.size()); }
  const std::vector<uint8_t>& bytes() const { return bytes_; }

 protected:
  std::vector<uint8_t> bytes_;
  bool locked_ = false;
};

// Checks that a rect lies inside a width x height surface; null is the whole surface.
bool resolve_rect(const Rect* rect, uint32_t width, uint32_t height, Rect* out);

// The effect's parameters, technique, pass and program selection; subclasses make programs.
class EffectCore : public Effect, public Forgetter {
 public:
  EffectCore(BasicDevice* device, const EffectDesc& desc);
  ~EffectCore() override;

  HResult set_technique(const char* name) override;
  HResult begin(uint32_t* passes, bool save_state) override;
  HResult begin_pass(uint32_t pass) override;
  HResult commit_changes() override;
  HResult end_pass() override;
  HResult end() override;
  HResult on_lost_device() override { return kOk; }
  HResult on_reset_device() override { return kOk; }

  ParamHandle parameter_by_name(const char* name) const override;
  HResult set_texture(ParamHandle p, Texture* texture) override;
  HResult set_float(ParamHandle p, float value) override;
  HResult set_bool(ParamHandle p, bool value) override;
  HResult set_int(ParamHandle p, int32_t value) override;
  HResult set_vector(ParamHandle p, const float value[4]) override;
  HResult set_matrix(ParamHandle p, const float value[16]) override;
  HResult set_matrix_array(ParamHandle p, const float* values, uint32_t count) override;
  Texture* get_texture(ParamHandle p) const override;
  std::vector<float> get_values(ParamHandle p) const override;
  using Effect::set_bool;
  using Effect::set_float;
  using Effect::set_int;
  using Effect::set_matrix;
  using Effect::set_matrix_array;
  using Effect::set_texture;
  using Effect::set_vector;

  void forget(const void* resource) override;

  // Checks names and types; empty when the description is usable.
  static std::string validate(const EffectDesc& desc);

  const EffectDesc& desc() const { return desc_; }
  // Values as the programs see them: set at begin_pass and commit_changes.
  const std::vector<std::vector<float>>& committed() const { return committed_; }
  uint64_t commit_serial() const { return commit_serial_; }
  uint64_t commit_count() const { return commit_count_; }
  const Shader* vertex_shader(int index) const;
  const Shader* pixel_shader(int index) const;

 protected:
  HResult set_values(ParamHandle p, ParamType type, const float* values, uint32_t count);
  HResult commit();
  BasicDevice* device() const { return registry_->device; }

  std::shared_ptr<Registry> registry_;
  EffectDesc desc_;
  std::vector<std::vector<float>> values_, committed_;
  // Parameters set since the last commit: only they can differ from their committed values.
  std::vector<ParamHandle> set_since_commit_;
  std::vector<uint8_t> is_set_since_commit_;
  std::vector<Texture*> textures_, committed_textures_;
  std::vector<std::unique_ptr<Shader>> vertex_shaders_, pixel_shaders_;
  std::unique_ptr<StateBlock> saved_;
  bool technique_ok_ = true;
  bool in_begin_ = false, in_pass_ = false;
  uint64_t commit_serial_ = 0, commit_count_ = 0;
  ParamHandle vertex_select_ = kNoParam, pixel_select_ = kNoParam;
  std::vector<ParamHandle> address_u_params_, address_v_params_, sampler_textures_;
};

}  // namespace gpu
