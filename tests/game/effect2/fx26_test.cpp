// Family 26: the line of lightning strikes and the weapon crackle.
#include "game/effect2/fx26.h"

#include "fx2_fixture.h"
#include "game/effect2/effect2_frame.h"
#include "game/effect2/effect2_world.h"
#include "game/part/part.h"

namespace fx2test {
namespace {

// Checks the line of lightning strikes, from its spawn delays to the bolts, ring, column and
// sounds of a single strike, and then the trails of the weapon crackle. A spy records the points
// where columns are asked for and makes none. The spawn test uses the weapon slot, while the
// strike tests build strikes by hand around a player placed at a known point, so each expected
// position is that point plus the offsets of the row and number. Whether there is floor under a
// strike decides if it stays.
constexpr uint8_t kFamily = 26;

class Fx26 : public WeaponSlotFamily {
 protected:
  // Static because the spy lambda has no captures; SetUp empties it for each test.
  static inline std::vector<Vec4> columns;
  void SetUp() override {
    WeaponSlotFamily::SetUp();
    // The columns the strikes ask for, through a spy on what the start-up installed.
    Effect2World w = effect2_world();
    ASSERT_EQ(w.column_at, &wp1a_spawn);
    w.column_at = [](const Vec4& point) -> GameObject* {
      columns.push_back(point);
      return nullptr;
    };
    effect2_world_install(w);
    columns.clear();
    // place_player swaps the player's model and position, so both are kept here for TearDown to
    // put back. Otherwise the player would go on pointing at a model made for one test.
    saved_model_ = obj_player()->model.get();
    saved_position_ = obj_player()->position;
  }
  void TearDown() override {
    obj_player()->model = saved_model_;
    obj_player()->position = saved_position_;
    WeaponSlotFamily::TearDown();
  }
  // The player standing unturned at the point, with a model whose world matrix says so.
  void place_player(const Vec4& at) {
    GameObject* body = character(1, {at});
    Model* m = body->model.get();
    // The matrix starts zeroed and gets unit axes in rows 0 to 2 and the point in row 3, so an
    // offset from the player carries over to the world unturned and unscaled.
    m->root = Mat4{};
    m->root.row[0] = Vec4{1, 0, 0, 0};
    m->root.row[1] = Vec4{0, 1, 0, 0};
    m->root.row[2] = Vec4{0, 0, 1, 0};
    m->root.row[3] = at;
    obj_player()->model = m;
    obj_player()->position = at;
  }
  // One strike of the row, number i, with no delay.
  static EffectInstance* strike(uint8_t row, uint8_t i) {
    // Kind 0 of family 0x1a, which is 26. The number and row must be set before the first update,
    // which already works out the strike's place from them.
    EffectInstance* s = effect_create(0x001a0007, 0x210400);
    if (s == nullptr) return nullptr;
    s->flags |= kEffectVisible;
    s->owner = obj_player();
    s->parameters[0] = i;
    s->parameters[2] = row;
    return s;
  }
  Model* saved_model_ = nullptr;
  Vec4 saved_position_{};
};

TEST_F(Fx26, TheLineOfStrikesWaitsItsDelayStepsAndNeedsTheWeapon) {
  EXPECT_EQ(fx26_spawn_player_b(0), 1) << "no weapon";
  EXPECT_TRUE(live().empty());
  // With the slot filled the same call succeeds, and the strikes start out at the weapon's
  // position.
  slot3 = character(4, {{100, 0, 100}});
  slot3->position = Vec4{100, 0, 100, 1};
  struct Case {
    int32_t row;
    size_t strikes;
    uint8_t step;
  };
  // The delay is the strike's number times the row's step: row 0 runs 0, 6, up to 30, row 1 up to
  // 44 and row 2 up to 68.
  for (const Case& c : {Case{0, 6, 6}, Case{1, 12, 4}, Case{2, 18, 4}}) {
    effect_kill_mask(~0u);
    update();
    EXPECT_EQ(fx26_spawn_player_b(c.row), 0);
    const std::vector<EffectInstance*> strikes = of(kFamily, 0);
    ASSERT_EQ(strikes.size(), c.strikes) << c.row;
    for (size_t i = 0; i < strikes.size(); ++i) {
      EXPECT_EQ(strikes[i]->parameters[0], i);
      EXPECT_EQ(strikes[i]->parameters[1], i * c.step) << c.row << " " << i;
      EXPECT_EQ(strikes[i]->parameters[2], c.row);
      EXPECT_EQ(strikes[i]->parameters[3], c.strikes);
      EXPECT_EQ(strikes[i]->owner2.get(), slot3);
      EXPECT_FLOAT_EQ(strikes[i]->position.x, 100.0f);
    }
  }
}

TEST_F(Fx26, AStrikeFiresItsBoltsRingAndColumnWithTheSoundsOfItsRowAndNumber) {
  place_player(Vec4{1000, 0, 1000, 1});
  struct Case {
    uint8_t row, i;
    size_t bolts;
    std::vector<uint32_t> sounds;
  };
  // Sounds are compared in order, and an empty list means that the strike is silent. Row 1 shows
  // the three outcomes: strike 0 opens with a sound of its own, strike 6 adds one after the shared
  // sound, and strike 4 makes none.
  const Case cases[] = {
      {0, 0, 3, {0x28001504, 0x29001504}},
      {0, 1, 3, {}},
      {0, 2, 3, {0x29001504}},
      {1, 0, 5, {0x2a001504, 0x2b001504}},
      {1, 6, 5, {0x2b001504, 0x28001504}},
      {1, 4, 5, {}},
      {2, 12, 5, {0x2f001504, 0x28001504}},
      {2, 3, 5, {0x2f001504}},
  };
  for (const Case& c : cases) {
    effect_kill_mask(~0u);
    update();
    sounds().clear();
    columns.clear();
    EffectInstance* s = strike(c.row, c.i);
    ASSERT_NE(s, nullptr);
    // Set-up, state 1, the glow (state 2), the delay step's count, then the glow-up to 127.
    int frames = 0;
    // Steps until the first bolts show, so the test does not depend on the exact length of the
    // build-up. After 30 frames without bolts the counts below fail instead of the loop hanging.
    while (of(kFamily, 2).empty() && frames < 30) {
      update();
      ++frames;
    }
    const std::string at = std::to_string(c.row) + "/" + std::to_string(c.i);
    EXPECT_EQ(of(kFamily, 1).size(), 1u) << at << ": the disc";
    EXPECT_EQ(of(kFamily, 2).size(), c.bolts) << at;
    EXPECT_EQ(of(kFamily, 4).size(), 1u) << at << ": the ground ring";
    ASSERT_EQ(columns.size(), 1u) << at;
    // Even strikes stand on the positive x side and odd ones on the negative. Row 2, number 3
    // comes to x = 1000 - 90 = 910 and z = 1000 + 200 + 300 = 1500.
    const float x = (c.i % 2 ? -1.0f : 1.0f) * (c.row == 2 ? 90.0f : 50.0f);
    EXPECT_FLOAT_EQ(columns[0].x, 1000 + x) << at;
    EXPECT_FLOAT_EQ(columns[0].y, 500.0f) << at;
    EXPECT_FLOAT_EQ(columns[0].z, 1000 + 200 + 100 * c.i) << at;
    EXPECT_EQ(sound_ids(), c.sounds) << at;
    if (c.row == 0)
      for (EffectInstance* b : of(kFamily, 2)) {
        // The triangle of row 0 about the strike point.
        const float dx = b->position.x - (1000 + x), dz = b->position.z - (1200 + 100 * c.i);
        const float want[3][2] = {{0, 20}, {20, -10}, {-20, -10}};
        const uint8_t h = b->parameters[0];
        // Guards the lookups into the three corners below.
        ASSERT_LT(h, 3);
        // The corner check covers bolts still in state 0; a bolt that has already moved on to a
        // later state is passed over.
        if (b->state[0] == 0) {
          EXPECT_FLOAT_EQ(dx, want[h][0]) << at;
          EXPECT_FLOAT_EQ(dz, want[h][1]) << at;
        }
      }
    // Gives the new bolts an update in which to mark the frame. It also counts towards the
    // strike's hold: this one and the 14 below make 15.
    update();
    EXPECT_NE(g_EffectManager.work.frame_word & 0x04, 0u) << "a live bolt marks the frame";
    EXPECT_EQ(updates_until_gone(s, 40), 14) << at << ": it holds 15 frames";
  }
}

TEST_F(Fx26, OverAHoleOnlyTheFirstStrikeStaysAndTakesThePlayersHeight) {
  // There is no floor at this point, so the ground height falls back to the player's 30 and the
  // strike point is 30 + 500 = 530.
  place_player(Vec4{9000, 30, 9000, 1});
  std::vector<EffectInstance*> strikes;
  for (uint8_t i = 0; i < 6; ++i) strikes.push_back(strike(0, i));
  update();
  ASSERT_TRUE(alive(strikes[0]));
  EXPECT_FLOAT_EQ(fx2::param_float(strikes[0], 12), 30.0f);
  EXPECT_FLOAT_EQ(fx2::param_float(strikes[0], 20), 530.0f) << "the strike point stays put";
  // Without floor the later strikes end in their first update; number 0 is the exception.
  for (uint8_t i = 1; i < 6; ++i) EXPECT_FALSE(alive(strikes[i])) << int(i);
}

TEST_F(Fx26, OverAFloorTheStrikePointRisesWithIt) {
  floor_at(120.0f);
  place_player(Vec4{1000, 20, 1000, 1});
  // Not the first of its row, so it is the floor that keeps it alive here.
  EffectInstance* s = strike(1, 3);
  update();
  ASSERT_TRUE(alive(s));
  EXPECT_FLOAT_EQ(fx2::param_float(s, 12), 120.0f);
  // The strike point keeps its 500 above the ground: 120 + 500, not the player's 20 + 500.
  EXPECT_FLOAT_EQ(fx2::param_float(s, 20), 620.0f);
}

TEST_F(Fx26, TheCrackleNeedsPart15AndMakesSevenTrailsAndItsSound) {
  EXPECT_EQ(fx26_spawn_player_a(), 1);
  EXPECT_TRUE(live().empty());
  EXPECT_TRUE(sounds().empty());
  std::vector<Vec4> joints;
  for (int j = 0; j < 15; ++j) joints.push_back(Vec4{10.0f * float(j), 50, 0, 1});
  // The part number is hexadecimal 0x15. The part borrows a model whose joint j stands at x = 10 *
  // j, so joint 11 is at 110.
  PartObject* part = part_of(obj_player(), 0x15, 0, Vec4{0, 50, 0, 1});
  part->model = character(4, joints)->model;
  EXPECT_EQ(fx26_spawn_player_a(), 0);
  const std::vector<EffectInstance*> trails = of(kFamily, 6);
  ASSERT_EQ(trails.size(), 7u);
  for (size_t i = 0; i < trails.size(); ++i) {
    EXPECT_EQ(trails[i]->parameters[0], i);
    EXPECT_EQ(trails[i]->flags, 0x19);
    EXPECT_EQ(trails[i]->owner2.get(), static_cast<GameObject*>(part));
  }
  // The sound comes from the spawn call itself, before any update.
  EXPECT_EQ(sound_ids(), std::vector<uint32_t>{0x26001504});
  update();
  // Trail 2 runs from joint 11 to joint 0.
  EXPECT_FLOAT_EQ(trails[2]->position.x, 110.0f);
  EXPECT_FLOAT_EQ(fx2::trail_points(trails[2])[0].x, 110.0f);
  // An upper bound on the life: 60 updates at most, with the search going on to 80 so that a
  // longer one shows up as a failure.
  EXPECT_LE(updates_until_gone(trails[0], 80), 60) << "the trails fade out";
}

}  // namespace
}  // namespace fx2test
