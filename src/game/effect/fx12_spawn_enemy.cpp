// What enemies leave where they are: water splashes and the ground mark.
#include "game/effect/effect_services.h"
#include "game/effect/fx12_common.h"
#include "game/effect/fx12_fields.h"

namespace {

// Creates the two effects independently of each other and fills in their starting fields. A null
// argument or a failed creation leaves nothing behind.
constexpr uint8_t kWaterSplash = 86;
constexpr uint32_t kSplashCategory = 0x44000;
constexpr uint32_t kGroundMarkId = 0x00FF0002;
constexpr uint32_t kGroundMarkCategory = 0x40000;

}  // namespace

EffectInstance* fx12_spawn_k86(const Vec4* position, uint8_t size_class) {
  if (!position) return nullptr;
  EffectInstance* e = fx12::create(kWaterSplash, fx12::kBankPlain, kSplashCategory);
  if (!e) return nullptr;
  const fx12::SplashFields f{e};
  e->position = *position;
  f.size_class() = size_class;
  f.counter() = 0;
  return e;
}

// Returns 0 on success and failure alike, so callers can't tell whether a mark was made.
int32_t fx12_spawn_custom_enemy(const Vec4* position, const Vec4* up) {
  if (!position || !up) return 0;
  EffectInstance* e = effect_create(kGroundMarkId, kGroundMarkCategory);
  if (!e) return 0;
  // This effect is created by a plain id, so its update routine is attached here by hand.
  e->update = effect_routine_id(fx12_ground_mark_main);
  e->position = *position;
  e->prev_position = *up;
  fx12::GroundMarkFields{e}.set_hold(0);
  return 0;
}
