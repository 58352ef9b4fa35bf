// A character charged to level 3 with a blade weapon: the hand glow, sparks and drift, the weapon
// glow and sparks and the blade points and sparks of family 14, stepped by the effect update pass,
// in microseconds per update over 300 updates.
#include <benchmark/benchmark.h>

#include <cstring>
#include <new>

#include "base/heap.h"
#include "class/c_model.h"
#include "class/c_system.h"
#include "emu/memory/console_memory.h"
#include "fixtures/effect_data_builder.h"
#include "game/effect/effect_services.h"
#include "game/effect/fx14.h"
#include "game/flow/heap.h"
#include "game/object/game_object.h"
#include "game/player/character_block.h"
#include "game/player/character_records.h"
#include "game/state/fx14_world_link.h"

namespace {

// Builds one scene in emulated console memory, then times successive effect updates on it. setup
// clears that memory and the global managers, registers the effect data, poses a character and its
// weapon, and spawns the effects last, once everything they are given exists. The benchmark only
// steps what setup left behind, so each update starts from the state the previous one produced.
constexpr uint32_t kChunkBase = 0x100000;
constexpr uint32_t kHeapBase = 0x200000;
constexpr uint32_t kHeapBytes = 1u << 20;
constexpr uint32_t kJoints = 24;
constexpr int kUpdates = 300;

// Lives in console memory, because pose stores the arrays' console addresses in the models. The
// two objects are raw aligned bytes until setup constructs them in place.
struct Scene {
  alignas(16) uint8_t character[sizeof(CharacterObject)];
  alignas(16) uint8_t part[sizeof(PartObject)];
  Model body, weapon;
  Mat4 body_joints[kJoints], weapon_joints[kJoints];
  ModelPart body_parts[24], weapon_parts[4];
};

// Stacks the joints upwards without rotation: joint 3 of the weapon, with x = 50, lands at (50,
// 30, 0). part_count must not exceed the length of the parts array, which is also cleared here.
void pose(Model& m, Mat4* joints, ModelPart* parts, uint16_t part_count, float x) {
  for (uint32_t j = 0; j < kJoints; ++j) {
    joints[j] = Mat4{};
    joints[j].row[0] = Vec4{1, 0, 0, 0};
    joints[j].row[1] = Vec4{0, 1, 0, 0};
    joints[j].row[2] = Vec4{0, 0, 1, 0};
    joints[j].row[3] = Vec4{x, 10.0f * float(j), 0, 1};
  }
  // The clear has to precede the field writes below, or it would wipe them.
  std::memset(static_cast<void*>(&m), 0, sizeof m);
  m.joint_count = kJoints;
  m.world = emu::to_addr(joints);
  m.part_count = part_count;
  m.parts = emu::to_addr(parts);
  std::memset(static_cast<void*>(parts), 0, sizeof(ModelPart) * part_count);
}

bool setup() {
  emu::mem_clear_all();
  g_System = SystemObject{};
  g_System.resident_top = 0x1000000;
  g_EffectManager = EffectManager{};
  heap_init(game_heap(), emu::to_ptr<uint8_t>(kHeapBase), kHeapBytes);
  effect_register_families();
  effect_pool_build(256);
  std::vector<std::vector<fixture::EffectFrame>> lists(8);
  for (auto& l : lists) l = {{0, 2, false}, {1, 2, false}, {0, 2, true}};
  const auto blob = fixture::effect_blob(lists);
  std::memcpy(emu::to_ptr<uint8_t>(kChunkBase), blob.data(), blob.size());
  // Both banks are registered over the same bytes at kChunkBase, so one copy of the blob serves
  // them.
  for (uint8_t bank : {2, 5}) effect_register_data(kChunkBase, bank, 0, uint32_t(blob.size()));
  fx14_world_link_install();
  Scene* s = emu::console_static<Scene>(1);
  if (!s) return false;
  pose(s->body, s->body_joints, s->body_parts, 24, 0);
  pose(s->weapon, s->weapon_joints, s->weapon_parts, 4, 50);
  auto* c = new (s->character) CharacterObject();
  c->alive = 1;
  c->flags = kObjActive | kObjVisible;
  c->model = &s->body;
  auto* p = new (s->part) PartObject();
  p->alive = 1;
  p->class_id = 4;
  p->kind = 21;
  p->flags = kObjActive | kObjVisible;
  p->model = &s->weapon;
  // Hangs the weapon part on the character as its first child.
  c->children[0] = p;
  CharacterBlock* b = pl_block_of(c);
  b->weapon_type = 8;  // part kind 21: weapon and blade kinds on two rows
  b->charge_rank = 1;
  b->charge_time = 3000;  // level 3
  b->charge_flags = 0x3;
  for (int32_t kind : {0, 1}) fx14_spawn_on_character(kind, c, 3);
  fx14_spawn_player_pair_2(c);
  fx14_spawn_weapon_glow(p, c, 0xC0, 3, 18, 0);
  fx14_spawn_weapon_glow(p, c, 1, 3, 18, 0);
  return true;
}

void BM_ChargedWeaponUpdate(benchmark::State& state) {
  if (!setup()) {
    state.SkipWithError("scene");
    return;
  }
  // Set-up stays outside the timed loop.
  for (auto _ : state) {
    effect_frame_setup();
    effect_update_all(0);
  }
  // Counted after the last update, so the counter shows how many instances are still active at the
  // end, not how many were spawned.
  int live = 0;
  for (EffectInstance* e = g_EffectManager.active_head.get(); e; e = e->next.get()) ++live;
  state.counters["instances"] = live;
}
// The fixed count keeps runs comparable: effects change as they age, and a count chosen by the
// library would average over a different stretch of their life.
BENCHMARK(BM_ChargedWeaponUpdate)->Iterations(kUpdates)->Unit(benchmark::kMicrosecond);

}  // namespace
