// The lightning trap of area 0x407: a model-less strike (part kind 0x75) holds a tall volume at
// the player's feet for 14 frames, and a lightning effect family draws a flash, a main bolt, two
// side bolts, a column of glow and sparks between a point 450 units up and the ground.
#include "game/effect/effect_frame_list.h"
#include "game/effect/effect_services.h"
#include "game/effect/particle_pool.h"
#include "game/effect/trail_buffer.h"
#include "game/object/hit_volume.h"
#include "game/object/object_manager.h"
#include "game/part/part.h"
#include "game/part/part_util.h"
#include "game/part/part_volume.h"
#include "game/part/wp73_wp75.h"
#include "game/part/wp_trap_util.h"
#include "game/part/wp_traps.h"
#include "sdk/vu0_math.h"

using namespace wptrap;

namespace {

// What a lightning effect keeps: its first point is the instance's position, its second point
// the previous-position word (no lightning effect is moved by the core).
struct LightningFx {
  uint32_t sound;
  float jitter;
  uint16_t timer;
  // spark() takes alpha_step off while flare() adds it, so a spark fades with a positive step and
  // a flare with a negative one.
  int16_t alpha_step, size_step;
  uint8_t step, frames;
  // Branch 0 is the main bolt and 1 a side bolt; index tells the two side bolts apart, the odd one
  // running from the top down.
  uint8_t branch, index;
  uint8_t base_alpha;
  uint8_t joint;
};
static_assert(sizeof(LightningFx) <= sizeof(EffectInstance::parameters));
LightningFx& fx(EffectInstance* e) { return *reinterpret_cast<LightningFx*>(e->parameters); }

constexpr EffectId kController = 0x01ff012c, kColumn = 0x06ff0002;
constexpr uint32_t kCategory = 0x200;
constexpr uint32_t kSoundStrike = 0x1106080f;
constexpr uint32_t kGrey = 0x007f7f7f;
constexpr uint8_t kKController = 1, kKSpark = 4, kKBolt = 5, kKColumn = 6, kKFlash = 7, kKFlare = 8;
constexpr uint16_t kOwnerGoing = kObjTakenAway | kObjHidden;
constexpr int16_t kTurn = 48;
// Counts the gaps between points: bolt_step writes rows 0 to 8, nine points.
constexpr uint8_t kBoltPoints = 8;
constexpr uint8_t kColumnCount = 14;
constexpr float kHeight = 450.0f;
constexpr float kSideRadius = 30.0f;
// The sparks' and flares' look: effect tuning of ours.
constexpr uint16_t kSparkTimer = 4;
constexpr uint8_t kSparkAlpha = 0x60;
constexpr int16_t kSparkAlphaStep = 16;
constexpr float kSparkJitter = 4.0f, kSparkSpeed = 4.0f;
constexpr int16_t kFlareAlphaStep = -24, kFlareSizeStep = 32;
constexpr uint16_t kFlareSize = 160;

Vec4& second_point(EffectInstance* e) { return e->prev_position; }

uint32_t grey(uint8_t a) { return kGrey | uint32_t(a) << 24; }

// Another kind of the family, with its maker's bank, entry and category.
EffectInstance* make(const EffectInstance* from, uint8_t kind, const Vec4& at) {
  // Keeps the maker's low 24 bits and puts the kind in the top byte, which lightning_fx_update
  // dispatches on. Both points start at the same place, so an effect that spans two has to set the
  // second itself.
  EffectInstance* e = effect_create((from->id & 0x00ffffffu) | uint32_t(kind) << 24, kCategory);
  if (e == nullptr) return nullptr;
  e->update = effect_routine_id(lightning_fx_update);
  e->position = at;
  e->prev_position = at;
  return e;
}

void flash_at(EffectInstance* from, const Vec4& at, uint16_t timer) {
  if (EffectInstance* f = make(from, kKFlash, at)) {
    f->flags |= kEffectVisible;
    fx(f).timer = timer;
  }
}

void flare_at(EffectInstance* from, const Vec4& at) {
  if (EffectInstance* f = make(from, kKFlare, at)) {
    f->flags |= kEffectVisible;
    f->colour = grey(0x70);
    f->scale = kFlareSize;
    fx(f).alpha_step = kFlareAlphaStep;
    fx(f).size_step = kFlareSizeStep;
  }
}

EffectInstance* bolt(EffectInstance* from, const Vec4& a, const Vec4& b, uint16_t size,
                     uint8_t branch, uint8_t index, float jitter) {
  EffectInstance* e = make(from, kKBolt, a);
  if (e == nullptr) return nullptr;
  e->flags |= kEffectVisible;
  second_point(e) = b;
  e->colour = grey(112);
  e->scale = size;
  e->rotation = from->rotation;
  LightningFx& f = fx(e);
  f.branch = branch;
  f.index = index;
  // Copied before controller() adds 4 to its own timer, so the bolts burn for 8 frames while the
  // controller holds for 12.
  f.timer = fx(from).timer;
  f.jitter = jitter;
  return e;
}

// Sits at the top point and stages the strike by step: a glow and a flash, two updates of doubling
// from 320 to 1280 that end in the bolts, the column and the sound, a hold, then a fade.
void controller(EffectInstance* e, LightningFx& f) {
  switch (f.step) {
    case 0:
      e->flags |= kEffectVisible;
      e->blend = 0;
      effect_frame_list(e, 0);
      e->colour = grey(112);
      e->scale = 320;
      e->rotation = uint16_t(rand_word() >> 8 & 0xfff);
      e->depth_bias = -30;
      e->palette = 6;
      flash_at(e, e->position, uint16_t(f.timer + 4));
      f.step = 1;
      break;
    case 1: {
      ++f.frames;
      e->scale = uint16_t(e->scale * 2);
      if (f.frames < 2) break;
      const Vec4 top = e->position, ground = second_point(e);
      bolt(e, ground, top, 0x1200, 0, 0, 7.5f);
      const int32_t a = int32_t(rand_word() >> 8 & 0xfff);
      // Angles have 4096 units to a turn, so subtracting 2048 puts the second side bolt straight
      // across the main one. It is also laid top to bottom where the first goes bottom to top.
      for (uint8_t i = 0; i < 2; ++i) {
        const int32_t angle = a - 2048 * i;
        const Vec4 at{ground.x + calc_sin(angle) * kSideRadius, 0,
                      ground.z + calc_cos(angle) * kSideRadius, 1};
        const Vec4 low{at.x, ground.y, at.z, 1}, high{at.x, top.y, at.z, 1};
        bolt(e, i == 0 ? low : high, i == 0 ? high : low, 0x1180, 1, i, 14.0f);
      }
      // Made directly, since make() would keep the controller's low id bytes and the column has
      // its own.
      if (EffectInstance* c = effect_create(kColumn, kCategory)) {
        c->update = effect_routine_id(lightning_fx_update);
        c->position = top;
        second_point(c) = ground;
        fx(c).timer = f.timer;
      }
      sound_at(f.sound, top);
      f.timer = uint16_t(f.timer + 4);
      f.step = 2;
      break;
    }
    case 2:
      // The zero test keeps the unsigned timer from wrapping when it is already 0.
      if (f.timer == 0 || --f.timer == 0) f.step = 3;
      break;
    default: {
      // Size runs out first: 1280 loses 256 per update and is gone on the fifth, while alpha has
      // only come down from 112 to 32.
      const int32_t size = e->scale > 256 ? e->scale - 256 : 0;
      const int32_t a = alpha(e) > 16 ? alpha(e) - 16 : 0;
      e->scale = uint16_t(size);
      set_alpha(e, a);
      if (size == 0 || a == 0) effect_end(e);
      break;
    }
  }
  e->rotation = uint16_t((e->rotation + kTurn) & 0xfff);
}

void spark_at(EffectInstance* from, const Vec4& at, int32_t angle) {
  EffectInstance* s = make(from, kKSpark, at);
  if (s == nullptr) return;
  s->flags |= kEffectVisible;
  s->colour = grey(kSparkAlpha);
  LightningFx& f = fx(s);
  f.timer = kSparkTimer;
  f.base_alpha = kSparkAlpha;
  f.alpha_step = kSparkAlphaStep;
  f.jitter = kSparkJitter;
  s->velocity = turn_y(Vec4{0, rand_float() * kSparkSpeed, kSparkSpeed, 0}, angle);
  // The drag is a tenth of the starting speed, so ten updates would bring the spark to rest.
  s->acceleration = scaled(s->velocity, -0.1f);
}

// Lays the whole bolt anew with fresh jitter on each update, which makes it flicker. With timer 8
// it burns for eight updates, then loses 16 alpha at a time from 112 and ends on the sixth fade
// update, when alpha is 16.
void bolt_step(EffectInstance* e, LightningFx& f) {
  auto* trail = emu::to_ptr<TrailBuffer>(e->buffer);
  if (f.step == 0) {
    if (trail_create(e, 0x10 | uint32_t(kBoltPoints) << 8 | uint32_t(alpha(e)) << 16) == 0) {
      effect_end(e);
      return;
    }
    trail = emu::to_ptr<TrailBuffer>(e->buffer);
    trail->refill = 0;  // the bolt lays all its points itself
    f.step = 1;
  }
  ++f.frames;
  const bool other = (f.frames & 1) == 0;
  if (f.step == 1) {
    if (f.branch != 2 && other) {
      // Sparks fly from the ground end. The main bolt and side bolt 0 start there, but side bolt 1
      // starts at the top, so its second point is taken.
      const bool at_second = f.branch == 1 && (f.index & 1);
      int32_t angle = int32_t(rand_word() >> 8 & 0xfff);
      // Side bolts throw sparks within an eighth of a turn either side of their rotation, -512 to
      // 511; the main bolt throws them all round.
      if (f.branch == 1) angle = e->rotation + int32_t(rand_word() >> 8 & 1023) - 512;
      spark_at(e, at_second ? second_point(e) : e->position, angle);
    }
    set_alpha(e, 0x70 + int32_t(rand_word() >> 8 & 0xf));
    if (f.timer == 0 || --f.timer == 0) {
      set_alpha(e, 112);
      f.step = 2;
    }
  } else {
    set_alpha(e, alpha(e) - 16);
    if (alpha(e) < 17) {
      effect_end(e);
      return;
    }
  }
  // The points: evenly spaced in y from the first point to the second, the inner ones jittered.
  const Vec4 a = e->position, b = second_point(e);
  Vec4* row = trail->points.get();
  const float k = f.branch == 2 ? 1.2f : 2.0f, ky = f.branch == 2 ? 0.8f : 1.0f;
  for (uint32_t j = 0; j <= kBoltPoints; ++j) {
    const float t = float(j) / float(kBoltPoints);
    Vec4 p{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t, 1};
    // The end points stay exact, so the bolt remains tied to both places. For the main bolt,
    // jitter 7.5 gives up to 7.5 either way in x and z and 3.75 in y.
    if (j != 0 && j != kBoltPoints) {
      p.x += (rand_float() - 0.5f) * k * f.jitter;
      p.z += (rand_float() - 0.5f) * k * f.jitter;
      p.y += (rand_float() - 0.5f) * ky * f.jitter;
    }
    row[j] = p;
  }
  trail->filled = trail->drawn = kBoltPoints;
  trail->tail_alpha = alpha(e);
  trail_push(e, 0);
  // Side bolts don't flare. The main bolt does on even frames: 2, 4, 6, 8 and, at alpha 80, 10; by
  // frame 12 alpha is 48, below the limit.
  const bool flashing = f.branch != 1 && other && (f.step == 1 || alpha(e) >= 56);
  if (!flashing) return;
  flare_at(e, b);
  for (int i = 0; i < (f.branch == 0 ? 2 : 1); ++i) flare_at(e, a);
}

void spark(EffectInstance* e, LightningFx& f) {
  if (e->buffer == 0 && trail_create(e, 0x10 | 3u << 8 | uint32_t(alpha(e)) << 16) == 0) {
    effect_end(e);
    return;
  }
  // A spark has no second point; here the word really holds the position before the move.
  e->prev_position = e->position;
  e->position = plus(e->position, e->velocity);
  e->velocity = plus(e->velocity, e->acceleration);
  e->velocity.w = 0;
  e->position.x += (rand_float() - 0.5f) * f.jitter;
  e->position.y += (rand_float() - 0.5f) * f.jitter;
  e->position.z += (rand_float() - 0.5f) * f.jitter;
  if (f.timer != 0) {
    --f.timer;
    set_alpha(e, f.base_alpha + int32_t(rand_word() >> 8 & 0xf));
  } else {
    // The test comes before the subtraction, so alpha can't drop below zero: at 16 or less the
    // spark ends instead.
    if (alpha(e) <= f.alpha_step) {
      effect_end(e);
      return;
    }
    set_alpha(e, alpha(e) - f.alpha_step);
  }
  emu::to_ptr<TrailBuffer>(e->buffer)->tail_alpha = alpha(e);
  trail_push(e, kTrailShift);
}

// Stacks 14 glow particles from the ground up, 450 / 14 or about 32 units apart, holds them for
// the timer, then takes 2 off alpha per update. From 14 that ends on the sixth, at 2.
void column(EffectInstance* e, LightningFx& f) {
  auto* pool = e->buffer ? emu::to_ptr<ParticlePool>(e->buffer) : nullptr;
  if (f.step == 0) {
    if (particle_pool_create(e, 4, kColumnCount) == 0) {
      effect_end(e);
      return;
    }
    pool = emu::to_ptr<ParticlePool>(e->buffer);
    e->colour = 0x0e5f5f5f;
    e->flags |= kEffectVisible;
    for (uint8_t k = 0; k < kColumnCount; ++k) {
      auto* p = reinterpret_cast<SpriteParticle*>(particle_alloc(pool));
      // A failed allocation only shortens the column; the particles already placed are kept.
      if (p == nullptr) break;
      p->position = second_point(e);
      p->position.y += kHeight / float(kColumnCount) * float(k);
      p->scale = 0x280;
      p->frame = e->frame;
    }
    f.step = 1;
  } else if (f.step == 1) {
    if (f.timer == 0 || --f.timer == 0) f.step = 2;
  } else {
    set_alpha(e, alpha(e) - 2);
    if (alpha(e) < 3) {
      effect_end(e);
      return;
    }
  }
  uint32_t live = 0;
  // The instance's colour is copied into each live particle, which is how the fade reaches them.
  for (uint16_t i = pool->active_head; i != kParticleNone;) {
    auto* p = reinterpret_cast<SpriteParticle*>(particle_entry(pool, i));
    p->colour = e->colour;
    ++live;
    i = p->head.next;
  }
  if (live == 0 && (e->flags & kEffectFamilyMark)) effect_end(e);
}

// Starts at 80, doubles to 320 in two updates, holds for the timer, then shrinks by 64 per update
// and ends on the fifth.
void flash(EffectInstance* e, LightningFx& f) {
  switch (f.step) {
    case 0:
      e->colour = grey(112);
      e->scale = 80;
      e->depth_bias = -30;
      f.step = 1;
      break;
    case 1:
      e->scale = uint16_t(e->scale * 2);
      if (++f.frames >= 2) f.step = 2;
      break;
    case 2:
      if (f.timer == 0 || --f.timer == 0) f.step = 3;
      break;
    default: {
      const int32_t size = e->scale > 64 ? e->scale - 64 : 0;
      const int32_t a = alpha(e) > 16 ? alpha(e) - 16 : 0;
      e->scale = uint16_t(size);
      set_alpha(e, a);
      if (size == 0 || a == 0) effect_end(e);
      break;
    }
  }
}

void flare(EffectInstance* e, LightningFx& f) {
  // For an owned flare, velocity holds an offset in the joint's space rather than a speed. When
  // the owner is going, the link is dropped and the flare fades where it last stood.
  if (GameObject* o = e->owner.get()) {
    if (!obj_is_valid(o) || (o->flags & kOwnerGoing)) {
      e->owner = nullptr;
    } else if (const Mat4* j = part_joint_frame(o, f.joint)) {
      Vu0ApplyMatrix(e->position, *j, Vec4{e->velocity.x, e->velocity.y, e->velocity.z, 1});
      e->position.w = 1.0f;
    }
  }
  // The first update leaves size and alpha as made. From 112 the step of -24 passes 88, 64, 40 and
  // 16, so the flare ends on its sixth update.
  if (f.frames++ == 0) return;
  const int32_t a = alpha(e) + f.alpha_step, size = int32_t(e->scale) + f.size_step;
  if (a <= 0 || size <= 0) {
    effect_end(e);
    return;
  }
  set_alpha(e, a);
  e->scale = uint16_t(size);
}

// ---- The strike.

constexpr AttackRecord kStrikeRow[] = {{0, 5, 200, 10, 30, 4, 4, 5, 1, 0xffffffff, 0x209, 0x10},
                                       kAttackEnd};
constexpr uint32_t kStrikeAttr = 0x200;
constexpr float kFloorLift = 5.0f;
constexpr uint16_t kHitFrames = 14;
constexpr uint16_t kLightningTimer = 8;

StrikeWork* strike(PartObject* p) { return reinterpret_cast<StrikeWork*>(p->extra_work.get()); }

void wp75_init(PartObject* p) {
  StrikeWork* w = strike(p);
  p->flags |= kObjCameraTest;
  p->fixed_direction = 1;
  if (w == nullptr) {
    part_go_routine(p, kRoutineFree);
    return;
  }
  Vu0IdentityMatrix(w->strike_frame);
  const GameObject* player = obj_player();
  const float from = player != nullptr ? player->position.y : p->position.y;
  // The lookup takes the player's height, or the part's own without a player, and the strike is
  // set 5 above the floor it returns.
  p->position.y = obj_floor_height(p->position, nullptr, from) + kFloorLift;
  p->position.w = 1.0f;
  w->strike_frame.row[3] = p->position;
  w->strike_top = Vec4{p->position.x, p->position.y + kHeight, p->position.z, 1.0f};
  part_volume_setup(p, {0, 4, 1, Vec4{0, 0, 0, 1}, 100, Vec4{0, 350, 0, 1}, 100, 2, 1},
                    &w->strike_frame);
  part_hit_window(p, 1, 1, part_table_copy(kStrikeRow), 0);
  // The volume stays off until wp75_main opens it on its second update.
  hit_volume_deactivate_all(p);
  if (EffectInstance* e = effect_create(kController, kCategory)) {
    e->update = effect_routine_id(lightning_fx_update);
    e->position = w->strike_top;
    second_point(e) = p->position;
    e->rotation = uint16_t(p->angles.y & 0xfff);
    fx(e).timer = kLightningTimer;
    fx(e).sound = kSoundStrike;
  }
  p->state = p->sub_state = p->step = 0;
  p->routine = kRoutineMain;
}

void wp75_main(PartObject* p) {
  // The opening update already counts as a hit frame: fade 14 then allows 13 more before it
  // reaches 0, which makes 14 in all.
  if (p->state == 0) {
    if (++p->sub_state < 2) return;
    p->fade = kHitFrames;
    part_volume_set(p, 0, true);
    p->state = 1;
    part_hit_volumes_update(p);
    return;
  }
  if (--p->fade == 0) {
    part_go_routine(p, kRoutineEnd);
    return;
  }
  part_hit_volumes_update(p);
}

}  // namespace

void lightning_fx_update(EffectInstance* e) {
  LightningFx& f = fx(e);
  switch (uint8_t(e->id >> 24)) {
    case kKController:
      controller(e, f);
      break;
    case kKSpark:
      spark(e, f);
      break;
    case kKBolt:
      bolt_step(e, f);
      break;
    case kKColumn:
      column(e, f);
      break;
    case kKFlash:
      flash(e, f);
      break;
    case kKFlare:
      flare(e, f);
      break;
    default:
      break;
  }
}

PartObject* wp75_spawn_at(const Vec4& point, int16_t yaw) {
  PartObject* p = part_spawn(nullptr, 0x75, 0, 0xff, 0, 0);
  if (p == nullptr) return nullptr;
  p->hit_attr = kStrikeAttr;
  p->angles.y = yaw;
  p->position = Vec4{point.x, point.y, point.z, 1.0f};
  return p;
}

void wp75_run(GameObject* o) { part_kind_step(o, wp75_init, wp75_main); }
