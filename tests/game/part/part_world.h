#pragma once
// Parts and their owners in the manager's world, with the program's own descriptor rows as its
// start-up leaves them: owners of classes 1, 2, 3 and 5, part kinds below and above 112 with hit
// volumes, and a static player. Every player-side kind with volumes has code of its own, so the
// low kind here is the body volumes' (its own init and main around the common fade and unlink);
// the high and the bare kind have none: the dispatcher's default routines step them.
#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

#include "../object/object_world.h"
#include "class/c_motion.h"
#include "game/object/hit_volume.h"
#include "game/part/part.h"
#include "game/part/part_kinds.h"
#include "game/player/character_records.h"
#include "program_startup.h"
#include "sdk/vu0_math.h"

namespace parttest {

inline constexpr uint8_t kLow = 0x0c;  // a player-side kind with volumes
// A kind of the second half with volumes and no code: no kind of the program's is one, so the
// fixture adds its own row for it to the class's table.
inline constexpr uint8_t kHigh = 0xfe;
inline constexpr uint8_t kBare = 0x05;  // no volumes

// One frame of an owner's script: its motion key flags, its running action (the code its parts
// strike with; for player-side owners also the action's number) and the hits its part takes and
// deals in this frame.
struct OwnerFrame {
  uint32_t keys = 0;
  uint8_t action_code = 0;
  uint8_t action_step = 0;
  uint8_t hits_dealt = 0;
  uint8_t hits_taken = 0;
};

// What a part shows after one frame.
struct PartFrame {
  uint32_t active;  // bit i: volume i on
  uint8_t routine;
  bool row_loaded;
  uint8_t row;  // id byte of the loaded row
  int32_t damage;
};

// The program's class-4 rows and the fixture's own row of kHigh: two volumes and a controller.
inline const ObjectDescriptor* rows_with_high() {
  static const std::vector<ObjectDescriptor> rows = [] {
    std::vector<ObjectDescriptor> r;
    for (const ObjectDescriptor* d = obj_descriptor_table(4); d->cls != kDescriptorEnd; ++d)
      r.push_back(*d);
    r.push_back(ObjectDescriptor{4, kHigh, 2, 0, 0, 0, 1, 1, 0, 0, obj_work_size(4), 0});
    r.push_back(ObjectDescriptor{kDescriptorEnd, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    return r;
  }();
  return rows.data();
}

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
    obj_descriptor_install(4, rows_with_high());
    ASSERT_GT(part_volumes(kLow), 1u);
    ASSERT_GT(part_volumes(kHigh), 1u);
    ASSERT_EQ(part_volumes(kBare), 0u);
    for (uint8_t k : {kHigh, kBare}) ASSERT_EQ(part_kind_routine(k), nullptr) << int(k);
    player = emu::console_static<CharacterObject>(1);
    player->alive = 1;
    player->class_id = 0;
    player->attack_level = 120;
    obj_player_set(player);
    startup_world = part_world();
    part_world_install({});
  }
  void TearDown() override {
    obj_descriptor_install(4, nullptr);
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
  // Bit i: volume i of o is on.
  static uint32_t active_mask(const GameObject* o) {
    uint32_t m = 0;
    for (uint32_t i = 0; i < o->hit_volume_count; ++i)
      m |= uint32_t(o->hit_volumes[i]->active != 0) << i;
    return m;
  }
  // The owner's motion controller, made when it has none.
  static MotionController* motion_of(GameObject* owner) {
    if (owner->motion_links.motion_current.get() == nullptr) {
      auto* c = emu::console_static<MotionController>(1);
      EXPECT_NE(c, nullptr);
      owner->motion_links.motion_current = c;
    }
    return owner->motion_links.motion_current.get();
  }
  // A model with joints posed at the identity: the volumes the kinds hang on its joints have a
  // frame to follow.
  static Model* posed_model(uint32_t joints, float culling_radius = 0.0f) {
    Model* m = emu::console_static<Model>(1);
    Mat4* world = emu::console_static<Mat4>(joints);
    EXPECT_TRUE(m != nullptr && world != nullptr);
    *m = Model{};
    for (uint32_t j = 0; j < joints; ++j) Vu0IdentityMatrix(world[j]);
    m->world = emu::to_addr(world);
    m->joint_count = joints;
    m->bound_radius = culling_radius;
    return m;
  }
  // One frame of part p under its owner's script f.
  static PartFrame frame(PartObject* p, const OwnerFrame& f, GameObject* owner = nullptr) {
    if (owner == nullptr) owner = p->owner.get();
    if (owner != nullptr && owner != p && owner->class_id != 4) {
      motion_of(owner)->prev_event = f.keys;
      static_cast<ActorObject*>(owner)->action_code = f.action_code;
      if (owner->class_id <= 1) pl_block_of(owner)->action = f.action_step;
    }
    p->hits_dealt = f.hits_dealt;
    p->hits_taken = f.hits_taken;
    part_dispatch(p);
    return PartFrame{active_mask(p), p->routine, p->attack_found != 0, uint8_t(p->attack.id),
                     p->attack.damage};
  }
  // The frames of a script, one record each.
  static std::vector<PartFrame> run(PartObject* p, std::initializer_list<OwnerFrame> script) {
    std::vector<PartFrame> out;
    for (const OwnerFrame& f : script) out.push_back(frame(p, f));
    return out;
  }

  static uint32_t parts_listed() { return obj_count(4, kObjMatchAny, kObjMatchAny); }

  CharacterObject* player = nullptr;
  ::PartWorld startup_world{};  // what the start-up installed, put back after each case
};

}  // namespace parttest
