#pragma once
// Parts and their owners in the manager's world, with the program's own descriptor rows as its
// start-up leaves them: owners of classes 1, 2, 3 and 5, part kinds below and above 112 with hit
// volumes, and a static player. The kinds named here have no code of their own: the dispatcher's
// default routines step them.
#include <gtest/gtest.h>

#include "../object/object_world.h"
#include "game/object/hit_volume.h"
#include "game/part/part.h"
#include "game/part/part_kinds.h"
#include "program_startup.h"

namespace parttest {

inline constexpr uint8_t kLow = 0x10;   // a player-side kind with volumes
inline constexpr uint8_t kHigh = 0x90;  // a kind of the second half, with volumes
inline constexpr uint8_t kBare = 0x05;  // no volumes

// An owner kind of each class that the program's tables list.
inline uint8_t actor_kind(uint8_t cls) {
  switch (cls) {
    case 1:
      return 0x04;
    case 2:
      return 0x27;
    case 3:
      return 0x02;
    default:
      return 0x00;
  }
}

// The hit volumes the program's row gives a part of kind.
inline uint32_t part_volumes(uint8_t kind) {
  const ObjectDescriptor* d = obj_descriptor_find(4, kind);
  return d ? d->hit_volumes : 0;
}

class PartWorld : public objtest::ObjectWorld {
 protected:
  void SetUp() override {
    ASSERT_TRUE(test::program_startup().started);
    ObjectWorld::SetUp();
    for (uint32_t t = 1; t <= kDescriptorShared; ++t) obj_descriptor_install(t, nullptr);
    ASSERT_GT(part_volumes(kLow), 1u);
    ASSERT_GT(part_volumes(kHigh), 1u);
    ASSERT_EQ(part_volumes(kBare), 0u);
    for (uint8_t k : {kLow, kHigh, kBare}) ASSERT_EQ(part_kind_routine(k), nullptr) << int(k);
    player = emu::console_static<CharacterObject>(1);
    player->alive = 1;
    player->class_id = 0;
    player->attack_level = 120;
    obj_player_set(player);
    startup_world = part_world();
    part_world_install({});
  }
  void TearDown() override {
    part_world_install(startup_world);
    obj_player_set(nullptr);
    ObjectWorld::TearDown();
  }

  GameObject* actor(uint8_t cls) {
    GameObject* o = make(cls, actor_kind(cls));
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

  CharacterObject* player = nullptr;
  ::PartWorld startup_world{};  // what the start-up installed, put back after each case
};

}  // namespace parttest
