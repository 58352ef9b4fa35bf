// The chain poses: what the motion's event bits do to the weapon's chain for a hit kind, read
// back from the links' blend targets and frame counts.
#include <gtest/gtest.h>

#include "class/c_jchain.h"
#include "game/object/game_object.h"
#include "game/player/chain_weapon.h"
#include "pl01_world.h"

namespace {

// Arms a weapon with fresh chains, feeds one hit kind and a set of event bits to the pose code,
// and reads what it wrote into the links. Bit 0x10 stretches, 0x20 pulls back, 0x40 stiffens and
// 0x80 relaxes; for weapon 21, 0x400000 moves the effect from chain 0 to the far links of chain 1.
// No test steps the chains, so the checks read mostly blend targets and frame totals. Poses made
// without arming again add up on the same chains, and some tests rely on that.
constexpr uint32_t kFirst = 1, kLast = 16;
constexpr float kLinks = float(kLast - kFirst + 1);

class Pl01Pose : public pl01test::Pl01World {
 protected:
  // The weapon's part with two chains on the player's joints 1-16.
  void arm(uint8_t weapon) {
    // The old part is removed by its old kind, so this has to come before weapon_kind is
    // overwritten.
    part_remove(player, b->weapon_kind, 0);
    b->weapon_kind = weapon;
    GameObject* part = weapon_part(weapon);
    chains = emu::console_static<JointChain>(2);
    // A failure here leaves only this helper; the calling test still runs on.
    ASSERT_NE(chains, nullptr);
    for (int i = 0; i < 2; ++i)
      chain_setup(&chains[i], player->model.get(), kFirst, kLast, Vec4{}, 5.0f, 5.0f, 0, 0.5f, 1);
    part->extra_work = emu::cptr<uint8_t>(emu::to_addr(chains));
  }
  // The hit kind goes in as the actor's action code, which together with the weapon selects the
  // row; both inputs must be set before the pose call.
  void pose(uint8_t hit_kind, uint32_t events) {
    pl_actor(player)->action_code = hit_kind;
    track_events(events);
    pl01_chain_pose(player);
  }
  ChainLink& link(int chain, uint32_t j) { return chains[chain].joints[j]; }
  // The stretched link and its share of a length: weapon 18 shares it over links 3-10 alone.
  static uint32_t probe_link(uint8_t weapon) { return weapon == 18 ? 3 : 2; }
  static float share(uint8_t weapon, float length) {
    // Weapon 18 divides by 15 and the others by 16: a length of 150 gives 10 for weapon 18, while
    // 200 gives 12.5 for weapon 16.
    return weapon == 18 ? length / float(kLast - kFirst) : length / kLinks;
  }
  JointChain* chains = nullptr;
};

TEST_F(Pl01Pose, TheWhipBlendsByItsRowForEachEvent) {
  struct Case {
    uint8_t weapon, hit_kind;
    uint16_t stretch_frames;
    float stretch;
    uint16_t stiffen_frames;
    float spring;
  } cases[] = {
      {16, 62, 10, 200, 4, 0.7f},   {27, 74, 11, 280, 3, 0.98f}, {16, 84, 4, 190, 1, 0.95f},
      {16, 113, 8, 110, 0, 0.99f},  {16, 200, 16, 240, 8, 0.95f},  // any other kind
      {18, 59, 8, 50, 0, 0.7f},     {18, 122, 5, 130, 7, 0.95f},   {18, 201, 8, 200, 0, 0.7f},
      {16, 75, 16, 200, 8, 0.95f},  {16, 82, 10, 190, 1, 0.95f},   {27, 95, 10, 190, 1, 0.95f},
      {16, 83, 4, 200, 1, 0.95f},   {16, 86, 10, 190, 3, 0.96f},   {16, 114, 4, 100, 0, 1.0f},
      {16, 115, 6, 90, 0, 1.0f},    {16, 122, 8, 200, 2, 0.95f},   {16, 156, 4, 220, 2, 0.96f},
      {16, 157, 4, 220, 0, 0.95f},  {18, 74, 3, 160, 0, 0.65f},    {18, 82, 4, 130, 4, 0.8f},
      {18, 83, 8, 110, 0, 0.8f},    {18, 84, 4, 130, 3, 0.8f},     {18, 85, 5, 100, 0, 0.8f},
      {18, 86, 0, 120, 0, 0.65f},   {18, 94, 10, 210, 4, 0.7f},    {18, 156, 4, 150, 3, 0.9f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.hit_kind));
    arm(c.weapon);
    pose(c.hit_kind, 0x10);
    const uint32_t j = probe_link(c.weapon);
    // The target is written even in a row of 0 frames: weapon 18 at kind 86 still aims at 120 / 15
    // = 8.
    EXPECT_FLOAT_EQ(link(0, j).length_to, share(c.weapon, c.stretch));
    EXPECT_EQ(link(0, j).length_total, c.stretch_frames);
    pose(c.hit_kind, 0x40);
    EXPECT_FLOAT_EQ(link(0, 2).spring_to, c.spring);
    // The tip keeps its own spring outside the joints, so it is checked apart from the links.
    EXPECT_FLOAT_EQ(chains[0].tip.spring_to, c.spring);
    EXPECT_EQ(link(0, 2).spring_total, c.stiffen_frames);
  }
}

TEST_F(Pl01Pose, WhileAGrabRunsNoPoseIsMade) {
  arm(16);
  b->lock_flags2 |= 0x1;
  // The spring target left by the setup, kept to show that the blocked pose changes nothing.
  const float spring = link(0, 2).spring_to;
  pose(62, 0x10 | 0x40);
  EXPECT_EQ(link(0, 2).length_total, 0);
  EXPECT_FLOAT_EQ(link(0, 2).spring_to, spring);
  b->lock_flags2 &= ~0x1u;
  pose(62, 0x10 | 0x40);
  EXPECT_EQ(link(0, 2).length_total, 10) << "the same events pose without the grab";
}

TEST_F(Pl01Pose, Weapon18AtKind156BlendsOutAtOnceOnThePullBack) {
  arm(18);
  // Bit 0x20 has a row of its own: 190 over 8 frames, against 150 over 4 for this kind's stretch.
  pose(156, 0x20);
  EXPECT_FLOAT_EQ(link(0, 3).length_to, share(18, 190));
  EXPECT_EQ(link(0, 3).length_total, 8);
  EXPECT_EQ(chains[0].mode, kChainModeSettleFree);
}

TEST_F(Pl01Pose, Weapon21SpreadsItsLengthOverTheNearOrFarFourLinks) {
  arm(21);
  pose(74, 0x10);  // near: 200 over 4 frames
  // The four links split the length into 1 + 4 + 4 + 4 = 13 parts, so 200 / 13 here and three
  // times 800 / 13 add up to 200 again.
  EXPECT_FLOAT_EQ(link(0, 1).length_to, 200.0f / 13);
  for (uint32_t j = 2; j <= 4; ++j) EXPECT_FLOAT_EQ(link(0, j).length_to, 800.0f / 13) << j;
  EXPECT_EQ(link(0, 1).length_total, 4);
  EXPECT_EQ(link(0, 5).length_total, 0) << "link 5 is not one of the four";
  EXPECT_EQ(chains[0].mode, kChainModeSettleFree);
  // This is the current spring, not its blend target, so the stretch sets it without waiting for
  // frames.
  EXPECT_FLOAT_EQ(link(0, 3).spring, 1.0f);

  pose(74, 0x10 | 0x400000);  // far: 205 over 3 frames on chain 1
  // The far side uses links 11-14 with the same split: 11 takes one part, 14 takes four.
  EXPECT_FLOAT_EQ(link(1, 11).length_to, 205.0f / 13);
  EXPECT_FLOAT_EQ(link(1, 14).length_to, 820.0f / 13);
  EXPECT_EQ(link(1, 11).length_total, 3);
  EXPECT_EQ(link(1, 1).length_total, 0);

  // Cleared so that only the mark of the next pose shows; index 1 gives bit 1 << 1 = 0x2.
  s->mark_bits = 0;
  pose(74, 0x40 | 0x400000);  // far stiffen: 0.0 at once, mark (21, 1)
  EXPECT_EQ(s->mark_bits, 0x2);
  EXPECT_EQ(s->mark_values[1], 21);
  pose(74, 0x20);  // near pull-back: 1 over 7 frames
  EXPECT_FLOAT_EQ(link(0, 2).length_to, 4.0f / 13);
  // The earlier near stretch left this chain in SettleFree, so the pull-back really changes the
  // mode.
  EXPECT_EQ(chains[0].mode, kChainModeSettleFollow);
}

}  // namespace

namespace {

TEST_F(Pl01Pose, Weapon17PosesByItsActionTable) {
  struct Case {
    uint8_t hit_kind;
    uint16_t frames;
    float length;
  } cases[] = {{74, 4, 190}, {75, 8, 230}, {122, 8, 200}, {156, 12, 120}, {200, 16, 230}};
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.hit_kind));
    arm(17);
    pose(c.hit_kind, 0x10);
    // Weapon 17 shares over all 16 links, so 190 gives 11.875 on each.
    EXPECT_FLOAT_EQ(link(0, 2).length_to, c.length / kLinks);
    EXPECT_EQ(link(0, 2).length_total, c.frames);
  }
  // Kind 156 loosens the ends at once; kind 74 ends its stretch on the spring profile.
  arm(17);
  pose(156, 0x10);
  EXPECT_FLOAT_EQ(link(0, 2).spring_to, 0.0f);
  // Posed on the chain kind 156 has just loosened to 0, so the springs read below must come from
  // this pose.
  pose(74, 0x10);
  EXPECT_FLOAT_EQ(link(0, 1).spring_to, 0.65f);
  EXPECT_FLOAT_EQ(link(0, 9).spring_to, 0.01f);
  EXPECT_FLOAT_EQ(chains[0].tip.spring_to, 0.01f);
  EXPECT_EQ(link(0, 1).spring_total, 1);
  // Kind 82 does not stretch at all.
  arm(17);
  // Needs the fresh chain: the stretches above left a frame total on link 2 that would hide a
  // missing one.
  pose(82, 0x10);
  EXPECT_EQ(link(0, 2).length_total, 0);
}

TEST_F(Pl01Pose, TheReleaseDropsEachWeaponsHoldBits) {
  struct Case {
    uint8_t weapon;
    // Weapons 16 and 27 lose all four bits of the mask, 17, 18 and 21 lose 0x20000 alone, and 23
    // loses none.
    uint32_t kept;  // of 0x6a0000 on chain 0
  } cases[] = {{16, 0}, {27, 0}, {17, 0x680000}, {18, 0x680000}, {21, 0x680000}, {23, 0x6a0000}};
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.weapon));
    arm(c.weapon);
    chains[0].flags = chains[1].flags = 0x6a0000;
    b->action_flags[0] = 0;
    pl_weapon_chain_release(player);
    EXPECT_EQ(chains[0].flags, c.weapon == 23 ? 0x6a0000u : c.kept);
    // Only weapon 21 has its second chain released as well.
    EXPECT_EQ(chains[1].flags, c.weapon == 21 ? 0x680000u : 0x6a0000u);
    EXPECT_EQ(b->action_flags[0] & 0x20u, 0x20u);
    // Weapon 17's release also starts a spring blend toward 0.25.
    if (c.weapon == 17) EXPECT_FLOAT_EQ(link(0, 5).spring_to, 0.25f);
  }
}

// Weapon 21's stiffen and relax events blend the four links of the side the event names, to the
// spring and over the frames of the hit kind's row.
TEST_F(Pl01Pose, Weapon21StiffensAndRelaxesTheNearOrFarLinksByTheKindsRow) {
  struct Case {
    uint8_t hit_kind;
    bool far;
    float stiffen;
    uint16_t stiffen_frames;
    float relax;
    uint16_t relax_frames;
  } cases[] = {
      {86, false, 1.0f, 3, 1.0f, 2},   {86, true, 0.6f, 0, 1.0f, 3},
      {87, false, 1.0f, 19, 0.15f, 2}, {84, true, 0.7f, 2, 1.0f, 4},
      {121, false, 0.5f, 1, 0.1f, 10}, {200, false, 1.0f, 8, 0.0f, 0},  // any other kind
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.hit_kind));
    SCOPED_TRACE(c.far ? "far" : "near");
    arm(21);
    // Side, chain and first link go together: near is links 1-4 of chain 0, far is links 11-14 of
    // chain 1.
    const int chain = c.far ? 1 : 0;
    const uint32_t first = c.far ? 11 : 1;
    const uint32_t side = c.far ? 0x400000 : 0;
    pose(c.hit_kind, 0x40 | side);
    for (uint32_t j = first; j < first + 4; ++j)
      EXPECT_FLOAT_EQ(link(chain, j).spring_to, c.stiffen) << j;
    EXPECT_FLOAT_EQ(chains[chain].tip.spring_to, c.stiffen);
    // Rows with 0 frames are checked by their spring target alone.
    if (c.stiffen_frames != 0) EXPECT_EQ(link(chain, first).spring_total, c.stiffen_frames);
    pose(c.hit_kind, 0x80 | side);
    EXPECT_FLOAT_EQ(link(chain, first + 3).spring_to, c.relax);
    // The relax follows the stiffen on the same links and must replace its total: kind 87 goes
    // from 19 to 2. At kind 86 near the spring stays 1.0, so the total alone shows that the relax
    // ran.
    if (c.relax_frames != 0) EXPECT_EQ(link(chain, first).spring_total, c.relax_frames);
  }
}

}  // namespace
