#pragma once
// Objects of every class with hit volumes placed by hand, for the hit test and the hit reception:
// the manager's world with rows of 4 volumes for classes 1-7 and a static player with 4 volumes.
// Without models a volume's frame is the world, so its local points are world points.
#include <gtest/gtest.h>

#include <vector>

#include "game/object/hit_volume.h"
#include "game/object/object_code.h"
#include "object_world.h"

namespace hittest {

inline constexpr uint8_t kHitKind = 0x40;  // the test rows' kind in every class

class HitWorld : public objtest::ObjectWorld {
 protected:
  void SetUp() override {
    ObjectWorld::SetUp();
    for (uint8_t c = 1; c <= 7; ++c) {
      auto& t = tables[c];
      t = {objtest::test_row(c, kHitKind, 4), objtest::end_row()};
      // Enemies have only the shared table.
      obj_descriptor_install(c == 2 ? kDescriptorShared : c, t.data());
    }
    player = emu::console_static<CharacterObject>(1);
    player->alive = 1;
    player->class_id = 0;
    player->position = Vec4{0, 0, 0, 1};
    ASSERT_EQ(hit_volume_attach(player, 4), 0);
    obj_player_set(player);
    hit_volume_list_clear();
  }
  void TearDown() override {
    obj_player_set(nullptr);
    ObjectWorld::TearDown();
  }

  GameObject* actor(uint8_t cls) {
    GameObject* o = make(cls, kHitKind);
    EXPECT_NE(o, nullptr) << int(cls);
    return o;
  }
  // A part of the class-4 row hanging on owner.
  GameObject* part_of(GameObject* owner) {
    GameObject* p = actor(4);
    p->owner = owner;
    return p;
  }

  // Volume i of o as a switched-on capsule; one row is a ball at start.
  static HitVolume* put(GameObject* o, uint32_t i, uint32_t kind, Vec4 start, float radius,
                        uint32_t flags = 0, uint32_t rows = 1, uint32_t columns = 1, Vec4 end = {},
                        float end_radius = 0.0f) {
    start.w = end.w = 1.0f;
    hit_volume_setup(o, i, rows, columns, nullptr, radius, &start, end_radius, &end, kind, flags);
    HitVolume* v = o->hit_volumes[i].get();
    v->active = 1;
    return v;
  }
  static void move(HitVolume* v, Vec4 start, Vec4 end = {}) {
    v->local_start = Vec4{start.x, start.y, start.z, 1.0f};
    v->local_end = Vec4{end.x, end.y, end.z, 1.0f};
  }
  // One frame's listing: each object's volumes in the order given.
  static void list(std::initializer_list<GameObject*> objects) {
    hit_volume_list_clear();
    for (GameObject* o : objects) hit_volume_update(o);
  }

  CharacterObject* player = nullptr;
  std::vector<ObjectDescriptor> tables[8];
};

}  // namespace hittest
