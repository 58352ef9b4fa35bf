// The enemy dissolve of family 9, in a file of its own so that tests of its callers can record
// the requests in its place.
#include "game/effect/effect_services.h"
#include "game/effect/fx09_fields.h"
#include "game/effect/joint_position.h"

namespace {
constexpr uint8_t kBank = 2;
constexpr uint32_t kDissolvedBank = 1;
}  // namespace

int32_t fx09_spawn_enemy_joint(GameObject* object) {
  using namespace fx09;
  FxObjectView v;
  if (!fx_object(object, &v)) return 0;
  const uint32_t category = category_of(v);
  if (!category) return 0;
  fx_object_change_flags(object, kFxJointEffectRunning, 0);
  EffectInstance* e = create(kDissolve, kBank, category);
  if (!e) {
    // The enemy still looks dissolved without its effect.
    model_palette_bank_set_all(object, kDissolvedBank);
    return 0;
  }
  e->owner = object;
  return 1;
}
