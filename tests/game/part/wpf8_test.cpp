// em34's lobbed fireball as the program's kind table steps it: its launch and life, its fall and
// pitch, its flash and debris on a strike, and its impact on the background with its embers.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "enemy_parts_world.h"
#include "fixtures/effect_data_builder.h"
#include "game/effect/effect_core.h"
#include "game/effect/effect_services.h"
#include "game/object/hit_volume.h"
#include "game/object/object_manager.h"
#include "game/part/thrown_part_work.h"
#include "game/part/wpf7_wpf8.h"

namespace {

constexpr uint8_t kFireball = 0xf8;
constexpr uint32_t kFlash = 0x00ff0000, kEmber = 0x01ff0000, kEmberB = 0x02ff0000,
                   kImpact = 0x04ff0000;
constexpr uint32_t kWallSound = 0xc003402;

class Fireball : public parttest::EnemyParts {
 protected:
  void SetUp() override {
    EnemyParts::SetUp();
    part_world_install(startup_world);
    ASSERT_NE(asset_new(4, kFireball, 0, 0), nullptr);
    thrower = make(2, 0x0c);  // the fireball reads nothing of its thrower
    ASSERT_NE(thrower, nullptr);
  }
  void TearDown() override {
    collision_world_reset();
    EnemyParts::TearDown();
  }
  // A fireball at `at` launched with `v` and the fall, through its first frame.
  PartObject* launched(const Vec4& at, const Vec4& v, float fall) {
    PartObject* p = part_spawn(thrower, kFireball, 0, 0, 0, 0);
    EXPECT_NE(p, nullptr);
    if (p == nullptr) return nullptr;
    p->position = at;
    wpf8_launch(p, v, fall);
    part_dispatch(p);
    EXPECT_EQ(p->routine, kRoutineMain);
    return p;
  }
  GameObject* thrower = nullptr;
};

TEST_F(Fireball, ItFallsOnItsLobPitchedWithItsFlightAndLivesThreeHundredFrames) {
  PartObject* p = launched(Vec4{0, 2000, 0, 1}, Vec4{0, 10, 10, 0}, -1.0f);
  ASSERT_NE(p, nullptr);
  const ThrownPartWork* w = thrown_part_work(p);
  ASSERT_NE(w, nullptr);
  part_dispatch(p);
  EXPECT_FLOAT_EQ(p->position.y, 2010.0f);
  EXPECT_FLOAT_EQ(w->velocity.y, 9.0f);
  EXPECT_EQ(p->attack.damage, 180);
  // Rising at 9 against 10 across: a pitch a little under an eighth of a turn upward.
  EXPECT_EQ(p->angles.x, int16_t(angle12(std::atan2(-9.0f, 10.0f)) & 0xfff));
  for (int f = 0; f < 30; ++f) part_dispatch(p);
  EXPECT_GT(p->angles.x, 0) << "falling: pitched down";
  EXPECT_LT(p->angles.x, 1024);
  EXPECT_EQ(run_out(p, 400) + 31, 300);
  EXPECT_EQ(p->routine, kRoutineEnd);
}

TEST_F(Fireball, AStrikeFlashesAtTheStruckPointAndRemovesItAtOnce) {
  PartObject* p = launched(Vec4{0, 500, 0, 1}, Vec4{0, 0, 5, 0}, 0.0f);
  ASSERT_NE(p, nullptr);
  GameObject* struck = make(2, 0x0c);
  ASSERT_NE(struck, nullptr);
  HitVolume* own = p->hit_volumes[0].get();
  ASSERT_NE(own, nullptr);
  HitVolume partner{};
  partner.owner = struck;
  auto* partner_at = emu::console_static<HitVolume>(1);
  *partner_at = partner;
  own->record_count = 1;
  own->partners[0] = partner_at;
  own->contact_points[0] = Vec4{3, 4, 5, 1};
  p->hits_dealt = 1;
  part_dispatch(p);
  EXPECT_EQ(p->routine, kRoutineFree);
  // The debris burst shares the flash's id; the flash runs the set's own update.
  std::vector<EffectInstance*> flashes;
  for (EffectInstance* e : effects(kFlash))
    if (e->update == effect_routine_id(wpf8fx_update)) flashes.push_back(e);
  ASSERT_EQ(flashes.size(), 1u);
  EXPECT_EQ(effects(kFlash).size(), 2u) << "and the debris";
  EXPECT_EQ(flashes[0]->owner2.get(), struck);
  EXPECT_FLOAT_EQ(flashes[0]->position.z, 5.0f);
  effects_step();
  EXPECT_GT(effects(kEmber).size(), 0u) << "the flash throws embers";
}

TEST_F(Fireball, TheBackgroundStopsItWithItsSoundAndAnImpactOfEmbersForTenFrames) {
  stage();
  sounds_clear();
  PartObject* p = launched(Vec4{500, 100, 100, 1}, Vec4{20, 0, 0, 0}, 0.0f);
  ASSERT_NE(p, nullptr);
  run_out(p, 100);
  EXPECT_EQ(p->routine, kRoutineFree);
  EXPECT_NEAR(p->position.x, parttest::kWallX, 0.01f);
  EXPECT_EQ(sounds(kWallSound), 1u);
  ASSERT_EQ(effects(kImpact).size(), 1u);
  uint32_t embers = 0;
  int frames = 0;
  while (!effects(kImpact).empty() && frames < 30) {
    const size_t a = effects(kEmber).size(), b = effects(kEmberB).size();
    effects_step();
    ++frames;
    embers += uint32_t(effects(kEmber).size() >= a + 1 && effects(kEmberB).size() >= b + 1);
  }
  EXPECT_EQ(frames, 10);
  EXPECT_EQ(embers, 5u) << "a pair every second frame";
}

}  // namespace
