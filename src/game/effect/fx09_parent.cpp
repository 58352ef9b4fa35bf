// The parents of family 9: they light the owner's joints by height from the feet up (sweeps) or
// group by group along joint list 2 (walks), leaving a flame or a glimmer on each.
#include "game/effect/fx09_fields.h"

namespace fx09 {
namespace {

constexpr uint8_t kBankFlame = 3, kBankGlimmer = 5;
constexpr uint32_t kGroupList = 2;
constexpr uint8_t kGroupBreak = 0x40, kListEnd = 0x80;
constexpr uint16_t kLeastLife = 4;
constexpr float kSweepRise = 30.0f;
constexpr uint32_t kListLimit = 256;  // a list without its end byte stops here

bool glimmers(const EffectInstance* e) {
  return kind_of(e) == kGlimmerSweep || kind_of(e) == kGlimmerWalk;
}

// Called once per sweep step or finished walk group, so joints lit later get shorter lives. A life
// of 4 or less is left as it is.
void shorten_life(JointFields f) {
  if (f.life() > kLeastLife) f.set_life(uint16_t(f.life() - 1));
}

// The spec's high half is the joint size. Size 10 gives a glimmer a scale of 70 to 85, a flame 500
// to 563, and either a depth bias of -25.
void make_child(EffectInstance* parent, uint32_t spec, const Vec4& at) {
  const bool glimmer = glimmers(parent);
  EffectInstance* c =
      create(glimmer ? kGlimmer : kFlame, glimmer ? kBankGlimmer : kBankFlame, parent->category);
  if (!c) return;
  const JointFields p{parent}, f{c};
  const uint32_t x = draw();
  const uint16_t size = uint16_t(spec >> 16);
  c->colour = parent->colour;
  c->palette = parent->palette;
  c->owner = parent->owner;
  c->position = at;
  f.set_spec(spec);
  f.set_size(int16_t(size));
  // Only the request to wait is handed down; the child has to arm and see the mark for itself.
  f.wait() = p.wait() & kWaitForMark;
  if (glimmer) {
    c->scale = uint16_t(bits(x, 8, 15) + size * 7u);
    c->rotation = uint16_t(bits(x, 11, 4095));
    c->draw_kind = 1;
    f.set_life(uint16_t(p.life() + bits(x, 14, 3)));
  } else {
    f.set_ember_flags(p.ember_flags());
    c->scale = uint16_t(bits(x, 8, 63) + size * 50u);
    c->rotation = uint16_t(bits(x, 11, 1));
    f.set_life(uint16_t(p.life() + bits(x, 14, 7)));
  }
  c->depth_bias = int16_t(-15 - int32_t(size));
}

void sweep_step(EffectInstance* e, const FxObjectView& owner) {
  JointFields f{e};
  // sweep advances the count, so the parent ends on the step after the last joint was counted.
  if (f.done() >= sweep_target(owner)) {
    kill(e);
    return;
  }
  sweep(e, owner, make_child);
  f.set_height(f.height() + kSweepRise);
  shorten_life(f);
}

// One group is handled per step. For bytes 3, 7, 0x40, 0x80 the first step makes children for
// points 3 and 7 and stops at the break; the next step meets the end and kills the parent.
void walk_step(EffectInstance* e, const FxObjectView& owner) {
  JointFields f{e};
  for (uint32_t n = 0; n < kListLimit; ++n) {
    // Preset to the end mark because a failed read leaves it untouched, which then ends the walk.
    uint8_t entry = kListEnd;
    fx_joint_list_byte(owner, kGroupList, f.done(), &entry);
    if (entry & kListEnd) {
      kill(e);
      return;
    }
    // Advanced before the break test, so the next step starts past the break byte rather than on
    // it.
    ++f.done();
    if (entry & kGroupBreak) {
      shorten_life(f);
      return;
    }
    uint32_t spec = 0;
    // An index outside the joint table is skipped without ending the group.
    if (entry < owner.joint_point_count && fx_joint_spec(owner, entry, &spec))
      make_child(e, spec, spec_position(e, spec));
  }
  kill(e);
}

}  // namespace

void parent_step(EffectInstance* e) {
  FxObjectView owner;
  if (!fx_object(fx_object_at(e->owner.addr), &owner) || (owner.flags & kFxObjectGoing)) {
    kill(e);
    return;
  }
  JointFields f{e};
  const bool sweeps = kind_of(e) == kSweep || kind_of(e) == kGlimmerSweep;
  // The set-up falls through, so the first joints are lit in this same step, and the sound is
  // requested once.
  if (e->state[0] == 0) {
    e->flags = 0;
    f.done() = 0;
    if (sweeps) {
      f.set_height(owner.position.y);
      f.set_mask(0);
    }
    request_sound(e, owner);
    e->state[0] = 1;
    e->state[1] = 0;
  }
  step_wait(e, &owner);
  if (sweeps)
    sweep_step(e, owner);
  else
    walk_step(e, owner);
}

}  // namespace fx09
