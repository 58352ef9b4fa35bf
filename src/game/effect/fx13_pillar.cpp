// The light pillar of an enemy's appearance in quick mode: a ring of sprites, rising motes and a
// glowing cylinder that fades in, shines for 120 frames and fades out.
#include <algorithm>
#include <cstdint>

#include "base/calc.h"
#include "game/effect/effect_frame_list.h"
#include "game/effect/effect_services.h"
#include "game/effect/fx13_common.h"
#include "game/effect/fx13_routines.h"
#include "class/c_vram.h"
#include "game/flow/heap.h"
#include "game/menu/scroll_layer.h"

namespace {

using namespace fx13;

// Runs three kinds of instance: the pillar, its ring sprites and its motes. The pillar's first
// update sets it up and makes the ring; later ones raise its alpha, throw off motes and count down
// to the fade-out, after which it is killed. Ring sprites keep a pointer to the pillar and take
// their alpha from it on every update, so they have to end before it is freed. Motes copy what
// they need when made and fade by themselves.
constexpr uint32_t kCategory = 1;
constexpr uint32_t kPillarColour = 0x00608080;
constexpr uint16_t kEmitFrames = 120;
constexpr uint32_t kFullAlpha = 96;
constexpr uint8_t kFadeOut = 3;
constexpr EffectId kRingSprite = 0x02FF0002;
constexpr EffectId kMote = 0x01FF0002;
constexpr uint32_t kRingSprites = 32;
constexpr int32_t kRingSpacing = 128;
constexpr uint32_t kRectBlock = 80;
constexpr uint32_t kRgb = 0x00ffffff;

enum PillarState : uint8_t { kSetUp = 0, kEmitting = 2, kDone = 3 };

UvRect* rects(EffectInstance* e) { return e->buffer ? emu::to_ptr<UvRect>(e->buffer) : nullptr; }

void make_ring(EffectInstance* e) {
  const PillarFields& p = fields<PillarFields>(e);
  // A full turn is 4096 units, so 32 sprites spaced by 128 close the circle; sprite 8 stands a
  // quarter turn, 1024, from the first. A sprite that cannot be made leaves a gap.
  for (uint32_t i = 0; i < kRingSprites; ++i) {
    EffectInstance* s = effect_create(kRingSprite, kCategory);
    if (!s) continue;
    s->update = effect_routine_id(fx_pillar_main);
    effect_frame_list(s, 5);
    s->flags = kEffectVisible;
    s->colour = e->colour;
    s->scale = 80;
    s->rotation = uint16_t(rand_r() & 0xFFF);
    s->depth_bias = -20;
    s->draw_kind = 1;
    PillarRingFields& r = fields<PillarRingFields>(s);
    r.pillar = e;
    r.alpha_addend = 8;
    r.alpha_shift = 2;
    const int32_t a = e->angle_y + kRingSpacing * int32_t(i);
    s->position = Vec4{e->position.x + calc_sin(a) * p.radius, e->position.y,
                       e->position.z + calc_cos(a) * p.radius, e->position.w};
  }
}

void make_rects(EffectInstance* e) {
  void* block = heap_alloc(game_heap(), kRectBlock, 16);
  // Without the block the pillar shows no screen-layer rectangles.
  if (!block) return;
  // The block has to hold both rectangles. A buffer that is still 0 is what tells fx_pillar_step
  // to link none.
  e->buffer = emu::to_addr(block);
  UvRect* r = rects(e);
  uv_rect_init(&r[0], e->texture.get(), 0, 0, 128, 56, 0, 384);
  uv_rect_init(&r[1], e->texture.get(), 0, 72, 128, 56, 0, 256);
}

void set_up(EffectInstance* e) {
  const PillarFields& p = fields<PillarFields>(e);
  const bool textured = uint8_t(e->id) == kPillarBank;
  e->state[0] = kEmitting;
  e->flags = kEffectVisible;
  e->draw = effect_routine_id(textured ? fx_pillar_draw_textured : fx_pillar_draw);
  e->colour = kPillarColour;
  e->angle_y = int16_t(rand_r() & 0xFFF);
  fields<PillarFields>(e).frames_left = kEmitFrames;
  // Comes after the colour and the angle are set, because the ring sprites copy both.
  if (!p.no_ring) make_ring(e);
  if ((p.options & kPillarRects) && textured) make_rects(e);
}

void make_mote(EffectInstance* e) {
  const PillarFields& p = fields<PillarFields>(e);
  EffectInstance* m = effect_create(kMote, kCategory);
  if (!m) return;
  m->update = effect_routine_id(fx_pillar_main);
  m->flags = kEffectVisible;
  // Sets the mote's own alpha to between 112 and 119, whatever the pillar's alpha is.
  m->colour = (e->colour & kRgb) | ((rand_r() & 7) | 0x70) << 24;
  effect_frame_list(m, 8);
  m->scale = uint16_t((rand_r() & 7) | 0x10);
  m->rotation = uint16_t(rand_r() & 0xFFF);
  m->depth_bias = -10;
  m->draw_kind = 1;
  PillarMoteFields& f = fields<PillarMoteFields>(m);
  f.mode = p.mode;
  f.stop_height = 0;
  f.alpha_limit = 0;
  // The step is 2 or 3 per update. From alpha 112, a step of 2 leaves 2 after 55 moves and the
  // next update kills the mote.
  f.alpha_step = uint8_t((rand_r() & 1) | 2);
  const int32_t b = int32_t(rand_r() & 0xFFF);
  const float d = 0.9f * rand_f() * p.radius;
  m->position = Vec4{e->position.x + calc_sin(b) * d, e->position.y,
                     e->position.z + calc_cos(b) * d, e->position.w};
  m->velocity.y = 2.0f * rand_f() + 2.0f;
  // The speed would reach 0 after 200 updates, long after the alpha has run out, so a mote keeps
  // rising until it ends.
  m->acceleration.y = m->velocity.y * -0.005f;
}

void emitting(EffectInstance* e) {
  PillarFields& p = fields<PillarFields>(e);
  uint8_t& skip = e->state[kPillarSkip];
  if (e->state[kPillarFading]) {
    const uint8_t a = alpha(e);
    // From alpha 96, 31 steps of 3 leave 3; the 32nd update sets 0 and kDone. The kill waits one
    // more update, which gives the ring sprites a state to end on.
    if (a > kFadeOut) {
      set_alpha(e, a - kFadeOut);
    } else {
      set_alpha(e, 0);
      e->state[0] = kDone;
      e->state[1] = e->state[2] = e->state[3] = 0;
    }
    return;
  }
  const uint8_t steps = pillar_steps(p);
  // The division drops its remainder: 20 steps add 96 / 20 = 4 per frame, so full alpha takes 24
  // frames although fade_in_count stops at 20. pillar_steps has to be at least 1 here.
  set_alpha(e, std::min<uint32_t>(alpha(e) + kFullAlpha / steps, kFullAlpha));
  if (p.fade_in_count < steps) ++p.fade_in_count;
  // A mote comes on each frame or on every second one, depending on the bit drawn after the last
  // mote.
  if (skip == 0) {
    make_mote(e);
    skip = uint8_t(rand_r() & 1);
  } else {
    --skip;
  }
  // The 120 frames include the fade-in; the fade-out comes after them.
  if (--p.frames_left == 0) e->state[kPillarFading] = 1;
}

}  // namespace

void fx_pillar_step(EffectInstance* e) {
  switch (e->state[0]) {
    case kSetUp:
      set_up(e);
      break;
    case kEmitting:
      emitting(e);
      break;
    case kDone:
      // The rects would outlive the block that the kill frees.
      kill(e);
      return;
    default:
      break;
  }
  // The rectangles are linked again on each update, including the one that sets up the pillar.
  if (UvRect* r = rects(e)) {
    uv_rect_link(&g_ScrollLayers, &r[0]);
    uv_rect_link(&g_ScrollLayers, &r[1]);
  }
}

void fx_pillar_mote_step(EffectInstance* e) {
  PillarMoteFields& f = fields<PillarMoteFields>(e);
  if (e->state[0] == 0) {
    // Mode 2 starts the mote on its next update. With another mode it stays in state 0, neither
    // moving nor fading.
    if (f.mode == 2) e->state[0] = 3;
    return;
  }
  const uint8_t a = alpha(e);
  // Tested before the subtraction, so the alpha cannot pass below 0.
  if (a <= f.alpha_step) {
    kill(e);
    return;
  }
  e->position.y += e->velocity.y;
  set_alpha(e, a - f.alpha_step);
  e->velocity.y += e->acceleration.y;
}

void fx_pillar_ring_step(EffectInstance* e) {
  const PillarRingFields& r = fields<PillarRingFields>(e);
  EffectInstance* pillar = r.pillar.get();
  const PillarFields& p = fields<PillarFields>(pillar);
  // A fade-in longer than the emitting phase never completes its count: the ring also ends with
  // its pillar's last frame, since the pillar's instance is freed after it.
  if (alpha(pillar) == 0 && (p.fade_in_count == pillar_steps(p) || pillar->state[0] == kDone)) {
    kill(e);
    return;
  }
  // At the pillar's full alpha of 96 a ring sprite shows 96 / 4 + 8 = 32.
  set_alpha(e, (alpha(pillar) >> r.alpha_shift) + r.alpha_addend);
}
