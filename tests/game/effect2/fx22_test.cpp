// Family 22: the charge watcher, the point running along the chain, the burst of sparks and the
// mist on the struck object.
#include "game/effect2/fx22.h"
#include "fx2_weapon_fixture.h"

namespace fx2test {
namespace {

constexpr uint8_t kFamily = 22;
// The first two bits go into hit_state() and the third into action_flags(). The charging bit alone
// keeps a waiting watcher alive; once the runner has started, losing the held bit ends the watcher
// even with the charging bit still set.
constexpr uint32_t kCharging = 0x04, kHeld = 0x10, kCharge = 0x200;
constexpr uint32_t kRunnerSound = 0x1d001104, kBurstSound = 0x1b001104;

class Fx22 : public WeaponFamily {
 protected:
  // The chain weapon: joints 40 apart along z; its last hit struck `struck`.
  PartObject* weapon(uint32_t joints, GameObject* struck) {
    // Joint j lies at z 100 + 40j, so a weapon of four joints has them at 100, 140, 180 and 220.
    std::vector<Vec4> at;
    for (uint32_t j = 0; j < joints; ++j) at.push_back(Vec4{100, 50, 100 + 40.0f * j, 1});
    PartObject* w = part(obj_player(), 7, at);
    w->struck = struck;
    return w;
  }
  // The watcher started and charged: the runner it made, its chain length set to `length`.
  EffectInstance* runner(PartObject* w, uint8_t length) {
    // The order matters: the state bits must stand before the watcher's first update, and the
    // charge flag is raised only afterwards, so that a watcher already started sees it. A null
    // result means no runner was made, and callers must check for it.
    hit_state() = kCharging | kHeld;
    EXPECT_EQ(fx22_spawn_player(w), 0);
    update();
    action_flags() = kCharge;
    update();
    const std::vector<EffectInstance*> r = of(kFamily, 3);
    EXPECT_EQ(r.size(), 1u);
    if (r.empty()) return nullptr;
    // The chain records a part keeps are not made here: the length is the runner's own.
    r[0]->parameters[3] = length;
    return r[0];
  }
  static size_t count(uint32_t id) {
    size_t n = 0;
    for (uint32_t s : sound_ids()) n += s == id;
    return n;
  }
};

TEST_F(Fx22, TheWatcherStartsTheRunnerOnTheChargeAndEndsWithTheHeldBit) {
  PartObject* w = weapon(4, nullptr);
  hit_state() = kCharging | kHeld;
  fx22_spawn_player(w);
  EffectInstance* watcher = of(kFamily, 1)[0];
  EXPECT_EQ(watcher->category, 0x210200u);
  // The address is put together from four bytes, lowest first. The top byte is made unsigned
  // before its shift so that it cannot overflow a signed int.
  EXPECT_EQ(watcher->parameters[4] | watcher->parameters[5] << 8 | watcher->parameters[6] << 16 |
                uint32_t(watcher->parameters[7]) << 24,
            emu::to_addr(obj_player()))
      << "the player's console address";
  update(3);
  EXPECT_TRUE(of(kFamily, 3).empty());
  action_flags() = kCharge;
  update();
  ASSERT_EQ(of(kFamily, 3).size(), 1u);
  EXPECT_EQ(of(kFamily, 3)[0]->owner2.get(), static_cast<GameObject*>(w));
  EXPECT_EQ(count(kRunnerSound), 1u);
  hit_state() = kCharging;
  update();
  EXPECT_FALSE(alive(watcher));
}

TEST_F(Fx22, TheWatcherEndsWhenTheChargeIsLetGoBeforeItStarts) {
  PartObject* w = weapon(4, nullptr);
  hit_state() = kCharging;
  fx22_spawn_player(w);
  EffectInstance* watcher = of(kFamily, 1)[0];
  update(2);
  // The charge flag comes up in the same frame in which the charging bit goes, and the watcher
  // must end without making a runner.
  hit_state() = 0;
  action_flags() = kCharge;
  update();
  EXPECT_FALSE(alive(watcher));
  EXPECT_TRUE(of(kFamily, 3).empty());
}

TEST_F(Fx22, AtTheChainsEndTheBurstsFiftySparksCountThroughTheStruckObjectsEffectJoints) {
  GameObject* struck = character(2, {{500, 10, 500}, {500, 60, 500}, {500, 110, 500}});
  EffectInstance* r = runner(weapon(4, struck), 3);
  ASSERT_NE(r, nullptr);
  // The wait stops at the first update that shows a spark, so the sparks are counted in the frame
  // they are made. With three effect joints the joint number runs 0, 1, 2, 0 and so on, and the
  // last spark, 49, gets joint 1.
  for (int n = 0; n < 40 && of(kFamily, 0).empty(); ++n) update();
  const std::vector<EffectInstance*> sparks = of(kFamily, 0);
  ASSERT_EQ(sparks.size(), 50u);
  for (size_t i = 0; i < sparks.size(); ++i) {
    EXPECT_EQ(sparks[i]->parameters[2], i % 3) << i;
    EXPECT_EQ(sparks[i]->owner.get(), struck);
  }
  EXPECT_EQ(count(kBurstSound), 1u);
  EXPECT_EQ(of(9, 0).size() + of(9, 1).size() + of(9, 2).size() > 0, true) << "the joint effect";
  ASSERT_EQ(of(kFamily, 7).size(), 1u) << "the mist";
  EXPECT_EQ(weapon_action_starts(), (std::vector<GameObject*>{obj_player()}));
  // The sparks sit at their joints: spark 1 on effect joint 1 at y 60.
  update();
  EXPECT_NEAR(sparks[1]->position.y, 60.0f, 15.0f);
}

TEST_F(Fx22, ABurstOnNoStruckObjectMakesNoSparkAndAsksNoSound) {
  EffectInstance* r = runner(weapon(4, nullptr), 3);
  ASSERT_NE(r, nullptr);
  update(40);
  EXPECT_TRUE(of(kFamily, 0).empty());
  EXPECT_TRUE(of(kFamily, 7).empty());
  EXPECT_EQ(count(kBurstSound), 0u);
  EXPECT_EQ(weapon_action_starts().size(), 1u) << "the chain's end still starts the action";
}

TEST_F(Fx22, SparksOnAnObjectWithoutEffectJointsEndAtOnceButTheJointEffectAndSoundStay) {
  GameObject* struck = character(2, {{500, 10, 500}});
  // A zero here leaves the struck object without effect joints. The wait below goes by the burst's
  // sound, since no spark can be relied on to show that the burst came.
  struck->effect_params[0] = 0;
  EffectInstance* r = runner(weapon(4, struck), 3);
  ASSERT_NE(r, nullptr);
  for (int n = 0; n < 40 && count(kBurstSound) == 0; ++n) update();
  EXPECT_EQ(count(kBurstSound), 1u);
  update();
  EXPECT_TRUE(of(kFamily, 0).empty());
}

TEST_F(Fx22, ARunnerNeverBurstsOnAChainOfLengthZeroOrOneLongerThanTheModel) {
  struct Case {
    const char* name;
    uint32_t joints;
    uint8_t length;
    float held_z;  // the joint the point stays at
  } cases[] = {{"length 0", 4, 0, 140.0f}, {"chain past the model's joints", 3, 6, 180.0f}};
  for (const Case& c : cases) {
    // Emptying the slots keeps the weapon of the case before from staying among the player's
    // children beside the new one.
    for (auto& slot : obj_player()->children) slot = nullptr;
    GameObject* struck = character(2, {{500, 10, 500}});
    EffectInstance* r = runner(weapon(c.joints, struck), c.length);
    ASSERT_NE(r, nullptr) << c.name;
    update(60);
    EXPECT_TRUE(alive(r)) << c.name << ": it keeps stepping while the charge is held";
    EXPECT_TRUE(of(kFamily, 0).empty()) << c.name;
    EXPECT_TRUE(weapon_action_starts().empty()) << c.name;
    // The point's place starts at byte 16 of the parameters, so its z is at 16 + 8 = 24. Length 0
    // keeps it at joint 1, z 100 + 40 = 140; a length of 6 on three joints keeps it at the last
    // one, joint 2, z 180.
    EXPECT_NEAR(fx2::param_float(r, 16 + 8), c.held_z, 10.0f) << c.name;
    hit_state() = 0;
    EXPECT_EQ(updates_until_gone(r, 40), 33) << c.name;
    hit_state() = kCharging | kHeld;
    effect_kill_mask(~0u);
  }
}

TEST_F(Fx22, TheMistLaysAParticlePerEffectJointEveryOtherFrameFor42FramesThen15) {
  GameObject* struck = character(2, {{500, 10, 500}, {500, 60, 500}, {500, 110, 500}});
  EffectInstance* r = runner(weapon(4, struck), 3);
  ASSERT_NE(r, nullptr);
  for (int n = 0; n < 40 && of(kFamily, 7).empty(); ++n) update();
  ASSERT_EQ(of(kFamily, 7).size(), 1u);
  EffectInstance* mist = of(kFamily, 7)[0];
  EXPECT_EQ(mist->parameters[1], 41) << "42 at its start, one frame run in the pass it was made";
  // The count starts at 1 because the mist already ran a frame in the pass that made it. Laying on
  // every other one of 42 frames gives 21 x 3 = 63 particles, and the 15 frames after that bring
  // the end to frame 57.
  int frames = 1;
  while (alive(mist) && frames < 100) {
    update();
    ++frames;
    if (frames == 42) EXPECT_EQ(pool_count(mist), 63u) << "21 frames of 3";
    if (frames == 43) EXPECT_EQ(pool_count(mist), 63u) << "none after the 42nd frame";
  }
  EXPECT_EQ(frames, 42 + 15);
}

}  // namespace
}  // namespace fx2test
