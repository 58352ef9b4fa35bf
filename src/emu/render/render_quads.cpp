// Screen quads and copies between the surfaces that stand for GS memory: the movie-frame quad,
// the memory-picture quad of render command 3, the copies of commands 13 and 15 and the effect
// quad of command 16.
#include "diag/dbg_output.h"
#include "emu/gif/gif.h"
#include "emu/render/gs_renderer.h"

namespace {
constexpr const char* kModule = "render";
}  // namespace

using gpu::RenderState;

namespace {

constexpr float kQuadZ = 0.9f, kQuadRhw = 1.0f;
constexpr uint32_t kQuadColor = 0xffffffff;
// The effect's programs that draw the frame copy into Block32Target.
constexpr int32_t kEffectQuadVertexProgram = 19, kEffectQuadPixelProgram = 31;
constexpr uint32_t kFrameBlock = 256, kBlock32 = 32, kSceneCaptureBlock = 544;

}  // namespace

std::array<RenderQuadVertex, 4> RenderQuadVertices(float x, float y, float w, float h) {
  const float right = x + w - 0.5f, bottom = y + h - 0.5f;
  return {{{x, y, kQuadZ, kQuadRhw, kQuadColor, 0, 0},
           {right, y, kQuadZ, kQuadRhw, kQuadColor, 1, 0},
           {right, bottom, kQuadZ, kQuadRhw, kQuadColor, 1, 1},
           {x, bottom, kQuadZ, kQuadRhw, kQuadColor, 0, 1}}};
}

void GsRenderer::draw_quad(float x, float y, float w, float h) {
  const std::array<RenderQuadVertex, 4> v = RenderQuadVertices(x, y, w, h);
  device_->draw_primitive_up(gpu::PrimitiveType::TriangleFan, 2, v.data(),
                             sizeof(RenderQuadVertex));
}

int GsRenderer::RenderDrawTexturedQuad(float x, float y, float w, float h, gpu::Texture* texture) {
  if (!device_) return 0;
  device_->set_texture(0, texture);
  device_->set_fvf(gpu::fvf::kScreenQuad);
  draw_quad(x, y, w, h);
  return 0;
}

int GsRenderer::RenderDrawTexturedQuadSaved(float x, float y, float w, float h,
                                            gpu::Texture* texture) {
  if (!device_) return 0;
  RenderSaveDeviceState();
  RenderApplyQuadState();
  // The picture is drawn at its own brightness: a doubling stands for the GS's 0x80 = 1.0, but
  // the quad's vertex colour is white, so doubled the picture would saturate.
  device_->set_texture_stage_state(0, gpu::TextureStageState::ColorOp,
                                   uint32_t(gpu::TextureOp::Modulate));
  device_->set_sampler_state(0, gpu::SamplerState::MinFilter, uint32_t(gpu::TexFilter::Linear));
  device_->set_sampler_state(0, gpu::SamplerState::MagFilter, uint32_t(gpu::TexFilter::Linear));
  RenderDrawTexturedQuad(x, y, w, h, texture);
  RenderRestoreDeviceState();
  return 0;
}

int GsRenderer::RenderCopyTextureToFrame(gpu::TexFilter filter) {
  RenderBreakBatch();
  const GsRegisterFile& regs = EmuGsRegisters();
  const uint32_t c = regs.prim.ctxt();
  gpu::Surface* dst = nullptr;
  RenderSelectTarget(regs.frame[c], &dst);

  const uint32_t tbp0 = regs.tex0[c].tbp0();
  gpu::Surface* src = nullptr;
  if (tbp0 == 0 || tbp0 == kFrameBlock) {
    if (targets_ && tbp0 == kFrameBlock * targets_->draw_buffer())
      src = targets_->frame_target();
    else if (device_)
      src = device_->get_back_buffer(1);  // the other frame buffer: the previous frame
  } else if (tbp0 == kBlock32) {
    src = targets_ ? targets_->block32_surface() : nullptr;
  } else if (tbp0 == kSceneCaptureBlock) {
    src = targets_ ? targets_->scene_capture_target() : nullptr;
  } else if (const int row = TargetRowOfBlock(tbp0); row >= 0) {
    src = targets_ ? targets_->row_current_surface(uint32_t(row)) : nullptr;
  } else {
    DbgReportOnce(kModule, 1959);
  }
  if (device_ && src && dst) device_->stretch_rect(src, nullptr, dst, nullptr, filter);
  return 0;
}

int GsRenderer::RenderDrawEffectQuad(float x, float y, float w, float h, gpu::Texture* texture) {
  gpu::Surface* target = targets_ ? targets_->block32_surface() : nullptr;
  // Without its target the quad would land in whatever was drawn last.
  if (!device_ || !target) return 0;
  cache_.render_state(RenderState::AlphaBlendEnable, 0u);
  cache_.render_state(RenderState::AlphaTestEnable, 0u);
  cache_.render_state(RenderState::ZEnable, 0u);
  cache_.render_state(RenderState::ZWriteEnable, 0u);
  cache_.depth(nullptr);
  cache_.render_target(target);
  device_->set_fvf(gpu::fvf::kScreenQuad);
  cache_.texture(handles_.tex0, texture);
  cache_.set_int(handles_.vertex_shader, kEffectQuadVertexProgram);
  cache_.set_int(handles_.pixel_shader, kEffectQuadPixelProgram);
  if (effect_) effect_->commit_changes();
  cache_.changed = false;
  draw_quad(x, y, w, h);
  // A user-memory draw leaves no stream or indices behind.
  cache_.forget_stream();
  return 0;
}
