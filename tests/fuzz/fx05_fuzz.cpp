// libFuzzer target over the hit effects' use of a struck object's joints: records of an attack
// word, a struck kind, a joint count (1-63) and the two default joints, each handed to the hit
// spawner and followed by twenty update passes. The struck model's joint matrices end where the
// console address space has a gap, so any read past its last joint faults.
#include <cstdint>
#include <cstring>

#include "base/heap.h"
#include "class/c_model.h"
#include "class/c_system.h"
#include "emu/memory/console_memory.h"
#include "fixtures/effect_data_builder.h"
#include "fuzz/fuzz_input.h"
#include "game/effect/effect_services.h"
#include "game/effect/fx05_world.h"
#include "game/flow/heap.h"
#include "game/stage/area_state.h"

namespace {

constexpr uint32_t kDataEnd = emu::kMainStackBase + emu::kMainStackSize;
constexpr uint32_t kResidentBase = 0x1000000;
constexpr uint32_t kStruck = 0x200000;  // the struck object's address: only its view is read
constexpr uint32_t kModel = 0x210000;
constexpr uint32_t kBlobs = 0x220000;
constexpr uint32_t kHeap = 0x300000;  // the game heap: particle pools, trails and rings
constexpr uint32_t kHeapBytes = 0x80000;
constexpr int kMaxRecords = 4;
constexpr int kPasses = 20;
constexpr uint32_t kMaxJoints = 63;

Fx05Object g_struck;

bool struck_view(uint32_t object, Fx05Object* out) {
  if (object != kStruck) return false;
  *out = g_struck;
  return true;
}

void register_data() {
  const std::vector<fixture::EffectFrame> list = {{0, 30}, {0, 0}};
  const auto blob = fixture::effect_blob(std::vector(24, list));
  uint32_t at = kBlobs;
  for (uint8_t bank : {0, 2, 5, 25}) {
    std::memcpy(emu::to_ptr<uint8_t>(at), blob.data(), blob.size());
    effect_register_data(at, bank, 0, uint32_t(blob.size()));
    at += (uint32_t(blob.size()) + 15) & ~15u;
  }
}

Model* struck_model(uint32_t joints) {
  Model* m = emu::to_ptr<Model>(kModel);
  *m = Model{};
  const uint32_t world = kDataEnd - joints * sizeof(Mat4);
  Mat4* w = emu::to_ptr<Mat4>(world);
  for (uint32_t j = 0; j < joints; ++j) {
    w[j] = Mat4{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {100, 50 + 5.0f * j, 100, 1}}};
  }
  m->root = w[0];
  m->joint_count = uint16_t(joints);
  m->world = world;
  return m;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Reader in{data, size};
  g_System = SystemObject{};
  g_System.resident_top = kResidentBase;
  g_EffectManager = EffectManager{};
  g_AreaState = AreaState{};
  heap_init(game_heap(), emu::to_ptr<uint8_t>(kHeap), kHeapBytes);
  effect_register_families();
  effect_pool_count_clear();
  effect_area_start();
  register_data();
  Fx05World world;
  world.object = struck_view;
  fx05_set_world(world);
  for (int r = 0; r < kMaxRecords && !in.empty(); ++r) {
    const uint32_t word = uint32_t(in.take(4));
    g_struck = Fx05Object{};
    g_struck.cls = 2;
    g_struck.kind = uint8_t(in.take(1));
    const uint32_t joints = uint32_t(in.take(1)) % kMaxJoints + 1;
    g_struck.hit_joint_main = uint8_t(in.take(1));
    g_struck.hit_joint_alt = uint8_t(in.take(1));
    g_struck.position = Vec4{100, 0, 100, 1};
    g_struck.prev_position = g_struck.position;
    g_struck.model = struck_model(joints);
    fx05_spawn_on_hit(reinterpret_cast<GameObject*>(emu::to_ptr<uint8_t>(kStruck)), nullptr, word);
    for (int i = 0; i < kPasses; ++i) effect_update_all(0);
  }
  fx05_set_world(Fx05World{});
  fuzz::zero_console(kDataEnd - kMaxJoints * sizeof(Mat4), kDataEnd);
  return 0;
}
