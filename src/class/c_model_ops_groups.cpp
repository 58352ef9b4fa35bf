// Visibility groups: a part belongs to every group whose bit its record's group byte has.
#include "class/c_model_ops_words.h"
#include "diag/dbg_output.h"

using namespace model_ops;

namespace {

uint8_t group_mask(uint32_t n) { return n < 8 ? uint8_t(1u << n) : 0; }

// Parts with a bit of mask shown (in = true) or hidden; the others as given by rest.
enum class Rest { Keep, Hide };
void apply(Model* model, uint8_t mask, bool shown, Rest rest) {
  for (uint32_t p = 0; p < model->part_count; ++p) {
    ModelPart* part = model_part(model, p);
    const bool member = (model_part_record(part)->groups & mask) != 0;
    if (member) {
      part->flags = shown ? part->flags & ~kPartHidden : part->flags | kPartHidden;
    } else if (rest == Rest::Hide) {
      part->flags |= kPartHidden;
    }
  }
}

bool model_ok(const Model* model) {
  if (model != nullptr && (model->parts != 0 || model->part_count == 0)) return true;
  DbgReportOnce(kModule, kLineBadModel);
  return false;
}

}  // namespace

void model_show_group(Model* model, uint32_t n) {
  if (!model_ok(model)) return;
  const uint8_t m = group_mask(n);
  apply(model, m, true, Rest::Keep);
  model->visible_groups |= m;
}

void model_hide_group(Model* model, uint32_t n) {
  if (!model_ok(model)) return;
  const uint8_t m = group_mask(n);
  apply(model, m, false, Rest::Keep);
  model->visible_groups &= uint8_t(~m);
}

void model_show_only_group(Model* model, uint32_t n) {
  if (!model_ok(model)) return;
  const uint8_t m = group_mask(n) | 1u;
  apply(model, m, true, Rest::Hide);
  model->visible_groups |= m;
}
