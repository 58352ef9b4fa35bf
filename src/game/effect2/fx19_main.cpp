// Family 19's main and its spawners.
#include "game/effect/effect_services.h"
#include "game/effect2/effect2_frame.h"
#include "game/effect2/effect2_world.h"
#include "game/effect2/fx19.h"
#include "game/effect2/fx19_internal.h"
#include "game/object/game_object.h"
#include "game/object/object_manager.h"

namespace {

// Indexed by Kind, so the entries must keep the enum's order.
constexpr EffectRoutine kSteps[fx19::kKinds] = {fx19::glint, fx19::slash, fx19::ring, fx19::burst,
                                                fx19::ray};

constexpr uint8_t kBank = 7;
constexpr uint32_t kStruckCategory = 0x240400, kGlintCategory = 0x210200;
// The kind is the top byte and the family the next, 0x13 being 19.
constexpr uint32_t kSlashId = 0x01130007, kBurstId = 0x03130007, kGlintId = 0x00130007;
constexpr uint8_t kFinisher = 0x80, kFacing = 0x40;
// The direction index by weapon mode and level: three rows back to back.
constexpr uint8_t kDirections[21] = {4, 6, 9, 7, 5, 0, 9, 6, 8, 7, 0, 0, 5, 7, 4, 6, 9, 0, 8, 3, 7};
// Rows of 4, 8 and 9 levels, so the weapon mode must be 0 to 2. Mode 1 with level 2 reads entry 6,
// direction 9, which leans the streak by 341.
constexpr uint8_t kRowStart[3] = {0, 4, 12};
constexpr uint8_t kGlintPart = 1, kGlintKey = 1;

// Stores the parameters alone; slash places and builds the streak on its first run. A failed
// creation drops this slash and leaves the others.
void struck_slash(GameObject* object, uint8_t m, uint8_t joint, uint8_t options,
                  uint8_t direction) {
  EffectInstance* e = effect_create(kSlashId, kStruckCategory);
  if (e == nullptr) return;
  e->owner = object;
  e->parameters[fx19::kWeaponMode] = m;
  e->parameters[fx19::kOwnerJoint] = joint;
  e->parameters[fx19::kOptions] = options;
  e->parameters[fx19::kDirection] = direction;
}

}  // namespace

void fx19_main(EffectInstance* e) {
  const uint8_t kind = fx2::kind_of(e);
  if (kind < fx19::kKinds) kSteps[kind](e);
}

void fx19_spawn_struck(GameObject* object, uint8_t level) {
  const uint8_t m = fx2::weapon_mode();
  const uint8_t joint = fx2::centre_joint(object);
  // Tested before the straight bit, so it wins when both are set. Of the two slashes just the
  // first carries the impact bits, which keeps it to one impact.
  if (level & kFinisher) {
    struck_slash(object, m, joint, 0x2c, 1);
    struck_slash(object, m, joint, 0x20, 2);
    EffectInstance* e = effect_create(kBurstId, kStruckCategory);
    if (e == nullptr) return;
    e->owner = object;
    e->parameters[fx19::kOptions] = 0;
    e->parameters[fx19::kWeaponMode] = m;
    e->parameters[fx19::kOwnerJoint] = joint;
    return;
  }
  if (level & kFacing) return struck_slash(object, m, joint, 0x14, fx19::kStraight);
  const uint32_t at = kRowStart[m] + level;
  struck_slash(object, m, joint, 4, at < sizeof kDirections ? kDirections[at] : 0xfe);
}

EffectInstance* fx19_spawn_player_pair() {
  GameObject* part = fx2::part_find(obj_player(), kGlintPart, kGlintKey);
  if (part == nullptr) return nullptr;
  const uint8_t m = fx2::weapon_mode();
  EffectInstance* last = nullptr;
  for (uint32_t i = 0; i < 2; ++i) {
    EffectInstance* e = effect_create(kGlintId, kGlintCategory);
    if (e == nullptr) continue;
    e->owner = part;
    e->parameters[fx19::kWeaponMode] = m;
    // Kept as an offset, not a speed: glint resolves it against joint 1 of the part on each run
    // while the part stays.
    e->velocity = fx2::part_offset(part);
    fx19::setup_glint(e, i, m);
    last = e;
  }
  return last;
}
