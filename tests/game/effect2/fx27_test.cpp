// Family 27: the drops off the segmented part's joints, the segment landing and the tip spray.
#include "game/effect2/fx27.h"

#include <algorithm>
#include <cmath>

#include "fx2_fixture.h"
#include "game/effect2/effect2_frame.h"
#include "game/effect2/effect2_world.h"

namespace fx2test {
namespace {

// Checks the drops and mists that run off a segmented part, the spray at the chain's tip, and the
// mark and splash of a landing. The part's node count, joint states and sound counter reach the
// effects through three entries of the effect world table, which the fixture points at file-level
// variables. A test sets these, spawns, and then updates. Models have evenly spaced joints, so the
// places where mists appear can be turned back into joint numbers and compared with the expected
// row.
constexpr uint8_t kFamily = 27;

// The segmented part's work record, which its kind (not built) would keep.
uint8_t g_nodes = 0;
// The drops make their sound while this is 0; the case with 5 has the same drops in silence.
uint16_t g_sound_counter = 0;
bool g_wet[20] = {};

class Fx27 : public EffectFamily2 {
 protected:
  void SetUp() override {
    EffectFamily2::SetUp();
    saved_ = effect2_world();
    Effect2World w = saved_;
    w.segment_nodes = [](const GameObject*) { return g_nodes; };
    // A joint counts as wet when both states are 3. The first is fixed at 3 and the second follows
    // g_wet; the bound check makes a joint past the array read as dry.
    w.segment_joint = [](const GameObject*, uint32_t j) {
      SegmentJoint s;
      s.state_a = 3;
      s.state_b = j < 20 && g_wet[j] ? 3 : 1;
      return s;
    };
    w.segment_sound = [](const GameObject*) { return g_sound_counter; };
    effect2_world_install(w);
    g_nodes = 0;
    g_sound_counter = 0;
    // Wet by default, so a test names just the joints it wants dry.
    for (bool& b : g_wet) b = true;
  }
  void TearDown() override {
    effect2_world_install(saved_);
    for (auto& slot : obj_player()->children) slot = nullptr;
    EffectFamily2::TearDown();
  }
  // A part whose model has 16 joints 100 apart along x and a model part per joint.
  GameObject* segmented() {
    // Joint j stands at x = 500 + 100 * j, which puts joint 11 at 1600.
    std::vector<Vec4> joints;
    for (int j = 0; j < 16; ++j) joints.push_back(Vec4{500.0f + 100.0f * float(j), 50, 500, 1});
    GameObject* part = character(4, joints);
    Model* m = part->model.get();
    m->part_count = 16;
    // One zeroed record per joint, so no part starts out hidden. The count set above has to match
    // this storage.
    m->parts = place.put(std::vector<uint8_t>(16 * sizeof(ModelPart)));
    return part;
  }
  static void hide(GameObject* part, uint32_t joint) {
    emu::to_ptr<ModelPart>(part->model.get()->parts)[joint].flags |= kPartHidden;
  }
  // The joints the mists of one update of the drops stand at.
  static std::vector<float> mist_joints() {
    std::vector<float> out;
    // Undoes the joint spacing: a mist at x = 900 stands at joint 4. Callers round the result
    // before comparing.
    for (EffectInstance* m : of(kFamily, 4)) out.push_back((m->position.x - 500.0f) / 100.0f);
    return out;
  }
  Effect2World saved_;
};

TEST_F(Fx27, TheDropsRunOffTheWetJointsOfTheModesRowClampedToIt) {
  struct Case {
    uint8_t mode, nodes;
    std::vector<float> joints;
  };
  // The node count takes that many joints from the start of the mode's row and stops at the row's
  // end: mode 1 with 9 nodes gives its 8 joints, and mode 0 with 3 gives the first three. Mode 7
  // is past the last row and behaves as mode 2, which has 14 joints.
  const Case cases[] = {
      {0, 5, {0, 1, 2, 4, 6}},
      {0, 3, {0, 1, 2}},
      {1, 9, {0, 1, 2, 3, 4, 5, 6, 7}},
      {7, 30, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13}},
  };
  for (const Case& c : cases) {
    effect_kill_mask(~0u);
    update();
    sounds().clear();
    GameObject* part = segmented();
    g_nodes = c.nodes;
    fx27_spawn_weapon_a(part, c.mode);
    const std::vector<EffectInstance*> drops = of(kFamily, 3);
    ASSERT_EQ(drops.size(), 1u);
    EXPECT_EQ(drops[0]->owner2.get(), part);
    update();
    std::vector<float> at = mist_joints();
    // The order in which the mists come back is not part of the check, so they are sorted.
    std::sort(at.begin(), at.end());
    for (float& x : at) x = std::round(x);
    EXPECT_EQ(at, c.joints) << int(c.mode) << " " << int(c.nodes);
    const uint32_t sound_of_mode[3] = {0x30001204, 0x2a001204, 0x32001204};
    EXPECT_EQ(sound_ids(), std::vector<uint32_t>{sound_of_mode[std::min<uint8_t>(c.mode, 2)]});
  }
}

TEST_F(Fx27, AHiddenOrDryJointGivesNoDropsNoMistAndAsNodeZeroNoSound) {
  struct Case {
    bool hide0, dry2;
    uint16_t counter;
    std::vector<float> joints;
    size_t sounds, drops;
  };
  // Each wet, visible joint gives four drops, so five joints make 20 and four make 16. Hiding
  // joint 0 also takes away the sound, while a dry joint 2 leaves it.
  const Case cases[] = {
      {false, false, 0, {0, 1, 2, 4, 6}, 1, 20},
      {true, false, 0, {1, 2, 4, 6}, 0, 16},
      {false, true, 0, {0, 1, 4, 6}, 1, 16},
      {false, false, 5, {0, 1, 2, 4, 6}, 0, 20},
  };
  for (const Case& c : cases) {
    effect_kill_mask(~0u);
    update();
    sounds().clear();
    // A new part for each case, so a hidden flag set in one does not carry over to the next.
    GameObject* part = segmented();
    if (c.hide0) hide(part, 0);
    for (bool& b : g_wet) b = true;
    g_wet[2] = !c.dry2;
    g_sound_counter = c.counter;
    g_nodes = 5;
    fx27_spawn_weapon_a(part, 0);
    EffectInstance* d = of(kFamily, 3)[0];
    update();
    std::vector<float> at = mist_joints();
    std::sort(at.begin(), at.end());
    for (float& x : at) x = std::round(x);
    EXPECT_EQ(at, c.joints);
    EXPECT_EQ(sounds().size(), c.sounds);
    size_t n = 0;
    auto* pool = emu::to_ptr<ParticlePool>(d->buffer);
    // The live particles form a list linked by index, starting at active_head and ending at
    // kParticleNone.
    for (uint16_t i = pool->active_head; i != kParticleNone; i = particle_entry(pool, i)->next) ++n;
    EXPECT_EQ(n, c.drops) << "four drops a wet joint";
  }
}

TEST_F(Fx27, TheDropsEndOnTheir120thUpdateAndAMissingPartMakesNone) {
  // A null part and a part without a model both leave no effect behind.
  fx27_spawn_weapon_a(nullptr, 0);
  GameObject* bare = segmented();
  bare->model = nullptr;
  fx27_spawn_weapon_a(bare, 0);
  EXPECT_TRUE(live().empty());
  GameObject* part = segmented();
  // The lifetime does not hang on the node count: with no nodes the effect still runs its 120
  // updates.
  g_nodes = 0;
  fx27_spawn_weapon_a(part, 0);
  EffectInstance* d = of(kFamily, 3)[0];
  EXPECT_EQ(updates_until_gone(d, 200), 120);
}

TEST_F(Fx27, TheTipSprayNeedsPart12AndRunsFiftyUpdates) {
  fx27_spawn_player(0);
  EXPECT_TRUE(live().empty());
  EXPECT_TRUE(sounds().empty()) << "no sound without the part";
  PartObject* part = part_of(obj_player(), 0x12, 0, Vec4{0, 0, 0, 1});
  // The player's part borrows the segmented model, so its joint 11 gives the place of both the
  // spray and the sound.
  part->model = segmented()->model;
  fx27_spawn_player(1);
  const std::vector<EffectInstance*> sprays = of(kFamily, 5);
  ASSERT_EQ(sprays.size(), 1u);
  EXPECT_FLOAT_EQ(sprays[0]->position.x, 1600.0f) << "at joint 11";
  ASSERT_EQ(sound_ids(), std::vector<uint32_t>{0x33001204});
  EXPECT_FLOAT_EQ(sounds()[0].at.x, 1600.0f);
  EXPECT_EQ(updates_until_gone(sprays[0], 80), 50);
}

TEST_F(Fx27, ALandingLeavesAMarkForSixtyUpdatesAndASplashOf47) {
  GameObject* part = segmented();
  EXPECT_EQ(fx27_spawn_weapon_b(0, Vec4{700, 0, 700, 1}, part, 0x1234), 0);
  EffectInstance* l = of(kFamily, 0)[0];
  EXPECT_EQ(fx2::param_u32(l, 4), 0x1234u);
  // The landing lasts for a single update, in which it hands over to one mark and one splash.
  update();
  EXPECT_FALSE(alive(l));
  const std::vector<EffectInstance*> marks = of(kFamily, 1), splashes = of(kFamily, 2);
  ASSERT_EQ(marks.size(), 1u);
  ASSERT_EQ(splashes.size(), 1u);
  EXPECT_EQ(marks[0]->flags, 0x41);
  // Both had their first update in the landing's pass: the splash fades by one from 47, the
  // mark holds its alpha for 60 updates and then fades by threes.
  const uint8_t start = alpha_of(marks[0]);
  // The splash had one of its 47 updates in the landing's pass, so 46 are left.
  EXPECT_EQ(updates_until_gone(splashes[0], 80), 46);
  // The mark has now had 1 + 46 + 13 = 60 updates, the last of its hold, so its alpha is
  // unchanged. The next update is the 61st and takes off the first three.
  update(13);
  EXPECT_EQ(alpha_of(marks[0]), start);
  update();
  EXPECT_EQ(alpha_of(marks[0]), start - 3);
}

}  // namespace
}  // namespace fx2test
