#pragma once
// What area 0x102's event-effect controllers share: the event actors and their joints, the four
// spawners in the order the choreographies write them, the fast random table of the area
// scripts, the step rule of a choreography, and the area's description and colour tables.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "game/effect/effect_core.h"
#include "sdk/vu0_types.h"

struct ControllerState;
struct EffectDescription;
struct GameObject;

namespace a102 {

// ---- Actors: A-D are event actor slots 0-3.
enum ActorBit : uint8_t { kA = 1, kB = 2, kC = 4, kD = 8 };
GameObject* actor(uint32_t slot);
// Either object flag 0x08 or 0x10.
bool removing(const GameObject* object);
// Present and not being removed.
bool usable(const GameObject* object);
// Joint k's world position (the object's position for a model without that joint).
Vec4 joint_position(const GameObject* object, uint32_t k);
// Joint k's matrix applied to point p (w = 1); the object's position plus p without the joint.
Vec4 joint_point(const GameObject* object, uint32_t k, const Vec4& p);
// v (w = 0) turned by joint k's matrix; v itself without the joint.
Vec4 joint_rotation(const GameObject* object, uint32_t k, const Vec4& v);

// ---- An instance's parameter bytes, little-endian, read and written in place.
template <typename T>
T get(const EffectInstance* e, uint32_t at) {
  T v;
  std::memcpy(&v, e->parameters + at, sizeof v);
  return v;
}
template <typename T>
void put(EffectInstance* e, uint32_t at, T v) {
  std::memcpy(e->parameters + at, &v, sizeof v);
}

// ---- Vectors.
constexpr Vec4 point(float x, float y, float z) { return Vec4{x, y, z, 1.0f}; }
Vec4 sub(const Vec4& a, const Vec4& b);  // w 0
Vec4 scaled(const Vec4& v, float s);     // w 0
Vec4 unit(const Vec4& v);                // a zero vector stays zero

// ---- The random sources: the fast table on the second in-place word, and the game's generator.
float fast_fraction();
uint32_t fast_bits();  // one step of the second in-place word, bits 8 and up
uint32_t rnd();        // rand_int32

// ---- Spawners, in the argument order the choreographies use.
void streak(const Vec4& p, const Vec4& v, uint16_t n);
void spark(const Vec4& p, const Vec4* direction, uint8_t count, uint16_t flag);
void blade(GameObject* actor, uint8_t joint_a, uint8_t joint_b, uint16_t frames);
void burst(const Vec4& p);

// ---- The step rule of a controller.
inline constexpr uint16_t kNoFrame = 0xffff;  // runs on the call after the previous step
enum StepRule : uint8_t {
  kSkipEmpty = 0,     // an empty slot skips the step
  kWaitEmpty = 1,     // an empty slot holds it
  kThenNext = 2,      // the next step is tested in the same call
};
struct Actors {
  GameObject* slot[4];
};
struct Step {
  uint16_t frame;
  uint8_t actors;  // ActorBit mask
  uint8_t rule;
  void (*action)(const Actors& a);  // null: nothing but the wait
};
// Step 0 moves to 1 and tests it at once; each later step is tested once per call.
void run_steps(ControllerState* state, const Step* steps, size_t count);
template <size_t N>
void run_steps(ControllerState* state, const Step (&steps)[N]) {
  run_steps(state, steps, N);
}

// ---- The event state.
uint16_t event_frame();
bool skipped();  // event_progress 3

// ---- The area's tables (console copies, made once).
inline constexpr uint32_t kDescriptions = 39;
inline constexpr uint32_t kSecondList = 2;
// Entry n of the event description table, of the second list; null past the end.
const EffectDescription* description(uint32_t n);
const EffectDescription* second_description(uint32_t n);
inline constexpr uint32_t kColours = 32;
uint32_t spark_table_a();  // console addresses of 32 colours
uint32_t spark_table_b();
extern const uint32_t kWispColours[kColours];
inline constexpr uint32_t kWispRows = 3;
struct WispSize {
  uint16_t wisp, glow, trail;
};
extern const WispSize kWispSizes[kWispRows];
// The console addresses of the seven E102B light records, in order.
inline constexpr uint32_t kLightRecords = 7;
const uint32_t* light_records();

// ---- Own-update effects of the area.
void lightning_update(EffectInstance* effect);
void soul_update(EffectInstance* effect);
void spark_converge_update(EffectInstance* effect);
void wisp_update(EffectInstance* effect);
// A wisp at the point (moved by +-25 on each axis), owned by A.
void wisp_spawn(GameObject* owner, const Vec4& at);
// Two converging sparks at the point, flying toward A's joint 0.
void sparks_converge_spawn(GameObject* owner, const Vec4& at);

}  // namespace a102
