/*
 * Drives a nine-link weapon chain through its states: pulled to a point, wrapped along a path,
 * grabbing a target, settling after a blend and let go slack. SetUp builds the model, the chain
 * and a weapon part that owns it, binds them together and runs one update so that the joints have
 * positions. From there the tests call one chain function, or step the chain frame by frame, and
 * read back lengths, springs, holds and flags. The owner's kind selects most of the numbers, so
 * tests change weapon->kind before the call. The frame function needs the chain's active flag,
 * which is raised again before each call that relies on it.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "../../class/pchain_skeleton.h"
#include "../part/part_world.h"
#include "game/object/object_manager.h"
#include "game/player/chain_weapon.h"
#include "game/player/character_records.h"

namespace {

// Of the model's 12 joints the chain uses 1 to 9, so there is a joint below its first link and
// there are two beyond its last.
constexpr uint32_t kFirst = 1, kLast = 9;
constexpr float kBone = 10.0f;

class ChainWeaponTest : public parttest::PartWorld {
 protected:
  void SetUp() override {
    PartWorld::SetUp();
    model = pchain_test::skeleton(12, Vec4{0.0f, 0.0f, kBone, 0.0f}, 0x00300000, 0x00310000,
                                  0x00200000);
    float* binds = emu::to_ptr<float>(model->binds);
    // Each joint has four floats in the bind table, and the fourth is filled with the bone length.
    for (uint32_t j = 0; j < 12; ++j) binds[4 * j + 3] = kBone;
    chain = emu::console_static<JointChain>(1);
    // One slot more than the path table holds, so a test can fill a whole path and still stay
    // inside the array.
    point = emu::console_static<Vec4>(kChainPathPoints + 1);
    ASSERT_NE(chain, nullptr);
    ASSERT_NE(point, nullptr);
    chain_setup(chain, model, kFirst, kLast, Vec4{}, kBone, kBone, 0, 0.5f, 1);
    weapon = part();
    // Path links 3 to 6 are the ones a wrap lays on its points; the wrap tests count from these
    // two ends.
    chain_bind_owner(chain, weapon, 3, 6, 1);
    chain->flags |= kChainActive;
    chain_update(chain, nullptr);  // the pose
  }
  Model* model = nullptr;
  JointChain* chain = nullptr;
  Vec4* point = nullptr;
  PartObject* weapon = nullptr;
};

TEST_F(ChainWeaponTest, BindingTakesThePlayerAsTheCharacter) {
  EXPECT_EQ(chain->owner.character.get(), obj_player());
  EXPECT_EQ(chain->owner.part.get(), weapon);
  EXPECT_EQ(chain->owner.first_path_link, 3);
  EXPECT_EQ(chain->owner.last_path_link, 6);
}

TEST_F(ChainWeaponTest, APullSetsLengthsSpringsAndHeldLinksByOwnerKind) {
  *point = Vec4{100.0f, 5.0f, 7.0f, 1.0f};
  struct Case {
    uint8_t kind;
    float total;
    // Kind 21 holds joint 5 and spreads the total over the four links before it: 200 gives 20, 70,
    // 60 and 50, while 100 gives 25 each. Kinds 17 and 40 divide by nine links, 90 / 9 = 10 and 45
    // / 9 = 5. Kind 18 divides by eight, 80 / 8 = 10, and leaves its last link out of the check.
    float lengths[kLast + 1];  // 0: not checked
    uint32_t held;             // joint held at the point
    bool tip_held;
  } cases[] = {
      {21, 200.0f, {0, 20, 70, 60, 50}, 5, false},
      {21, 100.0f, {0, 25, 25, 25, 25}, 5, false},
      {17, 90.0f, {0, 10, 10, 10, 10, 10, 10, 10, 10, 10}, kLast, false},
      {18, 80.0f, {0, 10, 10, 10, 10, 10, 10, 10, 10}, kLast, true},
      {40, 45.0f, {0, 5, 5, 5, 5, 5, 5, 5, 5, 5}, kLast, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.kind));
    SCOPED_TRACE(c.total);
    // The case before left its own lengths, springs and flags in the chain, so every case starts
    // from a new set-up.
    chain_setup(chain, model, kFirst, kLast, Vec4{}, kBone, kBone, 1, 0.5f, 1);
    weapon->kind = c.kind;
    chain_pull_to(chain, point, 0, c.total);
    EXPECT_EQ(chain->mode, kChainModePull);
    EXPECT_EQ(chain->owner.pull_target.get(), point);
    for (uint32_t j = kFirst; j <= kLast; ++j)
      if (c.lengths[j] != 0.0f) EXPECT_FLOAT_EQ(chain->joints[j].length, c.lengths[j]) << j;
    for (uint32_t j = kFirst; j <= kLast; ++j) {
      EXPECT_EQ(chain->joints[j].hold, j == c.held ? 1u : 0u) << j;
      // The hold is also marked to outlast a blend, and on the same single joint, so no other link
      // may carry either mark.
      EXPECT_EQ(chain->joints[j].hold_after_blend, j == c.held ? 1u : 0u) << j;
    }
    EXPECT_EQ(chain->joints[c.held].position.x, 100.0f);
    EXPECT_EQ(chain->tip.hold, c.tip_held ? 1u : 0u);
    if (c.kind == 18) {
      // The point lies at height 5 and the tip of kind 18 one unit above it, at 6.
      EXPECT_EQ(chain->tip.position.y, 6.0f) << "one unit above the point";
      EXPECT_NE(chain->tip.flags & kLinkNoGround, 0u);
      EXPECT_EQ(chain->kind, 0);
      EXPECT_NE(chain->joints[2].flags & kLinkSkipVelocityOnce, 0u);
    }
    if (c.kind == 17) EXPECT_EQ(chain->joints[4].spring, 0.0f);
    // The held links follow the point while the pull lasts.
    point->x = 120.0f;
    chain_pull_step(chain);
    EXPECT_EQ(chain->joints[c.held].position.x, 120.0f);
    // The next case expects the joint at 100 again, so the shared point is put back before the
    // release.
    point->x = 100.0f;
    chain_release(chain);
    EXPECT_EQ(chain->mode, kChainModeSimulate);
    EXPECT_EQ(chain->joints[c.held].hold, 0u);
    EXPECT_EQ(chain->tip.hold, 0u);
  }
}

TEST_F(ChainWeaponTest, AWrapJoinsItsLinksOneAtATime) {
  for (uint32_t i = 0; i < 4; ++i)
    point[i] = Vec4{50.0f + 20.0f * float(i % 2), -20.0f, 30.0f + 20.0f * float(i / 2), 1.0f};
  chain_wrap_path(chain, point, 4);
  EXPECT_EQ(chain->mode, kChainModeWrap);
  EXPECT_EQ(chain->flags & 0x30004u, 0x30004u);
  // The path begins at link 3, and the link being joined at the start is the one after it, 4. That
  // link alone has its spring at zero.
  EXPECT_EQ(chain->owner.current_path_link, 4);
  for (uint32_t j = kFirst; j <= kLast; ++j)
    EXPECT_EQ(chain->joints[j].spring, j == 4 ? 0.0f : 1.0f) << j;
  EXPECT_EQ(chain->tip.spring, 1.0f);

  chain->mode = kChainModeWrap;
  std::vector<int> joined;
  for (int frame = 0; frame < 12; ++frame) {
    chain_wrap_step(chain, nullptr);
    joined.push_back(chain->owner.current_path_link);
  }
  // Two frames of blend, then a step on which the blend is found done: one link every three.
  EXPECT_EQ(joined[0], 4);
  EXPECT_EQ(joined[2], 5);
  EXPECT_EQ(joined[5], 6);
  EXPECT_EQ(joined[8], 7);
  // 7 is one past the last path link, 6, and marks a wrap that is complete; later steps must leave
  // it there.
  EXPECT_EQ(joined[11], 7) << "no link joins past the last path link";
  // The wrapped links are pulled onto their path points.
  EXPECT_NEAR(chain->joints[3].position.x, point[0].x, 1e-3f);
  EXPECT_NEAR(chain->joints[4].position.x, point[1].x, 1e-3f);
}

// A chain whose first link is the model's first joint has no joint below it to aim from: its
// wrap lays the links out from the chain's root toward the path's start.
TEST_F(ChainWeaponTest, AChainFromTheModelsFirstJointWrapsFromItsRoot) {
  // The chain is set up again from joint 0, and binding, active flag and pose update follow in the
  // same order as in SetUp, since the pose needs the new links.
  chain_setup(chain, model, 0, kLast, Vec4{}, kBone, kBone, 0, 0.5f, 1);
  chain_bind_owner(chain, weapon, 3, 6, 1);
  chain->flags |= kChainActive;
  chain_update(chain, nullptr);
  for (uint32_t i = 0; i < 3; ++i) point[i] = Vec4{100.0f, 10.0f * float(i), 40.0f, 1.0f};
  chain_wrap_path(chain, point, 3);
  chain_wrap_place(chain);
  const Vec4& root = chain->root.position;
  // The expected direction runs from the chain's root to the first path point. Divided by its
  // length n and multiplied by the tip's own length, it gives the step from the joint before the
  // tip to the tip.
  const Vec4 to{point[0].x - root.x, point[0].y - root.y, point[0].z - root.z, 0.0f};
  const float n = std::sqrt(to.x * to.x + to.y * to.y + to.z * to.z);
  ASSERT_GT(n, 0.0f);
  const ChainLink& tip = chain->tip;
  // The tip holds a pointer to the position before it, so the check needs no knowledge of which
  // joint that is.
  const Vec4& from = *tip.predecessor;
  EXPECT_NEAR(tip.position.x - from.x, to.x / n * tip.length, 1e-3f);
  EXPECT_NEAR(tip.position.y - from.y, to.y / n * tip.length, 1e-3f);
  EXPECT_NEAR(tip.position.z - from.z, to.z / n * tip.length, 1e-3f);
}

// An owner that passes more than the table's 8 points wraps along the first 8.
TEST_F(ChainWeaponTest, AWrapOfMoreThanEightPointsTakesTheFirstEight) {
  Vec4* many = emu::console_static<Vec4>(12);
  ASSERT_NE(many, nullptr);
  // The points differ in x by 10, from 40 up to 150, so a link laid on a wrong point would miss by
  // far more than the tolerance.
  for (uint32_t i = 0; i < 12; ++i) many[i] = Vec4{40.0f + 10.0f * float(i), -20.0f, 30.0f, 1.0f};
  chain_wrap_path(chain, many, 12);
  for (int frame = 0; frame < 12; ++frame) chain_wrap_step(chain, nullptr);
  EXPECT_NEAR(chain->joints[3].spring_target.x, many[0].x, 1e-3f);
  EXPECT_NEAR(chain->joints[4].spring_target.x, many[1].x, 1e-3f);
  EXPECT_NEAR(chain->joints[3].position.x, many[0].x, 1e-3f);
}

TEST_F(ChainWeaponTest, AWrapLapsOutwardOnlyAroundThreePointsOrMore) {
  // Path links 3-6 all joined: link j sits on path point (j - 3) mod n, moved 5 along the
  // normal of the path's first three points for every lap completed.
  const Vec4 p0{50.0f, -20.0f, 30.0f, 1.0f}, p1{70.0f, -20.0f, 30.0f, 1.0f},
      p2{70.0f, -20.0f, 50.0f, 1.0f};
  struct Case {
    uint8_t count;
    // Link 6 is three links into the path. With two points 3 mod 2 = 1 gives p1, and two points
    // span no plane to move along. With three points 3 mod 3 = 0 gives p0 after one lap. The
    // normal of p0, p1, p2 points down, so the height goes from -20 to -25.
    Vec4 link6;
  } cases[] = {
      {2, p1},                                // no plane: no lap
      {3, Vec4{50.0f, -25.0f, 30.0f, 1.0f}},  // point 0, one lap on
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.count));
    point[0] = p0;
    point[1] = p1;
    point[2] = p2;
    chain_wrap_path(chain, point, c.count);
    // Jumps to the state in which all path links have joined, so a single step places link 6 and
    // no frames need to be run for the blends.
    chain->owner.current_path_link = 6;
    chain_wrap_step(chain, nullptr);
    const Vec4& t = chain->joints[6].spring_target;
    EXPECT_NEAR(t.x, c.link6.x, 1e-4f);
    EXPECT_NEAR(t.y, c.link6.y, 1e-4f);
    EXPECT_NEAR(t.z, c.link6.z, 1e-4f);
    // Link 4 is on its first lap in both cases, so it sits on p1 itself without any shift.
    EXPECT_NEAR(chain->joints[4].spring_target.x, p1.x, 1e-4f);
  }
}

TEST_F(ChainWeaponTest, AWrapWhoseTargetIsGoneGoesSlack) {
  GameObject* target = actor(2);
  Mat4* frame = emu::console_static<Mat4>(1);
  Vu0IdentityMatrix(*frame);
  for (uint32_t i = 0; i < 3; ++i) point[i] = Vec4{10.0f * float(i), 0.0f, 40.0f, 1.0f};
  weapon->kind = 17;
  chain_set_target(chain, target, frame, point, 3, 0);
  chain_wrap_start(chain);
  // Destroying only marks the object; the sweep after it removes it. Both are needed before the
  // chain finds its target gone.
  obj_destroy(target);
  obj_remove_marked_all();
  chain_wrap_step(chain, nullptr);
  EXPECT_EQ(chain->mode, kChainModeSimulate);
  EXPECT_EQ(chain->flags & 0x30004u, 0u);
  // Kind 17 slackens to a ninth of the span from link 1 to 8, three quarters of it.
  EXPECT_GT(chain->joints[2].length, 0.0f);
  EXPECT_NE(chain->joints[2].flags & kLinkVelocityFactorOnce, 0u);
  EXPECT_FLOAT_EQ(chain->tip.velocity_factor, 0.2f);
}

TEST_F(ChainWeaponTest, TheWeaponFrameNeedsAnActiveChainAndALivePart) {
  chain->mode = kChainModeFollow;
  chain->flags &= ~kChainActive;
  EXPECT_EQ(chain_weapon_frame(chain, nullptr), 0);
  chain->flags |= kChainActive;
  EXPECT_EQ(chain_weapon_frame(chain, nullptr), 1);
  // Raised again so that the 0 below can only come from the missing part, since a chain that isn't
  // active answers 0 as well.
  chain->flags |= kChainActive;
  obj_destroy(weapon);
  obj_remove_marked_all();
  EXPECT_EQ(chain_weapon_frame(chain, nullptr), 0);
}

TEST_F(ChainWeaponTest, AGrabArmsTheChainsHitVolumeOnTheNextFrame) {
  GameObject* target = actor(2);
  Mat4* frame = emu::console_static<Mat4>(1);
  Vu0IdentityMatrix(*frame);
  // Gives the target's frame a position of its own, so the comparison with the saved copy would
  // fail if the grab had stored a bare identity.
  frame->row[3] = Vec4{1.0f, 2.0f, 3.0f, 1.0f};
  chain_set_target(chain, target, frame, point, 0, 0);
  chain->flags |= kChainVolumesOffWrap;
  chain_grab(chain, 7);
  EXPECT_EQ(chain->flags & kChainVolumesOffWrap, 0u);
  EXPECT_NE(chain->flags & kChainGrabPending, 0u);
  EXPECT_EQ(pl_block_of(player)->attack_row, 7);
  EXPECT_EQ(chain->owner.saved_target, *frame);

  // A volume other than the chain's own is switched on first, to show that the grab's frame turns
  // it off while it arms slot 1.
  weapon->hit_volumes[0]->active = 1;
  chain->mode = kChainModeFollow;
  chain->flags |= kChainActive;
  chain_weapon_frame(chain, nullptr);
  // The pending mark lasts for one frame only. The next frame without a new grab therefore turns
  // the chain's slot off again.
  EXPECT_EQ(chain->flags & kChainGrabPending, 0u);
  EXPECT_EQ(weapon->hit_volumes[0]->active, 0) << "the part's other volumes go off";
  EXPECT_EQ(weapon->hit_volumes[1]->active, 1) << "the chain's own slot is armed";
  chain->flags |= kChainActive;
  chain_weapon_frame(chain, nullptr);
  EXPECT_EQ(weapon->hit_volumes[1]->active, 0) << "without a grab the slot is off";

  // Either object gone: no grab.
  obj_destroy(target);
  obj_remove_marked_all();
  // A different row, 9, is passed on purpose: the row staying 7 shows that the refused grab wrote
  // nothing.
  chain_grab(chain, 9);
  EXPECT_EQ(chain->flags & kChainGrabPending, 0u);
  EXPECT_EQ(pl_block_of(player)->attack_row, 7);
}

TEST_F(ChainWeaponTest, AStowedHookDoesNotStepOnTheFrameItsBlendsEnd) {
  weapon->kind = 18;
  // A blend of one frame is the shortest way to reach the moment at which the chain leaves the
  // settle mode.
  chain_blend_length(chain, kChainJoints, 12.0f, 1);
  chain->mode = kChainModeSettleFollow;
  std::vector<uint32_t> modes;
  Vec4 before;
  for (int frame = 0; frame < 5; ++frame) {
    // Taken anew before every frame, so after the loop it holds the position from just before the
    // frame that switched the mode.
    before = chain->joints[5].position;
    chain->flags |= kChainActive;
    chain_weapon_frame(chain, nullptr);
    modes.push_back(chain->mode);
    if (chain->mode == kChainModeFollow) break;
  }
  ASSERT_EQ(modes.back(), kChainModeFollow);
  EXPECT_EQ(chain->joints[5].position, before) << "no simulation on the frame it switched";
  EXPECT_EQ(modes.size(), 3u)
      << "the blend's step and the step that ends it, then the frame that finds it done";
}

TEST_F(ChainWeaponTest, AHardLandingIsReportedOnce) {
  EXPECT_EQ(chain_report_landing(chain), 0);
  chain->joints[4].flags |= kLinkHardLanding;
  EXPECT_EQ(chain_report_landing(chain), 1);
  // The hard-landing flag on the joint is still set. The chain remembers that it has reported, so
  // the second call says 0, and only clearing that mark lets the same landing be reported again.
  EXPECT_EQ(chain_report_landing(chain), 0);
  chain->flags &= ~kChainLandingReported;
  EXPECT_EQ(chain_report_landing(chain), 1);
}

TEST_F(ChainWeaponTest, RedirectKeepsEachLinksSpeedScaled) {
  pl_block_of(player)->yaw12 = 0;
  // The velocity 3, 4, 0 has a speed of 5, and the factor of 2 makes it 10. Only the speed carries
  // over; the direction comes from the argument.
  chain->joints[2].velocity = Vec4{3.0f, 4.0f, 0.0f, 0.0f};
  chain_redirect_velocity(chain, Vec4{0.0f, 0.0f, 1.0f, 0.0f}, 2.0f);
  const Vec4& v = chain->joints[2].velocity;
  EXPECT_NEAR(std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z), 10.0f, 1e-4f);
  // Turned half round by the character's angle + 2048: forward becomes backward.
  EXPECT_NEAR(v.z, -10.0f, 1e-4f);
}

TEST_F(ChainWeaponTest, BounceDampingSendsLinksUpAtFourTenths) {
  chain->joints[3].velocity = Vec4{10.0f, -5.0f, -10.0f, 0.0f};
  chain->joints[3].spring = 0.5f;
  chain_bounce_damp(chain);
  // The sideways parts keep their sign at four tenths, 10 to 4 and -10 to -4. The fall of -5 is
  // turned round as well, to a rise of 2.
  EXPECT_EQ(chain->joints[3].velocity, (Vec4{4.0f, 2.0f, -4.0f, 0.0f}));
  EXPECT_EQ(chain->joints[3].spring, chain->joints[3].base_spring);
}

// A chain let go slack takes its links' length from its own span as it lies, by the weapon kind:
// kinds 16 and 27 from links 3-8 (0.8 of a fourteenth), kind 17 from links 1-8 (0.75 of a ninth),
// kind 18 from the root to link 4 (0.7 of a ninth) on every link but its last, kind 21 from links
// 1-4 (0.9 of a fifth).
TEST_F(ChainWeaponTest, ASlackChainTakesItsLinksLengthFromItsOwnSpanByKind) {
  struct Case {
    uint8_t kind;
    // The two ends between which the span is measured in a straight line. These needn't be the
    // ends of the run that is slackened: kind 18 measures from the root to link 4 but sets links 1
    // to 8.
    int a, b;  // -1: the root
    // The part of the span that becomes the length of each link. For kind 21, links 1 and 4 lie 15
    // apart in x and 9 in z, a span of about 17.49, and 0.9 / 5 of that is about 3.15.
    float share;
    uint32_t last;  // the last link slackened
    float tip;
  } cases[] = {{16, 3, 8, 0.8f / 14, kLast, 0.2f},
               {27, 3, 8, 0.8f / 14, kLast, 0.2f},
               {17, 1, 8, 0.75f / 9, kLast, 0.2f},
               {18, -1, 4, 0.7f / 9, kLast - 1, 0.4f},
               {21, 1, 4, 0.9f / 5, kLast, 0.2f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.kind));
    weapon->kind = c.kind;
    chain->mode = kChainModeFollow;
    // A crooked chain, so that each span has a length of its own.
    chain->root.position = Vec4{0.0f, 0.0f, -4.0f, 1.0f};
    for (uint32_t j = kFirst; j <= kLast; ++j)
      chain->joints[j].position = Vec4{float(j * j), 0.0f, 3.0f * float(j), 1.0f};
    chain->tip.velocity_factor = 1.0f;
    const auto at = [&](int j) { return j < 0 ? chain->root.position : chain->joints[j].position; };
    const Vec4 pa = at(c.a), pb = at(c.b);
    const float span = std::sqrt((pa.x - pb.x) * (pa.x - pb.x) + (pa.y - pb.y) * (pa.y - pb.y) +
                                 (pa.z - pb.z) * (pa.z - pb.z));
    // No slackened link can have a length of -1, so a joint that still has it afterwards was not
    // written. That is how the last link of kind 18 is shown to be left alone.
    for (uint32_t j = kFirst; j <= kLast; ++j) chain->joints[j].length = -1.0f;
    chain_slacken(chain);
    for (uint32_t j = kFirst; j <= c.last; ++j)
      EXPECT_NEAR(chain->joints[j].length, span * c.share, 1e-3f) << j;
    if (c.last < kLast) EXPECT_EQ(chain->joints[kLast].length, -1.0f) << "the last link is kept";
    EXPECT_FLOAT_EQ(chain->tip.velocity_factor, c.tip);
  }
}

}  // namespace
