#pragma once
// Small model-part helpers the room characters and the event reset share.
#include <cstdint>

#include "class/c_model.h"

// Shows or hides one part; nothing for a missing model or a part past the model's count.
inline void npc_part_show(Model* m, uint32_t index, bool shown) {
  if (m == nullptr || index >= m->part_count) return;
  ModelPart* p = model_part(m, index);
  if (p == nullptr) return;
  if (shown)
    p->flags &= ~kPartHidden;
  else
    p->flags |= kPartHidden;
}
