// One frame of em1d's body glow with its 700-particle pool full (a burst frame: the burst and
// sparkles find no room, every particle follows its point or moves) and of its ground effect
// with its 256 full (a dust and ring frame); in microseconds per frame.
#include <benchmark/benchmark.h>

#include <cstring>
#include <new>
#include <vector>

#include "../support/effect_world.h"
#include "class/c_model.h"
#include "emu/memory/console_memory.h"
#include "fixtures/effect_data_builder.h"
#include "game/effect/effect_services.h"
#include "game/effect/joint_position.h"
#include "game/object/game_object.h"
#include "game/special/em1d_fx.h"
#include "game/special/em1d_fx_internal.h"

namespace {

constexpr uint32_t kChunkBase = 0x100000;
constexpr uint32_t kObjectBase = 0x180000;
constexpr uint32_t kJoints = 39;
constexpr float kFeet = 10200.0f;

uint32_t g_cursor = kObjectBase;
uint8_t* carve(uint32_t bytes) {
  uint8_t* p = emu::to_ptr<uint8_t>(g_cursor);
  std::memset(p, 0, bytes);
  g_cursor += (bytes + 15) & ~15u;
  return p;
}

bool read_joints(const GameObject* o, JointObjectView* out) {
  *out = JointObjectView{};
  out->model = o->model.get();
  out->position = o->position;
  return true;
}

// An em1d-like body: joint j at (11800 + 4j, feet + 6j, 11800 + 2j), joint point j on joint j.
ActorObject* body() {
  auto* o = new (carve(sizeof(CharacterObject))) CharacterObject();
  auto* m = new (carve(sizeof(Model))) Model();
  auto* mats = reinterpret_cast<Mat4*>(carve(sizeof(Mat4) * kJoints));
  for (uint32_t j = 0; j < kJoints; ++j) {
    mats[j].row[0] = Vec4{1, 0, 0, 0};
    mats[j].row[1] = Vec4{0, 1, 0, 0};
    mats[j].row[2] = Vec4{0, 0, 1, 0};
    mats[j].row[3] = Vec4{11800 + 4.0f * j, kFeet + 6.0f * j, 11800 + 2.0f * j, 1};
  }
  m->joint_count = kJoints;
  m->world = emu::to_addr(mats);
  o->class_id = 2;
  o->alive = 1;
  o->flags = kObjActive | kObjVisible;
  o->model = m;
  o->position = Vec4{11800, kFeet, 11800, 1};
  auto* words = reinterpret_cast<uint32_t*>(carve(4 * kJoints));
  auto* list = carve(kJoints + 1);
  for (uint32_t j = 0; j < kJoints; ++j) {
    words[j] = 1u << 16 | 0x8000 | j;
    list[j] = uint8_t(j);
  }
  list[kJoints] = 0x80;
  auto* lists = reinterpret_cast<uint32_t*>(carve(16));
  for (int k = 0; k < 4; ++k) lists[k] = emu::to_addr(list);
  o->effect_params[0] = uint8_t(kJoints);
  o->effect_data[0] = emu::cptr<uint8_t>(emu::to_addr(words));
  o->effect_data[1] = emu::cptr<uint8_t>(emu::to_addr(lists));
  return o;
}

ActorObject* setup() {
  if (!bench::effect_world(0x100)) return nullptr;
  // Every list loops, so no particle runs out while the frames are timed.
  const std::vector<fixture::EffectFrame> list = {{0, 3}, {0, 1, true}};
  const auto blob = fixture::effect_blob(std::vector(6, list));
  std::memcpy(emu::to_ptr<uint8_t>(kChunkBase), blob.data(), blob.size());
  // The pool build drops the area's banks: bank 26 comes after it.
  effect_pool_build(64);
  effect_register_data(kChunkBase, 26, 1, uint32_t(blob.size()));
  joint_position_set_reader(read_joints);
  g_cursor = kObjectBase;
  return body();
}

// The instance of that type after its glow has risen, its pool then filled with drifting
// sparks.
EffectInstance* full(ActorObject* owner, uint8_t type, uint8_t kind, uint32_t signals) {
  em1dfx_create(owner, type);
  EffectInstance* e = nullptr;
  for (EffectInstance* a = g_EffectManager.active_head.get(); a; a = a->next.get())
    if (uint8_t(a->id >> 24) == kind) e = a;
  if (e == nullptr) return nullptr;
  for (int f = 0; f < 10; ++f) {
    owner->frame_flags = signals;
    effect_update_all(0);
  }
  while (em1dfx::Particle* p = em1dfx::take(e)) {
    em1dfx::particle_frames(e, p, 1, 0);
    p->colour = 0x40000000;
    p->pos = owner->position;
    p->vel = Vec4{0.5f, 0.2f, -0.5f, 0};
    p->acc = Vec4{0.01f, 0.01f, -0.01f, 0};
    p->mode = em1dfx::kModeGrow | em1dfx::kModeMove;
    p->hue = 0;
    p->joint_word = 1;
  }
  return e;
}

void run(benchmark::State& state, uint8_t type, uint8_t kind, uint32_t signals) {
  ActorObject* owner = setup();
  EffectInstance* e = owner ? full(owner, type, kind, signals) : nullptr;
  if (e == nullptr) {
    state.SkipWithError("no instance");
    return;
  }
  for (auto _ : state) {
    owner->frame_flags = signals;
    effect_update_all(0);
  }
  if (em1dfx::take(e) != nullptr) state.SkipWithError("the pool did not stay full");
}

void BM_Em1dBodyGlowFull(benchmark::State& state) { run(state, 6, 16, 0x180); }
void BM_Em1dGroundFull(benchmark::State& state) { run(state, 5, 12, 0x70); }
BENCHMARK(BM_Em1dBodyGlowFull)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Em1dGroundFull)->Unit(benchmark::kMicrosecond);

}  // namespace
