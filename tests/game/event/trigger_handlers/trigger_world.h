#pragma once
// A world for the map-trigger handlers' tests: console memory with the progress and game
// records, one node and record in console memory, a scripted message window, and a call that
// follows the runner's step rule.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "base/heap.h"
#include "class/c_pause.h"
#include "class/c_system.h"
#include "emu/memory/console_memory.h"
#include "fixtures/message_window_double.h"
#include "game/event/trigger_handlers.h"
#include "game/flow/fade.h"
#include "game/flow/heap.h"
#include "game/flow/item_inventory.h"
#include "game/flow/progress.h"
#include "game/flow/state_words.h"
#include "game/object/object_manager.h"
#include "game/record/game_modes.h"
#include "game/record/game_record.h"
#include "game/stage/area_state.h"

namespace trigtest {

// The scripted message window: it stays open until a test closes it.
using Window = fixture::MessageWindow;
inline Window& window() { return fixture::message_window(); }

// The scripted item-get screen (item_screen_double.cpp).
struct ItemScreen {
  int32_t running_frames = 2;  // calls after a begin that answer running
  int32_t result = 1;          // then this
  int32_t frame = 0;
  int32_t begins = 0;
  int32_t character = -1, kind = -1, amount = -1;
};
ItemScreen& item_screen();

// A closed window that was a question answered with line n (1 = first).
inline void answer(int32_t n) { fixture::message_window_answer(n); }

class TriggerWorld : public ::testing::Test {
 public:
  void SetUp() override {
    emu::mem_clear_all();
    g_System = SystemObject{};
    g_AreaState = AreaState{};
    progress_init();
    game_record_init();
    fade_init();
    window() = Window{};
    item_screen() = ItemScreen{};
    g_ItemInventory = ItemInventory{};  // a host global: no test sees another's items
    list = TriggerList{};
    // The stage objects a handler steps attach their own triggers to the map's list, whose nodes
    // lived in the memory just cleared.
    g_MapTriggers = TriggerList{};
    node = emu::console_static<TriggerNode>(1);
    record = emu::console_static<TriggerRecord>(1);
    ASSERT_NE(node, nullptr);
    ASSERT_NE(record, nullptr);
    node->record = record;
    obj_manager_init();
    pickups = nullptr;
    void* heap = emu::console_static_bytes(kHeapBytes, 16);
    ASSERT_NE(heap, nullptr);
    heap_init(game_heap(), heap, kHeapBytes);
  }
  static constexpr uint32_t kHeapBytes = 0x10000;
  void TearDown() override { g_AreaState = AreaState{}; }

  void set(int32_t type, std::initializer_list<uint16_t> params, int16_t view = 0) {
    *record = TriggerRecord{};
    record->type = type;
    int i = 0;
    for (uint16_t p : params) record->param[i++] = p;
    record->view = view;
    node->step = 0;
  }

  // One call as the runner makes it: the first call that answers running raises the step by
  // one and holds the list; a later call that answers anything else frees it and clears the step.
  int32_t call() {
    const int32_t r = TriggerHandlerTable[record->type](&list, node, record);
    if (list.run) {
      if (r != 0) {
        list.run = 0;
        node->step = 0;
      }
    } else if (r == 0) {
      list.run = 1;
      ++node->step;
    } else if (r == 1) {
      node->step = 0;
    }
    return r;
  }

  // A room character in console memory (talk byte, target, extra work).
  ActorObject* actor(uint8_t cls, uint8_t kind, uint8_t sub = 0, uint32_t extra = 0) {
    auto* o = static_cast<ActorObject*>(emu::console_static_bytes(sizeof(ActorObject), 16));
    EXPECT_NE(o, nullptr);
    o->class_id = cls;
    o->kind = kind;
    o->sub = sub;
    o->alive = 1;
    if (extra) o->extra_work = static_cast<uint8_t*>(emu::console_static_bytes(extra, 16));
    return o;
  }

  // A pick-up stage object (class 5) in the object manager's list, found by its first key.
  ActorObject* pickup(uint8_t kind, uint8_t sub, uint16_t key) {
    auto* n = static_cast<ObjectNode*>(
        emu::console_static_bytes(sizeof(ObjectNode) + sizeof(ActorObject), 16));
    auto* o = new (n + 1) ActorObject();
    o->class_id = 5;
    o->kind = kind;
    o->sub = sub;
    o->trigger_keys[0] = key;
    n->object = o;
    n->next = pickups;
    pickups = n;
    obj_manager()->head[obj_list_of(5)] = n;
    return o;
  }
  // Calls until the handler answers other than running (at most limit calls); that answer.
  int32_t run_out(int32_t limit = 2000) {
    int32_t r = 0;
    for (int32_t i = 0; i < limit && (r = call()) == 0; ++i) {
    }
    return r;
  }

  ObjectNode* pickups = nullptr;
  TriggerList list;
  TriggerNode* node = nullptr;
  TriggerRecord* record = nullptr;
};

}  // namespace trigtest
