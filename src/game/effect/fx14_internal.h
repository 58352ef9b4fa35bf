#pragma once
// What family 14's files share: the parameter block, the particle slots, the conventions every
// kind follows (owner check, visibility, end modes, random numbers) and the particle steps.
#include <cstdint>
#include <cstring>

#include "base/calc.h"
#include "base/rand.h"
#include "class/c_model.h"
#include "game/effect/effect_core.h"
#include "game/effect/effect_services.h"
#include "game/effect/fx14_tables.h"
#include "game/effect/fx14_world.h"
#include "game/effect/particle_pool.h"
#include "sdk/vu0_math.h"
#include "sdk/vu0_types.h"

namespace fx14 {

// The family's parameters, in the instance's parameter bytes.
struct Params {
  uint8_t end_mode;
  uint8_t level;
  uint8_t joint;
  uint8_t row;
  uint8_t part_index;
  uint8_t set_row;  // 255 when made from a charge level
  uint8_t options;  // 0x40 level-up burst, 0x80 also the blade kinds
  uint8_t chain_length;
  uint16_t point_count;
  int16_t counter;
  uint8_t end_counter;
  int8_t alpha_step;
  int16_t scale_step;
  uint32_t ramp;         // console address of 32 RGB words, or 0
  uint32_t second_ramp;  // console address, or 0
  uint8_t frame_list;
  uint8_t spare;
  uint8_t ramp_index;
  uint8_t ramp_length;
  uint8_t pad[4];
};
static_assert(sizeof(Params) == sizeof(EffectInstance::parameters));

// The owner and the weapon part; GameObject's layout lives a layer up.
inline GameObject* owner_of(const EffectInstance* e) {
  return reinterpret_cast<GameObject*>(emu::to_ptr<uint8_t>(e->owner.addr));
}
inline GameObject* part_of(const EffectInstance* e) {
  return reinterpret_cast<GameObject*>(emu::to_ptr<uint8_t>(e->owner2.addr));
}

inline Params& params(EffectInstance* e) { return *reinterpret_cast<Params*>(e->parameters); }

inline constexpr uint8_t kSetRowNone = 255;
inline constexpr uint8_t kOptionBurst = 0x40;
inline constexpr uint8_t kOptionBlade = 0x80;
inline constexpr uint32_t kNoJointCode = 0xffffffff;

// A sprite particle (pool types 4-6) as the family uses its slots; `local` exists in types 4
// and 5 only, `acceleration` in type 5 only.
struct Particle {
  uint16_t prev, next, index;
  uint8_t first;   // state, mark, joint-list index, line row, fade-in step (glow follow)
  int8_t second;   // growth, alpha step, fade-out step (glow follow)
  uint8_t third;   // fade-in step; spin control
  uint8_t fourth;  // fade-out step; spin angle
  uint8_t max_alpha;
  uint8_t ramp_index;
  uint16_t word_low;  // the 32-bit word's low half: hold count, pulse angle
  uint8_t flying;     // flecks only: the word's third byte
  uint8_t word_top;
  uint8_t turned;
  uint8_t frames_left;
  uint8_t blend;
  uint8_t palette;
  emu::cptr<EffectFrameRecord> frame;
  uint32_t colour;
  uint16_t scale;
  uint16_t rotation;
  Vec4 position;
  Vec4 local;  // local offset or velocity
  Vec4 acceleration;

  uint32_t word() const {
    uint32_t w;
    std::memcpy(&w, &word_low, 4);
    return w;
  }
  void set_word(uint32_t w) { std::memcpy(&word_low, &w, 4); }
  float t() const {
    float f;
    std::memcpy(&f, &word_low, 4);
    return f;
  }
  void set_t(float f) { std::memcpy(&word_low, &f, 4); }
  int16_t scale_step() const {
    int16_t s;
    std::memcpy(&s, &third, 2);
    return s;
  }
  void set_scale_step(int16_t s) { std::memcpy(&third, &s, 2); }
  uint8_t alpha() const { return uint8_t(colour >> 24); }
  void set_alpha(uint32_t a) { colour = (colour & 0xffffff) | (a & 0xff) << 24; }
  void set_rgb(uint32_t rgb) { colour = (colour & 0xff000000) | (rgb & 0xffffff); }
};
static_assert(offsetof(Particle, turned) == offsetof(SpriteParticle, turned));
static_assert(offsetof(Particle, frame) == offsetof(SpriteParticle, frame));
static_assert(offsetof(Particle, position) == offsetof(SpriteParticle, position));
static_assert(offsetof(Particle, local) == sizeof(SpriteParticle));

// A three-point streak (pool type 1) of kind 24: alpha in the life byte.
struct Streak {
  uint16_t prev, next, index;
  uint8_t life;
  uint8_t pad;
  float t;
  float speed;
  Vec4 start;
  Vec4 point[3];
};
static_assert(sizeof(Streak) == 80);

// ---- Conventions ----

inline ParticlePool* pool(EffectInstance* e) { return emu::to_ptr<ParticlePool>(e->buffer); }
// Null when the pool is full or missing.
Particle* alloc(EffectInstance* e);
bool pool_create(EffectInstance* e, uint8_t type, uint16_t count);

// The instance being stepped: valid during one step call.
EffectInstance* current();
// Steps the pool with the routine while the instance is current; the particles kept.
int32_t each(EffectInstance* e, ParticleRoutine routine);

inline void kill(EffectInstance* e) { e->flags |= kEffectKillAfter; }
inline bool ending(const EffectInstance* e) { return (e->flags & kEffectFamilyMark) != 0; }
void start_end(EffectInstance* e);
// Sets the kill flag when the pool is empty and the instance ends.
void end_when_empty(EffectInstance* e, int32_t kept);

bool removing(const GameObject* o);
// Kills the instance and answers false when the owner (or the weapon part) is being removed.
bool owner_check(EffectInstance* e, bool with_part);
// Flag 1 from the owner's (and the weapon's) shown state.
void visibility(EffectInstance* e, bool weapon);
bool shown(const GameObject* o);

Fx14CharacterView character(GameObject* o);
Model* model_of(const GameObject* o);
uint8_t kind_of(const GameObject* o);
// Console address of joint j's world matrix of the object's model; 0 when it has none.
uint32_t joint_matrix(const GameObject* o, uint32_t joint);
// The matrix at a console address applied to a point (w = 1); the point itself without one.
Vec4 apply(uint32_t matrix, const Vec4& point);
Vec4 joint_position(const GameObject* o, uint32_t joint);

// End modes 0 (counter), 1 (charge level; the successor routine is called with the new level
// when it is not 0) and 2 (special mode, then 10 frames).
using Successor = void (*)(EffectInstance* e, int32_t level);
void end_modes(EffectInstance* e, Successor successor);

// Random numbers: r from the fraction table, random & m from the word's bits 8 and up. The
// second word serves the hand emitters while an event runs.
struct Random {
  uint32_t* word;
  float r();
  uint32_t bits(uint32_t mask);
  uint32_t value();  // the stepped word >> 8
};
Random rng();
Random random_for(const EffectInstance* e);  // fast_rand_b when the category has bit 0x2

// Frame cursors: record n of frame list `list` of the instance's effect data (list 0's first
// record when the data has no such list or record).
uint32_t frame_at(const EffectInstance* e, uint32_t list, uint32_t record);
void set_frame(const EffectInstance* e, Particle* p, uint32_t list, uint32_t record);
void set_instance_frame(EffectInstance* e, uint32_t list);
// One step of the particle's own frame cursor; false when its list ended.
bool frame_step(const EffectInstance* e, Particle* p);

// A sprite particle with the common fields.
void sprite(Particle* p, const EffectInstance* e, uint32_t list, uint32_t record, uint32_t colour,
            uint16_t scale, uint16_t rotation, bool turned);

// The rising spark of kinds 1, 5 and 7 at a point (jittered by up to 4 per axis): scale
// (random & 15) + base, the given growth, fade in by 8 to (random & 7) | 0x38, hold 8 or 9,
// fade out by 2.
void rising_spark(Particle* p, const EffectInstance* e, Random& rnd, const Vec4& at,
                  uint16_t base_scale, int8_t growth);

void hand_select(EffectInstance* e);
EffectInstance* create(EffectId id, uint32_t category, GameObject* owner);
void play(uint32_t sound, const Vec4& at);
// 0x2 while an event runs (bit 0x40000000 of state word A).
uint32_t event_bit();

// ---- Particle steps ----
int32_t glow_follow_step(ParticleEntry* entry);
int32_t spark_step(ParticleEntry* entry);
int32_t drift_step(ParticleEntry* entry);
int32_t joint_glow_step(ParticleEntry* entry);
int32_t joint_spark_step(ParticleEntry* entry);
int32_t chain_step(ParticleEntry* entry);
int32_t fleck_step(ParticleEntry* entry);
int32_t swing_spark_step(ParticleEntry* entry);
int32_t gather_step(ParticleEntry* entry);
int32_t blade_point_step(ParticleEntry* entry);
// The three lines of kind 12 for chain_step: points 0-3.
extern Vec4 g_line_points[4];

// ---- Kinds ----
void hand_glow(EffectInstance* e);
void hand_sparks(EffectInstance* e);
void hand_drift(EffectInstance* e);
void flash(EffectInstance* e);
void weapon_glow(EffectInstance* e);
void weapon_sparks(EffectInstance* e);
void blade_glow(EffectInstance* e);
void blade_sparks(EffectInstance* e);
void body_burst(EffectInstance* e);
void body_aura(EffectInstance* e);
void body_glow(EffectInstance* e);
void chain_glow(EffectInstance* e);
void rising_sparks(EffectInstance* e);
void impact_flash(EffectInstance* e);
void rising_trail(EffectInstance* e);
void shock_flash(EffectInstance* e);
void weapon_glow_hidden(EffectInstance* e);
void weapon_flecks(EffectInstance* e);
void swing_sparks(EffectInstance* e);
void body_tint(EffectInstance* e);
void weapon_burst(EffectInstance* e);
void gather(EffectInstance* e);
void body_pulse(EffectInstance* e);

// The level-up burst of kinds 4 and 17 at the row's tip.
void level_up_burst(EffectInstance* e, const WeaponRow& row);

}  // namespace fx14

void fx14_draw_spin_sprites(EffectInstance* effect);
