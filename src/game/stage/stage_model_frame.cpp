// A stage slot's lights, the part lit test, program modes, TEX1 and culling.
#include "game/stage/stage_model_frame.h"

#include "class/c_model.h"
#include "game/stage/lighting.h"
#include "game/stage/stage_model_words.h"
#include "sdk/vu0_math.h"

using namespace model_words;

namespace {
constexpr uint32_t kRegTex1 = 0x14;
// The values are bits that combine: a lit part gets 5 | 2 = 7, 1 | 2 = 3 or 0 | 2 = 2.
constexpr uint32_t kModeNoCull = 5, kModeProgramBit = 1, kModeLit = 2;
}  // namespace

uint32_t scr_part_lit_test(const Model* model, uint32_t b, uint32_t lights,
                           const ModelPartRecord* r) {
  if (model == nullptr || r == nullptr || b > 1) return 0;
  const uint32_t ca = model->buffer[b].light_colour, pa = model->buffer[b].light_direction;
  if (ca == 0 || pa == 0) return 0;
  const Mat4& colours = *emu::to_ptr<const Mat4>(ca);
  const Mat4& positions = *emu::to_ptr<const Mat4>(pa);
  // The light matrices hold four columns; a count beyond them names nothing more.
  for (uint32_t j = 0; j < lights && j < 4; ++j) {
    const float dx = r->centre[0] - positions.row[0][j];
    const float dy = r->centre[1] - positions.row[1][j];
    const float dz = r->centre[2] - positions.row[2][j];
    // Squares are compared, which spares a square root, and touching does not count: radius 3 and
    // range 2 give 25, which reaches a light 4 away (16) but not one 5 away (25).
    const float reach = r->radius + colours.row[j][3];
    if (reach * reach > dx * dx + dy * dy + dz * dz) return kModeLit;
  }
  return 0;
}

namespace stage_frame {

uint32_t slot_lights(StageSlot* slot, Model* model) {
  // Has to run before part_program_mode, whose lit test reads the light matrices filled here. The
  // slot keeps only the low byte of the count.
  const uint32_t n = light_apply_to_model(model);
  if (slot != nullptr) slot->light_count = uint8_t(n);
  return n;
}

uint32_t part_program_mode(const Model* model, uint32_t b, uint32_t lights, const ModelPart* part) {
  uint32_t m = (part->flags & kStagePartNoCull)       ? kModeNoCull
               : (part->flags & kStagePartProgramBit) ? kModeProgramBit
                                                      : 0;
  if (lights != 0) m |= scr_part_lit_test(model, b, lights, model_part_record(part));
  return m;
}

void part_tex1(const ModelPart* part) {
  const auto* rb = reinterpret_cast<const uint8_t*>(model_part_record(part));
  const uint32_t mxl = *reinterpret_cast<const uint16_t*>(rb + 0x2E);
  // K is signed and cut to 12 bits: K -16 and MXL 3 give 0xff0 in the high word and 0x16c in the
  // low one.
  const int16_t k = *reinterpret_cast<const int16_t*>(rb + 0x2C);
  // LCM 0, MXL, MMAG 1, MMIN 5, L 0, K.
  const uint64_t tex1 =
      (uint64_t(mxl & 7) << 2) | (1ull << 5) | (5ull << 6) | (uint64_t(uint16_t(k) & 0xfff) << 32);
  const uint32_t* blocks = words(part->strip_textures);
  // Word 8 is the TEX1 slot gs_block lays out behind the GIF tag and TEX0; the two must stay in
  // step.
  for (uint32_t s = 0; s < part->strip_count; ++s) ad(words(blocks[s]) + 8, tex1, kRegTex1);
}

bool part_outside(const ModelPart* part) {
  // The centre is taken as stored, with no group or part matrix applied, so scr_slot_draw skips
  // this test for parts with their own transform.
  const ModelPartRecord* r = model_part_record(part);
  return Vu0SphereOutsideClipPlanes(Vec4{r->centre[0], r->centre[1], r->centre[2], r->radius});
}

}  // namespace stage_frame
