/*
 * Checks what the fx12 spawn calls make and answer, before the made effects have run an update. A
 * hit-spark call picks joints from a table and makes one tracker per usable joint, while the point
 * and pair calls make a single burst or impact. The packed argument is split into fields on each
 * effect, and the tests read these back with category, owner and position. The fixture's object
 * and table are shared by the hit-spark tests, which change class, area, material or movement
 * between calls.
 */
#include "box_recorder.h"
#include "fx12_fixture.h"
#include "game/effect/fx12_world.h"

namespace fx12test {
namespace {

constexpr Vec4 kAt{300, 0, 300, 1};

TEST(Fx12Startup, TheProgramRunsFamilyTwelveOverItsWorld) {
  ASSERT_TRUE(test::program_startup().started);
  EXPECT_EQ(effect_routine(g_EffectManager.families[12]), &fx12_main);
  const ::Fx12World& w = fx12_world();
  EXPECT_NE(w.object, nullptr);
  EXPECT_NE(w.surface_at, nullptr);
  EXPECT_NE(w.ground_height, nullptr);
  EXPECT_NE(w.floor_flow, nullptr);
}

class HitSparks : public Fx12Fixture {
 protected:
  ActorObject* object = nullptr;
  const uint8_t* table = nullptr;
  void SetUp() override {
    Fx12Fixture::SetUp();
    object =
        make_object(2, 0x27, kAt, {{300, 0, 300}, {310, 5, 300}, {320, 6, 300}, {330, 7, 300}});
    // Set 1 is joints 1, 2 and 3, set 2 is joints 0 and 3, and 30 is the contact radius copied to
    // each tracker. All of them exist in the four-joint model above.
    table = spark_table({1, 2, 3}, 30.0f, {0, 3});
  }
};

TEST_F(HitSparks, NothingIsAttemptedWithoutObjectTableOrStyleOrInAreaSevenTwelve) {
  // The answer is 1 when nothing is attempted and 0 when the call goes ahead. 0x400 has flags but
  // a low byte of 0, which means no style.
  EXPECT_EQ(fx12_spawn_hit_sparks(nullptr, table, 0x401), 1);
  EXPECT_EQ(fx12_spawn_hit_sparks(object, nullptr, 0x401), 1);
  EXPECT_EQ(fx12_spawn_hit_sparks(object, table, 0x400), 1);
  g_AreaState.area = 0x70C;
  EXPECT_EQ(fx12_spawn_hit_sparks(object, table, 0x401), 1);
  EXPECT_EQ(count(-1), 0u);
  // The same call succeeds once the area changes, which shows that the area alone had stopped it.
  g_AreaState.area = 0x100;
  EXPECT_EQ(fx12_spawn_hit_sparks(object, table, 0x401), 0);
  EXPECT_EQ(count(48), 3u);
}

TEST_F(HitSparks, FlagsChooseTheJointsOfTheSet) {
  struct Case {
    uint32_t packed;
    std::vector<uint8_t> joints;
  };
  // From the low byte up, packed holds style, joint flags, strength and multiplier. Flag 1 takes
  // the first joint, 2 the second and 4 all of them; style 2 reads set 2 and takes all of it here
  // with no flags.
  const Case cases[] = {
      {0x10101, {1}},        // first joint of set 1
      {0x10201, {2}},        // second joint of set 1
      {0x401, {1, 2, 3}},    // every joint, continuous
      {0x10002, {0, 3}},     // style 2: every joint of set 2
      {0x10003, {1, 2, 3}},  // style 3 uses set 1
  };
  for (const Case& c : cases) {
    effect_kill_mask(0xffffffff);
    EXPECT_EQ(fx12_spawn_hit_sparks(object, table, c.packed), 0);
    const auto t = live(48);
    ASSERT_EQ(t.size(), c.joints.size()) << std::hex << c.packed;
    for (size_t i = 0; i < t.size(); ++i) {
      const auto f = spark(t[i]);
      // Comparing by index needs the trackers to be listed in the order of the table's joints.
      EXPECT_EQ(f.joint(), c.joints[i]);
      EXPECT_EQ(f.style(), uint8_t(c.packed));
      EXPECT_EQ(f.tracker_flags(), uint8_t(c.packed >> 8));
      EXPECT_EQ(f.counter(), 96);
      EXPECT_FLOAT_EQ(f.contact_radius(), 30.0f);
      EXPECT_EQ(t[i]->owner.get(), object);
      EXPECT_EQ(t[i]->category, 0x44000u);
      EXPECT_EQ(t[i]->position, joint(object, c.joints[i])->row[3]);
      EXPECT_EQ(t[i]->prev_position, t[i]->position);
    }
  }
}

TEST_F(HitSparks, CategoryByOwnerClassAndEventTrackersInEventMode) {
  // Classes 0, 1, 2, 3 and 5 each add a bit of their own to 0x4000; 4, 6 and 7 keep the plain
  // 0x4000.
  const std::pair<uint8_t, uint32_t> classes[] = {{0, 0x14000}, {1, 0x24000},  {2, 0x44000},
                                                  {3, 0x84000}, {5, 0x104000}, {4, 0x4000},
                                                  {6, 0x4000},  {7, 0x4000}};
  for (auto [cls, category] : classes) {
    effect_kill_mask(0xffffffff);
    object->class_id = cls;
    fx12_spawn_hit_sparks(object, table, 0x10101);
    ASSERT_EQ(count(48), 1u);
    EXPECT_EQ(live(48)[0]->category, category) << int(cls);
  }
  effect_kill_mask(0xffffffff);
  // This bit turns on event mode: kind 47 is made instead of 48, in category 2, and flag 1 no
  // longer limits the call to the first joint.
  state_word_a() |= 0x40000000;
  fx12_spawn_hit_sparks(object, table, 0x3020101);
  const auto t = live(47);
  ASSERT_EQ(t.size(), 3u);  // every joint, whatever the flags
  EXPECT_EQ(count(48), 0u);
  for (EffectInstance* e : t) {
    EXPECT_EQ(e->category, 2u);
    EXPECT_EQ(spark(e).multiplier(), 3);
    EXPECT_EQ(spark(e).strength(), 2);
    EXPECT_EQ(e->prev_position, e->position);
  }
}

TEST_F(HitSparks, AStrengthOneHitInShallowWaterGetsFiveOrTenWhenMoving) {
  struct Case {
    uint8_t material;
    uint32_t packed;
    bool moved;
    uint8_t strength;
  };
  // Only style 1 at strength 1 on materials 25 and 7 is raised: to 5 for an owner at rest, to 10
  // for a moving one. A strength byte of 0, as in 0x101, is raised like a 1.
  const Case cases[] = {
      {25, 0x10101, false, 5}, {25, 0x10101, true, 10}, {7, 0x101, true, 10},  // 0 means 1
      {25, 0x20101, true, 2},  {25, 0x10102, true, 1},  // strength 2; style 2 keeps it
      {26, 0x10101, true, 1},  {0, 0x10101, true, 1},
  };
  for (const Case& c : cases) {
    effect_kill_mask(0xffffffff);
    set_material(c.material);
    // Each case starts from rest, since an earlier one may have left the previous position 1
    // behind.
    object->prev_position = object->position;
    if (c.moved) object->prev_position.z -= 1.0f;
    fx12_spawn_hit_sparks(object, table, c.packed);
    ASSERT_EQ(count(48), 1u);
    EXPECT_EQ(spark(live(48)[0]).strength(), c.strength)
        << int(c.material) << " " << std::hex << c.packed;
  }
}

TEST_F(HitSparks, AJointPastTheModelMakesNoTrackerAndOneReport) {
  // The model ends at joint 3, so 9 is skipped while 1 and 2 still get trackers: two per call,
  // four in all. The call answers 0 all the same, and the second one adds no report.
  const uint8_t* bad = spark_table({1, 9, 2}, 30.0f);
  test::BoxRecorder boxes;
  EXPECT_EQ(fx12_spawn_hit_sparks(object, bad, 0x401), 0);
  EXPECT_EQ(fx12_spawn_hit_sparks(object, bad, 0x401), 0);
  EXPECT_EQ(count(48), 4u);
  for (EffectInstance* e : live(48)) EXPECT_NE(spark(e).joint(), 9);
  EXPECT_EQ(boxes.reports("fx12", 1), 1u);
}

TEST_F(HitSparks, PointBurstsAnswerTheMaterial) {
  set_material(33);
  // A missing point or a style byte of 0 (0x10000 has only a strength) is refused with 0xff.
  // Otherwise the answer is the material, so 0 here is a surface code and not a sign of success.
  EXPECT_EQ(fx12_spawn_spark(nullptr, 2, 0), 0xff);
  EXPECT_EQ(fx12_spawn_spark(&kAt, 0x10000, 0), 0xff);
  EXPECT_EQ(count(49), 0u);
  EXPECT_EQ(fx12_spawn_spark(&kAt, 0x3020002, 5), 33);
  const auto p = live(49);
  ASSERT_EQ(p.size(), 1u);
  EXPECT_EQ(p[0]->category, 0x4000u);
  EXPECT_TRUE(p[0]->flags & kEffectVisible);
  EXPECT_EQ(spark(p[0]).delay(), 5);
  EXPECT_EQ(spark(p[0]).strength(), 2);
  EXPECT_EQ(spark(p[0]).multiplier(), 3);
  EXPECT_EQ(spark(p[0]).counter(), 96);
  set_material(60);  // codes from 48 up read as 0
  EXPECT_EQ(fx12_spawn_spark(&kAt, 2, 0), 0);
  g_AreaState.area = 0x70C;
  // The barred area answers 1 and makes nothing, so the two bursts counted are those on materials
  // 33 and 60.
  EXPECT_EQ(fx12_spawn_spark(&kAt, 2, 0), 1);
  EXPECT_EQ(count(49), 2u);
}

TEST_F(HitSparks, ThePairMakesOneImpactOnTheSelectedRow) {
  const Vec4 normal{0, 0, 1, 0};
  // The high byte selects the row: 1 gives 0, 2 gives 7 and 3 gives 25, while 9 falls back to row
  // 0. The low byte is the style.
  const std::pair<uint16_t, uint8_t> rows[] = {{0x0102, 0}, {0x0202, 7}, {0x0301, 25}, {0x0903, 0}};
  for (auto [packed, row] : rows) {
    effect_kill_mask(0xffffffff);
    EXPECT_EQ(fx12_spawn_spark_pair(&kAt, &normal, packed), 0);
    ASSERT_EQ(count(0), 1u);
    EffectInstance* e = live(0)[0];
    EXPECT_EQ(spark(e).row(), row);
    EXPECT_EQ(spark(e).style(), uint8_t(packed));
    // An impact carries the surface normal in prev_position, not an earlier position.
    EXPECT_EQ(e->prev_position, normal);
    EXPECT_FLOAT_EQ(spark(e).surface_height(), kAt.y);
  }
}

}  // namespace
}  // namespace fx12test
