// The render manager's part of the device's life: the effect, the six vertex declarations and
// the kept textures follow creation and destruction; the two state blocks follow reset and loss.
#include <string>
#include <vector>

#include "diag/dbg_output.h"
#include "emu/render/gs_renderer.h"
#include "emu/render/render_effect.h"

namespace {
constexpr const char* kModule = "render";
}  // namespace

using gpu::RenderState;

namespace {

// Offsets leave no gaps, so an element starts where the one before it ends: in Gs28 the colour at
// 16 takes 4 bytes, the texture coordinates start at 20 and the vertex ends at 28. Vertex data
// drawn with a layout has to match it byte for byte.
std::vector<gpu::VertexElement> decl_elements(DeclId id) {
  using gpu::DeclType;
  using gpu::DeclUsage;
  switch (id) {
    case DeclId::Gs20:
      return {{0, 0, DeclType::Float4, DeclUsage::Position, 0},
              {0, 16, DeclType::D3DColor, DeclUsage::Color, 0}};
    case DeclId::Gs28:
      return {{0, 0, DeclType::Float4, DeclUsage::Position, 0},
              {0, 16, DeclType::D3DColor, DeclUsage::Color, 0},
              {0, 20, DeclType::Float2, DeclUsage::TexCoord, 0}};
    case DeclId::Gs36:
      return {{0, 0, DeclType::Float4, DeclUsage::Position, 0},
              {0, 16, DeclType::D3DColor, DeclUsage::Color, 0},
              {0, 20, DeclType::Float2, DeclUsage::TexCoord, 0},
              {0, 28, DeclType::Float2, DeclUsage::TexCoord, 1}};
    // Ends at 36 bytes like Gs36 but with other contents, so equal strides do not make the two
    // interchangeable.
    case DeclId::Stage:
      return {{0, 0, DeclType::Float3, DeclUsage::Position, 0},
              {0, 12, DeclType::Float3, DeclUsage::Normal, 0},
              {0, 24, DeclType::D3DColor, DeclUsage::Color, 0},
              {0, 28, DeclType::Float2, DeclUsage::TexCoord, 0}};
    case DeclId::Object:
      return {{0, 0, DeclType::Float3, DeclUsage::Position, 0},
              {0, 12, DeclType::Float1, DeclUsage::BlendWeight, 0},
              {0, 16, DeclType::UByte4, DeclUsage::BlendIndices, 0},
              {0, 20, DeclType::Float3, DeclUsage::Normal, 0},
              {0, 32, DeclType::Float2, DeclUsage::TexCoord, 0},
              {0, 40, DeclType::Float3, DeclUsage::TexCoord, 1},
              {0, 52, DeclType::Float3, DeclUsage::TexCoord, 2},
              {0, 64, DeclType::Float3, DeclUsage::TexCoord, 3}};
    // An id without a case of its own gets the Grid layout too: 24 bytes, with only two floats
    // under Normal.
    case DeclId::Grid:
    default:
      return {{0, 0, DeclType::Float3, DeclUsage::Position, 0},
              {0, 12, DeclType::Float2, DeclUsage::Normal, 0},
              {0, 20, DeclType::D3DColor, DeclUsage::Color, 0}};
  }
}

// The quad state's render states, set in this order at every reset.
struct StateValue {
  RenderState state;
  uint32_t value;
};
// The alpha reference and function are set although the test is off: should a caller switch the
// test on over this state, alpha 8 and above passes.
constexpr StateValue kQuadRenderStates[] = {
    {RenderState::ZEnable, 0},
    {RenderState::AlphaBlendEnable, 0},
    {RenderState::AlphaTestEnable, 0},
    {RenderState::AlphaRef, 8},
    {RenderState::AlphaFunc, uint32_t(gpu::Cmp::GreaterEqual)},
    {RenderState::FillMode, uint32_t(gpu::Fill::Solid)},
    {RenderState::CullMode, uint32_t(gpu::Cull::None)},
    {RenderState::StencilEnable, 0},
    {RenderState::Clipping, 1},
    {RenderState::ClipPlaneEnable, 0},
    {RenderState::VertexBlend, 0},
    {RenderState::IndexedVertexBlendEnable, 0},
    {RenderState::FogEnable, 0},
    {RenderState::ColorWriteEnable, gpu::color_write::kAll},
};

struct StageValue {
  uint32_t stage;
  gpu::TextureStageState state;
  uint32_t value;
};
// Texture times vertex colour, for colour and alpha alike; a white vertex, 0xffffffff, leaves the
// texel as it is. Disabling stage 1 ends the chain after stage 0.
constexpr StageValue kQuadStageStates[] = {
    {0, gpu::TextureStageState::ColorOp, uint32_t(gpu::TextureOp::Modulate)},
    {0, gpu::TextureStageState::ColorArg1, uint32_t(gpu::TextureArg::Texture)},
    {0, gpu::TextureStageState::ColorArg2, uint32_t(gpu::TextureArg::Diffuse)},
    {0, gpu::TextureStageState::AlphaOp, uint32_t(gpu::TextureOp::Modulate)},
    {0, gpu::TextureStageState::AlphaArg1, uint32_t(gpu::TextureArg::Texture)},
    {0, gpu::TextureStageState::AlphaArg2, uint32_t(gpu::TextureArg::Diffuse)},
    {0, gpu::TextureStageState::TexCoordIndex, 0},
    {0, gpu::TextureStageState::TextureTransformFlags, 0},
    {1, gpu::TextureStageState::ColorOp, uint32_t(gpu::TextureOp::Disable)},
    {1, gpu::TextureStageState::AlphaOp, uint32_t(gpu::TextureOp::Disable)},
};

void set_filters(gpu::Device& d, gpu::TexFilter filter) {
  d.set_sampler_state(0, gpu::SamplerState::MinFilter, uint32_t(filter));
  d.set_sampler_state(0, gpu::SamplerState::MagFilter, uint32_t(filter));
}

}  // namespace

// RenderOnResetDevice does nothing until this has set device_. Without an effect it returns early:
// device_ is set by then, but the kept textures are not restored and the declarations are not
// made.
gpu::HResult GsRenderer::RenderOnCreateDevice(gpu::Device* device) {
  device_ = device;
  watch_ = device ? device->watch_resources(this) : nullptr;
  effect_.reset();
  std::string errors;
  effect_ = device->create_effect(RenderEffectDesc(), &errors);
  if (!effect_) {
    // The text goes in as an argument, not as the format, because error messages may contain
    // percent signs.
    DbgPrintf("%s", errors.c_str());
    DbgReportOnce(kModule, 1188);
    return gpu::kFail;
  }
  // A texture that cannot be made again keeps its backup for the next device; creation goes on.
  for (RenderTextureKeeper& k : keepers_) RenderKeeperRestore(k, device);
  RenderSetEffectHandles();
  // The index doubles as the DeclId, so the size of decls_ has to follow the enumeration.
  for (size_t i = 0; i < decls_.size(); ++i) {
    decls_[i].reset();
    decls_[i] = device->create_vertex_declaration(decl_elements(DeclId(i)));
  }
  return gpu::kOk;
}

// Writes the quad state to the device and then captures it in quad_state_; the device keeps these
// values afterwards. Without a device it reports success and does nothing.
gpu::HResult GsRenderer::RenderOnResetDevice() {
  if (!device_) return gpu::kOk;
  gpu::Device& d = *device_;
  saved_state_ = d.create_state_block();
  quad_state_ = d.create_state_block();
  d.set_texture(0, nullptr);
  for (const StateValue& s : kQuadRenderStates) d.set_render_state(s.state, s.value);
  for (const StageValue& s : kQuadStageStates) d.set_texture_stage_state(s.stage, s.state, s.value);
  // Point filtering holds only until the Linear call below, and the later value is the one
  // captured.
  set_filters(d, gpu::TexFilter::Point);
  d.set_sampler_state(0, gpu::SamplerState::MipFilter, uint32_t(gpu::TexFilter::None));
  d.set_pixel_shader(nullptr);
  d.set_vertex_shader(nullptr);
  d.set_render_state(RenderState::ShadeMode, gpu::Shade::Flat);
  set_filters(d, gpu::TexFilter::Linear);
  d.set_render_state(RenderState::AlphaBlendEnable, 0u);
  d.set_render_state(RenderState::SrcBlend, gpu::Blend::One);
  d.set_render_state(RenderState::DestBlend, gpu::Blend::Zero);
  d.set_stream_source(0, nullptr, 0, 0);
  d.set_indices(nullptr);
  // Has to stay after the last setting: a state set below this line would be missing when
  // RenderApplyQuadState applies the block.
  if (quad_state_) quad_state_->capture();
  return effect_ ? effect_->on_reset_device() : gpu::kOk;
}

// Both blocks stay null until RenderOnResetDevice makes new ones; until then saving, restoring and
// applying do nothing.
gpu::HResult GsRenderer::RenderOnLostDevice() {
  saved_state_.reset();
  quad_state_.reset();
  if (effect_) effect_->on_lost_device();
  return gpu::kOk;
}

// The kept textures are saved while device_ is still set and before the effect goes. The cache is
// detached so that it keeps no pointer to either.
gpu::HResult GsRenderer::RenderOnDestroyDevice() {
  for (auto& d : decls_) d.reset();
  // A texture that cannot be saved is reported and left alone; the destruction goes on.
  for (RenderTextureKeeper& k : keepers_) RenderKeeperSave(k);
  effect_.reset();
  cache_.attach(nullptr, nullptr);
  watch_.reset();
  device_ = nullptr;
  return gpu::kOk;
}

// There is one block, so saves do not nest: a second save before the restore overwrites the first
// values.
void GsRenderer::RenderSaveDeviceState() {
  if (saved_state_) saved_state_->capture();
}

// State changed straight on the device between save and restore bypasses cache_; putting the old
// values back keeps the cache's record of them true.
void GsRenderer::RenderRestoreDeviceState() {
  if (saved_state_) saved_state_->apply();
}

void GsRenderer::RenderApplyQuadState() {
  if (quad_state_) quad_state_->apply();
}
