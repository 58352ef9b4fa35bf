// Hit trackers: one per joint of a spark-point set, following it until it meets the ground.
#include <cstring>

#include "game/effect/effect_services.h"
#include "game/effect/fx12_common.h"
#include "game/effect/fx12_fields.h"
#include "game/effect/fx12_owner.h"
#include "game/effect/fx12_spark_points.h"
#include "game/stage/area_state.h"

namespace {

using fx12::SparkFields;

constexpr uint16_t kNoSparksArea = 0x70C;
constexpr uint8_t kEventTracker = 47;
constexpr uint8_t kTracker = 48;
constexpr uint8_t kLife = 96;

const SparkPointSet* point_set(const uint8_t* table, uint8_t index) {
  uint32_t addr;
  std::memcpy(&addr, table + 4 * index, sizeof addr);
  if (!addr || !emu::mem_range_ok(addr, sizeof(SparkPointSet))) return nullptr;
  return emu::to_ptr<const SparkPointSet>(addr);
}

struct Request {
  GameObject* object;
  uint8_t style, flags, strength, multiplier;
  float radius;
  uint32_t category;
};

// One tracker of kind on joint; none (one report) for a joint the owner's model lacks.
void track(const Request& r, const Fx12Object& o, uint8_t kind, uint8_t joint) {
  Vec4 position;
  if (!fx12::joint_position(o, joint, &position)) return;
  EffectInstance* e = fx12::create(kind, fx12::kBankPlain, r.category);
  if (!e) return;
  const SparkFields f{e};
  f.style() = r.style;
  f.tracker_flags() = r.flags;
  f.strength() = r.strength;
  f.contact_count() = 0;
  f.counter() = kLife;
  e->owner = r.object;
  f.joint() = joint;
  f.multiplier() = r.multiplier;
  f.set_contact_radius(r.radius);
  e->position = position;
  // The spacing of continuous tracking starts where the joint is, so a foot already on the
  // ground makes no impact at once.
  e->prev_position = position;
}

}  // namespace

int32_t fx12_spawn_hit_sparks(GameObject* object, const uint8_t* table, uint32_t packed) {
  const uint8_t style = uint8_t(packed), flags = uint8_t(packed >> 8);
  const uint8_t multiplier = uint8_t(packed >> 24);
  uint8_t strength = uint8_t(packed >> 16);
  if (!object || !table || area_current_code() == kNoSparksArea || style == 0) return 1;
  Fx12Object o;
  // Tables hold sets 1 and 2 (style 3 uses set 1); no other style is passed.
  if (style > 3 || !fx12_object(emu::to_addr(object), &o)) return 0;
  const SparkPointSet* set = point_set(table, style == 3 ? 1 : style);
  if (!set) return 0;
  if (strength == 0) strength = 1;
  const uint8_t material = fx12_material_at(o.position);
  if ((material == 7 || material == 25) && strength == 1 && style != 2) {
    const bool moved = o.position.x != o.prev_position.x || o.position.z != o.prev_position.z;
    strength = moved ? 10 : 5;
  }
  const Request r{object,
                  style,
                  flags,
                  strength,
                  multiplier,
                  set->contact_radius,
                  fx12::tracker_category(o.cls)};
  const uint32_t count = set->count < kSparkPointJoints ? set->count : kSparkPointJoints;
  if (fx12::event_mode()) {
    for (uint32_t i = 0; i < count; ++i) track(r, o, kEventTracker, set->joints[i]);
  } else if (flags & fx12::kTrackFirst) {
    track(r, o, kTracker, set->joints[0]);
  } else if (flags & fx12::kTrackSecond) {
    track(r, o, kTracker, set->joints[1]);
  } else {
    for (uint32_t i = 0; i < count; ++i) track(r, o, kTracker, set->joints[i]);
  }
  return 0;
}
