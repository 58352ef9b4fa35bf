// Family 18: the funnel geometry for caught objects, the funnel's spiral trails and the curved
// streak; and kinds past the last of families 17, 18 and 20.
#include <cmath>
#include <cstring>

#include "fx2_fixture.h"
#include "game/effect/trail_buffer.h"
#include "game/effect2/fx17.h"
#include "game/effect2/fx18.h"
#include "game/effect2/fx20.h"

namespace fx2test {
namespace {

constexpr uint32_t kSpiralId = 0x01120005;

class Fx18 : public EffectFamily2 {
 protected:
  void SetUp() override {
    EffectFamily2::SetUp();
    pull() = Fx18PullPoint{Vec4{1000, 0, 1000, 1}, 200, {0, 0}};
  }
  void TearDown() override {
    pull() = Fx18PullPoint{};
    EffectFamily2::TearDown();
  }
  static Fx18PullPoint& pull() { return fx18_pull_points()[0]; }
};

TEST_F(Fx18, AimingLevelWithOrBelowThePullPointPutsThePointAtTheFunnelsFootPlusItsOffset) {
  struct Case {
    float y;       // of the object, level with the centre or below it
    float factor;  // of the turn rate 200
    int32_t step;  // of the turn angle a call
  };
  for (const Case c : {Case{0, 0, 0}, Case{-50, 0, 0}, Case{-50, 0.5f, 100}}) {
    GameObject* o = character(2, {{1300, c.y, 1000}});
    o->position = Vec4{1300, c.y, 1000, 1};
    Fx18Aim kept{};
    Vec4 point = o->position;
    // The first call takes the object's bearing from the centre (+x) as its turn angle.
    const int32_t bearing = int32_t(calc_vec_to_angles(Vec4{300, c.y, 0, 0}) >> 16) & 0xfff;
    EXPECT_EQ(fx18_aim(o, kept, 0, 0, 0.0f, c.factor, &point), bearing + c.step) << c.y;
    EXPECT_EQ(kept.elevation, 0) << c.y;
    EXPECT_GT(kept.radius_offset, 0.0f);
    const float r = std::hypot(point.x - 1000.0f, point.z - 1000.0f);
    EXPECT_NEAR(r, 96.0f + kept.radius_offset, 1e-3) << c.y;
    EXPECT_FLOAT_EQ(point.y, c.y);
    // The next call goes on from what the first one kept.
    EXPECT_EQ(fx18_aim(o, kept, 0, 1, 0.0f, c.factor, &point), bearing + 2 * c.step) << c.y;
  }
}

TEST_F(Fx18, AimingAtAPullPointOutsideTheTableLeavesThePointAndTheTurn) {
  GameObject* o = character(2, {{1300, 0, 1000}});
  Fx18Aim kept{12.0f, 0, 700};
  Vec4 point{5, 6, 7, 1};
  EXPECT_EQ(fx18_aim(o, kept, kFx18PullPoints, 0, 3.0f, 1.0f, &point), 700);
  EXPECT_FLOAT_EQ(point.x, 5);
  EXPECT_FLOAT_EQ(point.y, 6);
  EXPECT_EQ(kept.turn, 700);
}

TEST_F(Fx18, AFunnelMakesOneSpiralTrailInEachOfItsFirst42Updates) {
  GameObject* part = part_of(character(0, {{0, 0, 0}}), 0x18, 0, Vec4{500, 0, 500, 1});
  EffectInstance* f = fx18_spawn_weapon(part);
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->id, 0x00120007u);
  std::vector<int> made;
  for (int n = 1; n <= 60; ++n) {
    g_EffectManager.work.frame_word = 0;
    update();
    int fresh = 0;
    for (EffectInstance* s : with_id(kSpiralId))
      if (s->parameters[31] == 0) {
        s->parameters[31] = 1;
        ++fresh;
      }
    made.push_back(fresh);
    if (n == 1) EXPECT_EQ(g_EffectManager.work.frame_word & 0x2u, 0x2u);
  }
  for (int n = 1; n <= 60; ++n) EXPECT_EQ(made[n - 1], n <= 42 ? 1 : 0) << "update " << n;
  EXPECT_EQ(sound_ids(), std::vector<uint32_t>{0x20000f04});
  EXPECT_EQ(alpha_of(f), 93) << "fading since update 60";
}

// The funnel's strips: code, vertex count and the first vertex's colour of each.
struct FunnelStrip {
  uint32_t vertices;
  uint32_t first_colour, second_row_colour;
};
std::vector<FunnelStrip> funnel_strips() {
  std::vector<FunnelStrip> out;
  for (const drawtest::Record& r : drawtest::records()) {
    if ((r.code() >> 26) != (0x7800005cu >> 26)) continue;
    const uint32_t vertices = ((r.code() >> 19) & 0x7f) / 2;
    out.push_back({vertices, drawtest::rd32(r.at, 24 + 8), drawtest::rd32(r.at, 24 + 2 * 24 + 8)});
  }
  return out;
}

TEST_F(Fx18, TheFunnelDrawsEachColumnsHalvesAsStripsThatFadeAtTheRimAndTip) {
  struct Case {
    float z;  // of the funnel, in front of the camera or behind it
    size_t strips;
  };
  for (const Case c : {Case{3000, 2 * 32 * 2}, Case{-3000, 0}}) {
    GameObject* part = part_of(character(0, {{0, 0, 0}}), 0x18, 0, Vec4{0, -200, c.z, 1});
    EffectInstance* f = fx18_spawn_weapon(part);
    ASSERT_NE(f, nullptr);
    update(12);
    ASSERT_EQ(alpha_of(f), 96);
    ASSERT_NE(f->draw, 0u);
    const size_t before = funnel_strips().size();
    effect_routine(f->draw)(f);
    std::vector<FunnelStrip> strips = funnel_strips();
    strips.erase(strips.begin(), strips.begin() + std::ptrdiff_t(before));
    ASSERT_EQ(strips.size(), c.strips) << c.z;
    for (size_t i = 0; i < strips.size(); ++i) {
      EXPECT_EQ(strips[i].vertices, 18u) << "nine rows of a half, two points a row";
      const uint32_t rgb = i < 64 ? 0x384e48 : 0x172621;  // layer 0, then layer 1
      // Lower halves start at the rim (alpha 0); upper halves at the middle row.
      const bool lower = i % 2 == 0;
      EXPECT_EQ(strips[i].first_colour, lower ? rgb : (rgb | 96u << 24)) << i;
      EXPECT_EQ(strips[i].second_row_colour, rgb | 96u << 24) << i;
    }
    for (EffectInstance* k : live()) effect_kill(k);
  }
}

TEST_F(Fx18, ACurvedStreaksPointsNeverMoveAfterItsSetUp) {
  GameObject* enemy = character(2, {{300, 50, 300}});
  enemy->last_hit.attacker_position = Vec4{300, 50, 600, 1};
  EffectInstance* e = fx18_spawn_on_enemy(enemy);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->category, 0x240400u);
  update();
  ASSERT_TRUE(alive(e));
  EXPECT_EQ(with_id(0x03120005).size(), 3u) << "three flashes";
  const Vec4* p = emu::to_ptr<TrailBuffer>(e->buffer)->points.get();
  Vec4 first[13];
  std::memcpy(first, p, sizeof first);
  // Points 4 +- 1 lie across the streak, toward the attacker's side (+z) by the curve.
  EXPECT_GT(p[12].z - p[4].z, 0.0f);
  bool alpha_changed = false;
  const uint8_t a0 = alpha_of(e);
  for (int n = 0; n < 40 && alive(e); ++n) {
    update();
    if (!alive(e)) break;
    alpha_changed |= alpha_of(e) != a0;
    EXPECT_EQ(std::memcmp(first, p, sizeof first), 0) << "update " << n + 2;
  }
  EXPECT_TRUE(alpha_changed);
  EXPECT_FALSE(alive(e));
}

TEST_F(Fx18, ACurvedStreakWhoseEnemyIsGoneEndsAtOnce) {
  GameObject* enemy = character(2, {{300, 50, 300}});
  EffectInstance* e = fx18_spawn_on_enemy(enemy);
  ASSERT_NE(e, nullptr);
  enemy->flags |= 0x08;
  update();
  EXPECT_FALSE(alive(e));
  EXPECT_TRUE(live().empty());
}

// Kinds past a family's last do nothing: 5 in family 17, 4 in families 18 and 20.
TEST_F(EffectFamily2, AKindPastTheFamilysLastStaysAsItIs) {
  struct Case {
    EffectRoutine main;
    uint32_t id;
  };
  for (const Case c :
       {Case{fx17_main, 0x05110007}, Case{fx18_main, 0x04120007}, Case{fx20_main, 0x04140007}}) {
    EffectInstance* e = effect_create(c.id, 0x210200);
    ASSERT_NE(e, nullptr);
    e->colour = 0x307f7f7f;
    e->parameters[5] = 8;
    EffectInstance before;
    std::memcpy(&before, e, sizeof before);
    for (int n = 0; n < 10; ++n) c.main(e);
    EXPECT_EQ(std::memcmp(&before, e, sizeof before), 0) << std::hex << c.id;
    effect_kill(e);
  }
}

}  // namespace
}  // namespace fx2test
