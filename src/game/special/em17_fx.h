#pragma once
// em17's two effect sets: instances of the effect pool made with family byte 0xff, whose update is
// one of the two dispatchers below; the dispatcher switches on the id's kind byte. The spawners
// are the entry points em17, em18, the area scripts of 0x70B and 0x911 and the weapon's shards
// call. Each kind keeps its own fields in the instance's 32 parameter bytes (the records below).
#include <cstdint>
#include <new>

#include "game/effect/effect_core.h"
#include "sdk/vu0_types.h"

struct GameObject;

// The id's kind byte and the two sets' category words.
inline constexpr uint32_t em17fx_id(uint8_t bank, uint8_t kind) {
  return uint32_t(bank) | 0xffu << 16 | uint32_t(kind) << 24;
}
inline constexpr uint8_t em17fx_kind(uint32_t id) { return uint8_t(id >> 24); }
inline constexpr uint32_t kEm17FxCategory = 0x40000;
inline constexpr uint32_t kEm17FxEventCategory = 0x2;
inline constexpr uint32_t kEm17FxB37Category = 0x40400;
// 2 while an event plays, else the plain category.
uint32_t em17fx_event_category();

// The instance's state bytes as the behaviours name them.
inline uint8_t& em17fx_phase(EffectInstance* e) { return e->state[0]; }
inline uint8_t& em17fx_sub(EffectInstance* e) { return e->state[1]; }
inline uint8_t& em17fx_count(EffectInstance* e) { return e->state[2]; }
inline uint8_t& em17fx_variant(EffectInstance* e) { return e->state[3]; }

// A kind's parameter record over the instance's parameter bytes (16-aligned in the record).
template <class P>
P* em17fx_params(EffectInstance* e) {
  static_assert(sizeof(P) <= sizeof(EffectInstance::parameters));
  return std::launder(reinterpret_cast<P*>(e->parameters));
}

// ---- The nine-kind set (emitters) ----

struct Em17FxEmitterParams {
  uint32_t desc;  // console address of the emitter's description
  int16_t wait;
  int16_t interval;
  uint8_t colour_cursor[8];
  uint16_t emitted;
  uint8_t keep_position;  // 1: the set-up keeps the position the spawner gave
};
static_assert(sizeof(Em17FxEmitterParams) == 20);

// ---- The forty-kind set ----

struct Em17FxB0Params {
  int16_t timer, tick;
  uint8_t mode;
};
struct Em17FxB2Params {
  int16_t timer;
  float floor_y;
  uint8_t mode;
};
struct Em17FxTimerParams {  // kinds 3, 16, 17, 18, 23 and 24
  int16_t timer;
};
struct Em17FxB5Params {
  int16_t timer;
  float dist;
  uint8_t mode;
};
struct Em17FxB7Params {
  int16_t timer;
  float dist;
  uint8_t sel, mode;
};
struct Em17FxB9Params {
  int16_t pulse;
  uint8_t sel;
};
struct Em17FxB10Params {
  uint8_t sel;  // the bolt's index
};
struct Em17FxB12Params {
  int16_t timer, pulse;
  int16_t aim[2];
  float dist;
  uint8_t sel, mode, group;
  Vec4 goal;
};
struct Em17FxB13Params {
  int16_t timer, hop;
  uint8_t sel;
};
struct Em17FxB15Params {
  int16_t timer;
  uint8_t sel;
};
struct Em17FxDebrisParams {  // kinds 19 and 22
  int16_t timer;
  uint8_t sel;
  float gravity;
};
struct Em17FxB20Params {
  uint8_t fade;
};
struct Em17FxB21Params {
  int16_t timer, grow;
  float accel;
};
struct Em17FxB27Params {
  uint8_t sel;
};
struct Em17FxB28Params {
  float floor_y, gravity;
};
struct Em17FxB29Params {
  int16_t timer;
  float accel;
};
struct Em17FxB30Params {
  int16_t timer;
  uint8_t sel;
  float accel;
};
struct Em17FxB36Params {
  uint8_t life, cursor;
  uint16_t restart;
};
struct Em17FxB37Params {
  uint8_t cursor;
};
struct Em17FxB39Params {
  uint8_t life;
  uint16_t radius;
  uint8_t fade_step;
  uint32_t code;
};
static_assert(sizeof(Em17FxB12Params) == 32 && sizeof(Em17FxB39Params) == 12);
// Every record fits the instance's 32 parameter bytes.
template <class... P>
inline constexpr bool kEm17FxParamsFit = ((sizeof(P) <= 32) && ...);
static_assert(kEm17FxParamsFit<Em17FxEmitterParams, Em17FxB0Params, Em17FxB2Params,
                               Em17FxTimerParams, Em17FxB5Params, Em17FxB7Params, Em17FxB9Params,
                               Em17FxB10Params, Em17FxB12Params, Em17FxB13Params, Em17FxB15Params,
                               Em17FxDebrisParams, Em17FxB20Params, Em17FxB21Params,
                               Em17FxB27Params, Em17FxB28Params, Em17FxB29Params, Em17FxB30Params,
                               Em17FxB36Params, Em17FxB37Params, Em17FxB39Params>);

// ---- Dispatch ----

// The forty-kind set's update and the nine-kind set's.
void em17fx_update_b(EffectInstance* e);
void em17fx_update_a(EffectInstance* e);

// ---- Spawners (a point is four floats) ----

void em17fx_spawn_a1(GameObject* owner);
void em17fx_spawn_a2(GameObject* object);
void em17fx_spawn_a3(GameObject* owner);
void em17fx_spawn_a3_plain(GameObject* owner);
void em17fx_spawn_a4_grid();
void em17fx_spawn_a5(GameObject* owner, const Vec4& point);
void em17fx_spawn_a6(GameObject* object);
void em17fx_spawn_a7(GameObject* owner);
void em17fx_spawn_b0(GameObject* owner, uint8_t mode);
void em17fx_spawn_b5(GameObject* owner, uint8_t mode, float dist);
void em17fx_spawn_b15(GameObject* owner, const Vec4& point);
void em17fx_spawn_b18(GameObject* owner, const Vec4& point, uint8_t sel);
void em17fx_spawn_b19(GameObject* owner, const Vec4& point, const Vec4& target);
void em17fx_spawn_b21(const Vec4& point);
void em17fx_spawn_b22(GameObject* owner, const Vec4& point, uint8_t sel);
void em17fx_spawn_b23(GameObject* owner);
void em17fx_spawn_b28(GameObject* owner, const Vec4& point, uint8_t n);
void em17fx_spawn_b30(const Vec4& point, uint8_t sel);
void em17fx_spawn_b36(GameObject* owner);
void em17fx_spawn_b37(GameObject* owner);

// Used by the set's own kinds and by em17.
void em17fx_spawn_limb_glows(GameObject* object);
void em17fx_spawn_b3_timed(GameObject* object, int32_t frame);
void em17fx_spawn_b16(GameObject* object, const Vec4& point);
void em17fx_spawn_b29(const Vec4& point, uint8_t delay_base);

// ---- What every behaviour tests first ----

// The owner object is being removed (obj_flags 0x8 or 0x10).
bool em17fx_owner_gone(const EffectInstance* e);
// In areas 0x70B and 0x911 the effects that follow the rule end once flag 3073 is set.
bool em17fx_area_ended();
// One step of the in-place generator's word A: the stepped word, and u its table value.
uint32_t em17fx_step();
float em17fx_u();
