/*
 * Replaces the orb code's view of the player, the enemies and the game modes with lambdas over one
 * static Record: a test writes its inputs to rec() and reads the recorded calls back from it.
 * SetUp keeps the start-up world in rec().linked, which TearDown installs again and which the
 * object lambda still asks first, before it lays a TestEnemy's fields over the answer. Results
 * that are effects rather than calls are read by orbs() and made() from the manager's active list.
 */
#pragma once
// The orbs over the started program: a scripted player, enemies that keep the orb fields the
// enemy records do not have yet, the orb banks registered, and the calls of the pick-up and the
// modes' counters recorded.
#include <gtest/gtest.h>

#include <array>
#include <map>
#include <memory>
#include <vector>

#include "../fx_family_fixture.h"
#include "base/rand.h"
#include "game/effect/effect_families.h"
#include "game/effect/effect_services.h"
#include "game/effect/fx06_fields.h"
#include "game/effect/fx06_world.h"
#include "game/flow/progress.h"

namespace fx06test {

using fx06::orb;

struct TestEnemy {
  GameObject* object = nullptr;
  // Indexed by type x 2 + large, the same layout in which made() answers.
  uint8_t orbs[8] = {};
  int32_t timer = 0;
  Vec4 absorb_offset{0, 0, 0, 1};
  uint8_t absorb_joint = 0;
  uint32_t hit_flags = 0, kind_flags = 0;
  int32_t hp = 100;
};

struct Record {
  Fx06Player player;
  bool has_player = true;
  int took = 0;
  std::vector<std::pair<int32_t, int32_t>> pickups;
  std::vector<std::pair<GameObject*, int32_t>> hp_adds;
  int32_t score = 0, marks = 0, challenge = -1;
  std::map<const GameObject*, TestEnemy*> enemies;
  Fx06World linked;
};
inline Record& rec() {
  static Record r;
  return r;
}

class OrbTest : public fxtest::FamilyTest {
 protected:
  void SetUp() override {
    fxtest::FamilyTest::SetUp();
    for (uint8_t bank : {1, 24, 26}) fxtest::register_bank(bank);
    Record& r = rec();
    // Clears linked as well, so the start-up world has to be read after this line.
    r = Record{};
    r.linked = fx06_world();
    ASSERT_TRUE(r.linked.player && r.linked.object) << "the start-up installs the orbs' world";
    r.player.position = Vec4{0, 0, 0, 1};
    r.player.hp = r.player.hp_max = 1000;
    r.player.gauge_max = 100;
    Fx06World w = r.linked;
    w.player = [](Fx06Player* out) {
      *out = rec().player;
      return rec().has_player;
    };
    w.player_took = [] { ++rec().took; };
    w.object = [](GameObject* o, Fx06Object* out) {
      // The out pointers lead into the TestEnemy, so what the orb code writes through them shows
      // up in the test's own struct. An object that test_enemy did not register keeps the linked
      // answer.
      if (!rec().linked.object(o, out)) return false;
      auto it = rec().enemies.find(o);
      if (it == rec().enemies.end()) return true;
      TestEnemy& t = *it->second;
      out->orbs = t.orbs;
      out->orb_timer = &t.timer;
      out->absorb_offset = &t.absorb_offset;
      out->absorb_joint = &t.absorb_joint;
      out->hit_flags = t.hit_flags;
      out->kind_flags = t.kind_flags;
      out->hp = t.hp;
      return true;
    };
    w.pickup = [](int32_t type, int32_t size) { rec().pickups.push_back({type, size}); };
    w.enemy_add_hp = [](GameObject* e, int32_t hp) { rec().hp_adds.push_back({e, hp}); };
    w.mode_score_add = [](int32_t n) { rec().score += n; };
    w.challenge_mark_add = [] { ++rec().marks; };
    w.challenge_number = [] { return rec().challenge; };
    fx06_set_world(w);
    g_EffectManager.conditions = 0;
    g_EffectManager.work = EffectFamilyWork{};
    g_EffectManager.work.level_limit = 1;
    game_difficulty = 0;
    mt_seed(1);
  }
  void TearDown() override { fx06_set_world(rec().linked); }

  // An enemy of that kind at the point with its joints there and 10 apart along +x; its orb
  // fields live in the fixture.
  TestEnemy& test_enemy(uint8_t kind, const Vec4& at = Vec4{0, 0, 0, 1}, uint32_t joints = 1) {
    // Owned through unique_ptr in a static vector, so a returned reference stays good when later
    // calls make the vector grow.
    static std::vector<std::unique_ptr<TestEnemy>> all;
    all.push_back(std::make_unique<TestEnemy>());
    TestEnemy& t = *all.back();
    std::vector<Vec4> points;
    for (uint32_t j = 0; j < joints; ++j) points.push_back(Vec4{at.x + 10.0f * j, at.y, at.z, 1});
    t.object = enemy(kind, points);
    t.object->position = at;
    rec().enemies[t.object] = &t;
    return t;
  }

  static std::vector<EffectInstance*> orbs() {
    std::vector<EffectInstance*> v;
    for (EffectInstance* e = g_EffectManager.active_head.get(); e; e = e->next.get()) {
      const uint8_t kind = uint8_t(e->id >> 24);
      if (uint8_t(e->id >> 16) == 6 && (kind == fx06::kOrb || kind == fx06::kAttractingOrb))
        v.push_back(e);
    }
    return v;
  }
  // Orbs made, by type x 2 + large.
  static std::array<int, 8> made() {
    std::array<int, 8> n{};
    // Holds for types 0 to 3; type 4 would index slot 8, past the array. Sizes 1 and 2 both count
    // as large, so type 3 at size 2 lands in slot 7.
    for (EffectInstance* e : orbs()) ++n[orb(e).type * 2 + (orb(e).size ? 1 : 0)];
    return n;
  }
  // Takes the last orb in list order as the new one, which relies on new instances joining the
  // active list at its end.
  static EffectInstance* one_orb(const Vec4& at, uint8_t code, uint16_t life) {
    EXPECT_EQ(fx06_spawn(at, code, life), 1);
    auto v = orbs();
    return v.empty() ? nullptr : v.back();
  }
  // Compares addresses without reading e, so a killed instance may be asked about; one reused for
  // a new effect would count as alive.
  static bool alive(const EffectInstance* e) {
    for (EffectInstance* x = g_EffectManager.active_head.get(); x; x = x->next.get())
      if (x == e) return true;
    return false;
  }
};

}  // namespace fx06test
