// The effects of E301C's controller: smoke and sparks rising from the owner's body points,
// motes falling onto a point, a spreading glow, and two glows laid on every body point that
// follow the area's fade. Kind 7 is the screen flash (ascr_301_flash.cpp).
#include <initializer_list>

#include "game/area/ascr_301_fx.h"
#include "game/area/ascr_301_fx_parts.h"
#include "game/effect/fx09_world.h"
#include "game/effect/joint_position.h"

using namespace ascr301;

namespace {

// Values of the instance's state[0]. Kinds 0 to 4 reach kStarted through start_pool; kinds 5 and 6
// go straight to kLaid once their glows are placed.
constexpr uint8_t kStarted = 1, kLaid = 2;
constexpr uint32_t kBodyList = 0;  // the object's first joint list: its body points

// ---- ascr_301_particle_step's state ----
enum : uint32_t { kPhase, kFlags, kGrowth, kShift, kFadeIn, kFadeOut, kHold, kColour };
constexpr uint8_t kSequence = 0x01, kMoves = 0x02, kShifted = 0x04, kSlows = 0x08,
                  kCycles = 0x10, kDoubled = 0x20;
// kRising has to stay 0: take() clears the state bytes, and no emitter writes the phase.
enum : uint8_t { kRising, kHolding, kFalling };

// ---- ascr_301_fall_particle_step's state ----
enum : uint32_t { kFadeMark, kFallDouble, kFallColour, kCount, kFadeLength, kTotal };

// ---- ascr_301_joint_particle_step's state: a mode byte (0), then the body-point entry ----
constexpr uint32_t kJointEntry = 4;

// Doubles the three colour bytes separately and stops each at 255, so none carries into its
// neighbour: 0x562145 gives 0xac428a, and a byte of 0x90 gives 0xff. The top byte comes out 0.
uint32_t doubled(uint32_t rgb) {
  uint32_t out = 0;
  for (uint32_t shift = 0; shift < 24; shift += 8) {
    const uint32_t c = ((rgb >> shift) & 0xff) * 2;
    out |= (c > 255 ? 255 : c) << shift;
  }
  return out;
}

// The colour's RGB from the area's table (doubled when asked); the index steps on.
void cycle(Particle* p, uint8_t& index, bool twice) {
  const uint32_t rgb = kColourTable[index % kColours];
  set_rgb(p, twice ? doubled(rgb) : rgb);
  index = uint8_t((index + 1) % kColours);
}

// The owner's body point i: its entry and the entry's number; false when the object has no
// such point.
struct BodyPoint {
  // The low half of the entry names the joint; the high half is a signed height offset, which
  // rise_one adds twice over.
  uint32_t entry;
  uint8_t number;
};
// The tests run in order: the number is read from the list, then checked against the point count,
// and only then used to fetch the entry.
bool body_point(const FxObjectView& v, uint32_t i, BodyPoint& out) {
  return fx_joint_list_byte(v, kBodyList, i, &out.number) && out.number < v.joint_point_count &&
         fx_joint_spec(v, out.number, &out.entry);
}
Vec4 body_position(const GameObject* owner, uint32_t entry) {
  Vec4 at{0, 0, 0, 1};
  joint_world_position(owner, uint16_t(entry), &at);
  return at;
}

// Creates the pool on the first call and passes straight through afterwards. On failure the
// instance is marked to end and the caller must return without emitting or stepping.
bool start_pool(EffectInstance* e, uint8_t type, uint16_t count, int16_t bias) {
  if (e->state[0]) return true;
  if (!particle_pool_create(e, type, count)) {
    end(e);
    return false;
  }
  e->flags |= kEffectVisible;
  e->depth_bias = bias;
  e->state[0] = kStarted;
  return true;
}

// ---- kinds 0 and 1: from the body points ----
struct Rising {
  // Added to the upward speed on every step. It is handed over through the instance's
  // acceleration, so all particles of one effect share it.
  float accel;
  float scatter;
  float drift, up, up_range;
  uint32_t list;
  uint32_t colour;
  uint8_t peak, peak_bits;
  uint8_t size_bits;
  uint8_t size_base;
  uint8_t flags;
  bool grows;
  uint8_t fade_in, fade_out;
  uint8_t hold, hold_bits;
  uint16_t delay;  // frames of the lifetime without emission
};
constexpr Rising kSmoke{0.025f, 4, 0.04f, 0.07f, 0.035f, 3, 0x402633, 40, 7, 15, 8,
                        kMoves | kShifted | kSlows | kCycles, true, 4, 2, 56, 7, 0};
constexpr Rising kGlow{0.03f, 2, 0.05f, 0.06f, 0.06f, 10, 0x805490, 64, 7, 7, 0,
                       kMoves | kCycles | kDoubled, false, 3, 1, 64, 3, 30};
constexpr uint8_t kRisingShift = 4;

void rise_one(EffectInstance* e, const GameObject* owner, const FxObjectView& v, uint32_t i,
              const Rising& r) {
  BodyPoint b;
  if (!body_point(v, i, b)) return;
  Particle* p = take(pool_of(e), true);
  if (!p) return;
  Vec4 at = body_position(owner, b.entry);
  at.x += spread(r.scatter);
  at.y += spread(r.scatter) + 2.0f * float(int16_t(b.entry >> 16));
  at.z += spread(r.scatter);
  p->sprite.position = at;
  p->second = Vec4{spread(r.drift), r.up + frac() * r.up_range, spread(r.drift), 0};
  sequence_start(p, e, r.list, 0);
  // The top byte is 0, so the particle starts invisible and the step raises its alpha to the peak.
  // The RGB is replaced from the colour table in the first step, as both settings carry kCycles.
  p->sprite.colour = r.colour;
  peak(p) = uint8_t(r.peak + bits(r.peak_bits));
  p->sprite.scale = uint16_t(e->scale + r.size_base + bits(r.size_bits));
  p->sprite.rotation = uint16_t(bits(0xfff));
  p->sprite.turned = 1;
  uint8_t* s = state(p);
  s[kFlags] = r.flags;
  // Growth starts at twice the size, in one byte. With kShifted and a shift of 4, a growth of 40
  // adds 2 a step down to 32, then 1 a step down to 16, then nothing: 34 in all.
  s[kGrowth] = r.grows ? uint8_t(2 * p->sprite.scale) : 0;
  s[kShift] = kRisingShift;
  s[kFadeIn] = r.fade_in;
  s[kFadeOut] = r.fade_out;
  s[kHold] = uint8_t(r.hold + bits(r.hold_bits));
}

// Parameter halfword 2 is the pool size, 4 the lifetime and 6 the count of delay frames so far.
// live_frame runs ahead of the delay test, so the delay uses up lifetime too.
void rising(EffectInstance* e, const Rising& r) {
  GameObject* owner = owner_of(e);
  if (!owner) return end(e);
  if (!start_pool(e, 4, get16(e, 2), -60)) return;
  e->acceleration.y = r.accel;
  bool emit = live_frame(e);
  if (emit && get16(e, 6) < r.delay) {
    put16(e, 6, uint16_t(get16(e, 6) + 1));
    emit = false;
  }
  FxObjectView v;
  // An owner without body points makes nothing, its lifetime still running.
  if (emit && fx_object(owner, &v) && v.joint_point_count) {
    const uint32_t n = v.joint_point_count;
    // Makes two particles a frame, one from each half of the points. With n 7 the first draw gives
    // 0 to 3 and the second 4 to 7, where 7 wraps to 0; with n 1 both give point 0.
    for (const uint32_t h : {0u, n / 2 + 1}) rise_one(e, owner, v, (h + (draw() >> 8) % (n / 2 + 1)) % n, r);
  }
  end_when_empty(e, step_pool(e, ascr_301_particle_step, r.list));
}

// ---- kinds 2 and 3: falling onto the effect's position ----
struct Falling {
  uint32_t list;
  uint8_t alpha, alpha_bits;
  uint16_t size;
  uint8_t size_bits;
  bool twice;
};
constexpr Falling kFall{3, 48, 15, 192, 31, false};
constexpr Falling kFallBright{10, 72, 15, 16, 7, true};

void falling(EffectInstance* e, const Falling& f) {
  if (!start_pool(e, 4, 256, -40)) return;
  if (live_frame(e)) {
    for (int k = 0; k < 2; ++k) {
      Particle* p = take(pool_of(e), true);
      if (!p) break;
      const Vec4& c = e->position;
      // Here second holds the starting point, not a speed: the step blends from it towards the
      // effect's position. The start lies up to 120 to the sides and 140 to 160 above.
      p->second = Vec4{c.x + spread(120), c.y + 140 + frac() * 20, c.z + spread(120), 1};
      p->sprite.position = p->second;
      sequence_start(p, e, f.list, 0);
      const uint8_t a = uint8_t(f.alpha + bits(f.alpha_bits));
      p->sprite.colour = 0x805490u | uint32_t(a) << 24;
      peak(p) = a;
      p->sprite.scale = uint16_t(f.size + bits(f.size_bits));
      p->sprite.rotation = uint16_t(bits(0xfff));
      p->sprite.turned = 1;
      uint8_t* s = state(p);
      s[kFallDouble] = f.twice;
      // Both values are frame counts. The fade (24 to 31) must stay shorter than the total (96 to
      // 111), or the particle would be fading from its start.
      s[kFadeLength] = uint8_t(24 + bits(7));
      s[kTotal] = uint8_t(96 + bits(15));
    }
  }
  end_when_empty(e, step_pool(e, ascr_301_fall_particle_step, f.list));
}

// ---- kind 4: spreading from the effect's position ----
void spreading(EffectInstance* e) {
  constexpr uint32_t kList = 2;
  // Has to come before start_pool, which sets state[0]; afterwards the first frame could no longer
  // be told apart. The size then gains 2 on each emitting frame, so later particles start larger.
  if (!e->state[0]) e->scale = 2;
  if (!start_pool(e, 6, 32, -50)) return;
  if (live_frame(e)) {
    if (Particle* p = take(pool_of(e), false)) {
      p->sprite.position = e->position;
      sequence_start(p, e, kList, 0);
      p->sprite.colour = 0x402633;
      peak(p) = uint8_t(32 + bits(15));
      p->sprite.scale = uint16_t(e->scale + bits(31));
      p->sprite.rotation = uint16_t(bits(0xfff));
      p->sprite.turned = 1;
      // kFlags is left at 0 on purpose of the pool type: type 6 entries have no second vector, and
      // kMoves would make the step read one. Growth is then a plain 16 a step.
      uint8_t* s = state(p);
      s[kGrowth] = 16;
      s[kFadeIn] = 16;
      s[kFadeOut] = 6;
      s[kHold] = uint8_t(8 + bits(3));
    }
    e->scale = uint16_t(e->scale + 2);
  }
  end_when_empty(e, step_pool(e, ascr_301_particle_step, kList));
}

// ---- kinds 5 and 6: a glow on every body point, as bright as the fade allows ----
struct Laid {
  // Pool type, which also decides how much take() may clear: only type 4 entries have the second
  // vector, and clearing it in a type 6 entry would run past its end.
  uint8_t type;
  int16_t bias;
  uint32_t colour;
  uint32_t list;
  bool random_start;  // entries 10-17 of the list, else its first
  bool second_size;
  bool turned;
  bool alternate;  // angle i & 1, else 0
};
constexpr Laid kJointGlow{4, 40, 0xa06080, 2, true, false, false, true};
constexpr Laid kJointShade{6, -30, 0x281820, 7, false, true, true, false};
constexpr uint32_t kLaidAlpha = 31;

void lay(EffectInstance* e, const GameObject* owner, const Laid& l) {
  FxObjectView v;
  if (!fx_object(owner, &v)) return;
  ParticlePool* pool = pool_of(e);
  for (uint32_t i = 0; i < v.joint_point_count; ++i) {
    BodyPoint b;
    // A body point numbered past the size table makes no particle.
    if (!body_point(v, i, b) || b.number >= kSizeRows) continue;
    Particle* p = take(pool, l.type == 4);
    if (!p) return;  // the pool holds no more
    // The entry is stored with the particle, so the step can follow the joint without searching
    // the object's list again.
    std::memcpy(state(p) + kJointEntry, &b.entry, 4);
    // A random start puts the glows out of step with one another. Nothing checks the index, so the
    // list must have at least 18 entries.
    sequence_start(p, e, l.list, l.random_start ? 10 + bits(7) : 0);
    p->sprite.colour = e->colour;
    p->sprite.scale = l.second_size ? kSizeTable[b.number].second : kSizeTable[b.number].first;
    p->sprite.rotation = uint16_t(l.alternate ? (i & 1) : 0);
    p->sprite.turned = l.turned;
    p->sprite.position = body_position(owner, b.entry);
  }
}

// The fade alone sets how long this lives; the lifetime parameter is not read. The glows are laid
// once, then take their shared colour and alpha from the instance, and when the fade returns to 0
// they all go in that same frame.
void laid(EffectInstance* e, const Laid& l) {
  GameObject* owner = owner_of(e);
  if (!owner) return end(e);
  const uint8_t fade = ascr_301_fade();
  if (e->state[0] != kLaid) {
    if (fade == 0) return;  // nothing at all until the fade starts
    if (!particle_pool_create(e, l.type, 32)) return end(e);
    e->flags |= kEffectVisible;
    e->depth_bias = l.bias;
    e->colour = l.colour;
    e->state[0] = kLaid;
    lay(e, owner, l);
  }
  const uint32_t a = ascr_301_fade_scale(kLaidAlpha, fade);
  // Must be written before the pool is stepped: the step copies this colour and drops any particle
  // whose alpha is 0, which the bare laid colour has.
  e->colour = (e->colour & 0x00ffffffu) | a << 24;
  if (a == 0) e->flags |= kEnding;
  end_when_empty(e, step_pool(e, ascr_301_joint_particle_step, l.list));
}

}  // namespace

void ascr_301_fx_update_b(EffectInstance* e) {
  switch (e->id >> 24) {
    case 0:
      return rising(e, kSmoke);
    case 1:
      return rising(e, kGlow);
    case 2:
      return falling(e, kFall);
    case 3:
      return falling(e, kFallBright);
    case 4:
      return spreading(e);
    case 5:
      return laid(e, kJointGlow);
    case 6:
      return laid(e, kJointShade);
    case 7:
      return flash_update(e);
    default:
      return end(e);  // no kind this area makes
  }
}

// Alpha climbs to the peak, holds, then falls until the particle goes. A smoke particle with peak
// 40 and hold 56 takes 10 steps up, 56 held and 20 down, 86 in all. Colour, movement and growth
// run beside this in every phase.
int32_t ascr_301_particle_step(ParticleEntry* entry) {
  Particle* p = particle(entry);
  uint8_t* s = state(p);
  const uint8_t flags = s[kFlags];
  if ((flags & kSequence) && !sequence_step(p)) return 0;
  const uint32_t a = alpha(p);
  switch (s[kPhase]) {
    case kRising: {
      const uint32_t up = a + s[kFadeIn];
      if (up >= peak(p)) {
        set_alpha(p, peak(p));
        s[kPhase] = s[kHold] ? kHolding : kFalling;
      } else {
        set_alpha(p, up);
      }
      break;
    }
    case kHolding:
      // The test for 0 comes first so that the byte can't wrap from 0 to 255 and hold for another
      // 255 steps.
      if (s[kHold] == 0 || --s[kHold] == 0) s[kPhase] = kFalling;
      break;
    default:
      if (a <= s[kFadeOut]) return 0;
      set_alpha(p, a - s[kFadeOut]);
      break;
  }
  if (flags & kCycles) cycle(p, s[kColour], flags & kDoubled);
  if (flags & kMoves) {
    Vec4& at = p->sprite.position;
    at.x += p->second.x;
    at.y += p->second.y;
    at.z += p->second.z;
    // Changed after the move, so the first step uses the speed the emitter gave.
    p->second.y += running().effect->acceleration.y;
  }
  if (s[kGrowth]) {
    const uint32_t g = (flags & kShifted) ? uint32_t(s[kGrowth]) >> s[kShift] : s[kGrowth];
    p->sprite.scale = uint16_t(p->sprite.scale + g);
    if (flags & kSlows) --s[kGrowth];
  }
  return 1;
}

int32_t ascr_301_fall_particle_step(ParticleEntry* entry) {
  Particle* p = particle(entry);
  uint8_t* s = state(p);
  // Leaving here at the full count keeps t below 1 and the division by the total away from 0.
  if (++s[kCount] >= s[kTotal]) return 0;
  const uint32_t left = uint32_t(s[kTotal] - s[kCount]);
  // The mark is set after this line, so the fade shows one step after the remaining count reaches
  // its length. With length 24 and peak 48, the alpha goes to 46 at 23 left and to 2 at 1 left.
  if (s[kFadeMark] && s[kFadeLength]) set_alpha(p, left * peak(p) / s[kFadeLength]);
  if (left <= s[kFadeLength]) s[kFadeMark] = 1;
  cycle(p, s[kFallColour], s[kFallDouble] != 0);
  const float t = float(s[kCount]) / float(s[kTotal]);
  // Squaring makes the fall start slowly and speed up: halfway through its time a particle has
  // covered a quarter of the way. The target is read again on every step, so the path bends if the
  // effect moves.
  const float t2 = t * t;
  const Vec4& to = running().effect->position;
  Vec4& at = p->sprite.position;
  at.x = (1 - t2) * p->second.x + t2 * to.x;
  at.y = (1 - t2) * p->second.y + t2 * to.y;
  at.z = (1 - t2) * p->second.z + t2 * to.z;
  return 1;
}

int32_t ascr_301_joint_particle_step(ParticleEntry* entry) {
  Particle* p = particle(entry);
  const EffectInstance* e = running().effect;
  // Copied before the alpha test, which reads the alpha that has just arrived; an instance alpha
  // of 0 thus clears the whole pool in one pass.
  p->sprite.colour = e->colour;
  if (alpha(p) == 0) return 0;
  if (!sequence_step(p)) return 0;
  uint32_t body;
  std::memcpy(&body, state(p) + kJointEntry, 4);
  p->sprite.position = body_position(owner_of(e), body);
  return 1;
}
