// Family 16's main and its spawners.
#include "diag/dbg_output.h"
#include "game/effect/effect_services.h"
#include "game/effect2/effect2_frame.h"
#include "game/effect2/effect2_world.h"
#include "game/effect2/fx16.h"
#include "game/effect2/fx16_internal.h"
#include "game/object/game_object.h"

namespace {

using fx16::kFamily;

// Indexed by kind, so the order must match the Kind enum. A kind added without a routine here
// would leave a null entry that fx16_main would call.
constexpr EffectRoutine kSteps[fx16::kKinds] = {
    fx16::struck_burst, fx16::ground_burst, fx16::part_burst, fx16::ring,  fx16::spark,
    fx16::bolt,         fx16::column,       fx16::flash,      fx16::sprite};

constexpr uint8_t kPlayerBank = 7, kCompanionBank = 8;
constexpr uint32_t kStruckPlayer = 0x240400, kStruckCompanion = 0x40400;
constexpr uint32_t kWeaponPlayer = 0x210200, kWeaponCompanion = 0x20200;
constexpr uint8_t kFinisher = 0x80, kFacing = 0x40, kTopLevel = 5;
constexpr uint32_t kStruckSound = 0x20000d04, kPartSound = 0x21000d04, kGroundSound = 0x1f000d04;
constexpr uint8_t kPart13 = 13;
constexpr uint8_t kPlayerClass = 0;

}  // namespace

void fx16_main(EffectInstance* e) {
  const uint8_t kind = fx2::kind_of(e);
  // An out-of-range kind does nothing instead of reading past the table.
  if (kind < fx16::kKinds) kSteps[kind](e);
}

EffectInstance* fx16_spawn_struck(GameObject* object, uint8_t flag, uint8_t level) {
  // Tested first, because 0x80 would otherwise fall into the report for unknown levels.
  if (level == kFinisher) {
    fx2::finisher_part(object, flag);
    return nullptr;
  }
  if (level != kFacing && level > kTopLevel) {
    DbgReportOnce("fx16", __LINE__);
    return nullptr;
  }
  // Runs before the creation, so the joint effect is started even when no burst can be made.
  fx09_spawn_joint_b(object, 0, 0);
  const bool player = flag == 0;
  EffectInstance* e = effect_create(
      fx2::effect_id(player ? kPlayerBank : kCompanionBank, kFamily, fx16::kStruckBurst),
      player ? kStruckPlayer : kStruckCompanion);
  if (e == nullptr) return nullptr;
  e->owner = object;
  // The yaw is copied now, so a later hit on the object does not turn this burst.
  e->angle_y = object ? object->last_hit.attacker_yaw : 0;
  e->parameters[fx2::kLevel] = level;
  fx2::set_param_u32(e, fx2::kSound, kStruckSound);
  return e;
}

EffectInstance* fx16_spawn_on_part13(GameObject* object) {
  GameObject* part = fx2::part_find(object, kPart13, 0);
  if (part == nullptr) return nullptr;
  // The character's class, not the part's, picks the bank and category.
  const bool player = object->class_id == kPlayerClass;
  EffectInstance* e = effect_create(
      fx2::effect_id(player ? kPlayerBank : kCompanionBank, kFamily, fx16::kPartBurst),
      player ? kWeaponPlayer : kWeaponCompanion);
  if (e == nullptr) return nullptr;
  e->owner = part;
  e->angle_y = fx2::yaw_of(object);
  // Carried in velocity for part_burst, which uses it as the offset from joint 0.
  e->velocity = fx2::part_offset(part);
  e->parameters[fx2::kJoint] = 0;
  fx2::set_param_u32(e, fx2::kSound, kPartSound);
  return e;
}

EffectInstance* fx16_spawn_weapon_pair(GameObject* part, uint8_t mode, int16_t yaw,
                                       const Vec4& first, const Vec4& second) {
  // The cast is unchecked: a non-null part must really be a PartObject. A null one counts as the
  // player's.
  const auto* p = static_cast<const PartObject*>(part);
  const bool player = p == nullptr || p->owner_class == kPlayerClass;
  const uint8_t bank = player ? kPlayerBank : kCompanionBank;
  const uint32_t category = player ? kWeaponPlayer : kWeaponCompanion;
  if (mode == 0) {
    EffectInstance* e = effect_create(fx2::effect_id(bank, kFamily, fx16::kGroundBurst), category);
    if (e == nullptr) return nullptr;
    // The burst belongs to the part's target, so the joint effect in ground_burst lands there.
    e->owner = fx2::part_target(part);
    e->angle_y = yaw;
    // Handed on to the bolts and the column; the burst's own hold becomes 20.
    fx2::set_param_s16(e, fx2::kCountdown, 16);
    fx2::set_param_u32(e, fx2::kSound, kGroundSound);
    e->position = first;
    // The second point is the centre of the bolt circle and the start of the column.
    e->prev_position = second;
    return e;
  }
  EffectInstance* e = effect_create(fx2::effect_id(bank, kFamily, fx16::kBolt), category);
  if (e == nullptr) return nullptr;
  // The literal 2 must stay equal to kArc in the finisher file. The caller's mode goes into the
  // index, which arc bolts do not read. A count of 8 gives eight flickering updates before the
  // fade.
  fx16::set_bolt(e, 0x1200, yaw, 2, mode, 8, 16.0f, first, second);
  return e;
}
