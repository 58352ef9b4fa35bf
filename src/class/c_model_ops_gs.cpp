// The GS words of a part: blending, alpha test, PRIM, TEX1, the part id and the colour live
// in the part's material packet and its strip texture packets, which the drawing sends as they
// stand.
#include <cstring>

#include "class/c_model_ops_words.h"

using namespace model_ops;

namespace {

// Points into the part's own packet, so a write through it changes the part until something writes
// it again.
uint32_t* material(ModelPart* part) { return part->material_packet; }

// Stores the low word first, as the GS reads a 64-bit register value from an A+D quadword.
void put64(uint32_t* w, uint64_t v) {
  w[0] = uint32_t(v);
  w[1] = uint32_t(v >> 32);
}

// A null model or an index past the parts is reported and fn is not run, so callers passing an
// index need no check. The loops over all parts read part_count first and therefore need a model.
template <typename Fn>
void on_part(Model* model, uint32_t i, Fn fn) {
  if (ModelPart* part = part_or_report(model, i)) fn(part);
}

}  // namespace

void model_set_alpha_blend_all(Model* model, uint32_t lo, uint32_t hi) {
  // The test runs before the decrement, so the body sees part_count - 1 down to 0, and a model
  // without parts makes no pass.
  for (uint32_t p = model->part_count; p-- > 0;) model_part_set_alpha_blend(model, p, lo, hi);
}

void model_part_clear_alpha_blend(Model* model, uint32_t i) {
  on_part(model, i, [](ModelPart* part) {
    part->flags &= ~kPartAlphaBlend;
    // The flag is cleared first, so the default id is asked for a part that no longer blends.
    material(part)[kIdWord] = model_part_default_id(part);
    material(part)[kPrimWord] &= ~kPrimAbe;
    set_tcc(part, false);
  });
}

void model_clear_alpha_blend_all(Model* model) {
  for (uint32_t p = 0; p < model->part_count; ++p) model_part_clear_alpha_blend(model, p);
}

void model_part_set_translucent(Model* model, uint32_t i) {
  on_part(model, i, [](ModelPart* part) { part->flags |= kPartTranslucent; });
}

void model_part_clear_translucent(Model* model, uint32_t i) {
  on_part(model, i, [](ModelPart* part) { part->flags &= ~kPartTranslucent; });
}

void model_set_alpha_ref_all(Model* model, uint32_t a) {
  for (uint32_t p = 0; p < model->part_count; ++p) model_part_set_alpha_ref(model, p, a);
}

void model_part_reset_test(Model* model, uint32_t i) {
  on_part(model, i, [](ModelPart* part) {
    // The 32-bit default widens to 64 bits, so the upper word of TEST becomes 0.
    put64(material(part) + kTestWord, kTestDefault);
    set_tcc(part, false);
  });
}

void model_reset_test_all(Model* model) {
  for (uint32_t p = model->part_count; p-- > 0;) model_part_reset_test(model, p);
}

void model_part_set_test(Model* model, uint32_t i, uint64_t test) {
  on_part(model, i, [test](ModelPart* part) { put64(material(part) + kTestWord, test); });
}

void model_part_mask_prim(Model* model, uint32_t i, uint32_t a, uint32_t b) {
  on_part(model, i, [a, b](ModelPart* part) {
    uint32_t& prim = material(part)[kPrimWord];
    // Only the low half changes: a is the mask of bits to keep, b the bits to set. With a = 0xFFBF
    // and b = 0, a low half of 0x005C becomes 0x001C; the upper half stays.
    prim = (prim & 0xFFFF0000u) | (((prim & a) | b) & 0xFFFFu);
  });
}

void model_mask_prim_all(Model* model, uint32_t a, uint32_t b) {
  for (uint32_t p = 0; p < model->part_count; ++p) model_part_mask_prim(model, p, a, b);
}

void model_part_set_tex1(Model* model, uint32_t i, uint32_t lcm, uint32_t mxl, uint32_t mmag,
                         uint32_t mmin, uint32_t l, uint32_t k) {
  // The fields are not masked, so each argument must fit its own. For example lcm 1, mmag 1 and
  // mmin 1 with the rest 0 give 0x61.
  const uint64_t tex1 = uint64_t(lcm) | uint64_t(mxl) << 2 | uint64_t(mmag) << 5 |
                        uint64_t(mmin) << 6 | uint64_t(l) << 19 | uint64_t(k) << 32;
  on_part(model, i, [tex1](ModelPart* part) {
    for (uint32_t s = 0; s < part->strip_count; ++s) put64(strip_packet(part, s) + kTex1Word, tex1);
  });
}

void model_part_set_part_id(Model* model, uint32_t i, uint32_t v) {
  on_part(model, i, [v](ModelPart* part) {
    const uint32_t id_class = model_part_record(part)->id_class;
    // Bit 7 is set for every nonzero low byte: 1 gives 0xF8, 8 gives 0xFF and 9 gives 0x180. A
    // zero byte asks for the derived id, which only id classes 0 and 1 receive; other classes keep
    // the word they have.
    if ((v & 0xFF) != 0)
      material(part)[kIdWord] = ((v & 0xFF) + 247u) | 0x80u;
    else if (id_class == 0 || id_class == 1)
      material(part)[kIdWord] = model_part_derived_id(part);
  });
}

void model_part_set_part_id_raw(Model* model, uint32_t i, uint32_t v) {
  // Here 0 is stored as 0, with neither the offset nor bit 7 of the other setter.
  on_part(model, i, [v](ModelPart* part) { material(part)[kIdWord] = v & 0xFF; });
}

void model_set_part_id_all(Model* model, uint32_t v) {
  for (uint32_t p = 0; p < model->part_count; ++p) model_part_set_part_id_raw(model, p, v);
}

void model_part_set_colour(Model* model, uint32_t i, uint32_t r, uint32_t g, uint32_t b) {
  on_part(model, i, [r, g, b](ModelPart* part) {
    // The packet holds the colour as floats, so 128 is stored as 128.0f; the quadword's fourth
    // word is not touched.
    const float colour[3] = {float(r), float(g), float(b)};
    std::memcpy(material(part) + kColourWord, colour, sizeof colour);
  });
}
