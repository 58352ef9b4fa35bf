#pragma once
// The joint effects and trails over the started program: effect data in the banks the families
// use and objects with a small posed model, a few joint points and joint lists. Objects keep no
// trail-flag word yet, so the fixture gives each object it makes one beside it.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <new>
#include <vector>

#include "../family_fixture.h"
#include "class/c_model.h"
#include "class/c_pause.h"
#include "game/effect/effect_families.h"
#include "game/effect/effect_services.h"
#include "game/effect/fx09_world.h"
#include "game/object/game_object.h"

namespace fx09test {

inline uint8_t kind_of(const EffectInstance* e) { return uint8_t(e->id >> 24); }
inline uint8_t family_of(const EffectInstance* e) { return uint8_t(e->id >> 16); }
inline uint8_t bank_of(const EffectInstance* e) { return uint8_t(e->id); }

// The sound manager's effect requests, recorded in place of its stand-ins.
struct Sound {
  uint32_t id;
  Vec4 at;
};
std::vector<Sound>& sounds();

inline std::map<const GameObject*, uint32_t*>& trail_words() {
  static std::map<const GameObject*, uint32_t*> words;
  return words;
}

class JointFx : public familytest::FamilyFixture {
 protected:
  void SetUp() override {
    start({0, 1, 2, 3, 4, 5, 48});
    installed = fx09_world();
    ASSERT_NE(installed.object, nullptr);  // the start-up installs the readers
    static Fx09World base;
    base = installed;
    Fx09World w = installed;
    w.object = [](const GameObject* o, FxObjectView* v) {
      if (!base.object(o, v)) return false;
      auto it = trail_words().find(o);
      v->trail_flags = it == trail_words().end() ? nullptr : it->second;
      return true;
    };
    fx09_set_world(w);
    sounds().clear();
  }
  void TearDown() override {
    fx09_set_world(installed);
    trail_words().clear();
    familytest::FamilyFixture::TearDown();
  }

  // An object of that class at `at` whose joints stand at the points; joint point i is joint i
  // (spec 0x8000 | i with size class `size`); list 0 lists them all, list 2 is `groups`.
  GameObject* object(uint8_t cls, const Vec4& at, const std::vector<Vec4>& joints,
                     const std::vector<uint8_t>& groups = {0x80}, uint32_t size = 0) {
    auto* o = new (emu::to_ptr<uint8_t>(place.put(std::vector<uint8_t>(sizeof(CharacterObject)))))
        CharacterObject();
    auto* m = new (emu::to_ptr<uint8_t>(place.put(std::vector<uint8_t>(sizeof(Model))))) Model();
    const uint32_t n = uint32_t(joints.size());
    const uint32_t world = place.put(std::vector<uint8_t>(sizeof(Mat4) * (n ? n : 1)));
    auto* mats = emu::to_ptr<Mat4>(world);
    for (uint32_t j = 0; j < n; ++j) {
      mats[j] = Mat4{};
      mats[j].row[0] = Vec4{1, 0, 0, 0};
      mats[j].row[1] = Vec4{0, 1, 0, 0};
      mats[j].row[2] = Vec4{0, 0, 1, 0};
      mats[j].row[3] = joints[j];
      mats[j].row[3].w = 1;
    }
    m->joint_count = uint16_t(n);
    m->world = world;
    o->class_id = cls;
    o->flags = kObjActive | kObjVisible;
    o->position = at;
    o->model = m;
    if (n) {
      std::vector<uint8_t> specs(4 * n), list0;
      for (uint32_t j = 0; j < n; ++j) {
        const uint32_t spec = 0x8000 | j | size << 16;
        std::memcpy(&specs[4 * j], &spec, 4);
        list0.push_back(uint8_t(j));
      }
      list0.push_back(0x80);
      o->effect_params[0] = uint8_t(n);
      o->effect_data[0] = emu::cptr<uint8_t>(place.put(specs));
      set_lists(o, list0, groups);
    }
    return o;
  }

  // Joint lists 0 and 2 (1 and 3 are empty).
  void set_lists(GameObject* o, const std::vector<uint8_t>& list0,
                 const std::vector<uint8_t>& list2) {
    const uint32_t end = place.put({0x80});
    const uint32_t table[4] = {place.put(list0), end, place.put(list2), end};
    std::vector<uint8_t> bytes(sizeof table);
    std::memcpy(bytes.data(), table, sizeof table);
    o->effect_data[1] = emu::cptr<uint8_t>(place.put(bytes));
  }

  // The object's trail-flag word.
  uint32_t& trail_flags(const GameObject* o) {
    uint32_t*& w = trail_words()[o];
    if (!w) w = &trail_store[trail_count++];
    return *w;
  }

  // Every live instance ended (a pool build would also drop the area's banks).
  static void clear() {
    for (EffectInstance* e : active_list()) effect_kill(e);
  }

  static std::vector<EffectInstance*> of(uint8_t family, uint8_t kind) {
    std::vector<EffectInstance*> out;
    for (EffectInstance* e : live())
      if (family_of(e) == family && kind_of(e) == kind) out.push_back(e);
    return out;
  }

  Fx09World installed;
  uint32_t trail_store[16] = {};
  uint32_t trail_count = 0;
};

}  // namespace fx09test
