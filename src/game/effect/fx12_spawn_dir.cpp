// Joint smoke emitters.
#include "game/effect/effect_services.h"
#include "game/effect/fx12_common.h"
#include "game/effect/fx12_fields.h"
#include "game/effect/fx12_owner.h"

namespace {

// Starts a smoke emitter tied to one joint of a game object. The owner and the joint are checked
// before an instance is created, so a failed check leaves nothing behind.
constexpr uint8_t kJointSmoke = 80;

}  // namespace

void fx12_spawn_spark_dir(GameObject* object, int32_t packed, float speed, const Vec4* offset) {
  Fx12Object o;
  if (!offset || !fx12_object(emu::to_addr(object), &o)) return;
  // The low byte is the joint, then scale, wait and count: 0x05020A03 gives joint 3, scale 10,
  // wait 2, count 5.
  const uint8_t joint = uint8_t(packed);
  if (!fx12::joint_matrix(o, joint)) return;
  EffectInstance* e = fx12::create(kJointSmoke, fx12::kBankPlain, fx12::plain_category());
  if (!e) return;
  const fx12::SmokeFields f{e};
  f.joint() = joint;
  e->scale = uint8_t(packed >> 8);
  e->owner = object;
  f.wait() = uint8_t(packed >> 16);
  f.count() = uint8_t(uint32_t(packed) >> 24);
  f.counter() = 0;
  f.set_speed(speed);
  e->prev_position = *offset;
}
