// Six colour-cycling marks on an object for an area script: they ride on the object's root
// matrix at their offsets and take their colour from the manager's update count.
#include "game/effect/effect_services.h"
#include "game/effect/fx08_custom_fields.h"

namespace fx08 {
namespace {
constexpr uint8_t kBank = 2;
constexpr uint32_t kCategory = 2;
constexpr uint32_t kMarkList = 5;
}  // namespace
}  // namespace fx08

void fx08_spawn_script_d(GameObject* object, uint32_t /*value*/) {
  using namespace fx08;
  if (!object) return;
  for (uint32_t i = 0; i < kMarks; ++i) {
    EffectInstance* e = create(kFamilyOwn, 0, kBank, kCategory);
    if (!e) continue;
    e->update = effect_routine_id(fx08_mark_update);
    e->owner2 = object;
    MarkFields{e}.set_index(i);
    e->flags |= kEffectVisible;
    e->draw_kind = 0;
  }
}

void fx08_mark_update(EffectInstance* e) {
  using namespace fx08;
  FxObjectView o;
  if (e->owner2 && !owner_present(e->owner2.addr, &o)) e->owner2 = nullptr;
  if (!e->owner2) {
    kill(e);
    return;
  }
  const uint32_t i = MarkFields{e}.index() % kMarks;
  if (e->state[0] == 0) {
    e->blend = 0;
    e->palette = 0;
    e->colour = 0x3f2f2f2f;
    e->depth_bias = -10;
    e->scale = MarkScales[i];
    e->rotation = uint16_t(masked(draw_word(0), 4095));
    set_frame_list(e, kMarkList);
    e->state[0] = 1;
  }
  if ((o.flags & kFxObjectVisible) && fx_model_shown(o))
    e->flags |= kEffectVisible;
  else
    e->flags &= uint16_t(~kEffectVisible);
  e->position = by_root(o, MarkOffsets[i]);
  e->colour = (e->colour & 0xff000000u) |
              (MarkColours[g_EffectManager.update_passes & (kMarkColours - 1)] & 0x00ffffffu);
}
