#pragma once
// The hero's companion doubles (kinds sb00, sb07, sb08) on a model with the hero's joints and
// part rows, with models registered for their weapon parts and the variants of the characters
// answered by the test.
#include <cstring>
#include <initializer_list>

#include "class/c_asset.h"
#include "class/c_model.h"
#include "companion_world.h"
#include "fixtures/fixtures.h"
#include "game/object/object_descriptor.h"
#include "game/object/object_pool.h"
#include "game/part/part.h"
#include "game/player/character_switch.h"
#include "game/player/character_switch_detail.h"
#include "game/player/player_state_util.h"
#include "game/player/sb_hero.h"

namespace sbtest {

inline uint8_t g_hero_variant = 0;  // character 0's
inline uint8_t g_own_variant = 0;   // the asking object's own (character 255)

class HeroDoubleWorld : public CompanionWorld {
 protected:
  void SetUp() override {
    CompanionWorld::SetUp();
    obj_pools_init();  // the weapon parts' and the chain object's pools
    // The program's own rows for the parts and stage objects, not the object world's few.
    obj_descriptor_install(4, nullptr);
    obj_descriptor_install(6, nullptr);
    g_hero_variant = g_own_variant = 0;
    saved_ = pl_switch_link();
    CharacterSwitchLink link = saved_;
    link.variant_of = [](const GameObject*, int32_t c) {
      return c == 255 ? g_own_variant : g_hero_variant;
    };
    pl_switch_link_install(link);
  }
  void TearDown() override {
    pl_switch_link_install(saved_);
    CompanionWorld::TearDown();
  }
  static uint32_t place(const fixture::Bytes& bytes) {
    void* at = emu::console_static_bytes(uint32_t(bytes.size()), 16);
    std::memcpy(at, bytes.data(), bytes.size());
    return emu::to_addr(at);
  }
  // Parts in a row of strips and joints in a chain, each 5 above its parent.
  static fixture::ModelChunkSpec skeleton(uint32_t parts, uint32_t joints) {
    fixture::ModelChunkSpec spec;
    spec.parts.assign(parts, fixture::ModelPartSpec{});
    for (uint32_t j = 0; j < joints; ++j)
      spec.joints.push_back({uint8_t(j == 0 ? 255 : j - 1), 2, 0.0f, j == 0 ? 0.0f : 5.0f, 0.0f});
    return spec;
  }
  // Weapon part models of every level, as the weapon files give them.
  static void weapon_models(std::initializer_list<uint8_t> kinds) {
    for (uint8_t k : kinds)
      EXPECT_EQ(asset_register(place(fixture::model_chunk(skeleton(1, 4))), 132, 4, k, kAssetAny,
                               0, 3),
                1);
  }
  // The double placed (or hidden), on the hero's skeleton, before its first frame.
  SbWork* double_of(uint8_t kind, uint8_t weapon, uint8_t level = 0, uint8_t param = 0,
                    bool hidden = false, uint8_t variant = 0) {
    SbCreateParams p{};
    p.kind = kind;
    p.variant = variant;
    p.weapon = weapon;
    p.level = level;
    p.param = param;
    p.place_word = 0xff;
    GameObject* o = sb_create(&p);
    if (o == nullptr) return nullptr;
    if (hidden) o->flags |= kObjEventHeld;
    if (give_model(o, skeleton(40, 38)) == nullptr) return nullptr;
    return sb_of(o);
  }
  // The character's weapon parts of the kind (the body's own parts, key 255, left out).
  static int parts_of(GameObject* o, uint8_t kind) {
    int n = 0;
    for (const auto& c : o->children)
      if (GameObject* p = c.get(); p && p->class_id == 4 && p->kind == kind &&
                                   static_cast<PartObject*>(p)->part_key != 255)
        ++n;
    return n;
  }
  // The matrix a part joint hangs on (0 when it is not attached to another model).
  static uint32_t tie_of(GameObject* part, uint32_t joint) {
    const Model* m = part ? part->model.get() : nullptr;
    const ModelJoint* j = m ? model_joint(m, joint) : nullptr;
    return j ? j->parent_matrix : 0;
  }
  static uint32_t bone_of(GameObject* o, uint32_t bone) {
    return emu::to_addr(model_world_matrix(o->model.get(), bone));
  }
  // A live enemy of kind 1 at the point.
  EnemyObject* enemy_at(float x, float y, float z) {
    EnemyObject* e = make_enemy(1);
    if (e == nullptr) return nullptr;
    e->routine = kRoutineMain;
    e->position = Vec4{x, y, z, 1.0f};
    return e;
  }
  // The target with its joint 0, raised by the aim's 18, on the character's joint: the two aim
  // points meet.
  static void target_on_aim_point(SbWork* w, GameObject* t, uint32_t joint) {
    const Vec4 from = *pl_joint_point(w, joint);
    t->position = Vec4{from.x, from.y - 18.0f, from.z, 1.0f};
    w->target = t;
  }
  // Whatever the hit points, the next frame starts them at 4736.
  void expect_hp_kept(SbWork* w) {
    for (int32_t hp : {-500, 0, 9000}) {
      w->hp = hp;
      step(w);
      EXPECT_EQ(w->hp, 4736) << hp;
    }
  }
  static bool hidden_part(GameObject* o, uint32_t part) {
    return sb_part_hidden(o->model.get(), part);
  }

 private:
  CharacterSwitchLink saved_;
};

}  // namespace sbtest
