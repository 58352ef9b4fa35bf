// libFuzzer target over the orbs: an enemy of any kind with any drop counts, absorb joint, hit
// flags and model joint count (matrices placed right before a gap in the console address space),
// a player of any kind, stock, health and gauges, any difficulty and frame bits, through every
// spawner and the challenge marks, then thirty update passes with the enemy as the absorber. A
// row, bonus word or draw point past its table, or a joint past the model's matrices, faults
// under AddressSanitizer.
#include <cstdint>
#include <cstring>

#include "class/c_model.h"
#include "class/c_system.h"
#include "emu/memory/console_memory.h"
#include "fixtures/effect_data_builder.h"
#include "fuzz/fuzz_input.h"
#include "game/effect/effect_services.h"
#include "game/effect/fx06_world.h"
#include "game/flow/heap.h"
#include "game/flow/progress.h"

namespace {

// Turns the input into one scene followed by a stream of spawner calls, then runs the update
// passes on whatever the stream left behind. The effect code sees the scene through callbacks
// installed once; they read g_world at each call, so refilling g_world changes the scene without
// installing them again. Nothing is updated between the spawner calls.
constexpr uint32_t kDataEnd = emu::kMainStackBase + emu::kMainStackSize;
constexpr uint32_t kMatrixEnd = emu::kVu0Base + emu::kVu0Size;
constexpr uint32_t kHeapBase = 0x800000;
constexpr uint32_t kHeapBytes = 4u << 20;
constexpr uint32_t kResidentBase = kHeapBase + kHeapBytes;
constexpr uint32_t kModels = 0x1E00000;
// Serves as an identity: the spawners get this address as a pointer and object_of recognises it,
// while the enemy's fields come from g_world.
constexpr uint32_t kEnemy = 0x1E10000;
constexpr uint32_t kMaxJoints = 40;
constexpr int kPasses = 30;

struct World {
  Fx06Object enemy;
  uint8_t orbs[8];
  int32_t timer;
  Vec4 offset;
  uint8_t joint;
  Fx06Player player;
  int32_t challenge;
} g_world;

Model* enemy_model() { return emu::to_ptr<Model>(kModels); }
Model* player_model() { return emu::to_ptr<Model>(kModels + sizeof(Model)); }

bool object_of(GameObject* o, Fx06Object* out) {
  if (emu::to_addr(reinterpret_cast<uint8_t*>(o)) != kEnemy) return false;
  *out = g_world.enemy;
  // These pointers must be set after the copy above, which would overwrite them. They lead into
  // g_world, so a write through them lasts beyond the call, unlike a write to the copied fields.
  out->orbs = g_world.orbs;
  out->orb_timer = &g_world.timer;
  out->absorb_offset = &g_world.offset;
  out->absorb_joint = &g_world.joint;
  out->model = enemy_model();
  return true;
}

void register_banks() {
  // Ten copies of one two-frame list; the five banks below all share this single blob.
  const std::vector<uint8_t> blob =
      fixture::effect_blob(std::vector<std::vector<fixture::EffectFrame>>(
          10, {fixture::EffectFrame{0, 2}, fixture::EffectFrame{0, 1, true}}));
  const uint32_t at = kDataEnd - uint32_t(blob.size());
  std::memcpy(emu::to_ptr<uint8_t>(at), blob.data(), blob.size());
  for (uint8_t bank : {1, 2, 3, 24, 26}) effect_register_data(at, bank, 0, uint32_t(blob.size()));
}

// Joint matrices ending at a gap: the matrix after the last one cannot be read. The two models
// share them.
void pose(Model* m, uint32_t joints) {
  std::memset(static_cast<void*>(m), 0, sizeof(Model));
  if (joints == 0) return;
  // With three joints the array starts three matrices below the end, so world[2] finishes exactly
  // at kMatrixEnd and world[3] would lie in the gap.
  const uint32_t at = kMatrixEnd - joints * uint32_t(sizeof(Mat4));
  Mat4* world = emu::to_ptr<Mat4>(at);
  for (uint32_t j = 0; j < joints; ++j) {
    world[j] = Mat4{};
    world[j].row[0] = Vec4{1, 0, 0, 0};
    world[j].row[1] = Vec4{0, 1, 0, 0};
    world[j].row[2] = Vec4{0, 0, 1, 0};
    // Gives each joint its own place with no rotation: joint 5 sits at (5, 0, 15).
    world[j].row[3] = Vec4{float(j), 0, float(j) * 3, 1};
  }
  m->joint_count = uint16_t(joints);
  m->world = at;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The initialiser of a local static runs on the first input only, so anything that must start
  // afresh for each input has to be reset below it.
  static const bool once = [] {
    progress_init();
    Fx06World w;
    w.player = [](Fx06Player* out) {
      *out = g_world.player;
      out->model = player_model();
      return true;
    };
    w.object = object_of;
    w.challenge_number = [] { return g_world.challenge; };
    // Ignores the positions and wraps the angle to 0-2047, so the input's yaw alone steers the
    // result: -1 gives 2047.
    w.angle_diff = [](int32_t a, float, float, float, float) { return a & 0x7ff; };
    fx06_set_world(w);
    return true;
  }();
  (void)once;
  fuzz::Reader in{data, size};
  g_System = SystemObject{};
  heap_init(game_heap(), emu::to_ptr<uint8_t>(kHeapBase), kHeapBytes);
  // Has to follow the reset of g_System, which would wipe it.
  g_System.resident_top = kResidentBase;
  g_EffectManager = EffectManager{};
  effect_register_families();
  effect_pool_count_clear();
  effect_area_start();
  register_banks();
  const uint32_t joints = uint32_t(in.take(1)) % (kMaxJoints + 1);
  pose(enemy_model(), joints);
  // Rewrites the same matrices with the same values; this is harmless because both models are
  // given the same joint count.
  pose(player_model(), joints);
  g_world = World{};
  Fx06Object& e = g_world.enemy;
  e.cls = uint8_t(in.take(1) % 6);
  e.kind = uint8_t(in.take(1));
  e.hit_flags = uint32_t(in.take(4));
  e.kind_flags = uint32_t(in.take(2));
  // The cast to int16_t keeps the sign, so 0xFFFF becomes -1 and negative health is covered too.
  e.hp = int32_t(int16_t(in.take(2)));
  e.yaw = int16_t(in.take(2));
  for (uint8_t& n : g_world.orbs) n = uint8_t(in.take(1));
  g_world.joint = uint8_t(in.take(1));
  g_world.offset = Vec4{1, 2, 3, 1};
  Fx06Player& p = g_world.player;
  p.kind = uint8_t(in.take(1));
  p.stock = uint8_t(in.take(1));
  p.hp = int32_t(int16_t(in.take(2)));
  p.hp_max = int32_t(int16_t(in.take(2)));
  p.gauge_max = int32_t(int16_t(in.take(2)));
  p.gauge_need = int32_t(int16_t(in.take(2)));
  p.flags = uint32_t(in.take(1));
  // Points the player's lock at the one address object_of accepts.
  p.lock_target = kEnemy;
  game_difficulty = uint8_t(in.take(1));
  g_world.challenge = int32_t(in.take(1) % 20);
  GameObject* enemy = reinterpret_cast<GameObject*>(emu::to_ptr<uint8_t>(kEnemy));
  const Vec4 at{0, 10, 0, 1};
  while (!in.empty()) {
    const uint8_t op = uint8_t(in.take(1)), arg = uint8_t(in.take(1));
    // One byte lands in bits 16-23 and two more bits in 24-25, replacing the previous operation's
    // conditions.
    g_EffectManager.conditions = uint32_t(in.take(1)) << 16 | uint32_t(in.take(1) & 3) << 24;
    switch (op % 12) {
      case 0:
        fx06_feet_setup(enemy);
        break;
      case 1:
        fx06_spawn_feet(enemy);
        break;
      case 2:
        fx06_spawn_three(enemy);
        break;
      case 3:
        fx06_spawn_random(enemy);
        break;
      case 4:
        fx06_spawn_kind_joint(enemy, arg);
        break;
      case 5:
        fx06_spawn_object(enemy, at, arg);
        break;
      case 6:
        // p refers to g_world.player, so the callback reports this value until another operation
        // of this kind changes it.
        p.drawing = arg & 1;
        fx06_spawn_enemy_step(enemy);
        break;
      case 7:
        fx06_spawn(at, arg, uint16_t(arg * 3));
        break;
      case 8:
        fx06_spawn_hit(at, arg, uint16_t(arg));
        break;
      case 9:
        fx06_spawn_variant(at, arg & 1, 100);
        break;
      case 10:
        fx06_challenge_mark_00(enemy);
        fx06_challenge_mark_05_0a(enemy);
        break;
      default:
        fx06_spawn_player_pair(nullptr);
        break;
    }
  }
  g_EffectManager.work.accumulator = kEnemy;
  for (int i = 0; i < kPasses; ++i) {
    // Switches every five passes: off for 0-4, on for 5-9, and so on, ending with it on for 25-29.
    g_world.player.drawing = (i / 5) & 1;
    g_EffectManager.work.level = uint8_t(i % 6);
    // Drops the conditions left by the last operation, then raises bit 16 for pass 25 alone,
    // leaving four passes after it with the bit clear.
    g_EffectManager.conditions = i == 25 ? 0x10000 : 0;
    effect_update_all(0);
  }
  return 0;
}
