/*
 * Finds parts by checked index, switches TCC across a part's strip packets and reduces the
 * system's buffer index to 0 or 1. A failed lookup gives null, which callers must test before use.
 */
#include "class/c_model_ops_words.h"

#include "class/c_system.h"
#include "diag/dbg_output.h"

namespace model_ops {

ModelPart* part_or_report(const Model* model, uint32_t i) {
  if (model == nullptr || model->parts == 0 || i >= model->part_count) {
    DbgReportOnce(kModule, kLineBadPart);
    return nullptr;
  }
  return model_part(model, i);
}

void set_tcc(ModelPart* part, bool on) {
  for (uint32_t s = 0; s < part->strip_count; ++s) {
    uint32_t* w = strip_packet(part, s);
    if (on)
      w[kTex0Word + 1] |= kTex0TccHigh;
    else
      w[kTex0Word + 1] &= ~kTex0TccHigh;
  }
}

uint32_t current_buffer() { return g_System.buffer_index & 1; }

}  // namespace model_ops
