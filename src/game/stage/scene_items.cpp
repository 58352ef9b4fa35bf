// The effect items: projected textures (type 2) thrown onto the receiver models, and the cast
// shadows of types 3 to 10 (scene_casters.cpp).
#include "class/c_system.h"
#include "class/c_vram.h"
#include "diag/dbg_output.h"
#include "emu/vif/vif1.h"
#include "game/stage/scene_packets.h"
#include "game/stage/scene_passes.h"

namespace sp = scene_packets;

namespace {

// Bounds the walk over a list in console memory, so a list without an end item stops after 4096
// entries.
constexpr uint32_t kItemLimit = 4096;
constexpr uint32_t kItemChainBytes = 2048;
constexpr uint32_t kReceiverCallBytes = 16;
constexpr const char* kAssertSource = "class\\c_scrfx";
constexpr int kLineNoTexture = 2948;
constexpr uint64_t kClampEdges = 5;
constexpr uint64_t kAlphaAdd = 0x48, kAlphaBlend = 0x44;
constexpr uint64_t kTestProjected = 0x50000, kTestNormal = 0x517fd;
constexpr uint32_t kTexel32 = 32;
// The projective-texture micro program: it turns the projector record and the receivers'
// positions into texture coordinates.
constexpr uint32_t kReceiverProgram = 11;

// CLAMP_1 of the item's clamp word (the texture word's upper half; 0 clamps at the edges).
uint64_t item_clamp(uint32_t word) {
  // Each nibble of the half counts 32-texel steps. For 0x2211, u0 and v0 are 32, us and vs are 64.
  // The largest sum, 480 + 480 = 960, still fits a 10-bit field, so no mask is needed.
  const uint32_t half = word >> 16;
  if (half == 0) return kClampEdges;
  const uint64_t u0 = (half & 0xf) * kTexel32, v0 = ((half >> 4) & 0xf) * kTexel32;
  const uint64_t us = ((half >> 8) & 0xf) * kTexel32, vs = ((half >> 12) & 0xf) * kTexel32;
  return 2 | 2 << 2 | u0 << 4 | (u0 + us) << 14 | v0 << 24 | (v0 + vs) << 34;
}

void projected_item(StageScene* s, const SceneEffectItem& item, uint32_t buffer) {
  // Alpha is the top byte. A fully faded item leaves before the texture lookup, so it can't report
  // a missing texture.
  if ((item.colour >> 24) == 0) return;
  const TextureRecord* t = vram_find_texture(item.texture & 0xff, item.texture_id);
  if (t == nullptr) {
    DbgReportOnce(kAssertSource, kLineNoTexture);
    return;
  }
  ProjectorPass pass{};
  const Vec4 at{item.pos[0], item.pos[1], item.pos[2], 1.0f};
  const Vec4 to{item.target[0], item.target[1], item.target[2], 1.0f};
  // A projector that can't be set up leaves here, before any packet memory is taken.
  if (!projector_setup(&pass, at, to, item.fov, item.colour)) return;
  PacketBuilder b;
  // Each enabled receiver part adds 16 bytes, the size of one call tag: 10 parts ask for 2048 +
  // 160 = 2208 bytes.
  if (!sp::open(&b, kItemChainBytes + scene_receiver_parts(s) * kReceiverCallBytes)) return;
  sp::call(&b, pass.packet[0]);
  sp::call(&b, pass.packet[1]);
  sp::vif(&b, VifCode::make(VifCmd::Flushe).raw);
  GsAdItem regs[6];
  uint32_t n = 0;
  regs[n++] = {gsreg::kTex0_1, vram_tex_regs(t, 0, 0)};
  regs[n++] = {gsreg::kFrame_1, scene_display_frame(buffer)};
  regs[n++] = {gsreg::kClamp_1, item_clamp(item.texture)};
  // Other blend values write no ALPHA_1, so the blending already set stays in force. The two cases
  // exclude each other, so at most five of the six slots fill.
  const uint32_t blend = (item.texture >> 8) & 0xff;
  if (blend == 0) regs[n++] = {gsreg::kAlpha_1, kAlphaAdd};
  if (blend == 1) regs[n++] = {gsreg::kAlpha_1, kAlphaBlend};
  regs[n++] = {gsreg::kTest_1, kTestProjected};
  sp::ad(&b, regs, n);
  scene_receivers_draw(s, &b, &pass, item.key);
  // The projected test would otherwise stay set for whatever draws next.
  const GsAdItem test{gsreg::kTest_1, kTestNormal};
  sp::ad(&b, &test, 1);
  DmaTag *first = nullptr, *closing = nullptr;
  sp::close(&b, &first, &closing);
  ot_link_chain(first, closing, kSceneItemLayer);
}

}  // namespace

// Both the projected items and the casters size their chains with this sum, so it must cover
// whatever scene_receivers_draw adds per part.
uint32_t scene_receiver_parts(const StageScene* s) {
  uint32_t n = 0;
  for (const SceneReceiverModel& r : s->receivers)
    if (r.enabled) n += r.base.part_count;
  return n;
}

void scene_receivers_draw(StageScene* s, PacketBuilder* b, const ProjectorPass* pass,
                          uint32_t key) {
  ReceiverDrawContext ctx{pass, s->restricted, scrfx_callback(s->callback), key, 0};
  // The receivers' chains name no program of their own: the casters' objects or whatever drew
  // last would otherwise run them.
  sp::vif(b, VifCode::make(VifCmd::Mpg, kReceiverProgram).raw);
  for (SceneReceiverModel& r : s->receivers) {
    receiver_draw(&r, b, ctx);
    // Advances past a disabled receiver too, so the index remains the slot number.
    ++ctx.model;
  }
}

void scene_items_draw(StageScene* s, uint32_t buffer) {
  const auto* items = emu::to_ptr<const SceneEffectItem>(s->items);
  if (items == nullptr) return;
  // Chains are linked in list order. Type 1 and unknown types match no branch and are passed over
  // without ending the walk.
  for (uint32_t i = 0; i < kItemLimit && items[i].type != kSceneItemEnd; ++i) {
    const SceneEffectItem& item = items[i];
    if (item.type == kSceneItemProjected)
      projected_item(s, item, buffer & 1);
    else if (item.type >= 3 && item.type <= 6)
      scene_player_casters_draw(s, item, buffer & 1);
    else if (item.type >= 7 && item.type <= 10)
      scene_object_casters_draw(s, item, buffer & 1);
  }
}
