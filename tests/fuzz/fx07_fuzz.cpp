// libFuzzer target over family 7: any row, count, joint-and-mode, member value, dispatch index and
// type through the spawners, with a part model of any joint count (0-40 matrices placed right
// before a gap in the console address space), any player and carrier flags, and ten update
// passes. A row past the tables or a joint past the model's matrices faults under
// AddressSanitizer.
#include <cstdint>
#include <cstring>

#include "class/c_model.h"
#include "class/c_system.h"
#include "emu/memory/console_memory.h"
#include "fixtures/effect_data_builder.h"
#include "fuzz/fuzz_input.h"
#include "game/effect/effect_services.h"
#include "game/effect/fx07_world.h"
#include "game/flow/heap.h"
#include "game/flow/progress.h"

namespace {

// Runs spawner calls picked by the input on a part and the carrier that owns it, then updates the
// resulting effects. Both objects are bare addresses that part_of and carrier_of translate into
// views built from g_world. Kinds and joint count are fixed for an input, whereas trail state and
// flags are redrawn after each call, so they act on the next call, and the last ones drawn are
// what the update passes start with.
constexpr uint32_t kDataEnd = emu::kMainStackBase + emu::kMainStackSize;
constexpr uint32_t kMatrixEnd = emu::kVu0Base + emu::kVu0Size;
constexpr uint32_t kHeapBase = 0x800000;
constexpr uint32_t kHeapBytes = 4u << 20;
constexpr uint32_t kResidentBase = kHeapBase + kHeapBytes;
// The two models and the sixteen points must fit in the 0x10000 bytes below kPart.
constexpr uint32_t kObjects = 0x1E00000;  // part model, carrier model, trail points
constexpr uint32_t kPart = 0x1E10000, kCarrier = 0x1E10100;
constexpr uint32_t kMaxJoints = 40;
constexpr int kPasses = 10;

struct World {
  uint8_t part_kind, carrier_class, carrier_kind, weapon_type;
  uint8_t trail_state, trail_mask, effect_flags;
  uint32_t frame_flags;
  uint32_t flags_hi, player_flags;
  bool points;
} g_world;

Model* part_model() { return emu::to_ptr<Model>(kObjects); }
Model* carrier_model() { return emu::to_ptr<Model>(kObjects + sizeof(Model)); }
uint32_t points_at() { return kObjects + 2 * sizeof(Model); }

bool part_of(GameObject* o, Fx07PartView* v) {
  if (emu::to_addr(reinterpret_cast<uint8_t*>(o)) != kPart) return false;
  v->owner = reinterpret_cast<GameObject*>(emu::to_ptr<uint8_t>(kCarrier));
  v->model = part_model();
  v->kind = g_world.part_kind;
  // Zero stands for a part without trail points; the points themselves are written for every
  // input, and only their address is withheld.
  v->trail_points = g_world.points ? points_at() : 0;
  // Handed out as pointers into g_world, so a change made through them is still there at the next
  // lookup.
  v->trail_state = &g_world.trail_state;
  v->trail_mask = &g_world.trail_mask;
  v->effect_flags = &g_world.effect_flags;
  return true;
}

bool carrier_of(GameObject* o, Fx07CarrierView* v) {
  // The part can be looked up as a carrier too, because fx07_spawn_row is also called with it. It
  // then reports class 4 and its own kind, not the class and kind drawn for the carrier.
  if (emu::to_addr(reinterpret_cast<uint8_t*>(o)) == kPart) {
    v->object_class = 4;
    v->kind = g_world.part_kind;
    v->obj_flags = 0x02;
    v->frame_flags = g_world.frame_flags;
    v->work_byte86 = uint8_t(g_world.flags_hi);
    v->model = part_model();
    return true;
  }
  if (emu::to_addr(reinterpret_cast<uint8_t*>(o)) != kCarrier) return false;
  v->obj_flags = 0x02;
  v->flags_hi = g_world.flags_hi;
  v->object_class = g_world.carrier_class;
  v->kind = g_world.carrier_kind;
  v->weapon_type = g_world.weapon_type;
  v->frame_flags = g_world.frame_flags;
  v->model = carrier_model();
  return true;
}

void register_banks() {
  // Pairs of bank and the number passed after it. Bank 26 appears three times, with 1, 3 and 4,
  // and all twelve entries share one blob.
  static constexpr uint8_t kBanks[][2] = {{0, 0},  {2, 0},  {7, 0},  {8, 0},  {18, 0}, {20, 1},
                                          {24, 0}, {25, 0}, {26, 1}, {26, 3}, {26, 4}, {27, 0}};
  const std::vector<uint8_t> blob =
      fixture::effect_blob(std::vector<std::vector<fixture::EffectFrame>>(
          40, {fixture::EffectFrame{0, 2}, fixture::EffectFrame{0, 1, true}}));
  const uint32_t at = kDataEnd - uint32_t(blob.size());
  std::memcpy(emu::to_ptr<uint8_t>(at), blob.data(), blob.size());
  for (const auto& b : kBanks) effect_register_data(at, b[0], b[1], uint32_t(blob.size()));
}

// Joint matrices ending at a gap: the matrix after the last one cannot be read.
void pose(Model* m, uint32_t joints) {
  std::memset(static_cast<void*>(m), 0, sizeof(Model));
  // Without joints the model stays zeroed, with no matrix address at all.
  if (joints == 0) return;
  const uint32_t at = kMatrixEnd - joints * uint32_t(sizeof(Mat4));
  Mat4* world = emu::to_ptr<Mat4>(at);
  for (uint32_t j = 0; j < joints; ++j) {
    world[j] = Mat4{};
    world[j].row[0] = Vec4{1, 0, 0, 0};
    world[j].row[1] = Vec4{0, 1, 0, 0};
    world[j].row[2] = Vec4{0, 0, 1, 0};
    // Stacks the joints along y, one unit apart: joint 5 is at (0, 5, 0).
    world[j].row[3] = Vec4{0, float(j), 0, 1};
  }
  m->joint_count = uint16_t(joints);
  m->world = at;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool once = [] {
    progress_init();
    Fx07World w;
    w.part = part_of;
    w.carrier = carrier_of;
    w.player_flags = [] { return g_world.player_flags; };
    fx07_world_install(w);
    return true;
  }();
  (void)once;
  fuzz::Reader in{data, size};
  g_System = SystemObject{};
  heap_init(game_heap(), emu::to_ptr<uint8_t>(kHeapBase), kHeapBytes);
  g_System.resident_top = kResidentBase;
  // The manager is replaced before the families and banks are registered, so each input registers
  // them again on a fresh one.
  g_EffectManager = EffectManager{};
  effect_register_families();
  effect_pool_count_clear();
  effect_area_start();
  register_banks();
  const uint32_t joints = uint32_t(in.take(1)) % (kMaxJoints + 1);
  pose(part_model(), joints);
  pose(carrier_model(), joints);
  Vec4* points = emu::to_ptr<Vec4>(points_at());
  // The last two components alternate in opposition: point 2 is (2, 1, 0, 1) and point 3 is (3, 1,
  // 1, 0).
  for (int i = 0; i < 16; ++i) points[i] = Vec4{float(i), 1, float(i & 1), float(~i & 1)};
  // Also clears the trail state and the flags, so the first operation runs with them at zero.
  g_world = World{};
  g_world.part_kind = uint8_t(in.take(1));
  g_world.carrier_class = uint8_t(in.take(1) % 6);
  g_world.carrier_kind = uint8_t(in.take(1) % 6);
  g_world.weapon_type = uint8_t(in.take(1) % 10);
  g_world.points = in.take(1) & 1;
  GameObject* part = reinterpret_cast<GameObject*>(emu::to_ptr<uint8_t>(kPart));
  // An operation takes nine bytes: five choose the call and its arguments, four set the state that
  // follows it.
  while (!in.empty()) {
    const uint8_t op = uint8_t(in.take(1));
    const uint8_t row = uint8_t(in.take(1)), count = uint8_t(in.take(1) % 9);
    const uint8_t joint_mode = uint8_t(in.take(1)), member = uint8_t(in.take(1));
    GameObject* carrier = reinterpret_cast<GameObject*>(emu::to_ptr<uint8_t>(kCarrier));
    const Vec4 a{float(row), 1, 2, 1}, b{0, float(count), 30, 1};
    // Shifting binds tighter than masking, so bits 1-3 pick the case and bit 0 stays free to pick
    // a variant inside it. An op of 11 gives case 5 with bit 0 set, which spawns the row on the
    // part.
    switch (op >> 1 & 7) {
      case 0:
        if (op & 1)
          fx07_spawn_part_trails(part, row, count, joint_mode);
        else
          fx07_spawn_part_glow(part, row, member);
        break;
      case 1:
        fx07_dispatch_part(part, member);
        break;
      case 2:
        fx07_spawn_part_effect(part, member);
        break;
      case 3:
        fx07_spawn_row_script(part, row, count, joint_mode, int16_t(member));
        break;
      case 4:
        fx07_spawn_glow_script(part, row, member, int16_t(count));
        break;
      case 5:
        fx07_spawn_row(op & 1 ? part : carrier, row, joint_mode, int16_t(member), a, b);
        break;
      case 6:
        fx07_spawn_k21(carrier, member);
        break;
      default:
        // An even op passes no second position, covering the call with a null pointer.
        fx07_spawn_by_flags(carrier, member, joint_mode, 64, 0x40303030, op & 1 ? &a : nullptr);
        break;
    }
    g_world.trail_state = uint8_t(in.take(1) % 3);
    g_world.trail_mask = uint8_t(in.take(1));
    g_world.effect_flags = uint8_t(in.take(1));
    const uint8_t bits = uint8_t(in.take(1));
    // Spreads three input bits over the flag word: bit 0 to 0x40000000, bit 1 to 0x10000000 and
    // bit 2 to the lowest bit. A value of 5 gives 0x40000001.
    g_world.frame_flags =
        (bits & 1 ? 0x40000000u : 0) | (bits & 2 ? 0x10000000u : 0) | (bits >> 2 & 1);
    g_world.flags_hi = bits & 8 ? 0x2000 : 0;
    // Bits 4 and 5 set the two player flags independently, so 0x30 gives 0x8080.
    g_world.player_flags = (bits & 16 ? 0x80 : 0) | (bits & 32 ? 0x8000 : 0);
  }
  // No input is read here, so all ten passes share the last frame and player flags.
  for (int i = 0; i < kPasses; ++i) effect_update_all(0);
  return 0;
}
