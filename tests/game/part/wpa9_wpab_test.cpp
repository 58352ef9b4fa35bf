// The break-away piece, the archer's bowstring and its arrow: when a piece falls off and how long
// it lies, the string's packets, and what becomes of an arrow that is cut down, glances off a
// guard or sticks in the player.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "enemy_parts_world.h"
#include "game/part/wpa_parts.h"
#include "game/part/wpab.h"

namespace {

using parttest::EnemyParts;
using parttest::kWallX;

uint32_t rd32(const uint8_t* r, uint32_t at) {
  uint32_t v;
  std::memcpy(&v, r + at, 4);
  return v;
}

class BreakAway : public EnemyParts {
 protected:
  ActorObject* owner_with(int32_t hp_max) {
    auto* o = static_cast<ActorObject*>(actor(2));
    o->hp_max = hp_max;
    o->hp = hp_max;
    o->position = Vec4{300, 0, 300, 1};
    return o;
  }
};

TEST_F(BreakAway, KeyZeroFallsBelowHalfItsOwnersHitPointsOtherKeysOnlyBelowZero) {
  struct Case {
    const char* what;
    uint8_t key;
    int32_t hp;
    bool falls;
  } cases[] = {
      {"key 0, just half", 0, 50, false},  {"key 0, below half", 0, 49, true},
      {"key 1, below half", 1, 49, false}, {"key 1, zero", 1, 0, false},
      {"key 1, below zero", 1, -1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ActorObject* owner = owner_with(101);
    PartObject* p = attach(owner, 0xa9);
    ASSERT_NE(p, nullptr);
    p->part_key = c.key;
    part_dispatch(p);  // init
    owner->hp = c.hp;
    part_dispatch(p);
    EXPECT_EQ(p->state, c.falls ? 1 : 0);
    EXPECT_EQ(p->owner.get() == p, c.falls) << "a fallen piece is its own owner";
    bool still_listed = false;
    for (const auto& slot : owner->children) still_listed |= slot.get() == p;
    EXPECT_EQ(still_listed, !c.falls);
  }
}

TEST_F(BreakAway, ALandedPieceLiesNoneThirtySixtyOrNinetyFramesThenFades) {
  stage();
  for (uint32_t bits = 0; bits < 4; ++bits) {
    SCOPED_TRACE(bits);
    ActorObject* owner = owner_with(100);
    PartObject* p = attach(owner, 0xa9);
    ASSERT_NE(p, nullptr);
    part_dispatch(p);
    owner->hp = 10;
    part_dispatch(p);
    ASSERT_EQ(p->state, 1);
    sounds_clear();
    int falling = 0;
    while (p->state == 1 && falling < 200) {
      next_random_bits89(bits);
      part_dispatch(p);
      ++falling;
    }
    ASSERT_EQ(p->state, 2) << "landed";
    EXPECT_FLOAT_EQ(p->position.y, 10.0f);
    EXPECT_EQ(sounds(0x20000202), 1u);
    const int lying = run_out(p, 200);
    EXPECT_EQ(lying, int(30 * bits) + 1);
    EXPECT_EQ(p->routine, kRoutineEnd);
  }
}

class Bow : public EnemyParts {
 protected:
  void SetUp() override {
    EnemyParts::SetUp();
    saved_screen_ = CameraScreenMatrix;
    saved_clip_ = CameraClipMatrix;
    // A camera at the origin looking along +z; a point is on screen while |x| and |y| stay below
    // 2 z.
    CameraScreenMatrix =
        Mat4{{{256, 0, 0, 0}, {0, 256, 0, 0}, {2048, 2048, 0, 1}, {0, 0, 1000, 0}}};
    CameraClipMatrix = Mat4{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 0, 2}, {0, 0, 0, 0}}};
    cam_game_camera()->eye = Vec4{0, 0, 0, 1};
  }
  void TearDown() override {
    CameraScreenMatrix = saved_screen_;
    CameraClipMatrix = saved_clip_;
    EnemyParts::TearDown();
  }

 private:
  Mat4 saved_screen_{}, saved_clip_{};
};

TEST_F(Bow, TheStringIsTwoLinesShadedByTheEyesDistanceAndNothingWhenAPointIsOffScreen) {
  struct Case {
    const char* what;
    float bow_z;  // the bow's joint 0 stands on the eye's axis
    float end_x;  // end A's x at z 500
    bool drawn;
    uint32_t colour;
  } cases[] = {
      {"far", 1001, 0, true, 0x08404040},
      {"at 900", 900, 0, true, 0x10505050},
      {"near", 400, 0, true, 0x40808080},
      {"end A off screen", 900, 1200, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PartObject* bow = attach(actor(2), 0xaa);
    ASSERT_NE(bow, nullptr);
    bow->model = posed_model(1);
    emu::to_ptr<Mat4>(bow->model->world)->row[3] = Vec4{0, 0, c.bow_z, 1};
    BowWork s{};
    s.end_a = Vec4{c.end_x, -100, 500, 1};
    s.mid = Vec4{0, 0, 500, 1};
    s.end_b = Vec4{0, 100, 500, 1};
    prim_list_clear(&g_PrimLists[kPrimListMain]);
    EXPECT_EQ(wpaa_string_draw(bow, s), c.drawn ? 1 : 0);
    const std::vector<const uint8_t*> r = listed();
    ASSERT_EQ(r.size(), c.drawn ? 2u : 0u);
    if (!c.drawn) continue;
    for (const uint8_t* line : r) {
      EXPECT_EQ(rd32(line, 4), 0x2c1b2001u);
      EXPECT_EQ(rd32(line, 8), c.colour);
      EXPECT_EQ(rd32(line, 12), c.colour & 0xff000000u);
    }
    // The second line runs from the middle (the screen's centre, 2048 in 1/16 pixels) to end B,
    // 51.2 pixels lower, both at depth 2.
    EXPECT_EQ(rd32(r[0], 16), 32768u << 16 | 32768u);
    EXPECT_EQ(rd32(r[0], 20), 2u);
    EXPECT_EQ(rd32(r[0], 24), 33587u << 16 | 32768u);
  }
}

class Arrow : public EnemyParts {
 protected:
  // An archer with the arrow on its string; the arrow past its set-up.
  PartObject* nocked() {
    archer = actor(2);
    archer->position = Vec4{100, 100, 100, 1};
    PartObject* a = wpab_spawn(archer);
    EXPECT_NE(a, nullptr);
    if (a == nullptr) return nullptr;
    part_dispatch(a);
    return a;
  }
  ArcherKindWork& bow() { return *reinterpret_cast<ArcherKindWork*>(archer->extra_work.get()); }
  // The arrow loosed along +x and past the first frame of its flight.
  PartObject* flying() {
    PartObject* a = nocked();
    if (a == nullptr) return nullptr;
    bow().shooting = 1;
    part_dispatch(a);
    a->angles = AngleVec{0, 0x400, 0};  // along +x
    a->position = Vec4{100, 100, 100, 1};
    part_dispatch(a);
    return a;
  }
  GameObject* archer = nullptr;
};

TEST_F(Arrow, LoosedItFliesTwentyFiveAFrameUntilItMeetsAWall) {
  stage();
  PartObject* a = flying();
  ASSERT_NE(a, nullptr);
  ASSERT_EQ(a->state, 1);
  EXPECT_NEAR(a->position.x, 125.0f, 1e-3);
  EXPECT_EQ(active_mask(a), 0x3u);
  EXPECT_GT(sounds(0x2f000202), 0u);
  int frames = 0;
  while (a->state == 1 && frames < 100) {
    part_dispatch(a);
    ++frames;
  }
  EXPECT_EQ(a->state, 2) << "stuck in the wall";
  // Its tip reaches the wall 90 ahead of the last place it stood.
  EXPECT_LE(a->position.x, kWallX);
  EXPECT_GT(a->position.x + 90.0f + 25.0f, kWallX);
  EXPECT_EQ(sounds(0x2b000202), 1u);
}

TEST_F(Arrow, StruckAndStrikingInOneFrameItIsDestroyed) {
  PartObject* a = flying();
  ASSERT_NE(a, nullptr);
  a->hits_taken = 1;
  a->hits_dealt = 1;
  a->struck = player;
  part_dispatch(a);
  EXPECT_EQ(a->routine, kRoutineEnd);
  EXPECT_EQ(active_mask(a), 0u);
  EXPECT_EQ(sounds(0x2d000202), 1u);
}

TEST_F(Arrow, OneThatStrikesAGuardDropsAndEndsWithinSixtyTwoFrames) {
  PartObject* a = flying();
  ASSERT_NE(a, nullptr);
  a->hits_dealt = 1;
  a->struck = player;
  a->struck_volume_flags = 0x8;
  part_dispatch(a);
  ASSERT_EQ(a->state, 3);
  a->hits_dealt = 0;
  const float y = a->position.y;
  const int frames = run_out(a, 100);
  EXPECT_EQ(frames, 62);
  EXPECT_NEAR(a->position.y, y - 62 * 8.333333f, 1e-2);
}

TEST_F(Arrow, StuckInThePlayerItRidesTheMappedJointUntilThePlayerDies) {
  PartObject* a = flying();
  ASSERT_NE(a, nullptr);
  player->kind = 0;
  player->hp = 100;
  player->model = posed_model(5);
  Mat4* joints = emu::to_ptr<Mat4>(player->model->world);
  for (uint32_t j = 0; j < 5; ++j) joints[j].row[3] = Vec4{500.0f + 40.0f * j, 100, 100, 1};
  a->hits_dealt = 1;
  a->struck = player;
  a->contact_point = Vec4{622, 100, 100, 1};  // nearest joint 3: the map gives joint 2
  part_dispatch(a);
  ASSERT_EQ(a->state, 2);
  a->hits_dealt = 0;
  part_dispatch(a);  // takes hold
  part_dispatch(a);
  // 45 back along its flight (+x) from joint 2.
  EXPECT_NEAR(a->position.x, 580.0f - 45.0f, 1e-3);
  joints[2].row[3] = Vec4{700, 150, 100, 1};
  part_dispatch(a);
  EXPECT_NEAR(a->position.x, 700.0f - 45.0f, 1e-3);
  EXPECT_NEAR(a->position.y, 150.0f, 1e-3);
  player->hp = -1;
  part_dispatch(a);
  EXPECT_EQ(a->routine, kRoutineEnd);
}

TEST_F(Arrow, StuckInAStageObjectItStaysAtTheHitPointButInAreaA02ItEndsAtOnce) {
  for (uint16_t area : {uint16_t(0x101), uint16_t(0xa02)}) {
    SCOPED_TRACE(area);
    g_AreaState.area = area;
    PartObject* a = flying();
    ASSERT_NE(a, nullptr);
    GameObject* prop = actor(5);
    prop->model = posed_model(1);
    a->hits_dealt = 1;
    a->struck = prop;
    a->contact_point = Vec4{321, 111, 100, 1};
    part_dispatch(a);
    a->hits_dealt = 0;
    part_dispatch(a);
    EXPECT_FLOAT_EQ(a->position.x, 321.0f);
    part_dispatch(a);
    EXPECT_EQ(a->routine, area == 0xa02 ? kRoutineEnd : kRoutineMain);
    if (area == 0xa02) continue;
    EXPECT_FLOAT_EQ(a->position.x, 321.0f);
    // What it struck is freed: the arrow ends in the next frame.
    obj_destroy(prop);
    obj_remove_marked_all();
    part_dispatch(a);
    EXPECT_EQ(a->routine, kRoutineEnd);
  }
}

}  // namespace
