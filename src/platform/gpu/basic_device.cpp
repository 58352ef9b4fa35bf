/*
 * Keeps the device state and the memory-backed resources that do not depend on a particular
 * graphics backend. Setters check their arguments, store into one DeviceStateValues and call
 * state_changed(). Bound resources are plain pointers, so a shared Registry announces each
 * destroyed resource to its listeners (the device, state blocks, effects and watches), which null
 * their copies. The registry's device pointer is cleared when the device goes, and objects that
 * outlive it test that pointer before use. EffectCore sits on top: its setters only record
 * parameter values, and commit() carries them to the device between begin_pass() and end_pass().
 */
#include "platform/gpu/basic_device.h"

#include <algorithm>
#include <cstring>

namespace gpu {

void Registry::remove(Forgetter* f) {
  listeners_.erase(std::remove(listeners_.begin(), listeners_.end(), f), listeners_.end());
}

// Walks the listener list itself, so a listener must not add or remove listeners from within its
// forget().
void Registry::forget(const void* resource) {
  for (Forgetter* f : listeners_) f->forget(resource);
}

namespace {

// A watcher's place among the registry's listeners; the registry outlives the device, so the
// watch may too.
class RegistryWatch final : public ResourceWatch, public Forgetter {
 public:
  RegistryWatch(std::shared_ptr<Registry> registry, ResourceWatcher* watcher)
      : registry_(std::move(registry)), watcher_(watcher) {
    registry_->add(this);
  }
  ~RegistryWatch() override { registry_->remove(this); }
  void forget(const void* resource) override { watcher_->resource_destroyed(resource); }

 private:
  std::shared_ptr<Registry> registry_;
  ResourceWatcher* watcher_;
};

}  // namespace

// Builds the starting state with Direct3D 9's default values. Depth testing is the one setting
// that depends on the caller: it starts on only when there is a depth buffer.
DeviceStateValues DeviceStateValues::defaults(bool has_depth) {
  DeviceStateValues v;
  auto rs = [&v](RenderState s, uint32_t value) { v.render[uint32_t(s)] = value; };
  rs(RenderState::ZEnable, has_depth ? 1 : 0);
  rs(RenderState::ZWriteEnable, 1);
  rs(RenderState::ZFunc, uint32_t(Cmp::LessEqual));
  rs(RenderState::AlphaBlendEnable, 0);
  rs(RenderState::SrcBlend, uint32_t(Blend::One));
  rs(RenderState::DestBlend, uint32_t(Blend::Zero));
  rs(RenderState::BlendOp, uint32_t(BlendOp::Add));
  rs(RenderState::SeparateAlphaBlendEnable, 0);
  rs(RenderState::SrcBlendAlpha, uint32_t(Blend::One));
  rs(RenderState::DestBlendAlpha, uint32_t(Blend::Zero));
  rs(RenderState::BlendOpAlpha, uint32_t(BlendOp::Add));
  rs(RenderState::AlphaTestEnable, 0);
  rs(RenderState::AlphaRef, 0);
  rs(RenderState::AlphaFunc, uint32_t(Cmp::Always));
  rs(RenderState::CullMode, uint32_t(Cull::CCW));
  rs(RenderState::ColorWriteEnable, color_write::kAll);
  rs(RenderState::ShadeMode, uint32_t(Shade::Gouraud));
  rs(RenderState::MultisampleAntialias, 1);
  rs(RenderState::FillMode, uint32_t(Fill::Solid));
  rs(RenderState::StencilEnable, 0);
  rs(RenderState::FogEnable, 0);
  rs(RenderState::Clipping, 1);
  rs(RenderState::ClipPlaneEnable, 0);
  rs(RenderState::VertexBlend, 0);
  rs(RenderState::IndexedVertexBlendEnable, 0);
  for (uint32_t i = 0; i < kMaxStages; ++i) {
    auto& st = v.stage[i];
    // Only stage 0 produces anything at first: colour is texture times current, alpha is the
    // texture's own. The later stages are disabled but still get arguments, and each stage reads
    // the coordinate set of its own number.
    const bool first = i == 0;
    st[uint32_t(TextureStageState::ColorOp)] =
        uint32_t(first ? TextureOp::Modulate : TextureOp::Disable);
    st[uint32_t(TextureStageState::ColorArg1)] = uint32_t(TextureArg::Texture);
    st[uint32_t(TextureStageState::ColorArg2)] = uint32_t(TextureArg::Current);
    st[uint32_t(TextureStageState::AlphaOp)] =
        uint32_t(first ? TextureOp::SelectArg1 : TextureOp::Disable);
    st[uint32_t(TextureStageState::AlphaArg1)] = uint32_t(TextureArg::Texture);
    st[uint32_t(TextureStageState::AlphaArg2)] = uint32_t(TextureArg::Current);
    st[uint32_t(TextureStageState::TexCoordIndex)] = i;
    st[uint32_t(TextureStageState::TextureTransformFlags)] = 0;
    auto& ss = v.sampler[i];
    ss[uint32_t(SamplerState::AddressU)] = uint32_t(TexAddress::Wrap);
    ss[uint32_t(SamplerState::AddressV)] = uint32_t(TexAddress::Wrap);
    ss[uint32_t(SamplerState::AddressW)] = uint32_t(TexAddress::Wrap);
    ss[uint32_t(SamplerState::MagFilter)] = uint32_t(TexFilter::Point);
    ss[uint32_t(SamplerState::MinFilter)] = uint32_t(TexFilter::Point);
    ss[uint32_t(SamplerState::MipFilter)] = uint32_t(TexFilter::None);
  }
  return v;
}

// Compares addresses only and never dereferences, since the resource is already being destroyed.
// Every texture slot is checked because one texture may be bound to several stages. The stream's
// offset and stride stay as they were.
void DeviceStateValues::forget(const void* resource) {
  for (auto& t : textures)
    if (t == resource) t = nullptr;
  if (decl == resource) decl = nullptr;
  if (stream == resource) stream = nullptr;
  if (indices == resource) indices = nullptr;
  if (vertex_shader == resource) vertex_shader = nullptr;
  if (pixel_shader == resource) pixel_shader = nullptr;
}

// ---------------------------------------------------------------------------------------------

BasicDevice::BasicDevice() : registry_(std::make_shared<Registry>()) {
  // The registry is shared with the resources and can outlive the device, so it holds a plain back
  // pointer that the destructor clears. The device registers as a listener to have its own
  // bindings nulled.
  registry_->device = this;
  registry_->add(this);
  state_ = DeviceStateValues::defaults(false);
}

BasicDevice::~BasicDevice() {
  registry_->remove(this);
  registry_->device = nullptr;
}

// Gives null for a null watcher. The caller owns the watch, and destroying it ends the
// notifications.
std::unique_ptr<ResourceWatch> BasicDevice::watch_resources(ResourceWatcher* watcher) {
  if (!watcher) return nullptr;
  return std::make_unique<RegistryWatch>(registry_, watcher);
}

// state_changed() is called even when the resource was not bound, since the state does not report
// whether anything was cleared.
void BasicDevice::forget(const void* resource) {
  state_.forget(resource);
  state_changed();
}

// The state number indexes the array directly, so a number outside it is refused here and reads as
// 0 in the getter. The stage and sampler pairs below follow the same rule.
HResult BasicDevice::set_render_state(RenderState state, uint32_t value) {
  if (uint32_t(state) >= kRenderStateCount) return kInvalidCall;
  state_.render[uint32_t(state)] = value;
  state_changed();
  return kOk;
}

uint32_t BasicDevice::get_render_state(RenderState state) const {
  return uint32_t(state) < kRenderStateCount ? state_.render[uint32_t(state)] : 0;
}

HResult BasicDevice::set_texture_stage_state(uint32_t stage, TextureStageState state,
                                             uint32_t value) {
  if (stage >= kMaxStages || uint32_t(state) >= kStageStateCount) return kInvalidCall;
  state_.stage[stage][uint32_t(state)] = value;
  state_changed();
  return kOk;
}

uint32_t BasicDevice::get_texture_stage_state(uint32_t stage, TextureStageState state) const {
  if (stage >= kMaxStages || uint32_t(state) >= kStageStateCount) return 0;
  return state_.stage[stage][uint32_t(state)];
}

HResult BasicDevice::set_sampler_state(uint32_t sampler, SamplerState state, uint32_t value) {
  if (sampler >= kMaxStages || uint32_t(state) >= kSamplerStateCount) return kInvalidCall;
  state_.sampler[sampler][uint32_t(state)] = value;
  state_changed();
  return kOk;
}

uint32_t BasicDevice::get_sampler_state(uint32_t sampler, SamplerState state) const {
  if (sampler >= kMaxStages || uint32_t(state) >= kSamplerStateCount) return 0;
  return state_.sampler[sampler][uint32_t(state)];
}

// Stores the pointer without taking ownership; null unbinds the stage. The texture's destruction
// clears the slot through forget().
HResult BasicDevice::set_texture(uint32_t stage, Texture* texture) {
  if (stage >= kMaxStages) return kInvalidCall;
  state_.textures[stage] = texture;
  state_changed();
  return kOk;
}

Texture* BasicDevice::get_texture(uint32_t stage) const {
  return stage < kMaxStages ? state_.textures[stage] : nullptr;
}

// Refuses an empty area or a depth range outside 0 to 1 or reversed, and keeps the old viewport
// then. Equal depths are allowed. The area is not compared with any target's size.
HResult BasicDevice::set_viewport(const Viewport& viewport) {
  if (viewport.width == 0 || viewport.height == 0 || viewport.min_z < 0.0f ||
      viewport.max_z > 1.0f || viewport.min_z > viewport.max_z)
    return kInvalidCall;
  state_.viewport = viewport;
  state_changed();
  return kOk;
}

Viewport BasicDevice::get_viewport() const { return state_.viewport; }

// An FVF code and a declaration exclude each other, so setting one clears the other. 0 is accepted
// and leaves neither; a code that fvf_elements() cannot lay out is refused with both left
// unchanged.
HResult BasicDevice::set_fvf(uint32_t fvf) {
  if (fvf != 0 && fvf_elements(fvf).empty()) return kInvalidCall;
  state_.fvf = fvf;
  state_.decl = nullptr;
  state_changed();
  return kOk;
}

HResult BasicDevice::set_vertex_declaration(VertexDeclaration* decl) {
  state_.decl = decl;
  state_.fvf = 0;
  state_changed();
  return kOk;
}

HResult BasicDevice::set_stream_source(uint32_t stream, VertexBuffer* buffer, uint32_t offset,
                                       uint32_t stride) {
  if (stream != 0) return kInvalidCall;  // one stream: every vertex layout of the port has one
  state_.stream = buffer;
  state_.stream_offset = offset;
  state_.stream_stride = stride;
  state_changed();
  return kOk;
}

HResult BasicDevice::set_indices(IndexBuffer* buffer) {
  state_.indices = buffer;
  state_changed();
  return kOk;
}

// Null unbinds. A pixel shader is refused here, and set_pixel_shader() refuses the reverse, so
// each slot holds only its own kind.
HResult BasicDevice::set_vertex_shader(const Shader* shader) {
  if (shader && shader->is_pixel()) return kInvalidCall;
  state_.vertex_shader = shader;
  state_changed();
  return kOk;
}

HResult BasicDevice::set_pixel_shader(const Shader* shader) {
  if (shader && !shader->is_pixel()) return kInvalidCall;
  state_.pixel_shader = shader;
  state_changed();
  return kOk;
}

// Replaces the whole state at once with a single state_changed(). The values are not checked
// again, so they should come from a state that went through the setters, as a state block's do.
void BasicDevice::apply_state(const DeviceStateValues& values) {
  state_ = values;
  state_changed();
}

std::unique_ptr<StateBlock> BasicDevice::create_state_block() {
  return std::make_unique<BasicStateBlock>(this);
}

// Returns null for a layout that cannot be used: no elements, a stream other than 0, a type
// without a size, or two elements with the same usage and index.
std::unique_ptr<VertexDeclaration> BasicDevice::create_vertex_declaration(
    std::span<const VertexElement> elements) {
  if (elements.empty()) return nullptr;
  for (size_t i = 0; i < elements.size(); ++i) {
    const VertexElement& e = elements[i];
    if (e.stream != 0 || decl_type_size(e.type) == 0) return nullptr;
    // Highest index by usage: texture coordinates take 0 to 7, colours 0 and 1, everything else
    // only 0.
    if (e.usage_index >= (e.usage == DeclUsage::TexCoord ? 8 : e.usage == DeclUsage::Color ? 2 : 1))
      return nullptr;
    for (size_t j = 0; j < i; ++j)
      if (elements[j].usage == e.usage && elements[j].usage_index == e.usage_index) return nullptr;
  }
  return std::make_unique<BasicDeclaration>(registry_, elements);
}

// ---------------------------------------------------------------------------------------------

BasicStateBlock::BasicStateBlock(BasicDevice* device) : registry_(device->registry()) {
  // Listening matters as much as the copy: a resource destroyed after the capture is nulled in
  // values_, so apply() cannot bind a dangling pointer again.
  registry_->add(this);
  values_ = device->state();
}

BasicStateBlock::~BasicStateBlock() {
  // Announces the block's own end under its StateBlock address, as listeners compare addresses.
  // The block is still registered at this point, so its own forget() runs too, harmlessly.
  registry_->forget(static_cast<const StateBlock*>(this));
  registry_->remove(this);
}

// Takes a fresh copy of the whole state. Like apply(), it fails once the device is gone, which the
// cleared back pointer shows.
HResult BasicStateBlock::capture() {
  if (!registry_->device) return kInvalidCall;
  values_ = registry_->device->state();
  return kOk;
}

HResult BasicStateBlock::apply() {
  if (!registry_->device) return kInvalidCall;
  registry_->device->apply_state(values_);
  return kOk;
}

void BasicStateBlock::forget(const void* resource) { values_.forget(resource); }

// ---------------------------------------------------------------------------------------------

BasicDeclaration::BasicDeclaration(std::shared_ptr<Registry> registry,
                                   std::span<const VertexElement> elements)
    : tracked_(std::move(registry), static_cast<const VertexDeclaration*>(this)),
      elements_(elements.begin(), elements.end()) {
  // The size is the furthest end of any element, so elements may come in any order: a Float4 at 0
  // and a D3DColor at 16 give 20.
  for (const VertexElement& e : elements_)
    size_ = std::max<uint32_t>(size_, e.offset + decl_type_size(e.type));
}

std::vector<VertexElement> fvf_elements(uint32_t fvf) {
  // Only pre-transformed vertices are supported: the code must contain kXyzRhw and no bit outside
  // kScreenQuad. Anything else gives an empty list, which callers read as unsupported.
  if ((fvf & fvf::kXyzRhw) == 0 || (fvf & ~fvf::kScreenQuad) != 0) return {};
  std::vector<VertexElement> out;
  uint16_t offset = 0;
  out.push_back({0, offset, DeclType::Float4, DeclUsage::PositionT, 0});
  offset += 16;
  if (fvf & fvf::kDiffuse) {
    out.push_back({0, offset, DeclType::D3DColor, DeclUsage::Color, 0});
    offset += 4;
  }
  // Texture coordinates follow whatever came before: offset 20 with a diffuse colour, 16 without.
  if (fvf & fvf::kTex1) out.push_back({0, offset, DeclType::Float2, DeclUsage::TexCoord, 0});
  return out;
}

// Derived from the element list so that the stride and the layout cannot disagree. Position,
// diffuse and one texture coordinate give 16 + 4 + 8 = 28; an unsupported code gives 0.
uint32_t fvf_stride(uint32_t fvf) {
  uint32_t size = 0;
  for (const VertexElement& e : fvf_elements(fvf))
    size = std::max<uint32_t>(size, e.offset + decl_type_size(e.type));
  return size;
}

// ---------------------------------------------------------------------------------------------

bool resolve_rect(const Rect* rect, uint32_t width, uint32_t height, Rect* out) {
  // A null rect means the whole area. A given one must be non-empty and lie inside; it is refused
  // rather than clipped, and *out is then left untouched.
  if (!rect) {
    *out = {0, 0, int32_t(width), int32_t(height)};
    return true;
  }
  if (rect->left < 0 || rect->top < 0 || rect->right > int32_t(width) ||
      rect->bottom > int32_t(height) || rect->left >= rect->right || rect->top >= rect->bottom)
    return false;
  *out = *rect;
  return true;
}

// Halves the larger side until it reaches 1: 256 x 64 gives 9 levels, 1 x 1 gives 1.
uint32_t MemTexture::full_chain(uint32_t width, uint32_t height) {
  uint32_t levels = 1;
  for (uint32_t m = std::max(width, height); m > 1; m >>= 1) ++levels;
  return levels;
}

MemTexture::MemTexture(std::shared_ptr<Registry> registry, uint32_t width, uint32_t height,
                       uint32_t levels, uint32_t usage, Format format, Pool pool)
    : tracked_(registry, static_cast<const Texture*>(this)),
      registry_(std::move(registry)),
      usage_(usage),
      format_(format),
      pool_(pool) {
  // 0 asks for the full chain, down to 1 x 1.
  if (levels == 0) levels = full_chain(width, height);
  levels_.resize(levels);
  for (uint32_t i = 0; i < levels; ++i) {
    Level& l = levels_[i];
    // Sides are halved separately and stop at 1, so level 7 of a 256 x 64 texture is 2 x 1.
    l.width = std::max(1u, width >> i);
    l.height = std::max(1u, height >> i);
    l.pitch = format_row_bytes(format, l.width);
    // Sizes and pitch are filled in even without memory, so level_desc() still works; lock_rect()
    // then refuses.
    if (has_memory()) l.bytes.assign(size_t(l.pitch) * format_row_count(format, l.height), 0);
  }
}

MemTexture::~MemTexture() {
  // The level surfaces may be bound or remembered elsewhere by address, so they are announced
  // before the members that own them are destroyed.
  for (auto& s : surfaces_) registry_->forget(s.get());
}

void MemTexture::make_surfaces() {
  surfaces_.clear();
  for (uint32_t i = 0; i < levels_.size(); ++i) surfaces_.push_back(make_level_surface(i));
}

std::unique_ptr<Surface> MemTexture::make_level_surface(uint32_t level) {
  return std::make_unique<LevelSurface>(this, level);
}

HResult MemTexture::level_desc(uint32_t level, SurfaceDesc* out) const {
  if (level >= levels_.size() || !out) return kInvalidCall;
  out->format = format_;
  out->type = ResourceType::Surface;
  out->usage = usage_;
  out->pool = pool_;
  out->multisample = 0;
  out->multisample_quality = 0;
  out->width = levels_[level].width;
  out->height = levels_[level].height;
  return kOk;
}

// Surfaces are made at the first request, all levels together. The texture owns them, so a
// returned pointer is good only while the texture lives. A level beyond the chain gives null.
Surface* MemTexture::surface_level(uint32_t level) {
  if (surfaces_.size() != levels_.size()) make_surfaces();
  return level < surfaces_.size() ? surfaces_[level].get() : nullptr;
}

// One lock at a time per level, while different levels may be locked together. The pointer
// returned is to the rect's top left corner, but the pitch is that of the full level. The flags
// are ignored.
HResult MemTexture::lock_rect(uint32_t level, LockedRect* out, const Rect* rect, uint32_t) {
  if (!out || level >= levels_.size() || !has_memory()) return kInvalidCall;
  Level& l = levels_[level];
  Rect r;
  if (l.locked || !resolve_rect(rect, l.width, l.height, &r)) return kInvalidCall;
  // Compressed data is addressed in 4 x 4 blocks, so the corner must lie on a block boundary.
  // Or-ing tests both at once: left 8, top 2 gives 10, and 10 & 3 is 2, so it is refused.
  if (format_is_compressed(format_) && ((r.left | r.top) & 3)) return kInvalidCall;
  l.locked = true;
  out->pitch = int32_t(l.pitch);
  out->bits = l.bytes.data() + size_t(format_row_count(format_, uint32_t(r.top))) * l.pitch +
              format_row_bytes(format_, uint32_t(r.left));
  return kOk;
}

HResult MemTexture::unlock_rect(uint32_t level) {
  if (level >= levels_.size() || !levels_[level].locked) return kInvalidCall;
  // Cleared before level_unlocked() runs, so that the hook finds the level unlocked.
  levels_[level].locked = false;
  level_unlocked(level);
  return kOk;
}

// Asks the texture each time instead of keeping a copy, so the surface depends on its texture
// being alive.
SurfaceDesc LevelSurface::desc() const {
  SurfaceDesc d;
  texture_->level_desc(level_, &d);
  return d;
}

MemSurface::MemSurface(std::shared_ptr<Registry> registry, const SurfaceDesc& desc,
                       bool with_memory)
    : tracked_(std::move(registry), static_cast<const Surface*>(this)),
      desc_(desc),
      with_memory_(with_memory) {
  // The pitch is known even without memory, but lock_rect() succeeds only when the bytes were
  // allocated.
  pitch_ = format_row_bytes(desc.format, desc.width);
  if (with_memory) bytes_.assign(size_t(pitch_) * format_row_count(desc.format, desc.height), 0);
}

// Works like a texture level's lock: one at a time, a null rect for everything, and the full
// surface's pitch.
HResult MemSurface::lock_rect(LockedRect* out, const Rect* rect, uint32_t) {
  Rect r;
  if (!out || !with_memory_ || locked_ || !resolve_rect(rect, desc_.width, desc_.height, &r))
    return kInvalidCall;
  locked_ = true;
  out->pitch = int32_t(pitch_);
  out->bits = bytes_.data() + size_t(format_row_count(desc_.format, uint32_t(r.top))) * pitch_ +
              format_row_bytes(desc_.format, uint32_t(r.left));
  return kOk;
}

HResult MemSurface::unlock_rect() {
  if (!locked_) return kInvalidCall;
  locked_ = false;
  return kOk;
}

HResult MemBuffer::lock(uint32_t offset, uint32_t size, void** out) {
  if (!out || locked_ || offset > bytes_.size()) return kInvalidCall;
  // Size 0 means the rest of the buffer: offset 40 of 100 bytes locks 60. An offset equal to the
  // size passes the test above and locks nothing.
  if (size == 0) size = uint32_t(bytes_.size()) - offset;
  // Added as size_t so that, where that is 64 bits wide, a huge size cannot wrap round to a small
  // sum.
  if (size_t(offset) + size > bytes_.size()) return kInvalidCall;
  locked_ = true;
  *out = bytes_.data() + offset;
  return kOk;
}

HResult MemBuffer::unlock() {
  if (!locked_) return kInvalidCall;
  locked_ = false;
  return kOk;
}

// ---------------------------------------------------------------------------------------------

namespace {

// Holds no program code, just the effect, the index in its program list and the kind. The effect
// owns these objects and they point back at it, so they must not be used after it.
class EffectShader : public Shader {
 public:
  EffectShader(const Effect* effect, int index, bool pixel)
      : effect_(effect), index_(index), pixel_(pixel) {}
  const Effect* effect() const override { return effect_; }
  int index() const override { return index_; }
  bool is_pixel() const override { return pixel_; }

 private:
  const Effect* effect_;
  int index_;
  bool pixel_;
};

// Floats stored per element of a parameter. Bool, Int and Float each take one, as all values are
// kept as floats; textures take none because their pointers live in textures_.
uint32_t element_floats(ParamType t) {
  switch (t) {
    case ParamType::Texture:
      return 0;
    case ParamType::Vector:
      return 4;
    case ParamType::Matrix:
      return 16;
    default:
      return 1;
  }
}

}  // namespace

// Returns an empty string for a usable description, otherwise the first problem found. EffectCore
// relies on these checks: it indexes by looked-up parameters without testing them again.
std::string EffectCore::validate(const EffectDesc& desc) {
  auto find = [&desc](const std::string& name) -> const ParamDesc* {
    for (const ParamDesc& p : desc.params)
      if (p.name == name) return &p;
    return nullptr;
  };
  for (size_t i = 0; i < desc.params.size(); ++i) {
    const ParamDesc& p = desc.params[i];
    if (p.name.empty() || p.count == 0) return "parameter without name or elements";
    // Names must be unique because parameter_by_name() stops at the first match, which would leave
    // a second one unreachable.
    for (size_t j = 0; j < i; ++j)
      if (desc.params[j].name == p.name) return "parameter " + p.name + " named twice";
    if (p.type == ParamType::Texture && p.count != 1) return "texture array " + p.name;
    // Defaults are all or nothing: a Matrix parameter with count 2 needs exactly 32 floats, or
    // none for zeros.
    if (!p.defaults.empty() && p.defaults.size() != element_floats(p.type) * p.count)
      return "defaults of " + p.name + " do not fit";
  }
  for (const SamplerDesc& s : desc.samplers) {
    const ParamDesc* t = find(s.texture);
    if (!t || t->type != ParamType::Texture) return "sampler " + s.name + " has no texture";
    for (const std::string* a : {&s.address_u_param, &s.address_v_param}) {
      if (a->empty()) continue;
      const ParamDesc* p = find(*a);
      if (!p || p->type != ParamType::Int) return "sampler " + s.name + " addressing " + *a;
    }
  }
  // Each sampler uses the device stage of its own index, so there can be no more samplers than
  // stages.
  if (desc.samplers.size() > kMaxStages) return "too many samplers";
  for (const std::string* sel : {&desc.vertex_select, &desc.pixel_select}) {
    const ParamDesc* p = find(*sel);
    if (!p || p->type != ParamType::Int || p->count != 1) return "program selector " + *sel;
  }
  if (desc.vertex_programs.empty() || desc.pixel_programs.empty()) return "no programs";
  return {};
}

// The description must have passed validate(), which is not called here. Names are resolved to
// handles once, so that commit() does no string search; an empty address parameter name becomes
// kNoParam.
EffectCore::EffectCore(BasicDevice* device, const EffectDesc& desc)
    : registry_(device->registry()), desc_(desc) {
  registry_->add(this);
  for (const ParamDesc& p : desc_.params) {
    std::vector<float> v(size_t(element_floats(p.type)) * p.count, 0.0f);
    if (!p.defaults.empty()) v = p.defaults;
    values_.push_back(std::move(v));
  }
  textures_.assign(desc_.params.size(), nullptr);
  is_set_since_commit_.assign(desc_.params.size(), 0);
  // Committed copies start equal to the current values, so defaults that are never altered do not
  // raise the commit serial.
  committed_ = values_;
  committed_textures_ = textures_;
  for (size_t i = 0; i < desc_.vertex_programs.size(); ++i)
    vertex_shaders_.push_back(std::make_unique<EffectShader>(this, int(i), false));
  for (size_t i = 0; i < desc_.pixel_programs.size(); ++i)
    pixel_shaders_.push_back(std::make_unique<EffectShader>(this, int(i), true));
  vertex_select_ = parameter_by_name(desc_.vertex_select.c_str());
  pixel_select_ = parameter_by_name(desc_.pixel_select.c_str());
  for (const SamplerDesc& s : desc_.samplers) {
    sampler_textures_.push_back(parameter_by_name(s.texture.c_str()));
    address_u_params_.push_back(parameter_by_name(s.address_u_param.c_str()));
    address_v_params_.push_back(parameter_by_name(s.address_v_param.c_str()));
  }
}

EffectCore::~EffectCore() {
  // The order matters: the saved block and the shaders announce their end through the registry
  // while this effect is still a valid listener, and only then does it leave.
  saved_.reset();
  for (auto& s : vertex_shaders_) registry_->forget(s.get());
  for (auto& s : pixel_shaders_) registry_->forget(s.get());
  registry_->remove(this);
}

// Both the pending and the committed textures are cleared, since either list could still hand out
// the pointer.
void EffectCore::forget(const void* resource) {
  for (auto& t : textures_)
    if (t == resource) t = nullptr;
  for (auto& t : committed_textures_)
    if (t == resource) t = nullptr;
}

const Shader* EffectCore::vertex_shader(int index) const {
  return index >= 0 && size_t(index) < vertex_shaders_.size() ? vertex_shaders_[index].get()
                                                              : nullptr;
}

const Shader* EffectCore::pixel_shader(int index) const {
  return index >= 0 && size_t(index) < pixel_shaders_.size() ? pixel_shaders_[index].get()
                                                             : nullptr;
}

// An effect has a single technique, so this only compares names. A wrong name fails but does not
// undo an earlier success, which begin() requires.
HResult EffectCore::set_technique(const char* name) {
  if (!name || desc_.technique != name) return kFail;
  technique_ok_ = true;
  return kOk;
}

// Calls must nest as begin, begin_pass, end_pass, end. With save_state the whole device state is
// captured here, before any commit alters it; without it, end() restores nothing.
HResult EffectCore::begin(uint32_t* passes, bool save_state) {
  if (in_begin_ || !technique_ok_ || !device()) return kInvalidCall;
  if (passes) *passes = 1;
  if (save_state) saved_ = device()->create_state_block();
  in_begin_ = true;
  return kOk;
}

HResult EffectCore::begin_pass(uint32_t pass) {
  if (!in_begin_ || in_pass_ || pass != 0) return kInvalidCall;
  // Set before the commit, so the pass counts as open even when commit() reports a failure.
  in_pass_ = true;
  return commit();
}

HResult EffectCore::commit_changes() {
  if (!in_pass_) return kInvalidCall;
  return commit();
}

HResult EffectCore::end_pass() {
  if (!in_pass_) return kInvalidCall;
  in_pass_ = false;
  return kOk;
}

HResult EffectCore::end() {
  if (!in_begin_) return kInvalidCall;
  // An open pass is closed as well, so end() may follow begin_pass() directly.
  in_pass_ = false;
  in_begin_ = false;
  if (saved_) {
    saved_->apply();
    saved_.reset();
  }
  return kOk;
}

HResult EffectCore::commit() {
  BasicDevice* dev = device();
  if (!dev) return kInvalidCall;
  // Values that did not change since the last commit keep its serial, so the programs do not
  // upload them again.
  bool changed = false;
  // Only parameters touched since the last commit are compared. One set to a new value and back
  // again leaves the serial unchanged.
  for (ParamHandle p : set_since_commit_) {
    is_set_since_commit_[p] = 0;
    if (values_[p] != committed_[p]) {
      committed_[p] = values_[p];
      changed = true;
    }
  }
  set_since_commit_.clear();
  if (changed) ++commit_serial_;
  // Textures are copied at every commit and do not affect the serial, which covers numeric values
  // only.
  committed_textures_ = textures_;
  ++commit_count_;
  for (uint32_t i = 0; i < desc_.samplers.size(); ++i) {
    const SamplerDesc& s = desc_.samplers[i];
    dev->set_texture(i, textures_[sampler_textures_[i]]);
    dev->set_sampler_state(i, SamplerState::MinFilter, uint32_t(s.min_filter));
    dev->set_sampler_state(i, SamplerState::MagFilter, uint32_t(s.mag_filter));
    dev->set_sampler_state(i, SamplerState::MipFilter, uint32_t(s.mip_filter));
    uint32_t u = uint32_t(s.address_u), v = uint32_t(s.address_v);
    // A parameter, when the sampler names one, overrides the description's fixed address mode. It
    // is read as the number of the mode.
    if (address_u_params_[i] != kNoParam) u = uint32_t(values_[address_u_params_[i]][0]);
    if (address_v_params_[i] != kNoParam) v = uint32_t(values_[address_v_params_[i]][0]);
    dev->set_sampler_state(i, SamplerState::AddressU, u);
    dev->set_sampler_state(i, SamplerState::AddressV, v);
  }
  // The selector parameters pick the programs. An index out of range gives null, which is still
  // bound, and the commit then reports kInvalidCall.
  const Shader* vs = vertex_shader(int(values_[vertex_select_][0]));
  const Shader* ps = pixel_shader(int(values_[pixel_select_][0]));
  dev->set_vertex_shader(vs);
  dev->set_pixel_shader(ps);
  return vs && ps ? kOk : kInvalidCall;
}

ParamHandle EffectCore::parameter_by_name(const char* name) const {
  if (!name || !*name) return kNoParam;
  for (size_t i = 0; i < desc_.params.size(); ++i)
    if (desc_.params[i].name == name) return ParamHandle(i);
  return kNoParam;
}

// Common path of the numeric setters. The type must match exactly, so set_int() on a Float
// parameter fails. A count below the parameter's writes the leading elements and keeps the rest.
// Nothing reaches the device before the next commit.
HResult EffectCore::set_values(ParamHandle p, ParamType type, const float* values, uint32_t count) {
  if (p < 0 || size_t(p) >= desc_.params.size()) return kInvalidCall;
  const ParamDesc& d = desc_.params[p];
  if (d.type != type || count > d.count) return kInvalidCall;
  std::copy(values, values + size_t(count) * element_floats(type), values_[p].begin());
  // The flag keeps each handle in the list once, however often it is set between commits.
  if (!is_set_since_commit_[p]) {
    is_set_since_commit_[p] = 1;
    set_since_commit_.push_back(p);
  }
  return kOk;
}

HResult EffectCore::set_texture(ParamHandle p, Texture* texture) {
  if (p < 0 || size_t(p) >= desc_.params.size() || desc_.params[p].type != ParamType::Texture)
    return kInvalidCall;
  // Not added to set_since_commit_, because commit() binds every sampler's texture anyway.
  textures_[p] = texture;
  return kOk;
}

HResult EffectCore::set_float(ParamHandle p, float value) {
  return set_values(p, ParamType::Float, &value, 1);
}

HResult EffectCore::set_bool(ParamHandle p, bool value) {
  const float v = value ? 1.0f : 0.0f;
  return set_values(p, ParamType::Bool, &v, 1);
}

HResult EffectCore::set_int(ParamHandle p, int32_t value) {
  // Stored as a float, which is exact for whole numbers up to 2^24 in magnitude.
  const float v = float(value);
  return set_values(p, ParamType::Int, &v, 1);
}

HResult EffectCore::set_vector(ParamHandle p, const float value[4]) {
  if (!value) return kInvalidCall;
  return set_values(p, ParamType::Vector, value, 1);
}

HResult EffectCore::set_matrix(ParamHandle p, const float value[16]) {
  if (!value) return kInvalidCall;
  return set_values(p, ParamType::Matrix, value, 1);
}

HResult EffectCore::set_matrix_array(ParamHandle p, const float* values, uint32_t count) {
  if (!values || count == 0) return kInvalidCall;
  return set_values(p, ParamType::Matrix, values, count);
}

// Gives the pending texture, which may not be committed yet; null for a bad handle or an unset
// parameter.
Texture* EffectCore::get_texture(ParamHandle p) const {
  return p >= 0 && size_t(p) < textures_.size() ? textures_[p] : nullptr;
}

// Returns a copy of the pending values with all array elements in sequence, or an empty vector for
// a bad handle.
std::vector<float> EffectCore::get_values(ParamHandle p) const {
  return p >= 0 && size_t(p) < values_.size() ? values_[p] : std::vector<float>{};
}

}  // namespace gpu
