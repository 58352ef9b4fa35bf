// em0a's blade effects on its weapon: what the spawners make, the tip spark's life and the end of
// every effect with its weapon.
#include "game/special/em0a_fx.h"

#include <gtest/gtest.h>

#include <vector>

#include "class/c_model.h"
#include "game/effect/effect_core.h"
#include "game/effect/effect_services.h"
#include "game/special/em0a.h"
#include "special_harness.h"

namespace {

using enemytest::g_seams;
using specialtest::EffectRow;
using specialtest::EffectTrace;

constexpr uint8_t kSetFamily = 0xff, kSparkFamily = 12;

uint8_t family(uint32_t id) { return uint8_t(id >> 16); }
uint8_t kind(uint32_t id) { return uint8_t(id >> 24); }

uint32_t count(uint8_t fam, int k = -1) {
  uint32_t n = 0;
  for (EffectInstance* e = g_EffectManager.active_head.get(); e; e = e->next.get())
    n += family(e->id) == fam && (k < 0 || kind(e->id) == k);
  return n;
}

class Em0aFx : public specialtest::SpecialWorld {
 protected:
  void SetUp() override {
    SpecialWorld::SetUp();
    area_effects({0, 5, 18});
  }
  GameObject* weapon() {
    Make m{0x0a};
    m.area = 0x309;
    const fixture::ModelChunkSpec spec = chain_spec(21);
    m.model = &spec;
    EnemyObject* e = make_special(m);
    if (e == nullptr) return nullptr;
    run_frames(e, 1);
    effect_end_category(0xffffffffu);
    EffectTrace().step(1);
    return em0a_weapon(e);
  }
};

TEST_F(Em0aFx, BodySpawnMakesBothGlowsOrAMoteWithItsSoundAtEveryPoint) {
  GameObject* w = weapon();
  ASSERT_NE(w, nullptr);
  const size_t sounds = g_seams.sounds.size();
  em0a_fx_body_spawn(w, 0);
  EXPECT_EQ(count(kSetFamily, 0), 27u);
  EXPECT_EQ(count(kSetFamily, 2), 27u);
  EXPECT_EQ(count(kSetFamily), 54u);
  EXPECT_EQ(g_seams.sounds.size(), sounds) << "the glows are silent";
  em0a_fx_body_spawn(w, 1);
  EXPECT_EQ(count(kSetFamily, 1), 27u);
  uint32_t mote_sounds = 0;
  for (size_t i = sounds; i < g_seams.sounds.size(); ++i)
    mote_sounds += g_seams.sounds[i].id == 0x1f000a02u;
  EXPECT_EQ(mote_sounds, 27u);
  em0a_fx_body_spawn(w, 2);
  EXPECT_EQ(count(kSetFamily), 81u) << "no other mode makes anything";
  EffectTrace t;
  t.step(1);
  EXPECT_EQ(count(kSetFamily), 81u);
  w->flags |= 0x8;  // the weapon is being removed
  t.step(1);
  EXPECT_EQ(count(kSetFamily), 0u) << "every blade effect ends with its weapon";
}

// The glows sit on the blade points of the weapon's root joint; a mote ages from its second
// update on and ends at age 130.
TEST_F(Em0aFx, GlowsFollowTheBladeAndMotesLive130Updates) {
  GameObject* w = weapon();
  ASSERT_NE(w, nullptr);
  em0a_fx_body_spawn(w, 0);
  em0a_fx_body_spawn(w, 1);
  EffectTrace t;
  t.step(1);
  Mat4* root = model_world_matrix(w->model.get(), 0);
  ASSERT_NE(root, nullptr);
  const Vec4 at = root->row[3];
  for (const EffectRow& r : t.rows) {
    if (r.kind != 0 && r.kind != 2) continue;
    EXPECT_EQ(r.phase, 1);
  }
  const EffectInstance* first = g_EffectManager.active_head.get();
  ASSERT_NE(first, nullptr);
  ASSERT_EQ(kind(first->id), 0);
  const Vec4 p = Em0aBladePoints[0].point;
  const Vec4 want{at.x + p.x * root->row[0].x + p.z * root->row[2].x,
                  at.y + p.x * root->row[0].y + p.z * root->row[2].y,
                  at.z + p.x * root->row[0].z + p.z * root->row[2].z, 1};
  EXPECT_NEAR(first->position.x, want.x, 1e-3f);
  EXPECT_NEAR(first->position.y, want.y, 1e-3f);
  EXPECT_NEAR(first->position.z, want.z, 1e-3f);
  EXPECT_EQ(first->scale, 416);
  t.step(129);
  EXPECT_EQ(t.alive(130, 1), 27u);
  t.step(1);
  EXPECT_EQ(t.alive(131, 1), 0u) << "motes end at age 130";
  EXPECT_EQ(t.alive(131, 0), 27u) << "glows live as long as the weapon";
}

// A tip spark sparks on the floor under the tip, again each time the tip has swept 20 or more,
// and ends on its tenth update.
TEST_F(Em0aFx, TipSparkSparksWhereTheTipSweepsAndEndsOnItsTenthUpdate) {
  flat_floor(0.0f);
  struct Case {
    float sweep;  // moved along x before the second update
    uint32_t sparks;
  } cases[] = {{0.0f, 1}, {19.0f, 1}, {25.0f, 2}};
  for (const Case& c : cases) {
    GameObject* w = weapon();
    ASSERT_NE(w, nullptr);
    Mat4* root = model_world_matrix(w->model.get(), 0);
    ASSERT_NE(root, nullptr);
    // The blade upright over the weapon's position: the tip straight above it.
    *root = Mat4{};
    root->row[0] = {1, 0, 0, 0};
    root->row[1] = {0, 0, -1, 0};
    root->row[2] = {0, 1, 0, 0};
    root->row[3] = {w->position.x, w->position.y, w->position.z, 1};
    em0a_fx_tip_sparks(w);
    const EffectInstance* spark = nullptr;
    for (EffectInstance* e = g_EffectManager.active_head.get(); e; e = e->next.get())
      if (family(e->id) == kSetFamily && kind(e->id) == 3) spark = e;
    ASSERT_NE(spark, nullptr);
    EffectTrace t;
    t.step(1);
    root->row[3].x += c.sweep;
    t.step(11);
    uint32_t sparks = 0, updates = 0;
    for (const EffectRow& r : t.rows) {
      sparks += r.born && family(r.id) == kSparkFamily;
      updates += r.instance == spark;
    }
    EXPECT_EQ(sparks, c.sparks) << c.sweep;
    EXPECT_EQ(updates, 9u) << "gone after its tenth update";
    const std::vector<EffectRow> own = t.of(spark);
    ASSERT_FALSE(own.empty());
    EXPECT_NEAR(own.front().pos.y, 0.0f, 1e-3f) << "on the floor under the tip";
  }
}

}  // namespace
