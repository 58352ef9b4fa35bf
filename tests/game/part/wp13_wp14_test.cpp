// The chain character's pistol and gun parts as the program's kind table steps them: the slide
// recoil after a shot, the butt's strikes, the holster, the muzzle light and the hand joints.
#include <gtest/gtest.h>

#include <vector>

#include "class/c_model.h"
#include "game/part/wp13_wp14.h"
#include "game/stage/light.h"
#include "part_world.h"
#include "test_model.h"

namespace {

// Steps the pistol, kind 0x13, and the gun kinds 0x14 and 0x17 on a player with a test model, and
// reads the results from joints, part flags, the loaded attack row and the light slots. pistol()
// makes the part and runs its first frame; the cases then call its functions directly or feed it
// one frame of action and keys. The start-up's part services have to be installed first, because
// the base fixture leaves them empty.
constexpr uint32_t kAttack = 0x80000000;
// The recoil writes the slide's z outright, as values from 0 down to -6, so a reading of 5 shows
// that it was never touched.
constexpr float kSlideRest = 5.0f;

class Pistol : public parttest::PartWorld {
 protected:
  void SetUp() override {
    PartWorld::SetUp();
    part_world_install(startup_world);
    motion_of(player);
    // 19 parts and 21 joints: the cases read parts 17 and 18 and expect guns on joints 16 and 20,
    // the last of each.
    player->model = test::test_model(19, 21);
  }
  // The pistol on the player, through its first frame; its slide (joint 1) at rest.
  PartObject* pistol(uint8_t number = 0) {
    // Some cases make a pistol in each turn of a loop; emptying the slots keeps earlier ones from
    // filling them.
    for (auto& slot : player->children) slot = nullptr;
    PartObject* p = part_create(player, 0x13, 0, 1, 0, 0, 0);
    EXPECT_NE(p, nullptr);
    if (p == nullptr) return nullptr;
    // The number tells the two pistols apart, and is set before the first frame along with the
    // model.
    p->number = number;
    p->model = test::test_model(3, 2);
    model_joint(p->model.get(), 1)->local.row[3].z = kSlideRest;
    part_dispatch(p);
    EXPECT_EQ(p->routine, kRoutineMain);
    return p;
  }
  static float slide(const PartObject* p) { return model_joint(p->model.get(), 1)->local.row[3].z; }
  static bool shown(const Model* m, uint32_t i) {
    return (model_part(m, i)->flags & kPartHidden) == 0;
  }
};

TEST_F(Pistol, AShotRecoilsTheSlideOverNineFramesAndASecondShotStartsItAgain) {
  PartObject* p = pistol();
  ASSERT_NE(p, nullptr);
  std::vector<float> offsets;
  wp13_hold_timer_set(p);
  for (int f = 0; f < 3; ++f) {
    frame(p, {});
    offsets.push_back(slide(p));
  }
  wp13_hold_timer_set(p);
  // The timer lives in the part's fade field.
  EXPECT_EQ(p->fade, 9) << "the second shot puts the timer back to 9";
  for (int f = 0; f < 11; ++f) {
    frame(p, {});
    offsets.push_back(slide(p));
  }
  // The first three values belong to the interrupted shot. The second then runs its full nine, 0
  // -2 -4 -6 -6 -6 -4 -2 0, and the last two frames show the slide staying at 0.
  EXPECT_EQ(offsets, (std::vector<float>{0, -2, -4, 0, -2, -4, -6, -6, -6, -4, -2, 0, 0, 0}));
}

TEST_F(Pistol, TheSecondMuzzlesPistolNeverRecoils) {
  PartObject* p = pistol(1);
  ASSERT_NE(p, nullptr);
  wp13_hold_timer_set(p);
  for (int f = 0; f < 10; ++f) {
    frame(p, {});
    EXPECT_EQ(slide(p), kSlideRest) << f;
  }
}

TEST_F(Pistol, TheButtStrikesOnlyInTheThreeMeleeActions) {
  struct Case {
    uint8_t action;
    bool strikes;
    int32_t damage;
  } cases[] = {{77, false, 0}, {78, true, 0}, {79, true, 0x96}, {80, true, 0x96}, {81, false, 0}};
  // Actions 77 and 81 lie just outside the range 78 to 80 and load no row. In the range the row's
  // id equals the action number; 78 strikes with no damage, and for the other two only a damage
  // above 0 is asked, not the table's figure.
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.action));
    PartObject* p = pistol();
    ASSERT_NE(p, nullptr);
    const parttest::PartFrame f = frame(p, {kAttack, c.action});
    EXPECT_EQ(f.active, c.strikes ? 1u : 0u);
    EXPECT_EQ(f.row_loaded, c.strikes);
    if (c.strikes) {
      EXPECT_EQ(f.row, c.action);
      if (c.damage == 0)
        EXPECT_EQ(f.damage, 0);
      else
        EXPECT_GT(f.damage, 0);
    }
    EXPECT_EQ(frame(p, {0, c.action}).active, 0u) << "no key, no strike";
  }
}

TEST_F(Pistol, DrawnAndPutAwayWithTheHolstersAndTheTranslucentGlass) {
  PartObject* p = pistol();
  ASSERT_NE(p, nullptr);
  Model* m = p->model.get();
  const Model* owner = player->model.get();
  auto state = [&] {
    return std::vector<bool>{
        shown(m, 0),      shown(m, 1),
        shown(m, 2),      (model_part(m, 2)->flags & kPartMaskTranslucent) != 0,
        shown(owner, 17), shown(owner, 18)};
  };
  const std::vector<bool> away{false, false, false, false, true, false};
  // Part 2 stays hidden in both states; only its translucent flag changes. The owner's parts 17
  // and 18 swap, one shown while the pistol is away and the other while it is out.
  const std::vector<bool> out{true, true, false, true, false, true};
  EXPECT_EQ(state(), away) << "its first frame puts it away";
  wp13_draw(p);
  EXPECT_EQ(state(), out);
  wp13_sheathe(p);
  EXPECT_EQ(state(), away);
}

TEST_F(Pistol, TheMuzzleLightStandsAtTheMuzzleOfEitherPistol) {
  for (auto [number, z] : {std::pair{uint8_t(0), 19.0f}, {uint8_t(1), 30.1f}}) {
    SCOPED_TRACE(int(number));
    PartObject* p = pistol(number);
    ASSERT_NE(p, nullptr);
    // Joint 0 is moved to x 100, so the light's x shows that the muzzle offset, (0, 4.4, 19) or
    // (0, 4.4, 30.1), is added to the joint's place.
    model_world_matrix(p->model.get(), 0)->row[3] = Vec4{100.0f, 0.0f, 0.0f, 1.0f};
    // The search below keeps the last slot in use, so the light of the previous turn has to be
    // gone.
    light_slots_clear();
    wp13_light_flash(p);
    const DynamicLight* lit = nullptr;
    for (const DynamicLight& d : g_LightManager.dynamic)
      if (d.light.flags & kDynamicInUse) lit = &d;
    ASSERT_NE(lit, nullptr);
    EXPECT_FLOAT_EQ(lit->light.x, 100.0f);
    EXPECT_FLOAT_EQ(lit->light.y, 4.4f);
    EXPECT_FLOAT_EQ(lit->light.z, z);
    EXPECT_FLOAT_EQ(lit->light.range, 200.0f);
    EXPECT_EQ(lit->frames_left, 4u);
  }
}

TEST_F(Pistol, TheGunHangsOnTheRowsHandJoint) {
  for (uint8_t kind : {0x14, 0x17}) {
    SCOPED_TRACE(int(kind));
    for (auto& slot : player->children) slot = nullptr;
    PartObject* gun = part_create(player, kind, 0, 1, 0, 0, 0);
    ASSERT_NE(gun, nullptr);
    gun->model = test::test_model(2, 2);
    // The first frame hangs the gun on joint 16 and hides its part 1; the explicit calls after it
    // choose the joint by row.
    part_dispatch(gun);
    EXPECT_EQ(gun->routine, kRoutineMain);
    EXPECT_EQ(test::joint_hung_on(gun->model.get(), 0, player->model.get()), 16);
    EXPECT_FALSE(shown(gun->model.get(), 1));
    wp14_attach_joint(player, gun, 1);
    EXPECT_EQ(test::joint_hung_on(gun->model.get(), 0, player->model.get()), 20);
    wp14_attach_joint(player, gun, 2);  // no such row: left where it was
    EXPECT_EQ(test::joint_hung_on(gun->model.get(), 0, player->model.get()), 20);
  }
}

}  // namespace
