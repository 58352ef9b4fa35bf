// Joint spray emitters.
#include "game/effect/effect_services.h"
#include "game/effect/fx12_common.h"
#include "game/effect/fx12_fields.h"
#include "game/effect/fx12_owner.h"

namespace {

// Starts a spray emitter on one joint of an object, storing the joint, scale and radius and
// putting the offset in prev_position.
constexpr uint8_t kJointSpray = 84;

}  // namespace

int32_t fx12_spawn_spark_player(GameObject* object, uint32_t packed, const Vec4* offset,
                                float radius) {
  Fx12Object o;
  if (!offset || !fx12_object(emu::to_addr(object), &o)) return 0;
  const uint8_t joint = uint8_t(packed);
  // The matrix itself is not kept; the call only proves that the joint exists before an instance
  // is taken.
  if (!fx12::joint_matrix(o, joint)) return 0;
  EffectInstance* e = fx12::create(kJointSpray, fx12::kBankPlain, fx12::plain_category());
  if (!e) return 0;
  const fx12::SprayFields f{e};
  e->scale = uint8_t(packed >> 8);
  e->owner = object;
  f.joint() = joint;
  f.set_radius(radius);
  e->prev_position = *offset;
  return 0;
}
