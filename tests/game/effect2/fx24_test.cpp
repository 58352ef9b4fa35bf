// Family 24: the segment launcher and its glowing points, the struck burst at the chain tip.
#include "game/effect2/fx24.h"

#include "fx2_fixture.h"
#include "game/effect2/effect2_frame.h"
#include "game/effect2/effect2_world.h"
#include "game/player/character_records.h"
#include "game/player/weapon_part.h"

namespace fx2test {
namespace {

// Runs the chain weapon's effects through whole frames and checks how many appear, where, and for
// how long. The fixture puts forwarding spies into the effect world table, so a test can count
// weapon actions and lengthen the chain, and it holds a bit in the player's hit state that keeps
// the special going. Tests start effects through the spawn calls or by id, step them with
// update(), and then pick the live ones out by family and kind. Clearing the held bit midway is
// how the early endings are reached.
constexpr uint8_t kFamily = 24;

// The spies are lambdas without captures, so the values they share with the tests live at file
// level and SetUp resets them.
int g_actions = 0;
// Added to the real chain state, so 0 leaves the answer as it was.
int32_t g_chain = 0;

class Fx24 : public EffectFamily2 {
 protected:
  void SetUp() override {
    EffectFamily2::SetUp();
    // Spies over what the start-up installed: they count and pass the call on.
    saved_ = effect2_world();
    // The spies below call these functions by name, so they pass the call on correctly only if the
    // same functions were installed. The table is saved before the check because gtest still runs
    // TearDown after a fatal failure in SetUp, and TearDown puts the saved table back.
    ASSERT_EQ(saved_.weapon_action, &pl_weapon_action);
    ASSERT_EQ(saved_.chain_state, &pl_weapon_chain_state);
    Effect2World spy = saved_;
    spy.weapon_action = [](GameObject* p) {
      ++g_actions;
      pl_weapon_action(p);
    };
    spy.chain_state = [](GameObject* p) { return pl_weapon_chain_state(p) + g_chain; };
    effect2_world_install(spy);
    g_actions = 0;
    g_chain = 0;
    hold(true);
  }
  void TearDown() override {
    // The spies count into globals shared by this family's tests, so the real table goes back
    // before the base class cleans up. Parts hung on the player and the held bit are cleared too,
    // or the next test could find them.
    effect2_world_install(saved_);
    for (auto& slot : obj_player()->children) slot = nullptr;
    hold(false);
    EffectFamily2::TearDown();
  }
  static void hold(bool on) {
    // A reference into the player's block: bit 0x10 is set or cleared and the other bits keep
    // their values.
    uint32_t& h = pl_block_of(obj_player())->hit_state;
    h = on ? h | 0x10 : h & ~0x10u;
  }
  // A weapon part with joints 0..n-1 on a line along x, 100 apart.
  GameObject* weapon(uint32_t joints) {
    std::vector<Vec4> at;
    // The spacing turns an x position into a joint: x = 200 is joint 2, and x = 310 is a tenth of
    // the way from joint 3 to joint 4.
    for (uint32_t j = 0; j < joints; ++j) at.push_back(Vec4{100.0f * float(j), 50, 0, 1});
    return character(4, at);
  }
  static std::vector<EffectInstance*> points() { return of(kFamily, 1); }
  // The debris bursts (kind 0) or their pieces (kind 1): they bring their own update routine.
  static std::vector<EffectInstance*> debris(uint8_t kind = 0) {
    std::vector<EffectInstance*> out;
    for (EffectInstance* e : live())
      if (e->update == effect_routine_id(fx08_debris_update) && kind_of(e) == kind)
        out.push_back(e);
    return out;
  }
  Effect2World saved_;
};

TEST_F(Fx24, WithoutAChainPartTheStruckEffectAnswersOneAndMakesNothing) {
  GameObject* target = character(2, {{300, 40, 300}});
  EXPECT_EQ(fx24_spawn_on_enemy(target), 1);
  EXPECT_TRUE(live().empty());
  EXPECT_TRUE(sounds().empty());
}

TEST_F(Fx24, TheStruckEffectPutsTheBurstAtTheChainTipWithSoundDebrisAndTenPuffs) {
  GameObject* target = character(2, {{300, 40, 300}, {300, 90, 300}});
  PartObject* chain = part_of(obj_player(), 0x12, 0, Vec4{0, 0, 0, 1});
  GameObject* model = weapon(4);
  // The part takes over the four-joint model, so the tip is looked up among joints at x = 0, 100,
  // 200 and 300. A chain of 2 gives 200, while 9 is past joint 3 and gives 300.
  chain->model = model->model;
  struct Case {
    int32_t chain;
    float tip_x;
  };
  // A chain that reaches past the model's joints takes its last one.
  for (const Case& c : {Case{2, 200.0f}, Case{9, 300.0f}}) {
    // The kill and one update clear out the previous case, so the counts below belong to this one.
    effect_kill_mask(~0u);
    update();
    sounds().clear();
    g_chain = c.chain;
    EXPECT_EQ(fx24_spawn_on_enemy(target), 0);
    const std::vector<EffectInstance*> bursts = of(kFamily, 3);
    ASSERT_EQ(bursts.size(), 1u);
    // The id's top byte is the kind and the next byte the family: 0x03 is kind 3 and 0x18 is 24.
    EXPECT_EQ(bursts[0]->id, 0x03180000u);
    EXPECT_EQ(bursts[0]->category, 0x210400u);
    EXPECT_EQ(bursts[0]->owner.get(), target);
    EXPECT_FLOAT_EQ(bursts[0]->position.x, c.tip_x) << c.chain;
    ASSERT_EQ(sound_ids(), std::vector<uint32_t>{0x24001204});
    EXPECT_FLOAT_EQ(sounds()[0].at.y, 40.0f) << "at the target's joint 0";
    const std::vector<EffectInstance*> bursts8 = debris();
    ASSERT_EQ(bursts8.size(), 1u);
    EXPECT_FLOAT_EQ(bursts8[0]->position.y, 40.0f);
    EXPECT_EQ(bursts8[0]->colour, 0x7f7f7f7fu);
    // The burst does its work in one update: it leaves ten effects of kind 4 and is gone itself.
    update();
    EXPECT_EQ(of(kFamily, 4).size(), 10u) << "the burst's first update";
    EXPECT_TRUE(of(kFamily, 3).empty());
  }
}

// The frame each segment's points first appear on, and how many each has.
struct Steps {
  std::vector<int> frames;
  std::vector<size_t> counts;
};

TEST_F(Fx24, TheLauncherFillsTheSegmentsThreeFramesApartThenStartsTheWeaponAction) {
  struct Case {
    // A segment lies between two neighbouring joints, so 12 joints give 11 segments and 4 joints
    // give 3.
    uint32_t joints;
    size_t segments;
  };
  // A model shorter than the segment table has only its own segments filled.
  for (const Case& c : {Case{12, 11}, Case{4, 3}}) {
    effect_kill_mask(~0u);
    update();
    g_actions = 0;
    GameObject* w = weapon(c.joints);
    EXPECT_EQ(fx24_spawn_player(w), 0);
    const std::vector<EffectInstance*> launchers = of(kFamily, 0);
    ASSERT_EQ(launchers.size(), 1u);
    EXPECT_EQ(launchers[0]->flags, 0) << "no flags";
    EXPECT_EQ(launchers[0]->category, 0x210400u);
    // Frame 0 stands for a segment that was not seen; real frames count from 1.
    Steps seen{std::vector<int>(11, 0), std::vector<size_t>(11, 0)};
    int frame = 0;
    // The limit of 40 stops a launcher that does not end from hanging the test; the frame check
    // after the loop then fails instead.
    while (frame < 40 && alive(launchers[0])) {
      update();
      ++frame;
      std::vector<size_t> now(11, 0);
      for (EffectInstance* p : points()) {
        // A point carries its segment as a pair of neighbouring joints. The first of them also
        // indexes the tally below, which has room for eleven.
        ASSERT_EQ(p->parameters[2], p->parameters[1] + 1);
        ASSERT_EQ(p->owner2.get(), w);
        ++now[p->parameters[1]];
      }
      // The count is taken on the first frame a segment shows points, since points burst after
      // twenty updates and the early segments empty out while later ones fill.
      for (size_t n = 0; n < 11; ++n)
        if (now[n] && !seen.frames[n]) {
          seen.frames[n] = frame;
          seen.counts[n] = now[n];
        }
    }
    for (size_t n = 0; n < 11; ++n) {
      // Segment 0 fills on frame 3 and segment 10 on frame 33.
      EXPECT_EQ(seen.frames[n], n < c.segments ? int(3 * (n + 1)) : 0) << c.joints << " " << n;
      EXPECT_EQ(seen.counts[n], n < c.segments ? 10u : 0u) << c.joints << " " << n;
    }
    // The end comes three frames after segment 10's turn, for the short model as well, so segments
    // that a model lacks still take up their time.
    EXPECT_EQ(frame, 36) << c.joints;
    EXPECT_EQ(g_actions, 1) << c.joints;
  }
}

TEST_F(Fx24, EndingTheSpecialDuringStepFiveEndsTheLauncherAndBurstsEveryPoint) {
  GameObject* w = weapon(12);
  fx24_spawn_player(w);
  EffectInstance* launcher = of(kFamily, 0)[0];
  // Fifteen updates fill segments 0 to 4, on frames 3, 6, 9, 12 and 15. That makes 5 * 10 points,
  // and the oldest are still short of their twenty updates.
  update(15);
  ASSERT_EQ(points().size(), 50u);
  const EffectInstance* first = points()[0];
  EXPECT_FLOAT_EQ(first->position.y, 50.0f);
  hold(false);
  update();
  EXPECT_FALSE(alive(launcher));
  EXPECT_EQ(g_actions, 0);
  EXPECT_TRUE(points().empty());
  EXPECT_EQ(debris(1).size(), 50u) << "one piece from each point's burst";
}

TEST_F(Fx24, AGlowingPointSitsOnItsSegmentAndBurstsAfterTwentyUpdates) {
  GameObject* w = weapon(12);
  fx24_spawn_player(w);
  update(3);
  std::vector<EffectInstance*> ps = points();
  ASSERT_EQ(ps.size(), 10u);
  update();
  for (EffectInstance* p : ps) {
    // The index runs from the near joint: 0 gives x = 10 and 9 gives x = 100, which is the far
    // joint.
    const float want = 100.0f * 0.1f * float(fx2::param_u32(p, 4) + 1);
    EXPECT_NEAR(p->position.x, want, 1e-3f);
    EXPECT_EQ(p->colour, 0x487f7f7fu);
    EXPECT_GE(p->scale, 63);
    EXPECT_LE(p->scale, 63 + 254);
  }
  // One update was spent in the pass that made the point and one more just above, which leaves 20
  // - 2 = 18.
  const int gone = updates_until_gone(ps[0], 30);
  EXPECT_EQ(gone, 18) << "20 updates, the first in the pass that made it";
}

TEST_F(Fx24, TheDarkGlowWaitsOutTheSpecialAndThePuffFadesByThreesToZero) {
  GameObject* w = weapon(12);
  EffectInstance* glow = effect_create(0x02180000, 0x210400);
  ASSERT_NE(glow, nullptr);
  glow->owner = obj_player();
  glow->owner2 = w;
  // Joints 3 and 4 stand at x = 300 and 400, so index 0 puts the glow at 310.
  glow->parameters[1] = 3;
  glow->parameters[2] = 4;
  update();
  EXPECT_NEAR(glow->position.x, 310.0f, 1e-3f) << "segment index 0: a tenth of the way";
  const uint8_t a = alpha_of(glow);
  EXPECT_GE(a, 0x10);
  EXPECT_LE(a, 0x17);
  update(5);
  EXPECT_EQ(alpha_of(glow), a) << "no fade while the special holds";
  hold(false);
  // Once the special is over the alpha drops by two an update, rounded up for an odd start: 16
  // takes 8 updates and 23 takes 12.
  EXPECT_EQ(updates_until_gone(glow, 40), (a + 1) / 2);

  GameObject* target = character(2, {{300, 40, 300}});
  EffectInstance* puff = effect_create(0x04180002, 0x210400);
  ASSERT_NE(puff, nullptr);
  puff->owner = target;
  EXPECT_EQ(updates_until_gone(puff, 40), 21) << "63 by threes";
}

}  // namespace
}  // namespace fx2test
