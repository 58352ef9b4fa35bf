// Flash emitters (kind 10) whose spray children (kind 11) each set off one screen flash
// (kind 12); at most one flash shows in a frame and only the shown one sounds.
#include <cstring>
#include <new>

#include "class/c_prim_list.h"
#include "class/c_system.h"
#include "game/effect/effect_draw_records.h"
#include "game/effect/effect_services.h"
#include "game/effect/fx03_child.h"
#include "game/effect/fx03_described.h"
#include "game/effect/fx11_anim.h"
#include "game/effect/fx11_fields.h"
#include "game/sound/sound_services.h"
#include "game/stage/area_state.h"

namespace fx11 {

namespace {

// An emitter borrows the family 3 emitter step, then turns the children that step made into this
// family's spray children and hands them its variant. Each such child still moves by the family 3
// child step and makes its flash once, after its first step that it survives. The flash then runs
// on its own through rise, hold and fade, setting its alpha before show decides whether it is
// seen. Flashes compete through one bit in the effect manager's conditions, so the first one
// stepped that can be projected takes the frame.
constexpr uint32_t kFlashShown = 0x4;  // frame bit: a flash shows this frame
constexpr uint32_t kVariantAt = 24;    // the emitter's flash variant, after its emitter work
constexpr uint32_t kChildVariantAt = 28, kChildMadeAt = 29;
constexpr uint8_t kFx03 = 3, kFx03Child = 48;
constexpr uint16_t kDomeArea = 0x804;

// Lies over the instance's 32 parameter bytes and fills them exactly, so a new field needs room
// from an old one. count rises during kIn and falls during kHold and kOut; a nonzero sound is one
// still to be played.
struct FlashFields {
  uint16_t mode;  // 1 project the position, 2 depth and bucket from the projection
  uint8_t top, jitter, dome, layers, dome_around, dome_up;
  uint16_t in, hold, out, count;
  uint32_t z, bucket;
  float dome_radius;
  uint32_t sound;
};
static_assert(sizeof(FlashFields) == 32);

FlashFields& flash(EffectInstance* e) {
  return *std::launder(reinterpret_cast<FlashFields*>(e->parameters));
}

enum FlashState : uint8_t { kStart = 0, kIn = 1, kHold = 2, kOut = 3, kEnd = 4 };

void flash_draw(EffectInstance* e) {
  const FlashFields& f = flash(e);
  if (f.dome) {
    // A flash keeps its dome's centre in velocity, while position stays the point that show
    // projects.
    dome_draw(e, Dome{e->velocity, f.dome_radius, f.dome_around, f.dome_up, f.layers});
    return;
  }
  effect_draw::Blend blend;
  if (!effect_draw::blend_of(e->blend, blend)) return;
  // One blended fill of the screen per layer.
  for (uint32_t layer = 0; layer < f.layers; ++layer)
    if (!effect_draw::screen_fill(blend, e->colour, f.z, f.bucket)) return;
}

void make_flash(EffectInstance* child, uint8_t variant) {
  EffectInstance* e = create(kFlash, 0, child->category);
  if (!e) return;
  Rand rnd = placed_rand();
  e->colour = 0x7f7f7fu | 79u << 24;
  e->blend = 4;
  e->position = child->position;
  FlashFields& f = *new (e->parameters) FlashFields{};
  f.mode = 1;
  f.top = 79;
  f.jitter = 31;
  f.layers = 2;
  f.in = 0;
  // Hold and fade each last 4 to 11 steps, drawn separately.
  f.hold = uint16_t(4 + bits(rnd.step(), 11, 7));
  f.out = uint16_t(4 + bits(rnd.step(), 14, 7));
  f.sound = 0x1506080f;
  switch (variant) {
    case 0:
      f.z = 0xffffff;
      f.bucket = 1022;
      break;
    case 1:
      f.mode |= 2;
      break;
    default:
      f.dome = 1;
      // In this area the dome has 32 columns and 4 rings, which makes at most 32 x 3 quads per
      // layer. Elsewhere the counts stay at one column and one ring, so dome_draw finds no pair of
      // rings to join and draws nothing.
      if (area_current_code() == kDomeArea) {
        e->velocity = Vec4{2000, 800, 2000, 1};
        f.dome_around = 5;
        f.dome_up = 2;
        f.dome_radius = 2000.0f;
      }
      break;
  }
}

// After the state work: the projection, then the one flash of the frame.
void show(EffectInstance* e, FlashFields& f) {
  if (f.mode & 1) {
    effect_draw::Screen s;
    // A flash that cannot be projected hides without taking the frame's bit and keeps its sound
    // for a later step. This holds for fixed-depth flashes too, since mode bit 1 is set for every
    // variant.
    if (!effect_draw::project(s, e->position, e->depth_bias)) {
      e->flags &= uint16_t(~kEffectVisible);
      return;
    }
    if (f.mode & 2) {
      f.z = uint32_t(s.p.z);
      // The bucket is the depth divided by 64: a depth of 6400 goes to bucket 100.
      f.bucket = uint32_t(s.p.z) >> 6;
    }
  }
  uint32_t& bits = g_EffectManager.conditions;
  if (bits & kFlashShown) {
    e->flags &= uint16_t(~kEffectVisible);
    // The loser drops its sound for good, so it stays silent even if it shows in a later frame.
    f.sound = 0;
    return;
  }
  e->flags |= kEffectVisible;
  bits |= kFlashShown;
  if (f.sound) {
    se_request(f.sound, int32_t(emu::to_addr(e)), &e->position, 0, 0, 0, 0);
    f.sound = 0;
  }
}

void to_hold(EffectInstance* e, FlashFields& f);

void to_fade(EffectInstance* e, FlashFields& f) {
  if (f.out) {
    f.count = f.out;
    e->state[0] = kOut;
  } else {
    e->state[0] = kEnd;
  }
}

// A phase of length zero is passed over at once, so count is at least 1 on entering kHold or kOut
// and the decrements there cannot wrap.
void to_hold(EffectInstance* e, FlashFields& f) {
  if (f.hold) {
    f.count = f.hold;
    e->state[0] = kHold;
  } else {
    to_fade(e, f);
  }
}

}  // namespace

void flash_emitter_step(EffectInstance* e) {
  if (!has_description(e)) return;
  // The tail is noted before the emitter runs, because the walk below starts just after it and so
  // meets only instances appended by this step. With an empty list there is no tail and the walk
  // starts at the head.
  EffectInstance* before = g_EffectManager.active_tail.get();
  fx03_emitter_step_placed(e);
  // The emitter's children are this family's spray children with the emitter's variant.
  const uint8_t variant = e->parameters[kVariantAt];
  const uint32_t child_id = (e->id & 0xffffu) | uint32_t(kFx03) << 16 | uint32_t(kFx03Child) << 24;
  for (EffectInstance* c = before ? before->next.get() : g_EffectManager.active_head.get(); c;
       c = c->next.get()) {
    if (c->id != child_id) continue;
    c->id = (e->id & 0xffffu) | uint32_t(kFamily) << 16 | uint32_t(kFlashChild) << 24;
    // Changing the id is not enough: update must also point to this family, or the child would go
    // on being stepped by family 3.
    c->update = g_EffectManager.families[kFamily];
    c->parameters[kChildVariantAt] = variant;
    c->parameters[kChildMadeAt] = 0;
  }
}

void flash_child_step(EffectInstance* e) {
  // The check comes first so that a cycle with a bad table is already stopped when the family 3
  // step runs.
  colour_cycle_ok(std::launder(reinterpret_cast<Fx03ChildFields*>(e->parameters))->color_cycle);
  fx03_child_step(e);
  if (e->flags & kEffectKillAfter) return;
  if (e->parameters[kChildMadeAt] || e->parameters[kChildVariantAt] > 2) return;
  make_flash(e, e->parameters[kChildVariantAt]);
  // Set even when no flash could be made, so a failed creation is not tried again.
  e->parameters[kChildMadeAt] = 1;
}

void flash_step(EffectInstance* e) {
  FlashFields& f = flash(e);
  switch (e->state[0]) {
    case kStart:
      e->draw = effect_routine_id(flash_draw);
      e->flags = 0;
      if (f.in) {
        f.count = 0;
        e->state[0] = kIn;
      } else {
        set_alpha(e, f.top);
        to_hold(e, f);
      }
      break;
    case kIn:
      if (++f.count < f.in) {
        set_alpha(e, uint32_t(f.top) * f.count / f.in);
      } else {
        set_alpha(e, f.top);
        to_hold(e, f);
      }
      break;
    case kHold:
      // With top 79 and jitter 31 the alpha lies between 48 and 79. jitter must not exceed top, or
      // the unsigned difference wraps to a high alpha.
      if (f.jitter) set_alpha(e, uint32_t(f.top - (placed_rand().step() & f.jitter)));
      if (--f.count < 1) to_fade(e, f);
      break;
    case kOut:
      // With out 8 and top 79 the alpha goes 69, 59 and so on down to 9. The step that reaches
      // zero keeps the last alpha and is still shown; the next one kills the flash.
      if (--f.count >= 1)
        set_alpha(e, uint32_t(f.count) * f.top / f.out);
      else
        e->state[0] = kEnd;
      break;
    default:
      kill(e);
      return;
  }
  show(e, f);
}

}  // namespace fx11

EffectInstance* fx11_spawn_desc_one(const EffectDescription* d, uint8_t variant,
                                    uint32_t category) {
  using namespace fx11;
  constexpr uint8_t kEmitterKind = 1;
  if (fx03::u8(d, 2) != kEmitterKind) return nullptr;
  EffectInstance* e = effect_create(id_of(kFlashEmitter, fx03::u8(d, 0), fx03::u8(d, 1)), category);
  if (!e) return nullptr;
  fx03_init_emitter(e, d);
  // Written after fx03_init_emitter so that the set-up of the emitter's parameters cannot replace
  // it. Children given a variant above 2 make no flash.
  e->parameters[kVariantAt] = variant;
  return e;
}
