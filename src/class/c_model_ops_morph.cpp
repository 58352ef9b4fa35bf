// Morph targets: the current frame buffer's positions of a morphing part are rebuilt from the
// chunk's base positions and the weighted target deltas. Targets accumulate, and target 0
// always writes, so all weights 0 copy the base.
#include "class/c_model_ops_words.h"
#include "class/c_system.h"
#include "diag/dbg_output.h"

using namespace model_ops;

namespace {

void morph_strip(ModelPart* part, uint32_t s, uint32_t b, const float* weights) {
  StripDescriptor* out_d = model_strip(part, s, b);
  const StripDescriptor* base_d = chunk_strip(part, s);
  // A strip without a morph table keeps the positions it has.
  if (base_d->morphs == 0) return;
  // Parts that morph own their positions; writing the chunk's would accumulate every call.
  if (out_d->positions == base_d->positions) {
    DbgReportOnce(kModule, kLineBadMorph);
    return;
  }
  uint32_t targets = part->morph_count;
  // The table's head lies in the 8 bytes before the address the descriptor holds.
  const uint32_t own_targets = at<const MorphTableHead>(base_d->morphs - 8)->target_count;
  if (own_targets < targets) {
    DbgReportOnce(kModule, kLineBadMorph);
    // Limits the loop to the targets this strip's table has, so table[k] is not read past its end.
    targets = own_targets;
  }
  // Counts floats, three a vertex, by the smaller of both strips: 40 and 36 vertices give 108.
  const uint32_t n = 3u * (out_d->vertex_count < base_d->vertex_count ? out_d->vertex_count
                                                                      : base_d->vertex_count);
  const uint32_t* table = at<const uint32_t>(base_d->morphs);
  float* out = at<float>(out_d->positions);
  const float* base = at<const float>(base_d->positions);
  for (uint32_t k = 0; k < targets; ++k) {
    // Target 0 runs even at weight 0 because it copies the base into the output. Skipping it would
    // let later targets add to the previous call's result.
    if (weights[k] == 0.0f && k != 0) continue;
    const float* delta = at<const float>(table[k]);
    const float w = weights[k];
    // A base of 10 with deltas 2 and 4 at weights 0.5 and 0.25 becomes 11 after target 0 and 12
    // after target 1.
    for (uint32_t x = 0; x < n; ++x) out[x] = delta[x] * w + base[x];
    base = out;
  }
}

void morph_part(ModelPart* part, uint32_t b) {
  if (part->morph_count == 0 || part->morph_weights == 0) return;
  const float* weights = at<const float>(part->morph_weights);
  for (uint32_t s = 0; s < part->strip_count; ++s) morph_strip(part, s, b, weights);
}

}  // namespace

void model_apply_morph(Model* model, int32_t i) {
  const uint32_t b = current_buffer();
  if (i == kModelAllParts) {
    for (uint32_t p = 0; p < model->part_count; ++p) {
      ModelPart* part = model_part(model, p);
      // Cloth parts are left out only here; a call that names such a part by index does morph it.
      if (!(model_part_record(part)->flags & kRecordCloth)) morph_part(part, b);
    }
    return;
  }
  if (ModelPart* part = part_or_report(model, uint32_t(i))) morph_part(part, b);
}

void model_reset_morphs(Model* model) {
  for (uint32_t p = 0; p < model->part_count; ++p) {
    ModelPart* part = model_part(model, p);
    if (part->morph_count == 0 || part->morph_weights == 0) continue;
    float* weights = at<float>(part->morph_weights);
    for (uint32_t k = 0; k < part->morph_count; ++k) weights[k] = 0.0f;
  }
  model_apply_morph(model, kModelAllParts);
  // The weights are shared but the positions exist per frame buffer, so the index is flipped to
  // rebuild the other buffer's too. The second flip restores it; leaving it out would leave the
  // wrong buffer current.
  g_System.buffer_index ^= 1;
  model_apply_morph(model, kModelAllParts);
  g_System.buffer_index ^= 1;
}
