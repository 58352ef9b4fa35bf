// Texture sources and palette banks: every strip texture packet's TEX0 comes from the model's
// texture set through vram_tex_regs.
#include "class/c_model_ops_words.h"
#include "class/c_vram.h"
#include "diag/dbg_output.h"

using namespace model_ops;

namespace {

constexpr uint64_t kTex0Tcc = 1ull << 34;
// The upper word's bits that a palette change keeps: the top bit of TH, TCC and TFX.
constexpr uint32_t kKeptUpperBits = 0x1F;

// False (reported) when set is a registered set's first record and n lies past its textures.
bool texture_in_set(const TextureRecord* set, uint32_t n) {
  if (set == nullptr) return true;  // vram_tex_regs reads nothing and gives 0
  const VramSetRecord* owner = set->set.get();
  if (owner == nullptr || owner->first.get() != set || n < owner->texture_count) return true;
  DbgReportOnce(kModule, kLineBadTexture);
  return false;
}

void part_palette(const Model* model, ModelPart* part, uint32_t n) {
  const auto* set = at<const TextureRecord>(model->texture_set);
  for (uint32_t s = 0; s < part->strip_count; ++s) {
    const StripDescriptor* d = model_strip(part, s, 0);
    if (!texture_in_set(set, d->texture)) continue;
    const uint32_t upper = uint32_t(vram_tex_regs(set, d->texture, n) >> 32);
    uint32_t& word = strip_packet(part, s)[kTex0Word + 1];
    word = (upper & ~kKeptUpperBits) | (word & kKeptUpperBits);
  }
}

}  // namespace

void model_set_texture_source(Model* model, TextureRecord* set, uint32_t offset) {
  model->texture_set = emu::to_addr(set);
  for (uint32_t p = 0; p < model->part_count; ++p) {
    ModelPart* part = model_part(model, p);
    for (uint32_t s = 0; s < part->strip_count; ++s) {
      const StripDescriptor* d = model_strip(part, s, 0);
      const uint32_t n = d->texture + offset;
      if (!texture_in_set(set, n)) continue;
      const uint64_t tex0 = vram_tex_regs(set, n, d->palette) & ~kTex0Tcc;
      uint32_t* w = strip_packet(part, s) + kTex0Word;
      w[0] = uint32_t(tex0);
      w[1] = uint32_t(tex0 >> 32);
    }
  }
}

void model_set_palette_bank(Model* model, uint32_t n) {
  for (uint32_t p = 0; p < model->part_count; ++p) part_palette(model, model_part(model, p), n);
}

void model_part_set_palette(Model* model, uint32_t i, uint32_t n) {
  if (ModelPart* part = part_or_report(model, i)) part_palette(model, part, n);
}
