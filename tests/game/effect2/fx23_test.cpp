// Family 23: the launcher's five steps along the chain, the struck burst and its children.
#include <set>

#include "class/c_jchain.h"
#include "fx2_weapon_fixture.h"
#include "game/effect2/fx23.h"

namespace fx2test {
namespace {

constexpr uint8_t kFamily = 23;
constexpr uint32_t kHeld = 0x10;

class Fx23 : public WeaponFamily {
 protected:
  // The weapon of kind 0x15 with a chain of joints along z.
  PartObject* weapon(uint32_t joints = 6, float spacing = 40.0f) {
    std::vector<Vec4> at;
    for (uint32_t j = 0; j < joints; ++j) at.push_back(Vec4{100, 50, 100 + spacing * j, 1});
    return part(obj_player(), 0x15, at);
  }
  static size_t children() {
    return of(kFamily, 1).size() + of(kFamily, 2).size() + of(kFamily, 10).size();
  }
};

TEST_F(Fx23,
       TheLauncherStepsEveryThirdFrameSixteenChildrenAStepAndStartsTheWeaponActionAfterTheFifth) {
  PartObject* w = weapon();
  hit_state() = kHeld;
  fx23_spawn_player(w);
  EXPECT_EQ(sound_ids(), (std::vector<uint32_t>{0x23001504, 0x1504}));
  ASSERT_EQ(of(kFamily, 0).size(), 1u);
  EffectInstance* launcher = of(kFamily, 0)[0];
  EXPECT_EQ(launcher->category, 0x210400u);
  update();  // the start
  std::vector<int> step_frames;
  size_t made = 0;
  for (int frame = 1; frame <= 20 && alive(launcher); ++frame) {
    update();
    const size_t now = children();
    if (now > made) {
      step_frames.push_back(frame);
      EXPECT_EQ(now - made, 16u) << frame;
    }
    made = now;
  }
  EXPECT_EQ(step_frames, (std::vector<int>{3, 6, 9, 12, 15}));
  EXPECT_FALSE(alive(launcher));
  EXPECT_EQ(weapon_action_starts(), (std::vector<GameObject*>{obj_player()}));
  // The sparks of each step are bank 5 and sit on joint n.
  for (EffectInstance* s : of(kFamily, 10)) EXPECT_EQ(uint8_t(s->id), 5);
}

TEST_F(Fx23, TheLauncherEndsAtOnceWithoutTheHeldBit) {
  fx23_spawn_player(weapon());
  EffectInstance* launcher = of(kFamily, 0)[0];
  update();
  update();
  EXPECT_FALSE(alive(launcher));
  EXPECT_EQ(children(), 0u);
  EXPECT_TRUE(weapon_action_starts().empty());
}

TEST_F(Fx23, ChildrenOnChainJointsTheWeaponsModelLacksEndAtOnce) {
  // Three joints: steps 0 and 1 (joints 0-2) stand, the later steps' joints do not exist.
  PartObject* w = weapon(3);
  hit_state() = kHeld;
  fx23_spawn_player(w);
  update(20);
  for (EffectInstance* c : of(kFamily, 1))
    EXPECT_LE(c->parameters[1], 2) << "a trail past the model";
  for (EffectInstance* c : of(kFamily, 10))
    EXPECT_LE(c->parameters[1], 2) << "sparks past the model";
  EXPECT_FALSE(of(kFamily, 1).empty());
}

TEST_F(Fx23, TheTrailsLastPointLiesOneSegmentPastTheEndJoint) {
  PartObject* w = weapon(6, 400.0f);
  hit_state() = kHeld;
  fx23_spawn_player(w);
  update(4);  // the first step is made on the third frame after the start
  const std::vector<EffectInstance*> trails = of(kFamily, 1);
  ASSERT_EQ(trails.size(), 3u);
  update();
  // Start joint 1 at z 500, end joint 0 at z 100: point 10 = start + (end - start) x 11/10.
  const auto* t = emu::to_ptr<TrailBuffer>(trails[0]->buffer);
  const Vec4* p = t->points.get();
  EXPECT_FLOAT_EQ(p[0].z, 500.0f);
  EXPECT_NEAR(p[10].z, 60.0f, 10.0f + 1e-3f) << "jittered by at most 10";
}

TEST_F(Fx23, StruckWithoutThePart15AnswersOneMakesNothingAndAsksNoSound) {
  GameObject* target = character(2, {{100, 10, 100}});
  EXPECT_EQ(fx23_spawn_struck(target), 1);
  EXPECT_TRUE(live().empty());
  EXPECT_TRUE(sounds().empty());
}

TEST_F(Fx23, TheStruckBurstMakesThreeDarkPuffsEachOfItsFourFramesAndTheRestInTheFirst) {
  weapon();
  // The flash rings turn by the player's current weapon part; the bolts reach the floor.
  pl_block_of(obj_player())->weapon_kind = 0x15;
  GameObject* target = character(2, {{1000, 10, 1000}, {1000, 60, 1000}});
  ASSERT_EQ(fx23_spawn_struck(target), 0);
  EXPECT_EQ(sound_ids(), (std::vector<uint32_t>{0x24001504}));
  EXPECT_FLOAT_EQ(sounds()[0].at.y, 10.0f) << "at the target's joint 0";
  const std::vector<EffectInstance*> bursts = of(kFamily, 3);
  ASSERT_EQ(bursts.size(), 1u);
  EXPECT_FLOAT_EQ(bursts[0]->position.z, 100.0f) << "the chain's tip (joint 0 of the weapon)";
  std::set<const EffectInstance*> seen;
  auto made = [&](uint8_t kind) {
    size_t n = 0;
    for (EffectInstance* e : of(kFamily, kind)) n += seen.insert(e).second;
    return n;
  };
  std::vector<std::vector<size_t>> per_frame;
  for (int frame = 0; frame < 4; ++frame) {
    update();
    std::vector<size_t> counts;
    for (uint8_t kind : {6, 4, 5, 11, 7}) counts.push_back(made(kind));
    per_frame.push_back(counts);
  }
  EXPECT_FALSE(alive(bursts[0]));
  EXPECT_EQ(per_frame[0], (std::vector<size_t>{3, 3, 4, 8, 2}));
  for (int frame = 1; frame < 4; ++frame)
    EXPECT_EQ(per_frame[frame], (std::vector<size_t>{3, 0, 0, 0, 0})) << frame;
  for (EffectInstance* e : of(kFamily, 7)) EXPECT_EQ(uint8_t(e->id), 2) << "flash rings: bank 2";
}

TEST_F(Fx23, TheStruckBurstStandsAtTheChainsTipOrTheModelsLastJoint) {
  struct Case {
    uint8_t chain;
    float z;
  } cases[] = {{1, 140.0f}, {2, 180.0f}, {9, 180.0f}};
  // The chain character with the chain weapon: chain 0's path length is the tip's joint.
  const uint8_t kind = obj_player()->kind;
  obj_player()->kind = 1;
  pl_block_of(obj_player())->weapon_kind = 0x15;
  PartObject* w = weapon(3);
  const uint32_t work = place.put(std::vector<uint8_t>(4 * sizeof(JointChain)));
  w->extra_work = emu::cptr<uint8_t>(work);
  GameObject* target = character(2, {{1000, 10, 1000}});
  for (const Case& c : cases) {
    emu::to_ptr<JointChain>(work)->owner.first_path_link = c.chain;
    ASSERT_EQ(fx23_spawn_struck(target), 0);
    const std::vector<EffectInstance*> bursts = of(kFamily, 3);
    ASSERT_EQ(bursts.size(), 1u);
    EXPECT_FLOAT_EQ(bursts[0]->position.z, c.z) << int(c.chain);
    effect_kill_mask(~0u);
  }
  obj_player()->kind = kind;
}

TEST_F(Fx23, TheBoltsRandomJointFallsBackToZeroPastTheModel) {
  weapon();
  // Two joints: only draws of 0 or 1 are in range; everything else is joint 0 at y 10.
  GameObject* target = character(2, {{100, 10, 100}, {100, 500, 100}});
  fx23_spawn_struck(target);
  update(2);
  const std::vector<EffectInstance*> bolts = of(kFamily, 11);
  ASSERT_FALSE(bolts.empty());
  size_t at_zero = 0;
  for (EffectInstance* b : bolts) {
    const Vec4 start = emu::to_ptr<TrailBuffer>(b->buffer)->points.get()[0];
    EXPECT_TRUE(start.y == 10.0f || start.y == 500.0f) << start.y;
    at_zero += start.y == 10.0f;
  }
  EXPECT_GT(at_zero, bolts.size() / 2);
}

}  // namespace
}  // namespace fx2test
