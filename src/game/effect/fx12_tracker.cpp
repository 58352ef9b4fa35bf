// Hit trackers (kind 48) and event trackers (kind 47): they follow one joint of their owner's
// model and decide, update by update, when it meets the ground or the water, making an impact
// there.
#include <cmath>

#include "game/effect/fx12_common.h"
#include "game/effect/fx12_fields.h"
#include "game/effect/fx12_owner.h"
#include "game/effect/fx12_particles.h"
#include "game/stage/water.h"

namespace fx12 {

namespace {

// Both steps first refresh the owner and the joint position, then look for a contact, and hand a
// found contact to a new impact that copies the tracker's style, flags, joint and multiplier. The
// hit tracker chooses its test by surface material and tracking mode, collecting the outcome in a
// Due before anything is created. The event tracker measures against the real ground instead.
// prev_position holds the place of the last impact, not of the last update, and is what the
// spacing tests measure from.
constexpr uint8_t kImpactKind = 0;
constexpr float kWaterLift = 10.0f;
constexpr float kStepSpacing = 60.0f;
constexpr float kEventSpacing = 85.0f;
constexpr float kWadeLimit = 10.0f;  // per-frame horizontal move of a wading enemy
constexpr uint8_t kWadeRhythm = 5;

// Enemies of class 2, kinds 8 and 9, splash only while they wade.
bool wader(const Fx12Object& o) { return o.cls == 2 && (o.kind == 8 || o.kind == 9); }

// Stops at 0 instead of wrapping to 255; continuous trackers keep running with no strength left,
// so this can be reached with 0.
void spend(uint8_t& strength) {
  if (strength) --strength;
}

// point is filled in by the contact branches, so read it only when due is true.
struct Due {
  bool due = false;
  Vec4 point;
  float height = 0;
};

// Step 3 of the hit tracker: a joint over water of materials 8 and 26. False when the tracker
// has no water under it and was killed.
bool water_contact(EffectInstance* e, const Fx12Object& owner, const Vec4& position, Due& d) {
  const SparkFields f{e};
  const float w = water_level_at(position);
  if (w == kNoWater) {
    kill(e);
    return false;
  }
  const uint8_t style = f.style();
  const Mat4* root = joint_matrix(owner, 0);
  // A model without joint 0 counts as not under water, so styles 2 and 3 then make no splash but
  // the tracker lives on.
  const bool under = root && root->row[3].y <= w;
  if (!(style == 1 || ((style == 2 || style == 3) && under))) return true;
  const auto at_water = [&] {
    d.point = owner.position;
    d.point.y = w + kWaterLift;
    d.height = w + kWaterLift;
  };
  if (wader(owner)) {
    // A fast move costs strength without a splash, so a short-lived tracker can run out while its
    // owner is moving.
    if (horizontal_distance(owner.position, owner.prev_position) > kWadeLimit) {
      spend(f.strength());
    } else if (owner.position.y <= w) {
      at_water();
      // Splashes on the first of every five contacts: the count goes 0 to 1 with a splash, then 2,
      // 3, 4, and at 5 back to 0. Strength is spent on each contact, not on each splash.
      if (f.contact_count() == 0) {
        d.due = true;
        f.contact_count() = 1;
      } else if (++f.contact_count() == kWadeRhythm) {
        f.contact_count() = 0;
      }
      spend(f.strength());
    }
    return true;
  }
  if (owner.position.y <= w) {
    at_water();
    d.due = true;
    spend(f.strength());
  }
  return true;
}

// The joint's contact with its owner's base height.
bool touches(const SparkFields& f, const Fx12Object& owner, const Vec4& position) {
  // The comparison is strict: with a radius of 8 and a base height of 100, a joint at 107 touches
  // and one at 108 does not.
  return std::fabs(owner.position.y - position.y) < f.contact_radius();
}

void make_impact(EffectInstance* e, uint8_t material, const Due& d) {
  const SparkFields f{e};
  EffectInstance* impact = create(kImpactKind, kBankPlain, e->category);
  if (!impact) return;
  const SparkFields out{impact};
  impact->position = d.point;
  impact->owner = e->owner;
  out.row() = material;
  out.style() = f.style();
  out.tracker_flags() = f.tracker_flags();
  out.joint() = f.joint();
  out.multiplier() = f.multiplier();
  if (!water_material(material)) {
    float height;
    if (fx12_ground_height(d.point, &height, &impact->prev_position) != 0)
      impact->flags |= kEffectKillBefore | kEffectKillAfter;
  }
  out.set_surface_height(d.height);
}

}  // namespace

void tracker_step(EffectInstance* e) {
  Fx12Object owner;
  if (!check_owner(e, &owner)) return;
  if (!e->owner) return kill(e);
  const SparkFields f{e};
  const bool continuous = f.tracker_flags() & kTrackContinuous;
  // Tested before the decrement at the end of the step, so a counter of 96 allows 96 updates and
  // the next one kills. Continuous trackers ignore both limits.
  if (!continuous && (f.counter() == 0 || f.strength() == 0)) return kill(e);
  Vec4 position;
  if (!joint_position(owner, f.joint(), &position)) return kill(e);
  e->position = position;
  Vec4 probe = position;
  // Style 2 looks up the material at the height of joint 0, still at the tracked joint's x and z.
  if (f.style() == 2) {
    const Mat4* root = joint_matrix(owner, 0);
    if (!root) return kill(e);
    probe.y = root->row[3].y;
  }
  const uint8_t material = fx12_material_at(probe);
  f.row() = material;
  f.spawn_flag() = 0;
  Due d;
  if (material == 8 || material == 26) {
    if (!water_contact(e, owner, position, d)) return;
  } else if (continuous) {
    if (!wader(owner) && horizontal_distance(position, e->prev_position) > kStepSpacing &&
        touches(f, owner, position)) {
      d.due = true;
      d.point = position;
      d.point.y = owner.position.y;
      d.height = owner.position.y;
    }
  } else if (material != 22 && material != 28 && touches(f, owner, position)) {
    d.point = position;
    d.point.y = owner.position.y;
    d.height = owner.position.y;
    spend(f.strength());
    d.due = true;
    // On these materials the impact is moved from the owner's base height to 10 above the water.
    if (material == 7 || material == 25) {
      const float w = water_level_at(position);
      if (w == kNoWater) return kill(e);
      d.point.y = d.height = w + kWaterLift;
    }
  }
  if (d.due) {
    f.spawn_flag() = 1;
    make_impact(e, material, d);
    if (continuous) e->prev_position = position;
  }
  if (f.counter()) --f.counter();
}

void tracker_event_step(EffectInstance* e) {
  Fx12Object owner;
  if (!check_owner(e, &owner)) return;
  if (!e->owner) return kill(e);
  const SparkFields f{e};
  Vec4 position;
  if (!joint_position(owner, f.joint(), &position)) return kill(e);
  e->position = position;
  f.spawn_flag() = 0;
  // No lifetime or strength is consulted in this step; only a lost owner or joint ends the
  // tracker.
  if (horizontal_distance(position, e->prev_position) <= kEventSpacing) return;
  float ground;
  if (fx12_ground_height(position, &ground, nullptr) != 0) return;
  if (!(std::fabs(position.y - ground) < f.contact_radius())) return;
  f.spawn_flag() = 1;
  EffectInstance* impact = create(kImpactKind, kBankPlain, kCategoryEvent);
  if (impact) {
    const SparkFields out{impact};
    impact->position = position;
    impact->position.y = ground;
    impact->owner = e->owner;
    out.row() = 0;
    out.style() = f.style();
    out.tracker_flags() = f.tracker_flags();
    out.joint() = f.joint();
    out.multiplier() = f.multiplier();
    out.set_surface_height(ground);
    impact->prev_position = Vec4{0, 1, 0, 0};
  }
  // Reached only after a landing, so a joint that is far enough away but still in the air is
  // tested again on the next update.
  e->prev_position = position;
}

}  // namespace fx12
