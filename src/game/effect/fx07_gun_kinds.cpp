// The gun kinds that fire gives: the flash sprite (4), the spent case that falls and bounces (5)
// and the flash line (6).
#include <cmath>

#include "class/c_motion_services.h"
#include "game/effect/effect_frame_list.h"
#include "game/effect/fx07_common.h"
#include "game/effect/fx07_gun.h"
#include "game/effect/trail_buffer.h"
#include "game/sound/sound_services.h"
#include "game/stage/area_state.h"

namespace {

using namespace fx07;

constexpr uint16_t kMoving = kEffectFrameStep | kEffectHoldFirst | kEffectMove | kEffectFirstMove;

// Joint 0 of the part's model and the row's pair k through it; false when any is missing.
bool pair_world(const Fx07PartView& part, uint32_t row, uint32_t k, Vec4* point, Vec4* dir) {
  const Mat4* j = joint(part.model, 0);
  Vec4 p, d;
  if (!j || !part_pair(row, k, &p, &d)) return false;
  *point = apply(*j, p);
  *dir = turn(*j, d);
  return true;
}

// The first update's check of the part-bound gun kinds.
bool start(EffectInstance* e, Fx07PartView* part) {
  Fx07CarrierView carrier;
  if (!part_and_carrier(e, part, &carrier)) {
    kill(e);
    return false;
  }
  return true;
}

void flash_setup(EffectInstance* e, const Fx07PartView& part) {
  GunParams& g = gun(e);
  Rand rand = gun_rand(e);
  e->flags = kEffectVisible;
  e->depth_bias = -30;
  e->draw_kind = 1;
  Vec4 at, dir;
  if (!pair_world(part, g.row, 0, &at, &dir)) {
    kill(e);
    return;
  }
  // Row 0 is a flash that drifts, grows and fades; the other rows stay in place for a fixed short
  // life and only change their angle.
  if (g.row == 0) {
    e->colour = 0x707f7fff;
    take_list(e, 5);
    e->palette = 2;
    g.speed = 2.0f;
    g.scale_step = 56;
    g.alpha_step = 16;
    e->scale = uint16_t((rand.next() & 15) | 0xa0);
    e->rotation = uint16_t(rand.next() & 0xfff);
    e->position = at;
    e->velocity = scaled(dir, g.speed);
    e->velocity.w = 0;
    return;
  }
  e->colour = 0x707f7f7f;
  take_list(e, 12);
  // gun_flash decrements before testing, so a life of 3 survives two updates after this one and
  // ends on the third.
  g.life = 3;
  const Mat4* j = joint(part.model, 0);
  Vec4 p, d;
  // The result needs no check: pair_world has just read the same row and pair successfully.
  part_pair(g.row, 0, &p, &d);
  // The 10 units are added before the transform, so they push the sprite along the joint's own z
  // axis, whichever way the gun points.
  e->position = apply(*j, Vec4{p.x, p.y, p.z + 10, 1});
  if (g.row <= 2) {
    e->scale = uint16_t((rand.next() & 15) | 0x40);
  } else {
    e->scale = uint16_t((rand.next() & 31) | 0x60);
    g.scale_step = 32;
    if (g.row == 4) {
      // Row 4 uses three quarters of row 3's size: 96 to 127 becomes 72 to 95.
      e->scale = uint16_t(e->scale * 3 / 4);
      g.scale_step = uint16_t(g.scale_step * 3 / 4);
    }
  }
  e->rotation = uint16_t(rand.next() & 0xfff);
}

void case_setup(EffectInstance* e, const Fx07PartView& part) {
  GunParams& g = gun(e);
  Rand rand = gun_rand(e);
  Vec4 at, dir;
  // Pair 1 is where the case leaves the gun; pair 0 belongs to the flash and main line, and pairs
  // from 2 up to the extra lines.
  if (!pair_world(part, g.row, 1, &at, &dir)) {
    kill(e);
    return;
  }
  e->flags = kEffectVisible | kMoving;
  e->colour = 0x7f7f7f7f;
  e->depth_bias = -20;
  e->blend = 1;
  e->draw_kind = 1;
  g.floor = g_AreaState.least_height;
  if (g.row == 0) {
    e->scale = 96;
    e->palette = 1;
    take_list(e, 4, rand.next() & 7);
  } else if (g.row <= 2) {
    e->scale = 56;
    e->palette = 0;
    rand.step();
    // One step is discarded, then a single draw gives both the list (bit 8) and the record (bits
    // 11 to 13).
    const uint32_t draw = rand.step();
    take_list(e, 2 + ((draw >> 8) & 1), (draw >> 11) & 7);
  } else {
    e->scale = 64;
    // Event mode widens the choice from two lists to four. Row 3 picks from list 2 up, row 4 from
    // list 6 up.
    const uint32_t pick = rand.next() & (event_mode() ? 3 : 1);
    const uint32_t draw = rand.step();
    take_list(e, 2 + (g.row == 3 ? 0 : 4) + pick, (draw >> 11) & 15);
  }
  e->rotation = uint16_t(rand.next() & 0xfff);
  // The previous position must match too, because case_fall sizes its floor probe by the height
  // moved since the last frame.
  e->position = e->prev_position = at;
  e->velocity = scaled(dir, 14.0f);
  e->velocity.w = 0;
  e->acceleration = Vec4{0, -3.5f, 0, 0};
  g.bounces = (rand.next() & 1) ? 5 : 3;
  e->state[0] = 1;
}

// Handles only the landing: it finds the floor below the case and returns while the case is still
// more than 2 units above it. Without a probe body or a hit it uses the lowest floor known so far.
void case_fall(EffectInstance* e) {
  GunParams& g = gun(e);
  Rand rand = gun_rand(e);
  float h = g.floor;
  if (CollisionBody* body = probe_body()) {
    // The probe starts above the case by the last vertical move plus 2, so a floor passed within
    // one frame is still found, and reaches down to the lowest known floor.
    collision_probe_set_vertical(body, std::fabs(e->position.y - e->prev_position.y) + 2,
                                 -std::fabs(e->position.y - g.floor), &e->position);
    collision_probe_set_owner(body, 0);
    float found = 0;
    Vec4 plane;
    if (collision_probe_floor(body, collision_world(), &found, &plane) == 1) {
      h = found;
      if (h < g.floor) g.floor = h;
    }
  }
  if (e->position.y > h + 2) return;
  e->position.y = h + 2;
  if (!g.landed && g.row != 0) {
    // On the first landing the sideways speed is drawn from the falling speed: at y = -20, x and z
    // each lie within 10 of zero.
    e->velocity.x = (rand.r() - 0.5f) * e->velocity.y;
    e->velocity.z = (rand.r() - 0.5f) * e->velocity.y;
  }
  g.landed = 1;
  if (g.bounces) --g.bounces;
  // The count drops before the test, so 3 means two rebounds and rest on the third landing.
  if (g.bounces) {
    // Each rebound keeps 40 to 60 percent of the speed and turns by -511 to 512 angle units; fabs
    // then makes sure it goes upward.
    Vec4 v = scaled(e->velocity, 0.4f + 0.2f * rand.r());
    v = turn_y(v, 512 - int32_t(rand.next() & 1023));
    v.y = std::fabs(v.y);
    v.w = 0;
    e->velocity = v;
    if (g.sound) se_request(g.sound, 0, &e->position, 0, 0, 0, 0);
    return;
  }
  e->flags &= uint16_t(~0x1e);
  e->state[0] = 2;
  // Frames to lie still, 16 to 23, before spent_case starts the fade.
  g.life = int16_t(16 + (rand.next() & 7));
}

struct LineLook {
  float length, spread;
  uint8_t list;
  uint16_t scale, mask;
};

// Only rows 1 and 2 tell the main line from the extra ones; rows 3 and 4 look the same for both.
// An unlisted row gets zeros and false.
bool line_look(const GunParams& g, LineLook* out) {
  const bool main = (g.member & 0x80) != 0;
  switch (g.row) {
    case 1:
    case 2:
      *out = main ? LineLook{40, 8, 2, 2048, 511} : LineLook{17, 1.7f, 6, 1024, 255};
      return true;
    case 3:
      *out = {100, 12, 8, 4096, 511};
      return true;
    case 4:
      *out = {75, 5, 8, 2560, 255};
      return true;
    default:
      *out = {0, 0, 0, 0, 0};
      return false;
  }
}

}  // namespace

namespace fx07 {

void gun_flash(EffectInstance* e) {
  GunParams& g = gun(e);
  if (e->state[0] == 0) {
    Fx07PartView part;
    if (!start(e, &part)) return;
    flash_setup(e, part);
    e->state[0] = 1;
    return;
  }
  if (g.row == 0) {
    // Starting from alpha 0x70 = 112 in steps of 16, six updates dim the flash to 16 and the
    // seventh removes it.
    if (alpha(e) <= g.alpha_step) {
      kill(e);
      return;
    }
    set_alpha(e, alpha(e) - g.alpha_step);
    e->scale = uint16_t(e->scale + g.scale_step);
    e->position = plus(e->position, e->velocity);
    return;
  }
  if (--g.life <= 0) {
    kill(e);
    return;
  }
  e->rotation = uint16_t(gun_rand(e).next() & 0xfff);
}

void spent_case(EffectInstance* e) {
  GunParams& g = gun(e);
  switch (e->state[0]) {
    case 0: {
      Fx07PartView part;
      if (start(e, &part)) case_setup(e, part);
      break;
    }
    case 1:
      case_fall(e);
      break;
    default:
      if (g.life > 0) {
        --g.life;
      } else if (alpha(e) > 16) {
        set_alpha(e, alpha(e) - 16);
      } else {
        kill(e);
      }
      break;
  }
}

void flash_line(EffectInstance* e) {
  GunParams& g = gun(e);
  LineLook look;
  line_look(g, &look);
  if (e->state[0] == 0) {
    Fx07PartView part;
    if (!start(e, &part)) return;
    const uint32_t pair = (g.member & 0x80) ? 0 : 2u + g.member;
    Vec4 at, dir;
    if (!pair_world(part, g.row, pair, &at, &dir) || !trail_create(e, 16u | 4u << 8 | 1u << 24)) {
      kill(e);
      return;
    }
    e->flags = kEffectVisible;
    e->colour = 0x707f7f7f;
    e->depth_bias = -20;
    Rand rand = gun_rand(e);
    const Vec4 d = scaled(dir, rand.r() * look.spread + look.length);
    // Laid from the far end, so that point 0 ends on the flash point.
    for (int i = 4; i >= 0; --i) {
      e->position = plus(at, scaled(d, 0.25f * float(i)));
      trail_push(e, i == 4 ? kTrailRefill : kTrailShift);
    }
    g.list_index = uint8_t(rand.next() & (g.row <= 2 ? 3 : 1));
    g.life = 0;
    e->state[0] = 1;
  } else {
    ++g.life;
    // life is 0 in the setup frame, then 1 and 2, so the line is updated in three frames and
    // removed on the fourth.
    if (g.life >= 3) {
      kill(e);
      return;
    }
    // The flicker of rows 1 and 2 draws on the other word than the instance's stream.
    if (g.row <= 2 && (g.life & 1)) {
      Rand flicker{g_System.fast_random[(e->category & kEventCategory) ? 0 : 1]};
      // Moves on by 1 or 2 within four lists, so the new list always differs from the last one.
      g.list_index = uint8_t((g.list_index + 1 + (flicker.next() & 1)) & 3);
    } else if (g.row >= 3 && (g.life & 1)) {
      g.list_index ^= 1;
    }
  }
  if (g.row != 0) take_list(e, 2u + look.list + g.list_index);
  // The width is redrawn each frame, setup included: the main line of row 1 gets 2048 plus 0 to
  // 511.
  e->scale = uint16_t((gun_rand(e).next() & look.mask) + look.scale);
  if (e->buffer) emu::to_ptr<TrailBuffer>(e->buffer)->tail_alpha = alpha(e);
  trail_push(e, 0);
}

}  // namespace fx07
