// The chain weapons as the program's kind table steps them: the reach and slack of their chains
// under the setters, the release of a held pull, the rope's flash, the tables they strike with
// and the two-chain kind's windows.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "class/c_jchain.h"
#include "game/object/attack_record.h"
#include "game/object/object_code.h"
#include "game/part/wp_chains.h"
#include "game/player/chain_weapon.h"
#include "game/player/character_records.h"
#include "game/player/pl01_trail.h"
#include "part_world.h"
#include "test_model.h"

namespace {

constexpr uint32_t kAttack = 0x80000000;
constexpr uint32_t kSecondAttack = 0x4000000;

class Chains : public parttest::PartWorld {
 protected:
  void SetUp() override {
    PartWorld::SetUp();
    part_world_install(startup_world);
    motion_of(player);
  }
  // A chain weapon of the kind on the player, with a handle model of 18 joints, through its
  // first frame. The player is of type 0: nothing flags the chain, so it is never stepped and a
  // case sets its links as it likes.
  PartObject* weapon(uint8_t kind, uint8_t variant = 0) {
    for (auto& slot : player->children) slot = nullptr;
    PartObject* p = part_create(player, kind, variant, 1, 0, 0, 0);
    EXPECT_NE(p, nullptr);
    if (p == nullptr) return nullptr;
    p->model = handle_model();
    part_dispatch(p);
    EXPECT_EQ(p->routine, kRoutineMain);
    return p;
  }
  // The handle: 18 joints, each 10 units from its parent in the bind pose.
  static Model* handle_model() {
    constexpr uint32_t kJoints = 18;
    Model* m = test::test_model(4, kJoints);
    auto* binds = static_cast<float*>(emu::console_static_bytes(kJoints * 4 * sizeof(float), 16));
    for (uint32_t j = 0; j < kJoints; ++j) {
      binds[4 * j + 0] = binds[4 * j + 1] = binds[4 * j + 2] = 0.0f;
      binds[4 * j + 3] = 10.0f;
      model_joint(m, j)->parent = uint8_t(j == 0 ? 0 : j - 1);
    }
    m->binds = emu::to_addr(binds);
    return m;
  }
  // One frame of the part and, after it, its frame hook, as the object step runs them.
  static void tick(PartObject* p, const parttest::OwnerFrame& f) {
    frame(p, f);
    obj_code_call(p->frame_hook, p);
  }
  static JointChain* chain(PartObject* p, uint32_t i = 0) {
    JointChain* c = wp_chain_of(p, i);
    EXPECT_NE(c, nullptr);
    return c;
  }
  // Every joint link and the tip at its base length and spring, no blend running.
  static bool rested(const JointChain* c) {
    auto at_rest = [](const ChainLink& l) {
      return l.length == l.base_length && l.spring == l.base_spring &&
             (l.flags & (kLinkLengthBlend | kLinkSpringBlend)) == 0;
    };
    for (uint32_t j = c->first; j <= c->last; ++j)
      if (!at_rest(c->joints[j])) return false;
    return at_rest(c->tip);
  }
  // Every joint link and the tip off their base values, as a throw leaves them.
  static void stretch(JointChain* c) {
    chain_blend_length(c, kChainJoints, 33.0f, 0);
    chain_blend_length(c, kChainTip, 33.0f, 0);
    chain_blend_spring(c, kChainJoints, 0.33f, 0);
    chain_blend_spring(c, kChainTip, 0.33f, 0);
  }
};

TEST_F(Chains, TheSettersReachAndSlackenTheChainByTheirOwnFrames) {
  struct Case {
    uint8_t kind;
    void (*set)(GameObject*, bool);
    uint16_t length_frames, spring_frames;
  } cases[] = {
      {0x10, wp10_trail_set, 16, 4},
      {0x1b, wp10_trail_set, 16, 4},
      {0x11, wp11_trail_set, 12, 12},
      {0x12, wp12_trail_set, 18, 17},
      {0x15, [](GameObject* p, bool on) { wp15_trail_set(p, on, false); }, 16, 8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.kind));
    PartObject* p = weapon(c.kind);
    ASSERT_NE(p, nullptr);
    JointChain* ch = chain(p);
    ASSERT_NE(ch, nullptr);
    stretch(ch);
    ch->mode = kChainModeSimulate;
    c.set(p, true);
    EXPECT_EQ(ch->mode, kChainModeSettleFollow);
    EXPECT_EQ(ch->joints[ch->first].length_total, c.length_frames);
    EXPECT_EQ(ch->tip.spring_total, c.spring_frames);
    EXPECT_FALSE(rested(ch));
    c.set(p, false);
    EXPECT_EQ(ch->mode, kChainModeFollow);
    EXPECT_TRUE(rested(ch));
  }
}

TEST_F(Chains, ReachingTwiceGivesTheSameChainAsOnce) {
  PartObject* once = weapon(0x10);
  ASSERT_NE(once, nullptr);
  stretch(chain(once));
  wp10_trail_set(once, true);
  std::vector<uint8_t> after_one(sizeof(JointChain));
  std::memcpy(after_one.data(), chain(once), sizeof(JointChain));
  wp10_trail_set(once, true);
  EXPECT_EQ(std::memcmp(after_one.data(), chain(once), sizeof(JointChain)), 0);
}

TEST_F(Chains, SlackOrReachingChainsKeepTheirStateWhereTheKindSaysSo) {
  struct Case {
    uint8_t kind;
    uint32_t mode_before;
    uint32_t mode_after;
    bool rested_after;
  } cases[] = {
      {0x11, kChainModeFollow, kChainModeFollow, true},   // slack: made slack at once
      {0x12, kChainModeFollow, kChainModeFollow, false},  // left alone
      {0x12, kChainModeSettleFollow, kChainModeSettleFollow, false},
      {0x10, kChainModeFollow, kChainModeSettleFollow, false},  // reaches from any state
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.kind) << " from " << c.mode_before);
    PartObject* p = weapon(c.kind);
    ASSERT_NE(p, nullptr);
    JointChain* ch = chain(p);
    stretch(ch);
    ch->mode = c.mode_before;
    if (c.kind == 0x10) wp10_trail_set(p, true);
    if (c.kind == 0x11) wp11_trail_set(p, true);
    if (c.kind == 0x12) wp12_trail_set(p, true);
    EXPECT_EQ(ch->mode, c.mode_after);
    EXPECT_EQ(rested(ch), c.rested_after);
  }
}

TEST_F(Chains, SettersLeaveAPartWithoutAChainAlone) {
  PartObject* bare = attach(player, parttest::kBare);
  ASSERT_NE(bare, nullptr);
  const std::vector<uint8_t> before(reinterpret_cast<uint8_t*>(bare),
                                    reinterpret_cast<uint8_t*>(bare) + sizeof(PartObject));
  wp10_trail_set(bare, true);
  wp11_trail_set(bare, false);
  wp12_trail_set(bare, true);
  wp15_trail_set(bare, true, true);
  wp10_trail_on(bare, true);
  wp15_trail_on(bare, false);
  wp10_trail_preset_a(bare);
  wp10_follow(bare);
  for (void (*f)(GameObject*, bool) : {wp10_trail_set, wp11_trail_set}) f(nullptr, true);
  EXPECT_EQ(std::memcmp(before.data(), bare, sizeof(PartObject)), 0);
}

TEST_F(Chains, TheTrailOnSettersReachUnlessSlackAndTheTwoChainsTakeHalfTheFramesWhenShort) {
  PartObject* p = weapon(0x15);
  ASSERT_NE(p, nullptr);
  for (uint32_t i = 0; i < 2; ++i) {
    stretch(chain(p, i));
    chain(p, i)->mode = kChainModeSimulate;
  }
  chain(p, 1)->mode = kChainModeFollow;
  wp15_trail_on(p, true);
  EXPECT_EQ(chain(p, 0)->mode, kChainModeSettleFollow);
  EXPECT_EQ(chain(p, 0)->joints[chain(p, 0)->first].length_total, 8);
  EXPECT_EQ(chain(p, 0)->tip.spring_total, 4);
  EXPECT_EQ(chain(p, 1)->mode, kChainModeFollow);  // slack: untouched
  EXPECT_FALSE(rested(chain(p, 1)));

  PartObject* rope = weapon(0x12);
  ASSERT_NE(rope, nullptr);
  chain(rope)->flags |= kChainVolumesOffWrap;
  chain(rope)->mode = kChainModeSimulate;
  wp12_trail_on(rope);
  EXPECT_EQ(chain(rope)->flags & kChainVolumesOffWrap, 0u);
  EXPECT_EQ(chain(rope)->mode, kChainModeSettleFollow);
}

TEST_F(Chains, ThePresetsCollapseTheLinksAtOnceAndOpenThemOverEightFrames) {
  struct Case {
    void (*preset)(GameObject*);
    float length;
  } cases[] = {{wp10_trail_preset_a, 2.0f}, {wp10_trail_preset_b, 4.0f}};
  for (const auto& [preset, length] : cases) {
    PartObject* p = weapon(0x10);
    ASSERT_NE(p, nullptr);
    JointChain* c = chain(p);
    c->mode = kChainModeSettleFollow;
    preset(p);
    EXPECT_EQ(c->mode, kChainModeSimulate);
    const ChainLink& l = c->joints[c->first + 1];
    EXPECT_FLOAT_EQ(l.length, 0.05f);
    EXPECT_FLOAT_EQ(l.length_to, length);
    EXPECT_EQ(l.length_total, 8);
    EXPECT_FLOAT_EQ(l.spring_to, 0.99f);
    EXPECT_EQ(l.spring_total, 4);
    EXPECT_FLOAT_EQ(c->tip.length_to, c->tip.base_length);
  }
}

TEST_F(Chains, TheFollowStepLetsGoOfAHeldPullOnly) {
  for (uint8_t kind : {0x10, 0x11, 0x12, 0x15}) {
    SCOPED_TRACE(int(kind));
    PartObject* p = weapon(kind);
    ASSERT_NE(p, nullptr);
    JointChain* c = chain(p);
    c->mode = kChainModeSettleFollow;
    wp10_follow(p);
    EXPECT_EQ(c->mode, kChainModeSettleFollow) << "no pull: the chain keeps its state";

    Vec4* point = emu::console_static<Vec4>(1);
    ASSERT_NE(point, nullptr);
    *point = Vec4{0, 0, 200, 1};
    chain_pull_to(c, point, 10, 100.0f);
    ASSERT_EQ(c->mode, kChainModePull);
    auto held = [c] {
      bool any = c->tip.hold != 0;
      for (uint32_t j = c->first; j <= c->last; ++j) any |= c->joints[j].hold != 0;
      return any;
    };
    ASSERT_TRUE(held());
    p->state = 3;
    wp10_follow(p);
    EXPECT_EQ(c->mode, kChainModeFollow);
    EXPECT_FALSE(held()) << "the held links are let go";
    if (kind == 0x10 || kind == 0x11) {
      EXPECT_TRUE(rested(c)) << "lengths and springs back at once";
      EXPECT_EQ(p->state, 0);
    }
  }
}

TEST_F(Chains, TheRopeFlashesAtMostOnceInThirtyFiveFramesUnderAHitEveryFrame) {
  struct Case {
    const char* what;
    uint32_t act_flags;
    uint8_t action, state;
    float tip_speed;
    std::vector<int> flashes;
  } cases[] = {
      {"swing, fast", 0x4, 0, 0, 0.5f, {0, 36, 72}},
      {"swing, too slow", 0x4, 0, 0, 0.4f, {}},
      {"spin, fast enough", 0, 24, 8, 0.3f, {0, 36, 72}},
      {"spin, too slow", 0, 24, 8, 0.15f, {}},
      {"neither", 0, 24, 7, 0.5f, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PartObject* p = weapon(0x12);
    ASSERT_NE(p, nullptr);
    JointChain* ch = chain(p);
    CharacterBlock* b = pl_block_of(player);
    b->action_flags[0] = c.act_flags;
    player->state = c.state;
    std::vector<int> flashes;
    for (int f = 0; f < 80; ++f) {
      ch->mode = kChainModeSimulate;
      ch->flags |= 0x1000;
      ch->tip.velocity = Vec4{0.0f, 0.0f, c.tip_speed, 0.0f};
      tick(p, {0, 0, c.action, 1, 0});
      if (p->fade == 35) flashes.push_back(f);
    }
    EXPECT_EQ(flashes, c.flashes);
    b->action_flags[0] = 0;
    player->state = 0;
  }
}

TEST_F(Chains, TheHeavyChainKnowsActionSixtyTwoAndThePlainOneDoesNot) {
  struct Case {
    uint8_t kind;
    uint32_t first_words[4];
    uint32_t rows;
  } cases[] = {
      {0x10, {0x53, 7, 0x3c, 0x80006}, 26},
      {0x1b, {0x53, 7, 0x1c2, 0x80006}, 27},
      {0x11, {0x53, 7, 0x50, 0x80006}, 45},
      {0x12, {0x53, 8, 0xbe, 0xf000e}, 28},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.kind));
    const AttackRecord* t = wp_chain_table(c.kind);
    ASSERT_NE(t, nullptr);
    uint32_t words[4];
    std::memcpy(words, t, sizeof words);
    EXPECT_EQ(std::memcmp(words, c.first_words, sizeof words), 0);
    uint32_t n = 0;
    while (uint8_t(t[n].id) != kAttackTableEnd) ++n;
    EXPECT_EQ(n, c.rows);
    PartObject* p = weapon(c.kind);
    ASSERT_NE(p, nullptr);
    AttackRecord row{};
    EXPECT_EQ(part_attack_load(p, &row, t, 62), c.kind == 0x1b ? 1 : 0);
  }
  uint32_t n = 0;
  for (const AttackRecord* t = wp15_window_table(); uint8_t(t->id) != kAttackTableEnd; ++t) ++n;
  EXPECT_EQ(n, 31u);
}

TEST_F(Chains, TheTwoChainsWindowsSwitchTheirOwnHalvesOfTheVolumes) {
  PartObject* p = weapon(0x15);
  ASSERT_NE(p, nullptr);
  struct Case {
    uint32_t keys;
    uint32_t active;
  } cases[] = {{kAttack, 0x41f}, {kSecondAttack, 0x7e0}, {kAttack | kSecondAttack, 0x7ff}, {0, 0}};
  // Volume 10, the handle's, strikes in either window.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    tick(p, {c.keys, 83});
    EXPECT_EQ(active_mask(p), c.active);
  }
  // A grab of either chain strikes with nothing on the frame it is taken.
  chain(p, 1)->flags |= kChainGrabPending;
  tick(p, {kAttack | kSecondAttack, 83});
  EXPECT_EQ(active_mask(p), 0u);
  EXPECT_EQ(chain(p, 1)->flags & kChainGrabPending, 0u);
}

TEST_F(Chains, TheFirstFrameShowsTheHoldersWeapon) {
  pl_block_of(player)->weapon_kind = 0x12;
  for (auto& slot : player->children) slot = nullptr;
  PartObject* p = part_create(player, 0x12, 0, 1, 0, 0, 0);
  ASSERT_NE(p, nullptr);
  p->model = handle_model();
  for (uint32_t i = 0; i < 4; ++i) model_part(p->model.get(), i)->flags |= kPartHidden;
  part_dispatch(p);
  EXPECT_EQ(model_part(p->model.get(), 0)->flags & kPartHidden, 0u);
  pl_block_of(player)->weapon_kind = 0;
}

TEST_F(Chains, AnEndingHolderTakesItsChainWithIt) {
  GameObject* twin = actor(1);
  ASSERT_NE(twin, nullptr);
  PartObject* p = part_create(twin, 0x10, 0, 1, 0, 0, 0);
  ASSERT_NE(p, nullptr);
  p->model = handle_model();
  part_dispatch(p);
  ASSERT_EQ(p->routine, kRoutineMain);
  twin->routine = kRoutineEnd;
  frame(p, {kAttack, 83});
  EXPECT_EQ(p->routine, kRoutineEnd);
  EXPECT_EQ(active_mask(p), 0u);
}

}  // namespace
