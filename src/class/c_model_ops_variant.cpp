// Which micro program a part names: its variant byte, and the table entry copied into its
// chain's tag slot.
#include <cstring>

#include "class/c_model_ops_words.h"
#include "diag/dbg_output.h"

using namespace model_ops;

void model_part_set_variant(Model* model, uint32_t i, uint32_t v) {
  if (ModelPart* part = part_or_report(model, i)) part->variant = uint8_t(v);
}

void model_set_detail_level(Model* model, uint32_t v) {
  for (uint32_t p = 0; p < model->part_count; ++p) model_part(model, p)->variant = uint8_t(v);
}

void model_part_apply_variant(Model* model, ModelPart* part, uint32_t b) {
  if (model == nullptr || part == nullptr || b > 1 || part->variant >= kProgramCount ||
      model->programs == 0 || part->chain[b].program_slot == 0) {
    DbgReportOnce(kModule, kLineBadVariant);
    return;
  }
  const uint32_t symbol = at<uint32_t>(model->programs)[part->variant];
  if (symbol == 0) {
    DbgReportOnce(kModule, kLineBadVariant);
    return;
  }
  std::memcpy(at<uint8_t>(part->chain[b].program_slot), at<uint8_t>(symbol), 8);
}
