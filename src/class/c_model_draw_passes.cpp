// Extra passes the scene effects ask for: each part again through its own strips with a material
// of the pass, and a header that uploads the matrices that pass reads.
#include "class/c_model.h"
#include "class/c_model_words.h"
#include "class/c_system.h"
#include "emu/vif/vif1.h"

using namespace model_words;

namespace {

constexpr uint32_t kQw = 16;
constexpr uint32_t kMaterialBytes = 64, kPartPassBytes = 64, kHeaderBytes = 192;
constexpr uint64_t kTestMask = 0x3000D;  // alpha test GREATER than 0, depth test ALWAYS
constexpr int kTestWord = 4;
constexpr uint32_t kVarNoClip = 1, kVarCloth = 14;

uint32_t alloc(uint32_t bytes) { return emu::to_addr(sys_packet_alloc(bytes)); }

bool drawing_stopped(const Model* model) {
  return g_System.pause == 1 || (model->flags & kModelFlagHidden);
}

uint32_t pass_symbol(const Model* model, uint32_t variant, bool mask) {
  if (mask && variant == kVarCloth) return EmuMicroProgramSymbol(kMaskPassCloth);
  return program_symbol(model->programs, variant);
}

// One part's pass packet behind its material; false when the arena is full.
bool part_pass(const ModelPart* part, uint32_t b, DmaTag* slot, uint32_t symbol, bool mask) {
  const uint32_t material = alloc(kMaterialBytes);
  const uint32_t p = material ? alloc(kPartPassBytes) : 0;
  if (p == 0) return false;
  model_material_gif_init(words(material));
  if (mask) ad(words(material) + kTestWord, kTestMask, kRegTest1);
  uint32_t* q = words(p);
  tag(q, kRef, 4, material, kFlushe, direct(4));
  quad(q + 4, 0, 0, kNop, kNop);
  copy_symbol(q + 4, symbol);
  const uint32_t* call = words(part->chain[b].call_tag);
  quad(q + 8, call[0], call[1], call[2], call[3]);
  tag(q + 12, kEnd, 0, 0, kNop, kNop);
  sys_dma_chain_insert(slot, emu::to_ptr<DmaTag>(p), emu::to_ptr<DmaTag>(p + 3 * kQw));
  return true;
}

// The pass header: the header GIF, the two light matrices (zero, or the model's) and the
// skinning matrices.
void pass_header(const Model* model, uint32_t b, DmaTag* slot, bool lights) {
  const uint32_t p = alloc(kHeaderBytes);
  if (p == 0) return;
  const ModelBufferPointers& fb = model->buffer[b];
  const uint32_t j = model->joint_count;
  uint32_t* q = words(p);
  tag(q, kRef, 3, fb.header_gif, kNop, direct(3));
  tag(q + 4, kCnt, 8, 0, kStcycl44, kUnpackLights);
  const uint32_t* colour = words(fb.light_colour);
  const uint32_t* direction = words(fb.light_direction);
  for (int w = 0; w < 16; ++w) {
    q[8 + w] = lights ? colour[w] : 0;
    q[24 + w] = lights ? direction[w] : 0;
  }
  tag(q + 40, kRef, 4 * j, fb.skinning, kNop, 0x6c000000 | j << 18);
  tag(q + 44, kEnd, 0, 0, kNop, kNop);
  sys_dma_chain_insert(slot, emu::to_ptr<DmaTag>(p), emu::to_ptr<DmaTag>(p + 11 * kQw));
}

bool hidden(const ModelPart* part) { return part->flags & kPartHidden; }

// Whether a part goes into the caster chain: drawn and shown, and outside the translucent pass
// when the caster keeps that pass to itself.
bool casts(const ModelPart* part, uint32_t translucent) {
  if (!part->drawn || hidden(part)) return false;
  return !translucent || !(part->flags & kPartMaskTranslucent);
}

}  // namespace

void model_material_gif_init(uint32_t* out) {
  gif_ad(out, 3);
  ad(out + 4, 0x517FD, kRegTest1);
  ad(out + 8, 0x44, kRegAlpha1);
  ad(out + 12, 0x3C, kRegPrim);
}

void model_draw_mask_pass(Model* model, DmaTag* slot, uint32_t translucent) {
  if (drawing_stopped(model) || !slot) return;
  const uint32_t b = model_current_buffer(model);
  for (uint32_t i = 0; i < model->part_count; ++i) {
    const ModelPart* part = model_part(model, i);
    if (!part->drawn || part->cloth_grid != 0) continue;
    const bool wanted = translucent ? (part->flags & kPartMaskTranslucent) != 0 : !hidden(part);
    if (!wanted) continue;
    const uint32_t v = part->variant == 0 ? kVarNoClip : part->variant;
    part_pass(part, b, slot, pass_symbol(model, v, true), true);
  }
  for (uint32_t i = 0; i < model->part_count; ++i) {
    const ModelPart* part = model_part(model, i);
    if (!part->drawn || hidden(part) || part->cloth_grid == 0) continue;
    part_pass(part, b, slot, pass_symbol(model, part->variant, true), true);
  }
  pass_header(model, b, slot, false);
}

void model_draw_lit_pass(Model* model, DmaTag* const* slots) {
  if (drawing_stopped(model) || !slots || !slots[0] || !slots[1]) return;
  const uint32_t b = model_current_buffer(model);
  for (uint32_t i = 0; i < model->part_count; ++i) {
    const ModelPart* part = model_part(model, i);
    if (!part->drawn || hidden(part)) continue;
    DmaTag* slot = (part->flags & kPartAlphaBlend) ? slots[1] : slots[0];
    part_pass(part, b, slot, pass_symbol(model, part->variant, false), false);
  }
  pass_header(model, b, slots[0], true);
}

void model_draw_caster(Model* model, DmaTag* next, uint32_t translucent) {
  if (!next || (model->flags & kModelFlagHidden) || model->cur_chain_start == 0) return;
  const uint32_t b = model_current_buffer(model);
  const ModelBufferPointers& fb = model->buffer[b];
  uint32_t n = 0;
  for (uint32_t i = 0; i < model->part_count; ++i) n += casts(model_part(model, i), translucent);
  // Header, matrices, three quadwords a part and the tag that goes on where the given one went.
  const uint32_t p = alloc((3 + 3 * n) * kQw);
  if (p == 0) return;
  uint32_t* q = words(p);
  tag(q, kRef, 3, fb.header_gif, kNop, direct(3));
  tag(q + 4, kRef, 4 * model->joint_count + 9, fb.light_colour, kStcycl44, kUnpackLights);
  q += 8;
  for (uint32_t i = 0; i < model->part_count; ++i) {
    const ModelPart* part = model_part(model, i);
    if (!casts(part, translucent)) continue;
    tag(q, kRef, 7, part->material, kFlushe, direct(4));
    quad(q + 4, 0, 0, kNop, kNop);
    copy_symbol(q + 4, program_symbol(model->programs, part->variant));
    const uint32_t* call = words(part->chain[b].call_tag);
    quad(q + 8, call[0], call[1], call[2], call[3]);
    q += 12;
  }
  uint32_t* link = reinterpret_cast<uint32_t*>(next);
  tag(q, kNext, 0, link[1], kNop, kNop);
  set_addr(link, p);
}
