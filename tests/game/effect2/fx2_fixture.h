#pragma once
// Families 16 and 19 over the started program: effect data in the banks they and their helpers
// use, a struck object with a small posed model and the sound requests recorded.
#include <gtest/gtest.h>

#include <cstring>
#include <new>
#include <vector>

#include "../effect/family_fixture.h"
#include "class/c_model.h"
#include "game/effect/effect_services.h"
#include "game/effect2/effect2_world.h"
#include "game/object/game_object.h"
#include "game/object/object_manager.h"
#include "game/part/part.h"
#include "game/part/part_kinds.h"

namespace fx2test {

inline uint8_t kind_of(const EffectInstance* e) { return uint8_t(e->id >> 24); }
inline uint8_t family_of(const EffectInstance* e) { return uint8_t(e->id >> 16); }
inline uint8_t alpha_of(const EffectInstance* e) { return uint8_t(e->colour >> 24); }

struct Sound {
  uint32_t id;
  Vec4 at;
};
std::vector<Sound>& sounds();

class EffectFamily2 : public familytest::FamilyFixture {
 protected:
  void SetUp() override {
    start({0, 2, 3, 5, 6, 7, 8});
    sounds().clear();
  }

  // A character of that class whose joints stand at the points (joint 0 first), its
  // effect-centre joint `centre`.
  GameObject* character(uint8_t cls, const std::vector<Vec4>& joints, uint8_t centre = 0) {
    auto* o = new (emu::to_ptr<uint8_t>(place.put(std::vector<uint8_t>(sizeof(CharacterObject)))))
        CharacterObject();
    auto* m = new (emu::to_ptr<uint8_t>(place.put(std::vector<uint8_t>(sizeof(Model))))) Model();
    const uint32_t world = place.put(std::vector<uint8_t>(sizeof(Mat4) * joints.size()));
    auto* mats = emu::to_ptr<Mat4>(world);
    for (size_t j = 0; j < joints.size(); ++j) {
      mats[j] = Mat4{};
      mats[j].row[0] = Vec4{1, 0, 0, 0};
      mats[j].row[1] = Vec4{0, 1, 0, 0};
      mats[j].row[2] = Vec4{0, 0, 1, 0};
      mats[j].row[3] = Vec4{joints[j].x, joints[j].y, joints[j].z, 1};
    }
    m->joint_count = uint16_t(joints.size());
    m->world = world;
    o->class_id = cls;
    o->flags = kObjActive | kObjVisible;
    o->position = Vec4{0, 0, 0, 1};
    o->model = m;
    o->effect_params[3] = centre;
    // Joint point j is joint j; every joint list lists them all.
    std::vector<uint8_t> specs(4 * joints.size()), list;
    for (uint32_t j = 0; j < joints.size(); ++j) {
      const uint32_t spec = 0x8000 | j;
      std::memcpy(&specs[4 * j], &spec, 4);
      list.push_back(uint8_t(j));
    }
    list.push_back(0x80);
    o->effect_params[0] = uint8_t(joints.size());
    o->effect_data[0] = emu::cptr<uint8_t>(place.put(specs));
    const uint32_t lists = place.put(list);
    const uint32_t table[4] = {lists, lists, lists, lists};
    std::vector<uint8_t> bytes(sizeof table);
    std::memcpy(bytes.data(), table, sizeof table);
    o->effect_data[1] = emu::cptr<uint8_t>(place.put(bytes));
    return o;
  }

  // A part record of that kind and key in the owner's first free child slot, at the point: what
  // part_find looks at. Making a part through its creator needs the object manager's world,
  // which these tests do not set up.
  PartObject* part_of(GameObject* owner, uint8_t kind, uint8_t key, const Vec4& at) {
    auto* p = new (emu::to_ptr<uint8_t>(place.put(std::vector<uint8_t>(sizeof(PartObject)))))
        PartObject();
    p->alive = 1;
    p->class_id = 4;
    p->kind = kind;
    p->part_key = key;
    p->owner = owner;
    p->owner_class = owner->class_id;
    p->position = at;
    for (auto& slot : owner->children)
      if (slot.get() == nullptr) {
        slot = p;
        return p;
      }
    ADD_FAILURE() << "no free child slot";
    return p;
  }

  static std::vector<EffectInstance*> of(uint8_t family, uint8_t kind) {
    std::vector<EffectInstance*> out;
    for (EffectInstance* e : live())
      if (family_of(e) == family && kind_of(e) == kind) out.push_back(e);
    return out;
  }
  static std::vector<EffectInstance*> with_id(uint32_t id) {
    std::vector<EffectInstance*> out;
    for (EffectInstance* e : live())
      if (e->id == id) out.push_back(e);
    return out;
  }
  static std::vector<uint32_t> sound_ids() {
    std::vector<uint32_t> ids;
    for (const Sound& s : sounds()) ids.push_back(s.id);
    return ids;
  }
  // Updates until the instance is gone; the number of updates it took (at most `limit`).
  static int updates_until_gone(const EffectInstance* e, int limit) {
    for (int n = 1; n <= limit; ++n) {
      update();
      if (!alive(e)) return n;
    }
    return limit + 1;
  }
};

// The player's child slot 3 holds only objects of the object manager: these tests hand theirs
// (`slot3`) over through a spy on what the start-up installed.
class WeaponSlotFamily : public EffectFamily2 {
 protected:
  void SetUp() override {
    EffectFamily2::SetUp();
    saved_world_ = effect2_world();
    ASSERT_EQ(saved_world_.child_get, &obj_child_get);
    Effect2World spy = saved_world_;
    spy.child_get = [](GameObject*, uint32_t slot) { return slot == 3 ? slot3 : nullptr; };
    effect2_world_install(spy);
    slot3 = nullptr;
  }
  void TearDown() override {
    effect2_world_install(saved_world_);
    for (auto& slot : obj_player()->children) slot = nullptr;
    EffectFamily2::TearDown();
  }
  static inline GameObject* slot3 = nullptr;

 private:
  Effect2World saved_world_;
};

}  // namespace fx2test
