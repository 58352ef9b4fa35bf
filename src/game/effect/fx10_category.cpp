// The category of an object's trail: its class bit, a part its parent's, and bit 2 in event mode.
#include "class/c_pause.h"
#include "game/effect/effect_services.h"
#include "game/effect/fx09_world.h"

namespace {
constexpr uint32_t kEventBit = 0x40000000;
constexpr uint32_t kEventCategory = 0x2;
constexpr uint8_t kPartClass = 4, kStageObjectClass = 5;
constexpr uint32_t kPartCategories[4] = {0xc10000, 0x820000, 0x840000, 0x880000};
}  // namespace

uint32_t fx10_category(const GameObject* object) {
  FxObjectView v;
  if (!fx_object(object, &v)) return 0;
  uint32_t category = 0;
  if (v.object_class <= 3)
    category = 0x10000u << v.object_class;
  else if (v.object_class == kStageObjectClass)
    category = 0x100000;
  else if (v.object_class == kPartClass && v.parent_class >= 0 && v.parent_class <= 3)
    category = kPartCategories[v.parent_class];
  if (category && (state_word_a() & kEventBit)) category |= kEventCategory;
  return category;
}
