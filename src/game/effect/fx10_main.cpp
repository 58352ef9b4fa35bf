// Family 10's main: a trail on an object's joint or position that waits, fades in while the
// owner's show bits are set, stays, fades out when they clear and may come back; it ends with the
// owner's end bits, with the owner, or (without owner) once faded out.
#include "base/rand.h"
#include "class/c_model.h"
#include "class/c_pause.h"
#include "class/c_system.h"
#include "game/effect/effect_families.h"
#include "game/effect/effect_frame_record.h"
#include "game/effect/fx09_world.h"
#include "game/effect/fx10_fields.h"
#include "game/effect/trail_buffer.h"
#include "sdk/vu0_math.h"

namespace fx10 {
namespace {

constexpr uint32_t kHistoryBit = 0x10000000;  // the trails keep their history on both frames
constexpr uint32_t kEventCategory = 0x2;
// The values are OR-ed together: shift with refill is 1 | 2 = 3, the same word as kPushBoth, so a
// refill request changes nothing when both frames are already pushed.
constexpr uint32_t kPushShift = 1, kPushBoth = 3, kPushRefill = 2;
constexpr uint8_t kStyleSprite = 0, kStyleStrip = 1;
constexpr uint32_t kStripKind = 16, kStripPoints = 19;
constexpr uint32_t kSplineKind = 5, kSplinePoints = 17;
constexpr uint32_t kSpriteList = 5;
enum : uint8_t { kSetUp, kWaiting, kFadingIn, kFull, kFadingOut };

uint8_t alpha(const EffectInstance* e) { return uint8_t(e->colour >> 24); }
// The value is cut to eight bits, so 256 would become 0; callers clamp first.
void set_alpha(EffectInstance* e, uint32_t a) {
  e->colour = (e->colour & 0x00ffffffu) | (a & 0xffu) << 24;
}
void hide(EffectInstance* e) { e->flags &= uint16_t(~kEffectVisible); }
void kill(EffectInstance* e) { e->flags |= kEffectKillAfter; }

// Without a record for the list, the instance keeps the frame and count it had.
void set_frame(EffectInstance* e, uint32_t list) {
  const uint32_t at = effect_frame_record(e, list, 0);
  if (!at) return;
  e->frame = emu::cptr<EffectFrameRecord>(at);
  e->frames_left = e->frame->duration;
}

// Step 1: follows the owner; whether the trail is shown this step.
bool follow(EffectInstance* e, uint32_t& push) {
  const TrailFields f{e};
  // With no owner there are no show bits to read, so the visible flag carries the last answer
  // forward; once hidden, such a trail stays hidden.
  if (!e->owner) {
    push = kPushShift;
    return e->flags & kEffectVisible;
  }
  push = (state_word_a() & kHistoryBit) ? kPushBoth : kPushShift;
  FxObjectView v;
  // A lost owner is let go and the trail counts as not shown, so fade sees both changes in this
  // same step.
  if (!fx_object(fx_object_at(e->owner.addr), &v) || (v.flags & kFxObjectGoing)) {
    e->owner = nullptr;
    return false;
  }
  const uint32_t trail = v.trail_flags ? *v.trail_flags : 0;
  const bool shown = fx_model_shown(v) && (v.flags & kFxObjectVisible) && (trail & f.show_bits());
  // An end bit drops the owner but keeps this step's answer. The position is left as it was, so a
  // trail in view fades out where it stands.
  if (trail & f.end_bits()) {
    e->owner = nullptr;
    return shown;
  }
  // velocity is not a speed here: it holds the offset that the spawner stored, added to the
  // object's position or carried through the joint's matrix.
  if (f.anchor() & kAnchorOnPosition) {
    e->position = Vec4{v.position.x + e->velocity.x, v.position.y + e->velocity.y,
                       v.position.z + e->velocity.z, 1};
  } else if (const Mat4* m =
                 v.model ? model_world_matrix(v.model, f.anchor() & kAnchorJoint) : nullptr) {
    Vu0ApplyMatrix(e->position, *m, e->velocity);
    e->position.w = 1;
  }
  return shown;
}

// Step 2; false when the trail was killed.
bool set_up(EffectInstance* e) {
  const TrailFields f{e};
  FxObjectView v;
  // A joint anchor needs a readable object whose model has that joint: with 20 joints, 0 to 19
  // pass. A trail on the position skips the test, as does one whose owner follow has just dropped.
  if (e->owner && !(f.anchor() & kAnchorOnPosition) &&
      (!fx_object(fx_object_at(e->owner.addr), &v) || !v.model ||
       (f.anchor() & kAnchorJoint) >= v.model->joint_count)) {
    kill(e);
    return false;
  }
  // The upper four bits of the style choose the blend: 0x21 gives blend 2 and style 1. They are
  // removed here because later comparisons expect the bare style. A style up to 15 leaves the
  // blend alone.
  if (f.style() > 15) {
    e->blend = uint8_t(f.style() >> 4);
    f.style() &= 0x0f;
  }
  // The alpha given at spawn is the peak; it must be read before set_alpha clears it below.
  const uint8_t a = alpha(e);
  if (f.style() == kStyleSprite) {
    e->draw_kind = 1;
    set_frame(e, kSpriteList);
    // An alpha of 128 gives a step of 4 and a floor of 128 - 32 = 96. Below 32 the shift would
    // give 0, so the step is held at 1.
    f.flicker_step() = uint8_t((a >> 5) ? (a >> 5) : 1);
    f.set_flicker_floor(a - a / 4u);
    e->depth_bias = int16_t(-(e->scale >> 3));
  } else {
    const bool strip = f.style() == kStyleStrip;
    const uint32_t kind = strip ? kStripKind : kSplineKind;
    const uint32_t points = strip ? kStripPoints : kSplinePoints;
    // The kind goes in the low byte and the point count less one above it: a strip passes 16 | 18
    // << 8 = 0x1210.
    if (!trail_create(e, kind | (points - 1) << 8)) {
      kill(e);
      return false;
    }
    set_frame(e, 0);
    e->depth_bias = int16_t(-(e->scale >> 7));
  }
  f.alpha_max() = a;
  // An eighth of the peak per step: 128 gives 16, so fading in reaches the peak on the eighth
  // step.
  f.fade() = uint8_t(a >> 3);
  set_alpha(e, 0);
  // fade runs right after this in the same step, so a trail that is already shown goes straight on
  // to fading in.
  e->state[0] = kWaiting;
  return true;
}

// One random bit moves the alpha up or down a step, held between floor and peak. The downward test
// adds the step to the floor instead of subtracting from the alpha, which could wrap: with floor
// 96 and step 4, an alpha of 98 lands on 96.
void flicker(EffectInstance* e) {
  const TrailFields f{e};
  uint32_t& word = g_System.fast_random[(e->category & kEventCategory) ? 1 : 0];
  const uint32_t a = alpha(e);
  if ((frand_step(word) >> 8) & 1) {
    const uint32_t up = a + f.flicker_step();
    set_alpha(e, up > f.alpha_max() ? f.alpha_max() : up);
  } else {
    const uint32_t floor = f.flicker_floor();
    set_alpha(e, a < floor + f.flicker_step() ? floor : a - f.flicker_step());
  }
}

// Steps 3-6; false when the trail was killed.
bool fade(EffectInstance* e, bool shown, uint32_t& push) {
  const TrailFields f{e};
  switch (e->state[0]) {
    case kWaiting:
      // Without an owner nothing could start the trail any more.
      if (!e->owner) {
        kill(e);
        return false;
      }
      if (shown) {
        e->state[0] = kFadingIn;
        push |= kPushRefill;
      }
      break;
    case kFadingIn:
      if (!shown) {
        // The alpha reached so far is kept, so fading out starts from there and not from the peak.
        e->state[0] = kFadingOut;
        hide(e);
      } else if (!e->owner) {
        e->state[0] = kFadingOut;
      } else if (uint32_t(alpha(e)) + f.fade() >= f.alpha_max()) {
        set_alpha(e, f.alpha_max());
        e->state[0] = kFull;
      } else {
        set_alpha(e, alpha(e) + f.fade());
      }
      break;
    case kFull:
      if (!shown || !e->owner) {
        set_alpha(e, f.alpha_max());
        e->state[0] = kFadingOut;
        if (!shown) hide(e);
      } else if (f.style() == kStyleSprite) {
        flicker(e);
      }
      break;
    case kFadingOut:
      if (e->owner) {
        // Fading in resumes from the current alpha. The refill is requested by fx10_main when the
        // trail turns from hidden to visible.
        if (shown) {
          e->state[0] = kFadingIn;
          break;
        }
        if (alpha(e) <= f.fade()) {
          set_alpha(e, 0);
          e->state[0] = kWaiting;
        } else {
          set_alpha(e, alpha(e) - f.fade());
        }
        hide(e);
      } else {
        // With no owner the visible flag is left alone, so a trail in view is seen fading: from
        // 128 in steps of 16 it is killed on the eighth. Testing before subtracting keeps the
        // alpha from wrapping.
        if (f.fade() >= alpha(e)) {
          kill(e);
          return false;
        }
        set_alpha(e, alpha(e) - f.fade());
      }
      break;
    default:
      break;
  }
  return true;
}

}  // namespace
}  // namespace fx10

void fx10_main(EffectInstance* e) {
  using namespace fx10;
  if (uint8_t(e->id >> 24) != 0) return;
  uint32_t push = kPushShift;
  const bool shown = follow(e, push);
  // follow must come first, since it may drop the owner that set_up and fade test. Either of them
  // may kill the trail, and then nothing more is done with it, the push included.
  if (e->state[0] == kSetUp && !set_up(e)) return;
  if (!fade(e, shown, push)) return;
  // Read after fade, which may have hidden the trail itself; reappearing then asks for a refill.
  const bool was_visible = e->flags & kEffectVisible;
  if (shown && alpha(e) != 0) {
    e->flags |= kEffectVisible;
    if (!was_visible) push |= kPushRefill;
  } else {
    hide(e);
  }
  const TrailFields f{e};
  // The count test also guards the two remainders below against division by zero. Only the low 24
  // bits come from the table, so the fade's alpha survives the colour change.
  if (f.colours() && f.colour_count()) {
    const uint32_t at = f.colours() + 4u * (f.colour_index() % f.colour_count());
    if (emu::mem_range_ok(at, 4))
      e->colour = (e->colour & 0xff000000u) | (*emu::to_ptr<uint32_t>(at) & 0x00ffffffu);
    f.set_colour_index(uint16_t((f.colour_index() + 1) % f.colour_count()));
  }
  // Pushed last, once this step's position, alpha, colour and visibility are settled.
  if (e->buffer) trail_push(e, push);
}
