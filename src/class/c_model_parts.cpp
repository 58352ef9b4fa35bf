/*
 * Builds the draw state of a model's parts: the GS and VIF packets of each part and strip, plus
 * private copies of the vertex data that changes at run time. model_build_part_materials has to
 * run first, as it sets the strip counts, flags and default packets that model_build_parts then
 * patches from the record's flags. Both take memory from one caller-held cursor that moves
 * forward. Arrays are copied only after the descriptors are, because a copy is linked in by
 * rewriting a descriptor field.
 */
#include <cstring>

#include "class/c_model.h"
#include "class/c_model_ops_words.h"
#include "class/c_system.h"
#include "class/c_vram.h"
#include "emu/memory/console_memory.h"

namespace {

constexpr uint32_t kRenderDuplicateTex = 7;
constexpr uint32_t kRenderDuplicateRgbf = 8;
// One GIF tag and three A+D quadwords of 16 bytes each. The packets lie back to back, so another
// register needs a larger stride here and a higher NLOOP in the tag.
constexpr uint32_t kStripTexturePacketBytes = 64;

// Material packet words.
constexpr uint32_t kGifTagAd3Eop = 0x8003, kGifNreg1 = 0x10000000, kGifRegsAd = 0xE;
constexpr uint32_t kRegTest1 = 0x47, kRegAlpha1 = 0x42, kRegPrim = 0x00;
constexpr uint32_t kRegTex0 = 0x06, kRegTex1 = 0x14, kRegPortTexture = 0x68;
constexpr uint32_t kTestDefault = 0x517fd;
constexpr uint32_t kAlphaDefault = 0x44;
constexpr uint32_t kPrimDefault = 0x3C, kPrimFog = 0x20, kPrimAbe = 0x40;
constexpr uint64_t kTex1 = 0x000000C800000360ull;
constexpr uint64_t kTex0Tcc = 1ull << 34;
constexpr float kDefaultColour = 152.0f;
constexpr uint32_t kFogValue = 0xFF0;
constexpr uint32_t kAlphaBlendId = 128;

// Word index of each field in the material packet.
constexpr int kTestWord = 4, kAlphaWord = 8, kPrimWord = 12, kIdWord = 20, kColourWord = 24;

uint32_t align16(uint32_t a) { return (a + 15) & ~15u; }

template <typename T>
T* at(uint32_t addr) {
  return emu::to_ptr<T>(addr);
}

void put64(uint32_t* w, uint64_t v) {
  w[0] = uint32_t(v);
  w[1] = uint32_t(v >> 32);
}
void ad(uint32_t* qw, uint64_t data, uint32_t reg) {
  put64(qw, data);
  qw[2] = reg;
  qw[3] = 0;
}
void gif_ad3(uint32_t* qw) {
  qw[0] = kGifTagAd3Eop;
  qw[1] = kGifNreg1;
  qw[2] = kGifRegsAd;
  qw[3] = 0;
}

// Gives base to base + 58, always the same for one address. For 0x1230 and base 129: 0x12 ^ 0x1230
// is 0x1222, shifted to 0x122 (290), and 290 % 59 + 129 is 183.
uint32_t derived_id(uint32_t address, uint32_t base) {
  const uint32_t h = ((address >> 8) ^ address) >> 4;
  return h % 59 + base;
}

void material_packet(ModelPart* part) {
  uint32_t* w = part->material_packet;
  std::memset(w, 0, sizeof part->material_packet);
  gif_ad3(w);
  ad(w + kTestWord, kTestDefault, kRegTest1);
  ad(w + kAlphaWord, kAlphaDefault, kRegAlpha1);
  ad(w + kPrimWord, kPrimDefault, kRegPrim);
  w[16] = 0x01000404;  // STCYCL 4/4
  w[17] = 0x20000000;  // STMASK
  // Each component has two mask bits, and 0xcf leaves only z of the first quadword writable. The
  // S-32 unpack would otherwise spread the id over x, y, z and w. The mask goes back to 0 before
  // the colour unpack.
  w[18] = 0xffffffcf;
  w[19] = 0x700103ee;  // UNPACK S-32 masked to 0x3EE
  w[kIdWord] = model_part_default_id(part);
  w[21] = 0x20000000;
  w[22] = 0;
  w[23] = 0x6c0103ef;  // UNPACK V4-32 to 0x3EF
  float colour[3] = {kDefaultColour, kDefaultColour, kDefaultColour};
  std::memcpy(w + kColourWord, colour, sizeof colour);
  w[kColourWord + 3] = kFogValue;
}

uint32_t* strip_packet(const ModelPart* part, uint32_t s) {
  return at<uint32_t>(at<uint32_t>(part->strip_textures)[s]);
}

void strip_texture_packet(const Model* model, uint32_t* w, const StripDescriptor& d) {
  const auto* set = at<const TextureRecord>(model->texture_set);
  gif_ad3(w);
  ad(w + 4, vram_tex_regs(set, d.texture, d.palette) & ~kTex0Tcc, kRegTex0);
  ad(w + 8, kTex1, kRegTex1);
  const uint32_t param = model->texture_param;
  uint64_t port = 0;
  // Other low bytes send a zero word. With param 0x12345680 and texture 5, the high word is
  // 0x80000012 and the low word 0x34568005.
  if ((param & 0xFF) == 0x80)
    port = (uint64_t((param >> 24) | 0x80000000u) << 32) | (d.texture | (param << 8));
  ad(w + 12, port, kRegPortTexture);
}

// Bit 34 of TEX0 is bit 2 of its high word, which is w[5]. While it is clear the GS ignores the
// texture's alpha, so the alpha setters turn it on.
void set_tcc(ModelPart* part, bool on) {
  for (uint32_t s = 0; s < part->strip_count; ++s) {
    uint32_t* w = strip_packet(part, s);
    if (on)
      w[5] |= uint32_t(kTex0Tcc >> 32);
    else
      w[5] &= ~uint32_t(kTex0Tcc >> 32);
  }
}

// Aligns the start, not the end: a cursor of 0x1004 and 12 bytes return 0x1010 and leave 0x101c.
// Zero bytes still align the cursor.
uint32_t take(uint32_t* buffer, uint32_t bytes) {
  const uint32_t at_ = align16(*buffer);
  *buffer = at_ + bytes;
  return at_;
}

uint32_t copy_array(uint32_t* buffer, uint32_t from, uint32_t bytes) {
  const uint32_t to = take(buffer, bytes);
  if (bytes != 0) std::memmove(at<uint8_t>(to), at<uint8_t>(from), bytes);
  return to;
}

void own_positions(ModelPart* part, uint32_t* buffer) {
  for (uint32_t s = 0; s < part->strip_count; ++s)
    for (uint32_t fb = 0; fb < 2; ++fb) {
      StripDescriptor* d = model_strip(part, s, fb);
      const uint32_t bytes = d->vertex_count * 12u;
      d->positions = copy_array(buffer, d->positions, bytes);
      d->normals = copy_array(buffer, d->normals, bytes);
    }
}

// Per frame buffer copies of one strip's array of 4 bytes a vertex; the vertex manager is told
// of each.
void own_array4(ModelPart* part, uint32_t s, uint32_t* buffer, bool colours) {
  for (uint32_t fb = 0; fb < 2; ++fb) {
    StripDescriptor* d = model_strip(part, s, fb);
    uint32_t& field = colours ? d->joints_or_colours : d->texcoords;
    // field refers into the descriptor, so the source address is saved before the field is
    // redirected; the queued command needs both addresses.
    const uint32_t old = field;
    const uint32_t copy = copy_array(buffer, old, d->vertex_count * 4u);
    PktQueueRenderCommand(0, colours ? kRenderDuplicateRgbf : kRenderDuplicateTex, emu::to_addr(d),
                          old, copy);
    field = copy;
  }
}

const ModelTexAnimHooks* g_texanim = nullptr;

}  // namespace

// Keeps the pointer, not a copy, so the table must outlive its use. Hooks have to be set before
// model_build_parts, or its flip and scroll entries are not registered.
void model_set_texanim_hooks(const ModelTexAnimHooks* hooks) { g_texanim = hooks; }

void model_part_own_descriptors(ModelPart* part, uint32_t* buffer) {
  // Lets several features of one part ask for ownership: later calls neither copy again nor move
  // the cursor, which keeps arrays already linked into the copies.
  if (part->flags & kPartOwnsDescriptors) return;
  part->flags |= kPartOwnsDescriptors;
  uint32_t* pairs = at<uint32_t>(part->strip_pairs);
  uint32_t b = align16(*buffer);
  for (uint32_t s = 0; s < part->strip_count; ++s) {
    for (uint32_t fb = 0; fb < 2; ++fb) {
      std::memmove(at<uint8_t>(b), at<uint8_t>(pairs[2 * s + fb]), sizeof(StripDescriptor));
      pairs[2 * s + fb] = b;
      b += sizeof(StripDescriptor);
    }
  }
  *buffer = align16(b);
}

void model_strip_own_texcoords(ModelPart* part, uint32_t strip, uint32_t* buffer) {
  own_array4(part, strip, buffer, false);
}

uint32_t model_part_derived_id(const ModelPart* part) {
  const uint32_t a = emu::to_addr(part);
  const uint8_t id_class = model_part_record(part)->id_class;
  if (id_class == 0) return derived_id(a, 188);
  if (id_class == 1) return derived_id(a, 129);
  return kAlphaBlendId;
}

// A part_id of 1 to 8 gives 248 to 255, above the derived ranges of 129 to 187 and 188 to 246.
uint32_t model_part_default_id(const ModelPart* part) {
  const ModelPartRecord* r = model_part_record(part);
  if (r->part_id != 0) return (r->part_id + 247u) | 0x80u;
  return model_part_derived_id(part);
}

void model_part_set_alpha_blend(Model* model, uint32_t i, uint32_t lo, uint32_t hi) {
  ModelPart* part = model_ops::part_or_report(model, i);
  if (part == nullptr) return;
  part->flags |= kPartAlphaBlend;
  uint32_t* w = part->material_packet;
  w[kIdWord] = kAlphaBlendId;
  w[kPrimWord] |= kPrimAbe;
  w[kAlphaWord] = lo;
  w[kAlphaWord + 1] = hi;
  set_tcc(part, true);
}

void model_part_set_alpha_ref(Model* model, uint32_t i, uint32_t a) {
  ModelPart* part = model_ops::part_or_report(model, i);
  if (part == nullptr) return;
  uint32_t* w = part->material_packet;
  // Alpha test on, passing at alpha >= a, with a depth test of greater or equal; a = 64 gives
  // 0x5040b. Keep a within 0 to 255, since higher bits run into the fields above the reference.
  w[kTestWord] = (a << 4) | 0x5000B;
  w[kTestWord + 1] = a >> 28;
  set_tcc(part, true);
}

void model_build_part_materials(Model* model, uint32_t* buffer) {
  for (uint32_t p = 0; p < model->part_count; ++p) {
    ModelPart* part = model_part(model, p);
    const ModelPartRecord* r = model_part_record(part);
    const uint32_t s = r->strip_count;
    part->strip_textures = take(buffer, s * 4);
    uint32_t packets = take(buffer, s * kStripTexturePacketBytes);
    part->drawn = 1;
    part->strip_count = uint8_t(s);
    uint32_t flags = 0;
    if (r->flags & 0x8) flags |= 0x4;
    if (r->flags & 0x4) flags |= 0x8;
    if (r->flags & 0x2) flags |= 0x2;
    // Drops the 0x4 and 0x8 just set but keeps 0x2: record flags 0x200e give 0xe, then 0x2 plus
    // the variant bit.
    if (r->flags & 0x2000) flags = (flags & 0xff004002u) | kPartVariant14;
    if (r->groups == 0x80) flags |= kPartHidden;
    part->flags = flags;
    part->word10 = 0;
    part->keyed_list = 0;
    // Points into the part itself, so a part that is moved needs this address set again.
    part->material = emu::to_addr(part->material_packet);
    material_packet(part);
    uint32_t* table = at<uint32_t>(part->strip_textures);
    for (uint32_t i = 0; i < s; ++i, packets += kStripTexturePacketBytes) {
      table[i] = packets;
      strip_texture_packet(model, at<uint32_t>(packets), *model_strip(part, i, 0));
    }
  }
}

void model_build_parts(Model* model, uint32_t* buffer) {
  // Runs from the last part to the first, so later parts take their copies from the buffer first.
  for (uint32_t p = model->part_count; p-- > 0;) {
    ModelPart* part = model_part(model, p);
    const ModelPartRecord* r = model_part_record(part);
    part->value1c = 0.02f;
    part->cloth_grid = 0;
    part->morph_count = 0;
    part->morph_word = 0;
    // Only the first strip, in frame buffer 0, decides whether the part morphs. The table head
    // lies 8 bytes before the address the descriptor holds.
    const StripDescriptor* first = part->strip_count ? model_strip(part, 0, 0) : nullptr;
    const bool morphs = first && first->morphs != 0;
    if (morphs) {
      const auto* head = at<MorphTableHead>(first->morphs - 8);
      part->morph_count = uint16_t(head->target_count);
      part->morph_word = head->word;
    }
    uint32_t* w = part->material_packet;
    if (r->flags & 0x400) {
      part->flags |= kPartNoFog;
      w[kPrimWord] &= ~kPrimFog;
    }
    if (r->flags & 0x1) {
      uint32_t lo = kAlphaDefault;
      if (r->flags & 0x20) lo = (r->alpha & 0xFFu) | (uint32_t(r->alpha >> 8) << 24);
      model_part_set_alpha_blend(model, p, lo, 0);
    }
    if (r->flags & 0x2) model_part_set_alpha_ref(model, p, 64);
    if (r->flags & 0x100) part->flags |= 0x40;
    if ((r->flags & 0x40) && g_texanim && g_texanim->flip_add)
      g_texanim->flip_add(p, r->flip_a, r->flip_b, r->flip_c, model);
    // Red is the switch: at zero, all three channels keep the default 152. The copy covers three
    // words, leaving the fog value in the fourth.
    if (r->red != 0) {
      const float colour[3] = {float(r->red), float(r->green), float(r->blue)};
      std::memcpy(w + kColourWord, colour, sizeof colour);
    }
    if (morphs) {
      model_part_own_descriptors(part, buffer);
      own_positions(part, buffer);
    }
    if (r->flags & 0x80) {
      model_part_own_descriptors(part, buffer);
      for (uint32_t s = 0; s < part->strip_count; ++s) model_strip_own_texcoords(part, s, buffer);
      if (g_texanim && g_texanim->scroll_add)
        g_texanim->scroll_add(p, r->scroll_mask_a, r->scroll_mask_b, r->scroll_steps, model);
    }
    if (r->colour_sets != 0) {
      model_part_own_descriptors(part, buffer);
      for (uint32_t s = 0; s < part->strip_count; ++s) own_array4(part, s, buffer, true);
    }
    // Puts back the 0x4 that the variant case of model_build_part_materials masked out.
    if (r->flags & 0x08) part->flags |= 0x4;
    if (r->flags & 0x10) part->flags |= 0x20;
  }
}
