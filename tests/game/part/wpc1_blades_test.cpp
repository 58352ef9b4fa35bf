// The swordsman's thrown blades as the program's kind table steps them: their lives, the disc's
// and wheel's return when struck, the thrown blade's end on a floor and its bounce off a wall, and
// the keys that never run.
#include <gtest/gtest.h>

#include <cmath>

#include "../object/collision_probe_world.h"
#include "game/part/wpc1_blades.h"
#include "part_world.h"
#include "test_model.h"

namespace {

// Throws the swordsman's blades from a fixed point and steps them until they end, checking life,
// attack row, return and contact with the background. The fixture makes one swordsman, and
// thrown() spawns a form with its key, velocity and model and runs its first frame. Tests then
// dispatch it by hand, or let frames_to_end() run it out of its main routine. Blows are faked by
// writing the hit fields between two dispatches. One test loads a collision chunk, which the
// teardown drops again before the base world is torn down.
float length(const Vec4& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }

class Em19Blades : public parttest::PartWorld {
 protected:
  void SetUp() override {
    PartWorld::SetUp();
    part_world_install(startup_world);
    swordsman = make(2, 0x19);
    ASSERT_NE(swordsman, nullptr);
  }
  void TearDown() override {
    collision_world_reset();
    PartWorld::TearDown();
  }
  // A thrown form at (500, 500, 500) with velocity v, through its first frame.
  PartObject* thrown(uint8_t key, const Vec4& v) {
    PartObject* p = part_spawn(swordsman, 0xc1, 0, 0, 0, 0);
    if (p == nullptr) return nullptr;
    p->part_key = key;
    p->sub = 1;
    p->model = test::test_model(4, 1);
    p->position = Vec4{500, 500, 500, 1};
    // For these parts destination holds the velocity per frame, not a target point. It must be
    // set, like the key, before the dispatch below runs the first frame.
    p->destination = v;
    part_dispatch(p);
    return p;
  }
  static int frames_to_end(PartObject* p) {
    int n = 0;
    // The cap of 400 is well above the longest life tested, 180, so a blade that fails to end
    // shows as a wrong count and not as a hang.
    while (p->routine == kRoutineMain && n < 400) {
      part_dispatch(p);
      ++n;
    }
    return n;
  }
  GameObject* swordsman = nullptr;
};

TEST_F(Em19Blades, EachFormLivesItsFramesAndStrikesWithItsRow) {
  struct Case {
    uint8_t key;
    int frames;
    uint32_t row;
  } cases[] = {{kWpc1Disc, 180, 0}, {kWpc1Wheel, 120, 1}, {kWpc1Blade, 180, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.key));
    PartObject* p = thrown(c.key, Vec4{0, 0, 1, 0});
    ASSERT_NE(p, nullptr);
    ASSERT_EQ(p->routine, kRoutineMain);
    part_dispatch(p);
    EXPECT_EQ(p->attack.id & 0xff, c.row);
    // The dispatch above already spent one frame of life, hence the one added: the wheel should
    // need 119 more to make 120.
    EXPECT_EQ(frames_to_end(p) + 1, c.frames);
  }
}

TEST_F(Em19Blades, AStruckDiscOrWheelComesBackFasterWithAFreshLife) {
  struct Case {
    uint8_t key;
    float factor;
    uint16_t life;
  } cases[] = {{kWpc1Disc, 1.5f, 180}, {kWpc1Wheel, 1.2f, 120}};
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.key));
    PartObject* p = thrown(c.key, Vec4{0, 0, 25, 0});
    ASSERT_NE(p, nullptr);
    // Thirty frames are spent first, so that a renewed life can be told from one that merely ran
    // on. The disc would otherwise stand near 150, while a fresh 180 less this frame gives 179.
    for (int f = 0; f < 30; ++f) part_dispatch(p);
    p->hits_taken = 1;
    p->last_hit.attack_flags = 0x1;
    part_dispatch(p);
    // The velocity is reversed and scaled: 25 becomes -37.5 for the disc and -30 for the wheel.
    EXPECT_NEAR(p->destination.z, -25.0f * c.factor, 1e-3f);
    EXPECT_EQ(p->fade, c.life - 1) << "a fresh life, one frame spent";
    EXPECT_EQ(p->hit_volumes[0]->kind, 3);
    EXPECT_EQ(p->hit_volumes[1]->active, 0) << "its body volume off";
    EXPECT_EQ(p->number, 1);
  }
  // A blow that cannot be blocked and a thrown blade are not sent back.
  PartObject* disc = thrown(kWpc1Disc, Vec4{0, 0, 25, 0});
  disc->hits_taken = 1;
  disc->last_hit.attack_flags = 0;
  part_dispatch(disc);
  EXPECT_NEAR(disc->destination.z, 25.0f, 1e-3f);
  PartObject* blade = thrown(kWpc1Blade, Vec4{0, 0, 25, 0});
  blade->hits_taken = 1;
  blade->last_hit.attack_flags = 0x1;
  part_dispatch(blade);
  EXPECT_NEAR(blade->destination.z, 25.0f, 1e-3f);
}

TEST_F(Em19Blades, AThrownBladeStopsOnAFloorAndBouncesOffAWall) {
  fixture::CollisionChunkSpec spec;
  probetest::add_floor(spec, 0, 0, 2048, 305.0f);
  probetest::add_wall_x(spec, 1010.0f, 0, 2048, 350, 1000, 0x100);
  probetest::load_chunk(spec);
  ASSERT_NE(collision_world(), nullptr);
  PartObject* down = thrown(kWpc1Blade, Vec4{0, -20, 0, 0});
  ASSERT_NE(down, nullptr);
  frames_to_end(down);
  EXPECT_EQ(down->routine, kRoutineEnd);
  // Steps of 20 from 500 go from 320 to 300 and miss 305, so this height shows that the blade was
  // set at the contact point.
  EXPECT_NEAR(down->position.y, 305.0f, 0.5f) << "where it met the floor";
  EXPECT_NEAR(down->destination.y, -20.0f, 1e-3f) << "no bounce";

  PartObject* across = thrown(kWpc1Blade, Vec4{20, 0, 0, 0});
  ASSERT_NE(across, nullptr);
  frames_to_end(across);
  EXPECT_EQ(across->routine, kRoutineEnd);
  // The bounce reverses the speed and doubles it, from 20 to -40.
  EXPECT_NEAR(across->destination.x, -40.0f, 1e-3f) << "sent back off the wall";
  EXPECT_LT(across->position.x, 1010.0f);
}

TEST_F(Em19Blades, KeysPastTheBladeNeverRun) {
  for (uint8_t key : {0x83, 0x90, 0xff}) {
    SCOPED_TRACE(int(key));
    PartObject* p = thrown(key, Vec4{0, 0, 10, 0});
    ASSERT_NE(p, nullptr);
    for (int f = 0; f < 5; ++f) part_dispatch(p);
    EXPECT_EQ(p->routine, kRoutineInit);
    // Five more frames at 10 each would have moved a running blade by 50.
    EXPECT_FLOAT_EQ(p->position.z, 500.0f);
  }
}

}  // namespace
