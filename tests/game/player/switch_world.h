#pragma once
// The character world with asset sets: every character's file load registers a small model for
// (class 0, type, variant, key 2), and weapon parts with models can hang on the player.
#include <cstring>
#include <map>

#include "base/heap.h"
#include "character_world.h"
#include "class/c_asset.h"
#include "class/c_model_ops.h"
#include "class/c_vram.h"
#include "fixtures/fixtures.h"
#include "game/player/character_switch.h"
#include "game/player/player_object.h"
#include "game/player/player_services.h"

namespace switchtest {

inline std::map<int32_t, fixture::Bytes> g_models;  // by type
inline std::vector<std::pair<int32_t, int32_t>> g_player_loads;
inline uint8_t g_variant = 0;
// The one character whose variant g_variant is (the others' is 0); -1: every character's.
inline int32_t g_variant_character = -1;
inline uint8_t variant_of(const GameObject*, int32_t character) {
  return g_variant_character < 0 || character == g_variant_character ? g_variant : 0;
}

// A model of n parts, one strip of four vertices each, in group 0.
inline fixture::Bytes parts_model(uint32_t n) {
  fixture::ModelChunkSpec spec;
  spec.parts.assign(n, fixture::ModelPartSpec{});
  return fixture::model_chunk(spec);
}

inline uint32_t place(const fixture::Bytes& bytes) {
  void* at = emu::console_static_bytes(uint32_t(bytes.size()), 16);
  std::memcpy(at, bytes.data(), bytes.size());
  return emu::to_addr(at);
}

class SwitchWorld : public chartest::CharacterWorld {
 protected:
  void SetUp() override {
    chartest::CharacterWorld::SetUp();
    ASSERT_TRUE(sys_static_blocks_init());
    sys_arena_select();
    heap_init(g_System.system_heap.get(), emu::to_ptr<uint8_t>(g_SysBlocks.system_heap_buffer),
              kSystemHeapSize);
    asset_init();
    vram_init();
    g_models.clear();
    g_player_loads.clear();
    g_variant = 0;
    g_variant_character = -1;
    for (int32_t t = 0; t <= 4; ++t) g_models[t] = parts_model(40);
    CharacterSwitchLink link;
    link.load_player = [](int32_t t, int32_t v) {
      g_player_loads.emplace_back(t, v);
      const auto it = g_models.find(t);
      if (it == g_models.end()) return 0;
      return asset_register(place(it->second), 132, 0, uint8_t(t), uint8_t(v), 0, 2);
    };
    link.variant_of = variant_of;
    pl_switch_link_install(link);
  }
  void TearDown() override {
    pl_switch_link_install({});
    chartest::CharacterWorld::TearDown();
  }

  // The player initialised as character type t with its record's values.
  void start(int32_t type) {
    const CharacterRecord* r = pl_char_record(type);
    pl_object_init(player, type, r->variant, r->weapon_kind, r->weapon_level, r->charge_rank);
    ASSERT_NE(player->model.get(), nullptr);
  }

  // A weapon part of the kind with its own model of n parts on the player's first free slot.
  GameObject* weapon_part(uint8_t kind, uint8_t key = 0, uint32_t n = 30) {
    const uint32_t chunk = place(parts_model(n));
    const uint32_t need = model_buffer_size(chunk);
    auto* node = static_cast<ObjectNode*>(
        emu::console_static_bytes(sizeof(ObjectNode) + sizeof(PartObject), 16));
    auto* o = new (node + 1) PartObject();
    node->object = o;
    o->alive = 1;
    o->class_id = 4;
    o->kind = kind;
    o->part_key = key;
    o->routine = 1;
    auto* m = static_cast<Model*>(emu::console_static_bytes(sizeof(Model) + need, 16));
    std::memset(static_cast<void*>(m), 0, sizeof(Model));
    model_init(m, chunk, nullptr, emu::to_addr(m) + sizeof(Model), 0);
    o->model = m;
    obj_list_append(uint32_t(obj_list_of(4)), node);
    for (auto& slot : player->children) {
      if (slot.get() == nullptr) {
        slot = o;
        break;
      }
    }
    return o;
  }

  Model* model() { return player->model.get(); }

 public:
  static bool hidden(Model* m, uint32_t i) { return model_part(m, i)->flags & kPartHidden; }
  static bool translucent(Model* m, uint32_t i) {
    return model_part(m, i)->flags & kPartMaskTranslucent;
  }
};

}  // namespace switchtest
