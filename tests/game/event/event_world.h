#pragma once
// A world for the event player's tests: console memory with a work heap, an object manager with
// the program's own descriptor rows (the tests create kinds 1-3 of classes 1-3 and kinds 1 and 16
// of class 6), the progress and game records, and blocks from the event block builder registered
// in the area's E and T slots.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "base/heap.h"
#include "class/c_pause.h"
#include "class/c_system.h"
#include "emu/memory/console_memory.h"
#include "fixtures/event_block_builder.h"
#include "game/event/event_controllers.h"
#include "game/event/event_player.h"
#include "game/flow/flow_services.h"
#include "game/flow/heap.h"
#include "game/flow/progress.h"
#include "game/object/hit_volume.h"
#include "game/object/object_class.h"
#include "game/object/object_descriptor.h"
#include "game/object/object_manager.h"
#include "game/record/game_record.h"
#include "game/stage/area_state.h"

namespace eventtest {

inline constexpr uint32_t kHeapBytes = 0x100000;

// What obj_create_by_class made (tests/game/event/creation_double.cpp); fail makes it answer null.
struct Creations {
  std::vector<GameObject*> made;
  bool fail = false;
};
Creations& creations();

// Script bytes, built up opcode by opcode.
using fixture::Bytes;
inline Bytes cat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}
inline Bytes op_wait(uint16_t n) { return {1, uint8_t(n), uint8_t(n >> 8)}; }
inline Bytes op_end() { return {2}; }
// One flag record {bank, bit, set} in a list of its own.
inline Bytes op_flag(uint8_t bank, uint8_t bit, bool set) {
  return {8, bank, bit, uint8_t(set ? 1 : 0), 0xff};
}

class EventWorld : public ::testing::Test {
 protected:
  void SetUp() override {
    emu::mem_clear_all();
    g_System = SystemObject{};
    g_AreaState = AreaState{};
    game_heap();
    hit_volume_pool_init();
    obj_manager_init();
    void* heap = emu::console_static_bytes(kHeapBytes, 16);
    ASSERT_NE(heap, nullptr);
    heap_init(game_heap(), heap, kHeapBytes);
    for (uint8_t c = 1; c < 8; ++c) obj_class_ops_install(c, {[](GameObject*) {}, nullptr});
    for (uint32_t t = 1; t <= kDescriptorShared; ++t) obj_descriptor_install(t, nullptr);
    progress_init();
    game_record_init();
    obj_player_set(&game_player());
    creations() = Creations{};
    event_area_reset();
  }
  void TearDown() override {
    for (uint8_t c = 1; c < 8; ++c) obj_class_ops_install(c, {});
    for (uint32_t t = 1; t <= kDescriptorShared; ++t) obj_descriptor_install(t, nullptr);
    event_code_table_install({});
    g_AreaState = AreaState{};
  }

  GameObject* make(uint8_t cls, uint8_t kind, uint8_t sub = 0) {
    return obj_create(ObjectCreateParams{cls, kind, sub, 1, 0, 0, 0});
  }

  // The bytes in console memory; their address.
  uint32_t place(const Bytes& bytes) {
    void* p = emu::console_static_bytes(bytes.size() + 16, 16);
    EXPECT_NE(p, nullptr);
    std::memcpy(p, bytes.data(), bytes.size());
    return emu::to_addr(p);
  }
  // Registers the block as the next E block (or T block); its address.
  uint32_t add_block(const fixture::EventBlockSpec& spec, bool t = false,
                     fixture::EventBlockLayout* layout = nullptr) {
    const Bytes b = fixture::event_block(spec, layout);
    const uint32_t at = place(b);
    t ? event_add_t_block(at, uint32_t(b.size())) : event_add_e_block(at, uint32_t(b.size()));
    return at;
  }
  // Requests event (kind, letter) the way a map trigger does.
  void request(uint8_t kind, uint8_t letter) {
    event_set_kind(kind);
    event_set_letter(letter);
    state_word_a() |= kEventRequest;
  }
  // Runs frames until the player is idle again (at most limit); the frames run.
  uint32_t run_to_idle(uint32_t limit = 1000) {
    uint32_t n = 0;
    do {
      event_player_frame();
      ++n;
    } while (progress().player_state != kEventIdle && n < limit);
    return n;
  }
  // A block whose script is the given bytes, started in frame 1 of its event.
  void start_script(const Bytes& script, uint16_t frames = 100) {
    fixture::EventBlockSpec s;
    s.script = script;
    s.frame_count = frames;
    add_block(s);
    request(0, 0);
    event_player_frame();
  }

};

}  // namespace eventtest
