// The check of a skinned part's weight words: two 5-bit weights that must sum to 31.
#include "class/c_model_ops_words.h"
#include "class/c_system.h"
#include "diag/dbg_output.h"

using namespace model_ops;

namespace {
constexpr uint32_t kWeightSum = 31;
}  // namespace

void model_check_colour_weights(Model* model, uint32_t i, uint32_t value) {
  DbgPrintf("to = %d\n", value & 0x3FFFFFFF);
  ModelPart* part = part_or_report(model, i);
  if (part == nullptr || (part->flags & kPartHidden)) return;
  // Only skinned parts have weight words; elsewhere field 0x14 is a table of colour sets.
  if (model->format != kModelFormatSkinned) {
    DbgReportOnce(kModule, kLineBadWeightsFormat);
    return;
  }
  for (uint32_t b = 2; b-- > 0;) {
    for (uint32_t s = 0; s < part->strip_count; ++s) {
      StripDescriptor* d = model_strip(part, s, b);
      const uint16_t* w = at<const uint16_t>(d->weights_or_sets);
      for (uint32_t n = 0; n < d->vertex_count; ++n)
        if ((w[n] & 31u) + ((w[n] >> 5) & 31u) != kWeightSum)
          DbgReportOnce(kModule, kLineBadWeight);
      PktQueueRenderCommand(kRenderLayer, kRenderRemoveStripBlock, emu::to_addr(d), 0, 0);
    }
  }
}
