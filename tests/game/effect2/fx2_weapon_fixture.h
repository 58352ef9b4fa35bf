#pragma once
// Families 21-23 over the started program: the player's weapon parts (posed models on its child
// slots), its charge flags, the weapon-action starts recorded, and an enemy's effect joints.
#include <cstring>
#include <new>
#include <vector>

#include "fx2_fixture.h"
#include "game/effect/particle_pool.h"
#include "game/effect/trail_buffer.h"
#include "game/effect2/effect2_frame.h"
#include "game/part/wp37_wave.h"
#include "game/player/character_records.h"

namespace fx2test {

// The character's weapon-action starts (the player's services record them here).
std::vector<GameObject*>& weapon_action_starts();

class WeaponFamily : public EffectFamily2 {
 protected:
  void SetUp() override {
    EffectFamily2::SetUp();
    weapon_action_starts().clear();
    for (auto& slot : obj_player()->children) slot = nullptr;
    hit_state() = 0;
    action_flags() = 0;
  }
  void TearDown() override {
    for (auto& slot : obj_player()->children) slot = nullptr;
    EffectFamily2::TearDown();
  }

  static uint32_t& hit_state() { return pl_block_of(obj_player())->hit_state; }
  static uint32_t& action_flags() { return pl_block_of(obj_player())->action_flags[0]; }

  // A model whose joints stand at the points, unturned.
  Model* posed(const std::vector<Vec4>& joints) {
    auto* m = new (emu::to_ptr<uint8_t>(place.put(std::vector<uint8_t>(sizeof(Model))))) Model();
    const uint32_t world = place.put(std::vector<uint8_t>(sizeof(Mat4) * (joints.size() + 1)));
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
    return m;
  }

  // A part of the kind (key 0) on the owner's first free slot, its model posed at the joints.
  PartObject* part(GameObject* owner, uint8_t kind, const std::vector<Vec4>& joints) {
    auto* p = new (emu::to_ptr<uint8_t>(place.put(std::vector<uint8_t>(sizeof(PartObject)))))
        PartObject();
    p->alive = 1;
    p->class_id = 4;
    p->kind = kind;
    p->part_key = 0;
    p->flags = kObjActive | kObjVisible;
    p->position = Vec4{0, 0, 0, 1};
    if (!joints.empty()) p->model = posed(joints);
    for (auto& slot : owner->children)
      if (slot.get() == nullptr) {
        slot = p;
        break;
      }
    return p;
  }

  // A sword wave in flight at the position, with its velocity and life left.
  PartObject* blade(const Vec4& at, uint16_t timer) {
    PartObject* p = part(obj_player(), 0x37, {at});
    p->position = at;
    auto* w = new (emu::to_ptr<uint8_t>(place.put(std::vector<uint8_t>(sizeof(SwordWaveWork)))))
        SwordWaveWork();
    w->velocity = Vec4{1, 2, 3, 0};
    w->timer0 = timer;
    p->extra_work = emu::cptr<uint8_t>(emu::to_addr(w));
    return p;
  }
  static SwordWaveWork* work_of(PartObject* p) {
    return reinterpret_cast<SwordWaveWork*>(p->extra_work.get());
  }

  static uint32_t pool_count(const EffectInstance* e) {
    const auto* pool = emu::to_ptr<ParticlePool>(e->buffer);
    uint32_t n = 0;
    for (uint16_t i = pool->active_head; i != kParticleNone; ++n)
      i = particle_entry(const_cast<ParticlePool*>(pool), i)->next;
    return n;
  }
};

}  // namespace fx2test
