// The scripted trails: timed trails on a part (kind 10) or between two points of an object's
// joint (kind 11), and the trail that follows an object or one of its joints (kind 7).
#include "game/effect/effect_frame_list.h"
#include "game/effect/effect_services.h"
#include "game/effect/fx07_common.h"
#include "game/effect/fx07_tables.h"
#include "game/effect/trail_buffer.h"

namespace {

using namespace fx07;

constexpr uint8_t kFollowKind = 16;

// The last frames of a trail: alpha loses the fade-out step until it is not above it, then the
// trail ends (false).
bool fade_out(EffectInstance* e) {
  const uint8_t step = params(e).fade_out;
  // Testing before subtracting keeps alpha from going below zero: from 56 with a step of 14 it
  // goes 42, 28, 14, and the fourth call ends the trail.
  if (alpha(e) <= step) {
    kill(e);
    return false;
  }
  set_alpha(e, alpha(e) - step);
  return true;
}

void tail_alpha(EffectInstance* e) {
  const Params& p = params(e);
  // A negative shift leaves the tail alone; a row asks for that with 0xff, which becomes -1 in
  // this field.
  if (p.alpha_shift >= 0 && e->buffer)
    emu::to_ptr<TrailBuffer>(e->buffer)->tail_alpha = uint8_t(alpha(e) >> (p.alpha_shift & 7));
}

// Kind 11's ends: point A and the tip-scaled point B (kept in vel and acc) through the joint.
bool object_ends(EffectInstance* e, Fx07CarrierView* object) {
  const Params& p = params(e);
  if (!fx07_carrier(fx07::object(e->owner), object) || (object->obj_flags & kRemoving))
    return false;
  const Mat4* j = joint(object->model, p.joint);
  if (!j) return false;
  e->position = apply(*j, Vec4{e->velocity.x, e->velocity.y, e->velocity.z, 1});
  const Vec4 b = scaled(e->acceleration, p.tip_scale);
  e->prev_position = apply(*j, Vec4{b.x, b.y, b.z, 1});
  return true;
}

}  // namespace

namespace fx07 {

// Refreshes the trail's two ends first, whatever the state, and kills it once they cannot be
// found. Alpha then steps through fade-in (states 0 and 1), hold (2) and fade-out (3) before the
// push.
void timed_trail(EffectInstance* e) {
  Params& p = params(e);
  uint32_t frame_flags = 0;
  if (kind_of(e) == 10) {
    Fx07PartView part;
    Fx07CarrierView carrier;
    if (!part_and_carrier(e, &part, &carrier) || !base_and_tip(e, part, carrier)) {
      kill(e);
      return;
    }
    frame_flags = carrier.frame_flags;
  } else {
    Fx07CarrierView object;
    if (!object_ends(e, &object)) {
      kill(e);
      return;
    }
    frame_flags = object.frame_flags;
  }
  switch (e->state[0]) {
    case 0:
      if (!trail_create(e, kTrailRibbonKind | uint32_t(p.len) << 8 | uint32_t(p.param) << 16)) {
        kill(e);
        return;
      }
      e->flags |= kEffectVisible;
      set_alpha(e, p.fade_in);
      e->state[0] = 1;
      break;
    case 1:
      if (alpha(e) + p.fade_in >= p.alpha_max) {
        set_alpha(e, p.alpha_max);
        e->state[0] = 2;
      } else {
        set_alpha(e, alpha(e) + p.fade_in);
      }
      break;
    case 2:
      // A hold that is already 0 or negative still spends one update in this state.
      if (--p.hold <= 0) e->state[0] = 3;
      break;
    default:
      if (!fade_out(e)) return;
      break;
  }
  tail_alpha(e);
  trail_push(e, (frame_flags & kEventReset) ? kTrailShift | kTrailRefill : kTrailShift);
}

// While the object is there the trail follows it; once it is gone the position stays where it was
// and the trail fades. State 2 does not go back to 1, even if the object can be read again.
void follow_trail(EffectInstance* e) {
  Params& p = params(e);
  Fx07CarrierView object;
  bool present = fx07_carrier(fx07::object(e->owner2), &object);
  if (present && (object.obj_flags & kRemoving)) {
    e->owner2.addr = 0;
    present = false;
  }
  uint32_t push = (state_word_a() & kJump) ? kTrailShift | kTrailRefill : kTrailShift;
  if (present) {
    const bool was_visible = (e->flags & kEffectVisible) != 0;
    const bool shown = model_shown(object.model) && (object.obj_flags & kShown);
    if (shown) {
      e->flags |= kEffectVisible;
      if (!was_visible && e->state[0] != 0) push |= kTrailRefill;
    } else {
      e->flags &= uint16_t(~kEffectVisible);
    }
    const Vec4 point{e->velocity.x, e->velocity.y, e->velocity.z, 1};
    // With the high bit set the offset is added to the object's position unrotated; otherwise
    // joint is a joint number and its matrix places the offset.
    if (p.joint & 0x80) {
      e->position = plus(object.position, point);
    } else {
      const Mat4* j = joint(object.model, p.joint);
      if (!j) {
        kill(e);
        return;
      }
      e->position = apply(*j, e->velocity);
      e->position.w = 1;
    }
  }
  switch (e->state[0]) {
    case 0:
      if (!trail_create(e, kFollowKind | uint32_t(p.len) << 8)) {
        kill(e);
        return;
      }
      // A quarter of the starting alpha: 64 gives a step of 16, so the trail ends on the fourth
      // fading update.
      p.fade_out = uint8_t(alpha(e) >> 2);
      e->state[0] = present ? 1 : 2;
      break;
    case 1:
      if (!present) e->state[0] = 2;
      break;
    default:
      if (!fade_out(e)) return;
      break;
  }
  tail_alpha(e);
  trail_push(e, push);
}

}  // namespace fx07

// Makes a kind 11 trail between a and b, two points in the joint's space that are parked in
// velocity and acceleration for object_ends() to transform every update. Returns null for an
// unknown row, an unreadable object or a failed creation.
EffectInstance* fx07_spawn_row(GameObject* object, uint8_t row_number, uint8_t joint_number,
                               int16_t hold, const Vec4& a, const Vec4& b) {
  const PartRow* row = fx07_trail_row(row_number);
  Fx07CarrierView o;
  if (!row || !fx07_carrier(object, &o)) return nullptr;
  uint32_t colour = row->colour;
  // Rows of kind 1 keep their own colour; for the rest, an object that matches none of the cases
  // below falls back to the row's colour too.
  if (row->kind != 1) {
    Fx07PartView part;
    if (o.object_class == 4 && fx07_part(object, &part))
      colour = fx07_weapon_colour(part.kind, row->colour);
    else if (o.object_class == 6 && o.kind == 64)
      colour = 0x38404028;
    else if (o.object_class == 6 && o.kind == 65)
      colour = 0x38102040;
  }
  EffectInstance* e = effect_create(id(11, row->bank, row->entry), 2);
  if (!e) return nullptr;
  e->owner = object;
  e->colour = colour;
  e->blend = row->blend;
  e->palette = row->draw;
  effect_frame_list(e, row->list & 0x7f);
  if (row->list & 0x80) e->flags |= kEffectFrameStep | kEffectHoldFirst;
  e->velocity = a;
  e->acceleration = b;
  Params& p = params(e);
  p.row = row_number;
  p.joint = int8_t(joint_number);
  p.len = row->trail_len;
  p.param = row->trail_param;
  p.alpha_max = uint8_t(colour >> 24);
  p.fade_in = p.fade_out = uint8_t(p.alpha_max >> 2);
  p.tip_scale = row->tip_scale;
  p.alpha_shift = int8_t(row->alpha_shift);
  // The 8 covers the fades: with alpha_max 56 and steps of 14, fade-in takes four updates and
  // fade-out four, counting the one that kills, so a hold of 20 leaves 12 for state 2 and 20 in
  // all.
  p.hold = int16_t(hold - 8);
  return e;
}

// Bits 0-1 of flags are the style, 2-3 the trail length and 4-7 the blend: 0x1d means style 1,
// length 3 * 2 + 4 = 10 and blend 1. Returns 1 when the trail was made, else 0.
int32_t fx07_spawn_by_flags(GameObject* object, uint8_t flags, uint8_t joint_byte, uint16_t scale,
                            uint32_t colour, const Vec4* point) {
  const uint8_t style = flags & 3;
  const uint8_t bank = style == 1 ? 2 : 5;
  EffectInstance* e = effect_create(id(7, bank, 0), event_mode() ? 2 : 0x200);
  if (!e) return 0;
  e->owner2 = object;
  e->colour = colour;
  e->scale = scale;
  e->blend = uint8_t((flags >> 4) & 15);
  take_list(e, style == 1 ? 11 : 2);
  Params& p = params(e);
  p.alpha_shift = style <= 1 ? 0 : -1;
  p.len = uint8_t(((flags >> 2) & 3) * 2 + 4);
  p.joint = int8_t(joint_byte);
  if (point) e->velocity = *point;
  // follow_trail() puts this w through the joint matrix, so a joint needs 1 for its translation to
  // count; the high-bit case does not use the matrix.
  e->velocity.w = (joint_byte & 0x80) ? 0.0f : 1.0f;
  return 1;
}
