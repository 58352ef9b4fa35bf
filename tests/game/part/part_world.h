#pragma once
// Parts and their owners in the manager's world: actor rows of classes 1, 2, 3 and 5, part rows
// of kinds below and above 112 with two hit volumes, and a static player.
#include <gtest/gtest.h>

#include <vector>

#include "../object/object_world.h"
#include "game/object/hit_volume.h"
#include "game/part/part.h"

namespace parttest {

inline constexpr uint8_t kActorKind = 0x40;
inline constexpr uint8_t kLow = 0x10;   // a player-side kind without code
inline constexpr uint8_t kHigh = 0x90;  // a kind of the second half
inline constexpr uint8_t kBare = 0x11;  // no volumes

class PartWorld : public objtest::ObjectWorld {
 protected:
  void SetUp() override {
    ObjectWorld::SetUp();
    using objtest::end_row;
    using objtest::test_row;
    for (uint8_t c : {1, 3, 5}) {
      actor_rows[c] = {test_row(c, kActorKind, 1), end_row()};
      obj_descriptor_install(c, actor_rows[c].data());
    }
    actor_rows[2] = {test_row(2, kActorKind, 1), end_row()};
    obj_descriptor_install(kDescriptorShared, actor_rows[2].data());
    part_rows = {test_row(4, kLow, 2), test_row(4, kHigh, 2), test_row(4, kBare),
                 test_row(4, 6),       test_row(4, 8),        test_row(4, 34),
                 test_row(4, 37),      test_row(4, 39),       end_row()};
    obj_descriptor_install(4, part_rows.data());
    player = emu::console_static<CharacterObject>(1);
    player->alive = 1;
    player->class_id = 0;
    player->attack_level = 120;
    obj_player_set(player);
    part_world_install({});
  }
  void TearDown() override {
    part_world_install({});
    obj_player_set(nullptr);
    ObjectWorld::TearDown();
  }

  GameObject* actor(uint8_t cls) {
    GameObject* o = make(cls, kActorKind);
    EXPECT_NE(o, nullptr) << int(cls);
    return o;
  }
  PartObject* part(uint8_t kind = kLow) {
    auto* p = static_cast<PartObject*>(make(4, kind));
    EXPECT_NE(p, nullptr) << int(kind);
    return p;
  }
  // A part of kind hanging on owner in its first free slot.
  PartObject* attach(GameObject* owner, uint8_t kind = kLow) {
    PartObject* p = part_create(owner, kind, 0, 1, 0, 0, 0);
    EXPECT_NE(p, nullptr);
    return p;
  }
  static uint32_t active_volumes(const GameObject* o) {
    uint32_t n = 0;
    for (uint32_t i = 0; i < o->hit_volume_count; ++i) n += o->hit_volumes[i]->active;
    return n;
  }
  static uint32_t parts_listed() { return obj_count(4, kObjMatchAny, kObjMatchAny); }

  std::vector<ObjectDescriptor> actor_rows[6];
  std::vector<ObjectDescriptor> part_rows;
  CharacterObject* player = nullptr;
};

}  // namespace parttest
