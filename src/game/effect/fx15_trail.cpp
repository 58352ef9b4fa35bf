// The smoke trail of a debris piece: a pool of drifting puffs, one every second update while it
// follows its piece; it ends once its piece lets go and its last puff has faded.
#include <cstdint>

#include "game/effect/effect_frame_list.h"
#include "game/effect/fx15_common.h"
#include "game/effect/fx15_routines.h"

namespace {

using namespace fx15;

constexpr uint8_t kPoolType = 4;
constexpr uint16_t kPoolSize = 64;
constexpr uint32_t kParticleList = 4;
constexpr uint32_t kParticleColour = 0x00080A0B;
constexpr uint8_t kFadeStep = 3;

enum TrailState : uint8_t { kSetUp, kFollowing, kLetGo };

// Type-4 entries: the sprite, then its velocity in the family bytes; its life in the head's
// family word.
struct TrailParticle {
  SpriteParticle sprite;
  Vec4 velocity;
};
static_assert(sizeof(TrailParticle) == 64);

// The trail whose particles are being stepped, for the particle step to read its mark.
EffectInstance* g_current_trail = nullptr;

void emit(EffectInstance* e, ParticlePool* pool) {
  auto* p = reinterpret_cast<TrailParticle*>(particle_alloc(pool));
  if (!p) return;
  SpriteParticle& s = p->sprite;
  if (EffectFrameRecord* f = effect_frame_list_at(e, kParticleList)) {
    s.frame = f;
    s.head.family_byte = f->duration;
  }
  s.colour = kParticleColour | (32 + (rand_r(e) & 15)) << 24;
  s.scale = uint16_t(56 + (rand_r(e) & 15));
  s.rotation = uint16_t(rand_r(e) & 4095);
  s.turned = 1;
  s.blend = 1;
  const float dx = (rand_f(e) - 0.5f) * 4.0f;
  const float dz = (rand_f(e) - 0.5f) * 4.0f;
  s.position = Vec4{e->position.x + dx, e->position.y, e->position.z + dz, 1.0f};
  const Vec4& wind = g_EffectManager.base_velocity;
  const float w = 0.5f + 0.5f * rand_f(e);
  p->velocity = Vec4{wind.x * w, wind.y * w, wind.z * w, 0.0f};
  s.head.family_word = uint16_t(24 + (rand_r(e) & 15));
}

}  // namespace

int32_t fx15_trail_particle_step(ParticleEntry* entry) {
  auto* p = reinterpret_cast<TrailParticle*>(entry);
  SpriteParticle& s = p->sprite;
  uint16_t& life = s.head.family_word;
  if (life) {
    const bool marked = g_current_trail && (g_current_trail->flags & kEffectFamilyMark);
    life = marked ? 0 : uint16_t(life - 1);
  } else {
    const uint8_t a = uint8_t(s.colour >> 24);
    if (a <= kFadeStep) return 0;
    s.colour = (s.colour & 0x00ffffffu) | uint32_t(a - kFadeStep) << 24;
  }
  s.scale = uint16_t(s.scale + 2);
  s.position.x += p->velocity.x;
  s.position.y += p->velocity.y;
  s.position.z += p->velocity.z;
  const Vec4& a = g_EffectManager.base_acceleration;
  p->velocity.x += a.x;
  p->velocity.y += a.y;
  p->velocity.z += a.z;
  return 1;
}

void fx15_trail_step(EffectInstance* e) {
  TrailFields& f = fields<TrailFields>(e);
  if (EffectInstance* piece = f.piece.get()) {
    e->position = piece->position;
    // A piece whose frame list ran out was freed without letting go: it counts as gone.
    if ((piece->flags & kEffectFamilyMark) || !piece->update) f.piece = nullptr;
  }
  uint8_t& skip = sub_state(e);
  switch (e->state[0]) {
    case kSetUp:
      if (!f.piece || !particle_pool_create(e, kPoolType, kPoolSize)) {
        kill(e);
        return;
      }
      e->flags |= kEffectVisible;
      skip = uint8_t(rand_r(e) & 1);
      e->state[0] = kFollowing;
      break;
    case kFollowing:
      if (f.piece) {
        if (skip == 0) {
          emit(e, emu::to_ptr<ParticlePool>(e->buffer));
          skip = 1;
        } else {
          --skip;
        }
      } else {
        e->flags |= kEffectFamilyMark;
        e->state[0] = kLetGo;
      }
      break;
    default:
      break;
  }
  g_current_trail = e;
  const int32_t left = particle_pool_each(emu::to_ptr<ParticlePool>(e->buffer),
                                          fx15_trail_particle_step);
  g_current_trail = nullptr;
  if (left == 0 && (e->flags & kEffectFamilyMark)) kill(e);
}
