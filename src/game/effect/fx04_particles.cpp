// The particles of the dissolves: sprites that swell and fade (kind 0), rise and shrink (kind 1)
// or darken along a ramp (kind 4), and streaks thrown off the model (kinds 2 and 8).
#include "game/effect/fx04_particles.h"

#include "base/calc.h"
#include "class/c_model.h"
#include "game/effect/effect_services.h"
#include "game/effect/fx04_fields.h"
#include "game/effect/particle_pool.h"
#include "game/sound/sound_services.h"
#include "sdk/vu0_math.h"

namespace fx04 {
namespace {

// Sprite particles keep their own fields in the entry head's spare bytes and, in the 64-byte
// type, in the 16 bytes after the sprite.
struct Sprite {
  // Null when the pool was full. The accessors do not check it, so callers test p first.
  SpriteParticle* p;
  uint8_t& fade_step() const { return p->head.life_step; }
  uint8_t& counter() const { return p->head.life_state; }  // grow counter, or ramp index
  uint8_t& growth_frames() const { return p->head.family_byte; }
  uint8_t& growth() const { return p->head.life_max; }
  uint8_t& shrink() const { return p->head.fade_in_step; }
  uint16_t& hold() const { return p->head.hold; }
  uint16_t& falls() const { return p->head.family_word; }  // with vertical motion
  uint8_t& frames_left() const { return p->pad17; }
  float& speed() const { return extra(0); }
  float& accel() const { return extra(4); }
  uint8_t& ramp() const { return reinterpret_cast<uint8_t*>(p + 1)[8]; }

 private:
  // These bytes lie past the sprite record and belong to the entry only in the larger pool type,
  // so speed, accel and ramp must not be used in kind 0 without kModeLargePool.
  float& extra(uint32_t at) const {
    return *reinterpret_cast<float*>(reinterpret_cast<uint8_t*>(p + 1) + at);
  }
};

uint8_t alpha_of(uint32_t colour) { return uint8_t(colour >> 24); }
uint32_t with_alpha(uint32_t colour, uint32_t a) { return (colour & 0xffffff) | (a & 0xff) << 24; }

ParticlePool* pool_of(EffectInstance* e) { return emu::to_ptr<ParticlePool>(e->buffer); }

void set_frame(const EffectInstance* e, Sprite s, uint32_t list, uint32_t entry) {
  const uint32_t at = frame_record(e, list, entry);
  s.p->frame = emu::cptr<EffectFrameRecord>(at);
  // A missing record leaves a null frame, which step_frames reports as the end of the list.
  s.frames_left() = at ? s.p->frame->duration : 0;
}

// One frame of the particle's frame list; false at its end.
bool step_frames(Sprite s) {
  if (!s.p->frame) return false;
  // A record of duration 3 lasts two calls here, and the third moves on.
  if (s.frames_left() > 1) {
    --s.frames_left();
    return true;
  }
  const EffectFrameRecord* next = s.p->frame.get() + 1;
  // A duration of 0 marks the end of the list, so it is tested before the loop flag.
  if (next->duration == 0) return false;
  // In a loop record the duration is the number of records to go back: 4 at index 4 returns to
  // index 0.
  if (next->flags & kFrameLoop) next -= next->duration;
  s.p->frame = emu::cptr<EffectFrameRecord>(emu::to_addr(next));
  s.frames_left() = next->duration;
  return true;
}

// Fills only the fields shared by the sprite kinds; the caller sets the rest, including the head
// bytes that the kind's step reads.
Sprite new_sprite(EffectInstance* e) {
  ParticleEntry* entry = particle_alloc(pool_of(e));
  if (!entry) return Sprite{nullptr};
  auto* p = reinterpret_cast<SpriteParticle*>(entry);
  p->turned = 1;
  p->blend = 1;
  p->palette = 0;
  return Sprite{p};
}

// True on the first call with left at 0, then after every `every` skipped calls: with 3 it fires
// on calls 1, 5 and 9. An interval of 0 fires on each call.
bool countdown(uint8_t& left, uint8_t every) {
  if (left != 0) {
    --left;
    return false;
  }
  left = every;
  return true;
}

void kind0_particle(EffectInstance* e, const Vec4& world) {
  Fields f{e};
  // While the window is open, every second particle trails a wisp.
  if (f.window() != 0 && countdown(f.sprite_countdown(), f.sprite_every())) make_wisp(e, world);
  Sprite s = new_sprite(e);
  if (!s.p) return;
  const uint32_t pick = draw();
  const uint32_t st = draw();
  const bool falls = f.mode() & kModeLargePool;
  s.fade_step() = 8;
  set_frame(e, s, 9 + ((pick >> 8) & 1), (st >> 11) & 3);
  s.p->colour = 0x70041f1f;
  s.p->scale = uint16_t(e->scale + ((st >> 14) & 31));
  s.p->rotation = uint16_t((st >> 17) & 0xfff);
  s.p->position = world;
  // Early particles last longer: an open window of 25 gives 41-44 frames before fading, a closed
  // one 16-19. Falling ones get a quarter, so 10-11 and 4.
  const uint32_t grow = ((st >> 8) & 3) + f.window() + 16;
  s.counter() = uint8_t(falls ? grow >> 2 : grow);
  s.growth_frames() = uint8_t(((st >> 14) & 1) + f.window() / 4 + 2);
  // Growth per frame is a quarter of the starting scale: 100 grows by 25 and reaches 300 after 8
  // growth frames.
  s.growth() = uint8_t(s.p->scale / 4);
  s.falls() = falls;
  // Written only for falling particles, because only their pool type has room behind the sprite.
  if (falls) s.speed() = -0.4f - r_of(st, 8) * 0.2f;
}

int32_t kind0_step(ParticleEntry* entry) {
  Sprite s{reinterpret_cast<SpriteParticle*>(entry)};
  if (s.counter() != 0) {
    --s.counter();
    if (s.growth_frames() != 0) {
      s.p->scale = uint16_t(s.p->scale + s.growth());
      --s.growth_frames();
    }
  } else {
    const uint8_t a = alpha_of(s.p->colour);
    // Tested before subtracting so that alpha cannot wrap below 0. From 0x70 in steps of 8 the
    // sprite fades 13 times, down to 8, and ends on the next step. The frame list running out can
    // end it sooner.
    if (s.fade_step() >= a) return 0;
    s.p->colour = with_alpha(s.p->colour, a - s.fade_step());
  }
  if (!step_frames(s)) return 0;
  if (s.falls()) {
    s.p->position.y += s.speed();
    s.speed() -= 0.2f;
  }
  return 1;
}

void kind1_particle(EffectInstance* e, const Vec4& world) {
  Sprite s = new_sprite(e);
  if (!s.p) return;
  const uint32_t st = draw();
  s.fade_step() = uint8_t(1 + ((st >> 8) & 1));
  set_frame(e, s, 8, 0);
  s.p->colour = 0x7f5f6f7f;
  s.p->scale = uint16_t(((st >> 11) & 7) + 12);
  s.p->rotation = uint16_t((st >> 14) & 0xfff);
  s.p->position = world;
  s.speed() = r_of(st, 8) * 0.6f + 0.6f;
  s.hold() = uint16_t(((st >> 11) & 31) + 32);
  s.shrink() = uint8_t(1 + ((st >> 9) & 1));
  s.accel() = r_of(st, 17) * 0.03f + 0.03f;
}

int32_t kind1_step(ParticleEntry* entry) {
  Sprite s{reinterpret_cast<SpriteParticle*>(entry)};
  if (s.hold() != 0) {
    --s.hold();
  } else {
    const uint8_t a = alpha_of(s.p->colour);
    // Either value running out ends the particle, and the test keeps both subtractions from
    // wrapping. With scales of 12-19 shrinking by 1 or 2, the size gives out first, after at most
    // 18 steps, while alpha has lost no more than 36 of 127.
    if (s.fade_step() >= a || s.shrink() >= s.p->scale) return 0;
    s.p->colour = with_alpha(s.p->colour, a - s.fade_step());
    s.p->scale = uint16_t(s.p->scale - s.shrink());
  }
  s.p->position.y += s.speed();
  s.speed() += s.accel();
  return 1;
}

void kind4_particle(EffectInstance* e, const Vec4& world) {
  Sprite s = new_sprite(e);
  if (!s.p) return;
  const uint32_t d = draw();
  const uint32_t st = draw();
  set_frame(e, s, 6 + ((d >> 11) & 1), (st >> 14) & 3);
  s.p->colour = 0x7f000000;
  s.fade_step() = 4;
  s.p->scale = uint16_t(e->scale + (d & 31));
  s.p->rotation = uint16_t((d >> 11) & 0xfff);
  s.p->position = world;
  s.speed() = 0;
  // 8-11 frames of growth by 16-23 each add between 128 and 253 to the scale in all.
  s.counter() = uint8_t(((st >> 8) & 3) + 8);
  // A random start on the ramp keeps neighbouring particles from changing colour in step.
  s.ramp() = uint8_t((st >> 11) & 3);
  s.growth() = uint8_t(((st >> 14) & 7) + 16);
  s.accel() = -(r_of(st, 17) * 0.05f + 0.1f);
}

int32_t kind4_step(ParticleEntry* entry) {
  Sprite s{reinterpret_cast<SpriteParticle*>(entry)};
  // The frame list stands still while the sprite grows, then plays once growth is over, and its
  // end is the particle's end. A looping list would keep the particle alive.
  if (s.counter() != 0) {
    s.p->scale = uint16_t(s.p->scale + s.growth());
    --s.counter();
  } else if (!step_frames(s)) {
    return 0;
  }
  // The ramp has 16 entries; past the last one the colour stays. Entries are ORed below the kept
  // alpha, so they must have a zero top byte.
  if (s.ramp() < 16) {
    s.p->colour = (s.p->colour & 0xff000000u) | DissolveColourRamp[s.ramp()];
    ++s.ramp();
  }
  // Moves before accelerating, so with a start speed of 0 the particle stays in place for its
  // first step.
  s.p->position.y += s.speed();
  s.speed() += s.accel();
  return 1;
}

// Kind 8 throws to the side the vertex lies on.
int32_t sideways(const float* p, const Fx04Object& o) { return o.yaw + (p[0] < 0 ? -768 : 1280); }

void streak_particle(EffectInstance* e, const Vec4& world, const float* p, const Fx04Object& o) {
  Fields f{e};
  ParticlePool* pool = pool_of(e);
  const uint32_t st = draw();
  // Made before the streak's entry is requested, so the plain sprite appears even when the pool is
  // full.
  if (countdown(f.sprite_countdown(), f.sprite_every())) make_plain_sprite(e, world, st);
  auto* s = reinterpret_cast<StreakParticle*>(particle_alloc(pool));
  if (!s) return;
  s->head.life = uint8_t(((st >> 8) & 15) + 112);
  s->head.life_step = 7;
  Vec4* points = s->point;  // the pool's points, past the record's two
  // All history points start at the vertex, so the streak has no tail to wherever the reused entry
  // was before.
  for (uint32_t i = 0; i < pool->points; ++i) points[i] = world;
  const int32_t ax = int32_t((st >> 11) & 0x1ff) - 256;
  int32_t ay;
  // Kind 2 scatters from -511 to +512 around the instance's angle. Kind 8 throws to either side of
  // the owner's yaw: -1279 to -768 for negative x, +769 to +1280 otherwise, each centred about a
  // quarter turn away.
  if (kind_of(e) == 2)
    ay = e->angle_y + 512 - int32_t((st >> 14) & 0x3ff);
  else
    ay = sideways(p, o) - int32_t((st >> 17) & 0x1ff);
  Mat4 x, y, m;
  calc_rot_matrix_x(x, ax);
  calc_rot_matrix_y(y, ay);
  Vu0MultiplyMatrix(m, y, x);
  // The speed is that of the current group, so vertices in later groups are thrown more slowly.
  Vu0ApplyMatrix(s->velocity, m, Vec4{0, 0, (r_of(st, 8) + 1) * f.speed(), 0});
  s->velocity.w = 0;
}

// Kind 3: a shard at the vertex, thrown by this frame's push while one is left.
void shard_at(EffectInstance* e, const Vec4& world) {
  Fields f{e};
  // The id holds the kind in the top byte and the family below it. blown() is 0 or 1, which
  // selects kind 20 for thrown shards and 21 for dropped ones.
  EffectInstance* s =
      effect_create((20u + f.blown()) << 24 | uint32_t(kFamily) << 16 | 6, f.child_category());
  if (!s) return;
  // Handed over before shard_setup, which chooses the shard's look.
  ShardFields{s}.size_step() = f.size_step();
  shard_setup(s);
  s->position = world;
  if (f.blown()) {
    s->velocity = Vec4{0, 0, 0, 0};
    s->acceleration = Vec4{0, -0.4f, 0, 0};
    return;
  }
  const uint32_t d = draw();
  const int32_t a = int32_t((d >> 8) & 0xfff);
  // For kind 3 the instance's acceleration.z is the strength left in the push and its velocity the
  // push direction; neither moves the instance here.
  const float spread = r_of(d, 8), up = r_of(d, 11), push = e->acceleration.z;
  // Built around +y and then turned so that +y falls on the push direction. Both sideways spread
  // and forward speed scale with the push.
  const Vec4 v{calc_sin(a) * spread * push, (up * 0.4f + 0.8f) * push, calc_cos(a) * spread * push,
               0};
  Mat4 turn;
  calc_matrix_vec_to_vec(turn, Vec4{0, 1, 0, 0}, e->velocity);
  Vu0ApplyMatrix(s->velocity, turn, v);
  s->velocity.w = 0;
  // Horizontal acceleration is a hundredth of the starting velocity, reversed: 10 gives -0.1. The
  // vertical part is gravity alone, as for dropped shards.
  s->acceleration = Vec4{s->velocity.x * -0.01f, -0.4f, s->velocity.z * -0.01f, 0};
}

}  // namespace

// Runs once for each vertex that walk() newly reaches, so the intervals count vertices, not
// frames. The shard interval is shared by whatever second child a kind has: puffs for 0, glows for
// 1, thrown children for 2 and 8, shards for 3.
void release(EffectInstance* e, const Vec4& world, const float* p, const Fx04Object& owner) {
  Fields f{e};
  switch (kind_of(e)) {
    case 0:
      if (countdown(f.particle_countdown(), f.particle_every())) kind0_particle(e, world);
      if (countdown(f.shard_countdown(), f.shard_every()))
        make_puff(e, Vec4{world.x, world.y + float(f.puff_height()), world.z, 1});
      break;
    case 1:
      if (countdown(f.particle_countdown(), f.particle_every())) kind1_particle(e, world);
      if (countdown(f.shard_countdown(), f.shard_every())) make_glow(e, world);
      break;
    case 2:
    case 8:
      if (countdown(f.particle_countdown(), f.particle_every()))
        streak_particle(e, world, p, owner);
      if (countdown(f.shard_countdown(), f.shard_every()))
        make_thrown(e, world, kind_of(e) == 2 ? e->angle_y : sideways(p, owner));
      break;
    case 3:
      if (countdown(f.shard_countdown(), f.shard_every())) shard_at(e, world);
      break;
    case 4:
      if (countdown(f.particle_countdown(), f.particle_every())) kind4_particle(e, world);
      break;
    default:
      break;
  }
}

void after_walk(EffectInstance* e) {
  Fields f{e};
  if (kind_of(e) == 0 && f.window() != 0) --f.window();
}

void after_group(EffectInstance* e) {
  Fields f{e};
  const uint8_t kind = kind_of(e);
  // From 10 to the floor of 5 takes ten groups, counted across walks, since the speed is never
  // raised again here.
  if ((kind == 2 || kind == 8) && f.speed() > 5.0f) f.speed() -= 0.5f;
}

void push_start(EffectInstance* e, const Fx04Enemy* en) {
  Fields f{e};
  // The mode bit and the field mean opposite things: kModeBlown says that there is a push, while
  // blown() == 1 says that it is spent or never was.
  if (!(f.mode() & kModeBlown)) {
    f.blown() = 1;  // nothing pushes: every shard falls
    return;
  }
  const Fx04World& w = fx04_world();
  e->velocity =
      w.offset_preset ? w.offset_preset(en ? en->hit_element : 0, e->angle_y) : Vec4{0, 1, 0, 0};
  e->velocity.w = 0;
  e->acceleration.z = (r_of(draw(), 8) + 1) * 12;
}

void push_done(EffectInstance* e) {
  Fields f{e};
  if (f.blown()) return;
  // One unit goes per walk: a strength of 12.5 still throws for 13 walks, then drops to -0.5 and
  // the remaining shards only fall.
  e->acceleration.z -= 1;
  if (e->acceleration.z <= 0) f.blown() = 1;
}

int32_t pool_step(EffectInstance* e) {
  ParticlePool* pool = pool_of(e);
  // No pool counts as no live particles, so a finished dissolve can still end.
  if (!pool) return 0;
  switch (kind_of(e)) {
    case 0:
      return particle_pool_each(pool, kind0_step);
    case 1:
      return particle_pool_each(pool, kind1_step);
    case 4:
      return particle_pool_each(pool, kind4_step);
    // Kinds 2 and 8, whose streaks all share the acceleration that start() copied from the effect
    // manager.
    default:
      return particle_step_t0(pool, e->acceleration);
  }
}

void dissolve_density(EffectInstance* e) {
  Fields f{e};
  const uint8_t mode = f.mode();
  uint32_t level = mode & kModeDense10 ? 3 : mode & kModeDense8 ? 2 : mode & kModeDense4 ? 1 : 0;
  // Three or more counted streak dissolves thin this one by a further level. kModeDense4 alone is
  // level 1 with intervals 5 and 9; with the crowd it is level 2 with 7 and 13.
  if (g_EffectManager.work.byte_counter >= 3 && level < 3) ++level;
  static constexpr uint8_t kParticle[4] = {3, 5, 7, 9}, kSprite19[4] = {5, 9, 13, 17};
  f.particle_every() = kParticle[level];
  f.shard_every() = kSprite19[level];
  f.sprite_every() = 2;
}

void shatter_step(EffectInstance* e) {
  const Fx04World& w = fx04_world();
  Fx04Object o;
  const uint32_t owner = e->owner.addr;
  // Set before the checks, so the shatter is a single burst whether or not its owner can be read.
  kill(e);
  if (!owner || !w.object || !w.object(owner, &o)) return;
  if (!(o.flags & 0x18) && w.texture_bank_reset) w.texture_bank_reset(owner);
  const Fx04Enemy* en = w.enemy ? w.enemy(owner) : nullptr;
  Vec4 offset{0, 0, 0, 0};
  if (w.offset_preset) {
    // Mode 0 pushes by the owner's yaw turned half a turn (2048), other modes by the hit's angle
    // turned the same way. Without the hook or the enemy the offset stays zero and the shards fly
    // out evenly.
    if (Fields{e}.mode() == 0) {
      offset = w.offset_preset(5, o.yaw - 2048);
    } else if (en && w.angle_to_point) {
      offset = w.offset_preset(en->hit_element, w.angle_to_point(owner, en->hit_from) - 2048);
    }
  }
  const int32_t size = en ? en->dissolve_size : 0;
  const Vec4 root = o.model ? o.model->root.row[3] : o.position;
  // Size 100 gives 12 + 4 = 16 shards; without an enemy record the size is 0 and four remain. A
  // shard that cannot be made is skipped, and the others still follow.
  for (int32_t i = 0; i < size / 8 + 4; ++i) {
    EffectInstance* s = effect_create(20u << 24 | uint32_t(kFamily) << 16 | 6, e->category);
    if (!s) continue;
    shard_setup(s);
    const uint32_t d = draw();
    Mat4 x, y, m;
    calc_rot_matrix_x(x, int32_t(d & 0x3ff) - 512);
    // i & 3 deals the shards out over the four quarter turns, so even the minimum of four covers
    // all sides.
    calc_rot_matrix_y(y, int32_t((d >> 14) & 0x3ff) + 1024 * (i & 3));
    Vu0MultiplyMatrix(m, y, x);
    Vec4 dir;
    // The length 0.75 only weighs the random direction against the offset, because the sum is
    // normalised below.
    Vu0ApplyMatrix(dir, m, Vec4{0, 0, 0.75f, 0});
    dir = Vec4{dir.x + offset.x, dir.y + offset.y, dir.z + offset.z, 0};
    const float length = calc_vec_length(dir);
    // Offset and random direction can cancel out; the shard then stays at the root with no speed
    // rather than dividing by 0.
    if (length > 0) dir = Vec4{dir.x / length, dir.y / length, dir.z / length, 0};
    const float reach = (r_of(d, 17) + 1) * float(size) / 4, speed = r_of(d, 8) * 12;
    s->position = Vec4{root.x + dir.x * reach, root.y + dir.y * reach, root.z + dir.z * reach, 1};
    s->velocity = Vec4{dir.x * speed, dir.y * speed, dir.z * speed, 0};
    s->acceleration = Vec4{s->velocity.x * -0.01f, -0.4f, s->velocity.z * -0.01f, 0};
  }
  // Requested once for the burst, even if no shard could be made.
  se_request(0x1400040f, int32_t(emu::to_addr(e)), &o.position, 0, 0, 0, 0);
}

}  // namespace fx04
