// libFuzzer target over the map triggers' condition table (resource type 29): the chunk is handed
// over as the resource dispatch does, a node per table entry (and one past the table) is added,
// and the player, standing and moving as the input says, is tested against every region for a
// few frames by the runner's test, the searches' test, the searches and the region queries. The
// table ends where the main stack region does, so any read past its end faults.
//
// Input: byte 0 bit 0 the player may act, bit 1 examines, bits 2-4 the first record's type;
// bytes 1-2 the player's yaw; then the player's x, y, z and the movement's x, z (five floats);
// then the table.
#include <cstdint>
#include <cstring>

#include "class/c_motion.h"
#include "emu/memory/console_memory.h"
#include "emu/memory/memory_map.h"
#include "game/flow/heap.h"
#include "game/player/character_records.h"
#include "game/player/player_object.h"
#include "game/record/game_record.h"
#include "game/trigger/trigger_condition.h"
#include "game/trigger/triggers.h"
#include "program_startup.h"

namespace {

constexpr uint32_t kRegionEnd = emu::kMainStackBase + emu::kMainStackSize;
constexpr size_t kHead = 3 + 5 * 4;
constexpr uint32_t kMaxTable = 64 * sizeof(TriggerCondition);
constexpr uint32_t kHeapBytes = 0x10000;
constexpr int kFrames = 3;
// The handler types the condition tests and searches tell apart.
constexpr int32_t kTypes[8] = {0, 2, 3, 4, 8, 10, 13, 14};
constexpr uint8_t kMayAct = 0x2, kExamine = 0x1;
constexpr uint32_t kActHeld = 0x1000;

struct World {
  void* heap = nullptr;
  uint32_t records = 0;
  MotionController* motion = nullptr;
  bool ready = false;
};

World& world() {
  static World w = [] {
    World made;
    if (!test::program_startup().started) return made;
    made.heap = emu::console_static_bytes(kHeapBytes, 16);
    made.records = emu::to_addr(emu::console_static_bytes(
        uint32_t((kMaxTable / sizeof(TriggerCondition) + 2) * sizeof(TriggerRecord)), 16));
    made.motion = emu::console_static<MotionController>(1);
    made.ready = made.heap && made.records && made.motion;
    return made;
  }();
  return w;
}

float read_float(const uint8_t* p) {
  float f;
  std::memcpy(&f, p, 4);
  return f;
}

}  // namespace

// The program starts before the first input, so that no input pays for it and no leak check
// after one sees its objects.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  world();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < kHead || size - kHead > kMaxTable) return 0;
  const World& w = world();
  if (!w.ready) __builtin_trap();  // the start-up failed: nothing would be fuzzed
  const uint8_t flags = data[0];
  const int16_t yaw = int16_t(data[1] | data[2] << 8);
  const float x = read_float(data + 3), y = read_float(data + 7), z = read_float(data + 11);
  const float mx = read_float(data + 15), mz = read_float(data + 19);
  data += kHead;
  size -= kHead;

  // The table, as the loader leaves a chunk: on a 16-byte boundary.
  const uint32_t at = (kRegionEnd - uint32_t(size > 0 ? size : 1)) & ~15u;
  std::memset(emu::to_ptr<uint8_t>(at), 0, kRegionEnd - at);
  std::memcpy(emu::to_ptr<uint8_t>(at), data, size);

  GameObject& player = game_player();
  const MotionController keep_motion = *w.motion;
  const auto keep_link = player.motion_links.motion_current;
  CharacterBlock* block = pl_block_of(&player);
  const uint8_t keep_state = block->char_state;
  const uint32_t keep_held = block->input_held;
  player.motion_links.motion_current = w.motion;
  w.motion->root_step[0] = mx;
  w.motion->root_step[2] = mz;
  block->char_state = uint8_t((block->char_state & ~(kMayAct | kExamine)) |
                              ((flags & 1) ? kMayAct : 0) | ((flags & 2) ? kExamine : 0));
  block->input_held = (flags & 1) ? kActHeld : 0;
  player.angles.y = yaw;
  player.position = Vec4{x, y, z, 1};

  heap_init(game_heap(), w.heap, kHeapBytes);
  TriggerList list{};
  trigger_conditions_set(&list, at, uint32_t(size));
  // Record k names entry k: record 0 none, the last one past the table.
  auto* records = emu::to_ptr<TriggerRecord>(w.records);
  const uint32_t count = list.condition_count;
  for (uint32_t k = 0; k <= count; ++k) {
    TriggerRecord& r = records[k];
    r = TriggerRecord{};
    r.type = kTypes[((flags >> 2) + k) & 7];
    r.param[0] = uint16_t(k);
    r.param[1] = uint16_t(k & 3);
    r.condition = uint16_t(k);
  }
  records[count + 1] = TriggerRecord{};
  records[count + 1].type = -1;
  trigger_list_register(&list, w.records);

  for (int f = 0; f < kFrames; ++f) {
    for (TriggerNode* n = list.first.get(); n; n = n->next.get()) {
      (void)trigger_condition_test(n, &player);
      (void)trigger_condition_test_find(n, &player);
      if (const TriggerCondition* c = n->condition.get()) {
        float cx = 0, cz = 0;
        trigger_region_centre(*c, cx, cz);
      }
    }
    for (int32_t type : kTypes) (void)trigger_find(&list, &player, type);
    (void)trigger_find_by_flag2(&list, &player, uint32_t(f));
    (void)trigger_find_region(&list, player.position);
    (void)trigger_region_query(&list, player.position, 0);
    player.position.x += mx;
    player.position.z += mz;
  }

  block->char_state = keep_state;
  block->input_held = keep_held;
  player.motion_links.motion_current = keep_link;
  *w.motion = keep_motion;
  return 0;
}
