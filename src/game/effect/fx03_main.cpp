// Family 3's spawner and update: the variant by category, the initialiser by description kind,
// the step by the instance's kind byte.
#include "game/effect/effect_services.h"
#include "game/effect/fx03_internal.h"

namespace {

using fx03::kEvent;
using fx03::kPlaced;

constexpr uint8_t kKindLast = 6;
constexpr uint32_t kCategoryEvent = 0x2, kCategoryPlaced = 0x1;

using Init = void (*)(EffectInstance*, const EffectDescription*);
// By description kind (0-6) and variant (normal, placed, event); kinds 3 and 6 stay inert.
constexpr Init kInits[kKindLast + 1][3] = {
    {fx03_init_sprite, fx03_init_sprite_placed, fx03_init_sprite_event},
    {fx03_init_emitter, fx03_init_emitter, fx03_init_emitter},
    {fx03_init_quad, fx03_init_quad_placed, fx03_init_quad_event},
    {nullptr, nullptr, nullptr},
    {fx03_init_spray, fx03_init_spray, fx03_init_spray},
    {fx03_init_quad_b, fx03_init_quad_b_placed, fx03_init_quad_b_event},
    {nullptr, nullptr, nullptr},
};

EffectRoutine step_for(uint8_t kind) {
  switch (kind) {
    case 0:
      return fx03_sprite_step;
    case 1:
      return fx03_emitter_step;
    case 2:
    case 5:
      return fx03_quad_step;
    case 4:
      return fx03_spray_step;
    case kPlaced + 0:
      return fx03_sprite_step_placed;
    case kPlaced + 1:
      return fx03_emitter_step_placed;
    case kPlaced + 2:
    case kPlaced + 5:
      return fx03_quad_step_placed;
    case kPlaced + 4:
      return fx03_spray_step_placed;
    case kEvent + 0:
      return fx03_sprite_step_event;
    case kEvent + 1:
      return fx03_emitter_step_event;
    case kEvent + 2:
    case kEvent + 5:
      return fx03_quad_step_event;
    case kEvent + 4:
      return fx03_spray_step_event;
    case fx03::kChildKind:
      return fx03_child_step;
    default:
      return nullptr;
  }
}

}  // namespace

EffectInstance* fx03_spawn_from_desc(const EffectDescription* d, uint32_t category) {
  const uint8_t kind = fx03::u8(d, 2);
  if (kind > kKindLast) return nullptr;
  const uint32_t variant = (category & kCategoryEvent) ? 2 : (category & kCategoryPlaced) ? 1 : 0;
  const uint32_t offset = variant == 2 ? kEvent : variant == 1 ? kPlaced : 0;
  const EffectId id = uint32_t(fx03::u8(d, 0)) | uint32_t(fx03::u8(d, 1)) << 8 |
                      uint32_t(fx03::kFamily) << 16 | (kind + offset) << 24;
  EffectInstance* e = effect_create(id, category);
  if (!e) return nullptr;
  if (Init init = kInits[kind][variant]) init(e, d);
  return e;
}

void fx03_main(EffectInstance* e) {
  const uint8_t kind = uint8_t(e->id >> 24);
  const EffectRoutine step = step_for(kind);
  if (!step) return;
  // An instance made from its bare id (an effect list or a script naming a family-3 id) never had
  // a description bound to it: with nothing to animate from, it ends instead of reading address 0.
  // Every described kind keeps its description's address first in its work.
  if (kind != fx03::kChildKind && fx03::work<fx03::SpriteWork>(e).desc == 0) {
    fx03::kill(e);
    return;
  }
  step(e);
}
