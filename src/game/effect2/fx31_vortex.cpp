// The vortex and its mist, the curtain band and the swirl: kinds that stand in one place and
// animate their own sprites or particles.
#include "game/effect2/fx31_vortex.h"

#include <cstddef>

#include "base/calc.h"
#include "game/effect/effect_frame_list.h"
#include "game/effect2/effect2_frame.h"
#include "game/effect2/fx31.h"
#include "game/effect2/fx31_draw.h"
#include "game/effect2/fx31_internal.h"

namespace {

using namespace fx31::vortex;
using fx2::kState, fx2::kStep;
using fx31::Rand;

constexpr uint16_t kAngleBits = 0xfff;
constexpr int32_t kFull = 127;
constexpr uint8_t kMistBank = 2;
constexpr uint32_t kVortexList = 7, kMistList = 7, kSwirlList = 6;
constexpr uint8_t kPoolType = 4;
constexpr uint16_t kMistParticles = 256, kSwirlParticles = 64;
// Set on a mist or swirl once it stops feeding its pool; its particles read it through g_emitter
// and begin to go.
constexpr uint16_t kEnding = kEffectFamilyMark;
constexpr int32_t kMistFullLoss = 64;

// An entry of a type-4 pool: the sprite fields where a sprite particle has them, the kind's own
// in the head's life bytes and the family bytes after the sprite.
struct MistParticle {
  uint16_t prev, next, index;
  // States: 0 new, 1 gaining alpha, 2 holding, 3 losing alpha until the particle is dropped.
  uint8_t state, colour_index, gain, loss, max_alpha;
  int8_t speed;
  uint16_t angle, pad14;
  fx31::PoolSprite sprite;
  float rise, radius_factor;
  uint32_t pad56, pad60;
};
// Pool entries are cast to this type, so its size and the place of its sprite must match; a field
// added without taking padding away fails the build here.
static_assert(sizeof(MistParticle) == 64);
static_assert(offsetof(MistParticle, sprite) == offsetof(SpriteParticle, turned));

struct SwirlParticle {
  uint16_t prev, next, index;
  // States: 0 gaining alpha, 1 holding, 2 counting down wait, 3 losing alpha. The wait staggers
  // the particles' fade-outs.
  uint8_t state, wait;
  uint16_t angle, size_loss, pad12, pad14;
  fx31::PoolSprite sprite;
  float radius_offset;
  uint32_t pad52, pad56, pad60;
};
static_assert(sizeof(SwirlParticle) == 64);
static_assert(offsetof(SwirlParticle, sprite) == offsetof(SpriteParticle, turned));

// Swirl parameters.
constexpr uint32_t kRiseFrames = 2, kBaseSpread = 4, kSpreadGrowth = 8, kRiseHeight = 12;
// The alpha byte is 0, so swirl particles start invisible and their step fades them in.
constexpr uint32_t kSwirlColour = 0x00676b6f;

int16_t s16(const EffectInstance* e, uint32_t at) { return fx2::param_s16(e, at); }
void set16(EffectInstance* e, uint32_t at, int32_t v) { fx2::set_param_s16(e, at, int16_t(v)); }
ParticlePool* pool(const EffectInstance* e) { return emu::to_ptr<ParticlePool>(e->buffer); }
uint8_t alpha_of(uint32_t colour) { return uint8_t(colour >> 24); }
uint32_t with_alpha(uint32_t colour, int32_t a) {
  return (colour & 0x00ffffffu) | uint32_t(a & 0xff) << 24;
}

// The fade-in, hold and fade-out of the vortex and the band over the full alpha; false once the
// fade-out has run out.
bool fade_phases(EffectInstance* e, int32_t full) {
  const int16_t fade_in = s16(e, kFadeIn), hold = s16(e, kHold), fade_out = s16(e, kFadeOut);
  int16_t c = s16(e, kCounter);
  switch (e->state[kState]) {
    // The counter counts up in the fades and down in the hold, and enters state 3 at 0 with or
    // without a hold. Full 127 over a fade-in of 4 gives 31, 63, 95, 127; a fade-out of 4 gives
    // 96, 64, 32 and then false.
    case 1:
      set16(e, kCounter, ++c);
      if (c < fade_in) {
        fx2::set_alpha(e, full * c / fade_in);
        return true;
      }
      fx2::set_alpha(e, full);
      set16(e, kCounter, hold);
      e->state[kState] = hold != 0 ? 2 : 3;
      return true;
    case 2:
      set16(e, kCounter, --c);
      if (c == 0) e->state[kState] = 3;
      return true;
    case 3:
      set16(e, kCounter, ++c);
      // A fade-out of 0 frames ends in the first frame of the phase.
      if (c >= fade_out) return false;
      fx2::set_alpha(e, full - full * c / fade_out);
      return true;
    default:
      return true;
  }
}

// The mist or swirl whose particles are being stepped, and for a mist the level where its
// particles stop rising and the radius they turn at.
EffectInstance* g_emitter = nullptr;
// Mists share these two, so mist_frame must set them for its own instance right before that
// instance's particles are stepped.
float g_top = 0.0f, g_radius = 0.0f;

// Every particle one frame; the emitter ends once it is ending and none is left.
void step_particles(EffectInstance* e, ParticleRoutine routine) {
  // The particle routine receives only its entry, so the emitter reaches it through this global,
  // which is set for the length of the pass alone.
  g_emitter = e;
  const int32_t kept = particle_pool_each(pool(e), routine);
  g_emitter = nullptr;
  // An empty pool does not end an emitter by itself: the ending flag must be set too, so a mist
  // that has yet to fill its pool lives on.
  if (kept == 0 && (e->flags & kEnding)) fx2::kill(e);
}

void mist_emit(EffectInstance* e) {
  const uint32_t n = 1 + Rand::bits(1);
  for (uint32_t k = 0; k < n; ++k) {
    auto* p = reinterpret_cast<MistParticle*>(particle_alloc(pool(e)));
    // With the pool full, this frame's remaining particles are given up; the next frame tries
    // again.
    if (p == nullptr) return;
    p->state = 0;
    p->colour_index = uint8_t(Rand::bits(0xff));
    p->gain = 16;
    p->loss = e->parameters[kMistLoss];
    p->angle = uint16_t(Rand::bits(kAngleBits));
    // The turn per frame is 1.5 times the twist plus 0 to 15: a twist of 20 gives 30 to 45. The
    // sum has to fit a signed byte, which a twist of 75 just does at 127.
    p->speed = int8_t(int32_t(1.5f * float(fx2::param_s8(e, kTwist))) + int32_t(Rand::bits(15)));
    p->sprite.turned = 1;
    p->sprite.blend = e->blend;
    p->sprite.palette = e->palette;
    p->sprite.frame =
        emu::cptr<EffectFrameRecord>(emu::to_addr(effect_frame_list_find(e, kMistList)));
    // Alpha starts at 0 and gains 16 a frame, so the maximum of 64 is reached on the fourth
    // gaining frame.
    p->sprite.colour = 0;
    p->max_alpha = 64;
    p->sprite.scale = uint16_t(16 + Rand::bits(7));
    p->sprite.rotation = uint16_t(Rand::bits(kAngleBits));
    p->sprite.position = e->position;
    p->rise = 0.8f + 1.2f * Rand::r();
    p->radius_factor = 0.6f + 0.3f * Rand::r();
  }
}

void mist_frame(const EffectInstance* e) {
  // A holding particle that reaches this level, 0.8 of the height, starts to fade; it goes on
  // rising while it does.
  g_top = e->position.y + fx2::param_float(e, kHeight) * 0.8f;
  g_radius = radius_share(e) * fx2::param_float(e, kRadius);
}

}  // namespace

namespace fx31::vortex {

const uint32_t kSpriteColours[32] = {
    0x00100d, 0x000f0c, 0x000f0b, 0x000f0a, 0x000f09, 0x000f08, 0x000f07, 0x000f06,
    0x000f05, 0x000f05, 0x000f05, 0x000f05, 0x000f05, 0x010f05, 0x020f04, 0x040f04,
    0x050f03, 0x060f02, 0x080f02, 0x090f01, 0x0a0f00, 0x0c0f00, 0x0c0f00, 0x0b0f01,
    0x0a0f02, 0x080f04, 0x070f05, 0x060f06, 0x050f07, 0x030f09, 0x020f0a, 0x010f0b,
};
const uint32_t kGlowColours[32] = {
    0x20816d, 0x228064, 0x25805c, 0x288054, 0x2a804c, 0x2d8043, 0x30803b, 0x338033,
    0x35802b, 0x3a7f23, 0x457e1f, 0x507d1a, 0x597b18, 0x5d731d, 0x616b22, 0x646328,
    0x685b2d, 0x6c5332, 0x6f4b37, 0x73433d, 0x773b42, 0x7a3347, 0x7b3249, 0x773c45,
    0x734542, 0x704e3e, 0x6c583a, 0x62603e, 0x556648, 0x486d51, 0x3a735a, 0x2d7a63,
};

// Half the radius with no rows shown, growing to the whole with all of them: 5 rows of 10 give
// 0.75.
float radius_share(const EffectInstance* e) {
  const int16_t rows = s16(e, kRowCount);
  // A vortex lower than one row has no rows to show: its share stays at half.
  const float shown = rows > 0 ? float(s16(e, kRowsShown)) / float(rows) : 0.0f;
  return shown * 0.5f + 0.5f;
}

}  // namespace fx31::vortex

void fx31_vortex_step(EffectInstance* e) {
  if (e->state[kState] == 0) {
    e->draw = effect_routine_id(fx31_kind_dispatch);
    e->flags = kEffectVisible;
    effect_frame_list(e, kVortexList);
    e->colour = 0;
    set16(e, kCounter, 0);
    set16(e, kRowsShown, 0);
    // The division drops a part row. This must come before the mist is made, which copies the
    // count.
    set16(e, kRowCount, int32_t(fx2::param_float(e, kHeight) / kRowHeight));
    if (!(e->parameters[kOptions] & kNoMist)) {
      // The mist gets its own copies of the phase lengths and runs through them by itself. If no
      // child can be had, the vortex goes on without one.
      if (EffectInstance* m = fx31::child(e, kMistBank, fx31::kMist)) {
        for (uint32_t at : {kFadeIn, kHold, kFadeOut, kRowCount}) set16(m, at, s16(e, at));
        fx2::set_param_float(m, kRadius, fx2::param_float(e, kRadius));
        fx2::set_param_float(m, kHeight, fx2::param_float(e, kHeight));
        m->parameters[kSprites] = e->parameters[kSprites];
        m->parameters[kTwist] = e->parameters[kTwist];
        set16(m, kRowsShown, 0);
      }
    }
    e->state[kState] = 1;
  }
  if (e->state[kState] == 1) {
    // This works out the counter value that fade_phases is about to store, so rows and alpha grow
    // in step. It has to run first, because fade_phases may replace the counter with the hold
    // length. With 10 rows and a fade-in of 20, frame 5 shows 2 rows.
    const int16_t c = int16_t(s16(e, kCounter) + 1), fade_in = s16(e, kFadeIn);
    if (c < fade_in)
      set16(e, kRowsShown, s16(e, kRowCount) * c / fade_in);
    else
      set16(e, kRowsShown, s16(e, kRowCount));
  }
  if (!fade_phases(e, kFull)) return fx2::kill(e);
  // Half the twist is added each frame; the mask also brings a negative angle back into 0 to 4095.
  e->angle_y = int16_t((e->angle_y + (fx2::param_s8(e, kTwist) >> 1)) & kAngleBits);
  ++e->parameters[kFrameCounter];
}

void fx31_mist_step(EffectInstance* e) {
  if (e->state[kState] == 0) {
    if (!particle_pool_create(e, kPoolType, kMistParticles)) return fx2::kill(e);
    e->flags |= kEffectVisible;
    const int16_t fade_out = s16(e, kFadeOut);
    // A fade-out of no frames takes a particle's whole alpha at once.
    e->parameters[kMistLoss] = uint8_t(fade_out != 0 ? kMistFullLoss / fade_out : kMistFullLoss);
    e->depth_bias = 0;
    set16(e, kCounter, 0);
    e->state[kState] = 1;
    e->state[kStep] = 0;
  }
  if (e->state[kState] == 1) {
    // Within state 1, step 0 is the fade-in and step 1 the hold. Either can end the emission by
    // setting the flag and moving to state 2, where the mist only waits for its pool to empty.
    if (e->state[kStep] == 0) {
      const int16_t c = int16_t(s16(e, kCounter) + 1), fade_in = s16(e, kFadeIn);
      set16(e, kCounter, c);
      if (c < fade_in) {
        // The rows shown draw nothing here: they feed radius_share, so the mist's circle widens as
        // the vortex grows.
        set16(e, kRowsShown, s16(e, kRowCount) * c / fade_in);
      } else {
        set16(e, kRowsShown, s16(e, kRowCount));
        const int16_t hold = s16(e, kHold);
        set16(e, kCounter, hold);
        if (hold != 0) {
          e->state[kStep] = 1;
        } else {
          e->flags |= kEnding;
          e->state[kState] = 2;
        }
      }
    } else {
      const int16_t c = int16_t(s16(e, kCounter) - 1);
      set16(e, kCounter, c);
      if (c == 0) {
        e->flags |= kEnding;
        e->state[kState] = 2;
      }
    }
  }
  // The frame that moves to state 2 already emits nothing, so no particle is born into an ending
  // mist.
  if (e->state[kState] <= 1) mist_emit(e);
  mist_frame(e);
  step_particles(e, fx31_mist_particle_step);
}

int32_t fx31_mist_particle_step(ParticleEntry* entry) {
  auto* p = reinterpret_cast<MistParticle*>(entry);
  const EffectInstance* e = g_emitter;
  const bool ending = (e->flags & kEnding) != 0;
  const int32_t a = alpha_of(p->sprite.colour);
  switch (p->state) {
    case 0:
      p->state = 1;
      break;
    case 1:
      if (a + p->gain >= p->max_alpha) {
        p->sprite.colour = with_alpha(p->sprite.colour, p->max_alpha);
        p->state = 2;
      } else {
        p->sprite.colour = with_alpha(p->sprite.colour, a + p->gain);
      }
      // Ending overrides the hold chosen just above, so a particle still gaining alpha takes one
      // last gain and then fades from wherever it stands.
      if (ending) p->state = 3;
      break;
    case 2:
      if (p->sprite.position.y >= g_top || ending) p->state = 3;
      break;
    default:
      // Dropping the particle at or below its loss keeps the subtraction from going under 0. From
      // 64 with a loss of 4 it is dropped on the 16th fading frame.
      if (a <= p->loss) return 0;
      p->sprite.colour = with_alpha(p->sprite.colour, a - p->loss);
      break;
  }
  // The reach is worked out anew each frame, so particles already in the air move outward while
  // the mist's radius grows.
  const float reach = p->radius_factor * g_radius;
  p->sprite.position.x = e->position.x + calc_sin(p->angle) * reach;
  p->sprite.position.z = e->position.z + calc_cos(p->angle) * reach;
  p->sprite.position.y += p->rise;
  p->angle = uint16_t((p->angle + p->speed) & kAngleBits);
  // Only the alpha is kept; the colour comes from the table. The byte index wraps at 256, a
  // multiple of the 32 entries, so the cycle runs on without a jump.
  p->sprite.colour = (p->sprite.colour & 0xff000000u) | kGlowColours[p->colour_index & 31];
  ++p->colour_index;
  return 1;
}

void fx31_band_step(EffectInstance* e) {
  if (e->state[kState] == 0) {
    e->draw = effect_routine_id(fx31_kind_dispatch);
    e->flags = kEffectVisible;
    // The colour's alpha has to be saved before it is cleared, as it is the level the fades work
    // up to and down from.
    e->parameters[kBandFullAlpha] = alpha_of(e->colour);
    fx2::set_alpha(e, 0);
    set16(e, kCounter, 0);
    e->state[kState] = 1;
  }
  if (!fade_phases(e, e->parameters[kBandFullAlpha])) return fx2::kill(e);
  e->angle_y = fx31::facing_yaw(e);
}

void fx31_swirl_step(EffectInstance* e) {
  // No creator gives a swirl no rise frames: take one frame then.
  const int16_t frames = s16(e, kRiseFrames) > 0 ? s16(e, kRiseFrames) : int16_t(1);
  if (e->state[kState] == 0) {
    if (!particle_pool_create(e, kPoolType, kSwirlParticles)) return fx2::kill(e);
    // For a swirl, prev_position.y is the level the rise has reached, kept so that each frame can
    // work out its difference.
    e->prev_position.y = e->position.y;
    e->flags |= kEffectVisible;
    set16(e, kCounter, 0);
    const EffectFrameRecord* frame = effect_frame_list_find(e, kSwirlList);
    for (uint32_t i = 0; i < kSwirlParticles; ++i) {
      auto* p = reinterpret_cast<SwirlParticle*>(particle_alloc(pool(e)));
      if (p == nullptr) break;
      p->sprite.turned = 1;
      p->sprite.blend = e->blend;
      p->sprite.palette = e->palette;
      p->sprite.frame = emu::cptr<EffectFrameRecord>(emu::to_addr(frame));
      p->sprite.colour = kSwirlColour;
      p->sprite.scale = uint16_t(640 + Rand::bits(127));
      p->sprite.rotation = uint16_t(Rand::bits(kAngleBits));
      p->sprite.position = e->position;
      p->sprite.position.y = e->prev_position.y + 20.0f * Rand::r();
      p->radius_offset = 20.0f * Rand::r();
      p->state = 0;
      p->wait = uint8_t(Rand::bits(3));
      // The 64 particles each get their own 64-unit sector of the 4096-unit turn, the last ending
      // at 4032 + 63 = 4095.
      p->angle = uint16_t(64 * i + Rand::bits(63));
      // About three quarters of the size goes over the rise; the added 1 makes sure a particle
      // shrinks even when the division gives 0. A scale of 640 over 32 frames loses 16 a frame and
      // has 128 left at the end of the rise.
      p->size_loss = uint16_t(p->sprite.scale * 3 / 4 / frames + 1);
    }
    e->state[kState] = 1;
  }
  if (e->state[kState] == 1) {
    const int16_t c = int16_t(s16(e, kCounter) + 1);
    set16(e, kCounter, c);
    const float height = fx2::param_float(e, kRiseHeight);
    if (c < frames) {
      // A quarter turn of cosine makes the rise start slowly and speed up: halfway through the
      // frames k is about 0.29.
      const float k = 1.0f - calc_cos(c * 1024 / frames);
      const float level = e->position.y + height * k;
      // Particles add this difference to their own heights, which keeps their starting offsets
      // apart.
      e->velocity.y = level - e->prev_position.y;
      e->prev_position.y = level;
      // Velocity.z is the radius the particles turn at, not a motion. It starts near the base plus
      // the growth and closes in to the base as k nears 1.
      e->velocity.z =
          fx2::param_float(e, kBaseSpread) + fx2::param_float(e, kSpreadGrowth) * (1.0f - k);
    } else {
      e->prev_position.y = e->position.y + height;
      e->velocity.z = fx2::param_float(e, kBaseSpread);
      e->flags |= kEnding;
      e->state[kState] = 2;
    }
  } else if (e->state[kState] == 2) {
    // The last rise speed dies away by a tenth each frame, so the particles drift to a stop
    // instead of halting.
    e->velocity.y *= 0.9f;
  }
  step_particles(e, fx31_swirl_particle_step);
}

int32_t fx31_swirl_particle_step(ParticleEntry* entry) {
  auto* p = reinterpret_cast<SwirlParticle*>(entry);
  const EffectInstance* e = g_emitter;
  const int32_t a = alpha_of(p->sprite.colour);
  if (p->state == 0) {
    // Alpha climbs 2 a frame to a ceiling of 8, reached in four frames.
    if (a + 2 >= 8) {
      p->sprite.colour = with_alpha(p->sprite.colour, 8);
      p->state = 1;
    } else {
      p->sprite.colour = with_alpha(p->sprite.colour, a + 2);
    }
  }
  if (p->state <= 1) {
    // Taken from state 0 as well, so a particle still fading in when the rise ends goes straight
    // to its wait.
    if (e->flags & kEnding) p->state = 2;
  } else if (p->state == 2) {
    if (p->wait > 0)
      --p->wait;
    else
      p->state = 3;
  } else {
    // From 8 this leaves one frame at 4 before the particle is dropped.
    if (a <= 4) return 0;
    p->sprite.colour = with_alpha(p->sprite.colour, a - 4);
  }
  // A particle also ends by size, whatever its state; the check keeps the unsigned subtraction
  // below from wrapping.
  if (p->sprite.scale <= p->size_loss) return 0;
  p->sprite.scale = uint16_t(p->sprite.scale - p->size_loss);
  const float reach = e->velocity.z + p->radius_offset;
  p->sprite.position.x = e->position.x + calc_sin(p->angle) * reach;
  p->sprite.position.z = e->position.z + calc_cos(p->angle) * reach;
  p->sprite.position.y += e->velocity.y;
  return 1;
}
