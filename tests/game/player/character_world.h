#pragma once
// A player with fresh character records in console memory and a recording game link: the tests
// set the play mode and play time and see which item files were loaded.
#include <gtest/gtest.h>

#include <vector>

#include "class/c_system.h"
#include "emu/memory/console_memory.h"
#include "game/object/object_manager.h"
#include "game/object/object_services.h"
#include "game/player/character_records.h"
#include "game/player/player_flow.h"
#include "game/stage/area_state.h"

namespace chartest {

inline uint32_t g_play_mode = 0;
inline uint32_t g_play_time = 0;
inline std::vector<int32_t> g_loaded_items;

class CharacterWorld : public ::testing::Test {
 protected:
  void SetUp() override {
    emu::mem_clear_all();
    g_System = SystemObject{};
    g_AreaState = AreaState{};
    g_play_mode = 0;
    g_play_time = 0;
    g_loaded_items.clear();
    CharacterGameLink link;
    link.play_mode = [] { return g_play_mode; };
    link.play_time = [] { return g_play_time; };
    link.load_item_file = [](int32_t item) {
      g_loaded_items.push_back(item);
      return 1;
    };
    pl_records_link_install(link);
    obj_manager_init();
    player = emu::console_static<CharacterObject>(1);
    ASSERT_NE(player, nullptr);
    obj_player_set(player);
    pl_records_init(player);
  }
  void TearDown() override {
    pl_records_link_install({});
    obj_player_set(nullptr);
  }

  // Plays character type t from its record.
  void play(int32_t type) { ASSERT_EQ(pl_record_of_type(player, type), 1); }
  CharacterBlock* block() { return pl_block_of(player); }
  CharacterRecordSet& set() { return pl_record_set(); }

  // Puts a class-1 character of the kind into its class list.
  GameObject* add_companion(uint8_t kind) {
    auto* node = static_cast<ObjectNode*>(
        emu::console_static_bytes(sizeof(ObjectNode) + sizeof(CharacterObject), 16));
    auto* o = new (node + 1) CharacterObject();
    node->object = o;
    o->alive = 1;
    o->class_id = 1;
    o->kind = kind;
    o->routine = 1;
    obj_list_append(uint32_t(obj_list_of(1)), node);
    return o;
  }

  CharacterObject* player = nullptr;
};

}  // namespace chartest
