#pragma once
// A world for the map-trigger tests: console memory with a work heap of a chosen size, the game
// and progress records, the player standing at a point, and a table of test handlers whose
// answers each test scripts and whose calls it reads back.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "base/heap.h"
#include "class/c_system.h"
#include "emu/memory/console_memory.h"
#include "game/flow/heap.h"
#include "game/flow/progress.h"
#include "game/flow/trigger_records.h"
#include "game/player/character_records.h"
#include "game/record/game_record.h"
#include "game/trigger/triggers.h"

namespace trigtest {

// One handler call as the handler saw it.
struct Call {
  int32_t type;
  TriggerNode* node;
  uint8_t step;
};

struct Script {
  std::vector<Call> calls;
  int32_t answer[kTriggerHandlerCount] = {};  // what each type's handler answers
};
Script& script();

template <int32_t T>
int32_t handler(TriggerList*, TriggerNode* node, TriggerRecord*) {
  script().calls.push_back({T, node, node->step});
  return script().answer[T];
}

// Every type answers -1 (not this one) until a test says otherwise.
void install_handlers();

// A square region 0..100 in x and z at height 0, corners in the order the inside test wants.
inline TriggerCondition square(uint8_t kind, int16_t angle = 0, int16_t tolerance = 0) {
  TriggerCondition c{};
  c.enabled = 1;
  c.kind = kind;
  c.angle = angle;
  c.tolerance = tolerance;
  const float corners[4][2] = {{0, 0}, {100, 0}, {100, 100}, {0, 100}};
  std::memcpy(c.corners, corners, sizeof corners);
  return c;
}

inline TriggerRecord record(int32_t type, uint16_t condition = 0, uint16_t p0 = 0,
                            uint16_t p1 = 0) {
  TriggerRecord r{};
  r.type = type;
  r.condition = condition;
  r.param[0] = p0;
  r.param[1] = p1;
  return r;
}

class TriggerWorld : public ::testing::Test {
 protected:
  void SetUp() override { build(0x10000); }
  void TearDown() override { g_MapTriggers = TriggerList{}; }

  void build(uint32_t heap_bytes) {
    emu::mem_clear_all();
    g_System = SystemObject{};
    g_MapTriggers = TriggerList{};
    game_record_init();
    progress_init();
    heap_buffer = emu::console_static_bytes(heap_bytes, 16);
    ASSERT_NE(heap_buffer, nullptr);
    heap_init(game_heap(), heap_buffer, heap_bytes);
    script() = Script{};
    for (int32_t& a : script().answer) a = -1;
    install_handlers();
    stand(50, 0, 50);
  }

  // Console copies of a record list (ended by a negative type) and of a condition table; the
  // table becomes the list's, as the area's chunk 29 does.
  uint32_t records(std::vector<TriggerRecord> list) {
    list.push_back(record(-1));
    return copy(list.data(), uint32_t(list.size() * sizeof(TriggerRecord)));
  }
  uint32_t conditions(std::vector<TriggerCondition> table) {
    table.insert(table.begin(), TriggerCondition{});  // entry 0 is never used
    const uint32_t size = uint32_t(table.size() * sizeof(TriggerCondition));
    const uint32_t at = copy(table.data(), size);
    trigger_conditions_set(&g_MapTriggers, at, size);
    return at;
  }
  uint32_t copy(const void* bytes, uint32_t size) {
    void* p = emu::console_static_bytes(size, 16);
    std::memcpy(p, bytes, size);
    return emu::to_addr(p);
  }

  void stand(float x, float y, float z, int16_t yaw = 0) {
    GameObject& p = game_player();
    p.position = Vec4{x, y, z, 1};
    p.angles.y = yaw;
  }
  // May act: the may-act bit, the act button held, not protected.
  void may_act(bool on) {
    CharacterBlock* b = pl_block_of(&game_player());
    b->char_state = on ? uint8_t(b->char_state | 0x2) : uint8_t(b->char_state & ~0x2);
    b->input_held = on ? 0x1000 : 0;
  }
  void examine(bool on) {
    CharacterBlock* b = pl_block_of(&game_player());
    b->char_state = on ? uint8_t(b->char_state | 0x1) : uint8_t(b->char_state & ~0x1);
  }

  std::vector<TriggerNode*> nodes() const {
    std::vector<TriggerNode*> out;
    for (TriggerNode* n = g_MapTriggers.first.get(); n; n = n->next.get()) out.push_back(n);
    return out;
  }

  void* heap_buffer = nullptr;
};

}  // namespace trigtest
