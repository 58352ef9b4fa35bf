#pragma once
// em1d made the program's way in its arena, with a model whose every named joint exists, and its
// motions scripted.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "game/enemy/core/enemy_object.h"
#include "game/object/object_manager.h"
#include "game/special/em1d.h"
#include "special_harness.h"

namespace em1dtest {

constexpr uint8_t kEm1d = 0x1d, kMinion = 0x30;

class Em1d : public specialtest::SpecialWorld {
 protected:
  void SetUp() override {
    SpecialWorld::SetUp();
    // 21 joints along x, so that every joint the kind names exists.
    for (uint32_t j = 0; j < 21; ++j)
      spec_.joints.push_back(
          {uint8_t(j == 0 ? 255 : 0), 2, j == 0 ? 0.0f : 10.0f * float(j), 0, 0});
    spec_.parts.assign(4, fixture::ModelPartSpec{});
  }
  EnemyObject* make(uint8_t difficulty = 0, bool minion_assets = true,
                    const Vec4& at = {11804, 10249, 11796, 1}) {
    Make m{kEm1d};
    m.area = 0x111;
    m.difficulty = difficulty;
    m.position = at;
    m.model = &spec_;
    EnemyObject* e = make_special(m);
    if (e != nullptr) run_frames(e, 1);  // the class routine's init
    if (minion_assets)
      EXPECT_TRUE(kind_assets(kMinion)) << "the minions' model, as the area's data gives it";
    return e;
  }
  // A hit of the player's that lowers hp by `damage`, handled at once.
  int32_t hit(EnemyObject* e, int32_t damage, uint32_t flags = 0, uint32_t attr = 0) {
    specialtest::SpecialHit h;
    h.attacker = player;
    h.damage = damage;
    h.flags = flags;
    receive(e, h);
    e->last_hit.second_flags = attr;
    e->last_hit.param20 = uint32_t(-1);
    return em1d_hit_handler(e);
  }
  static uint32_t minions() { return obj_count(2, kMinion, 0); }
  // Bank 0's motions: the listed ones as given, every other one `frames` long without keys,
  // played by em1d's own controller; false when it cannot take them.
  bool scripted(EnemyObject* e, std::vector<enemytest::MotionScript> listed, uint16_t frames = 20) {
    std::vector<bool> given(256, false);
    for (const auto& m : listed) given[m.word & 0xff] = true;
    for (uint16_t n = 0; n < 256; ++n)
      if (!given[n]) listed.push_back(enemytest::MotionScript{n, frames, {}, {}});
    motion_ = std::make_unique<enemytest::FakeMotion>(std::move(listed));
    return motion_->install(e);
  }
  fixture::ModelChunkSpec spec_;
  std::unique_ptr<enemytest::FakeMotion> motion_;
};

}  // namespace em1dtest
