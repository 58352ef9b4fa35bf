// The weapon part's trails and glows: refusals, members, glow chains and the trail steps.
#include <set>
#include <vector>

#include "fx07_scene.h"
#include "game/effect/effect_frame_list.h"
#include "game/effect/fx07_tables.h"
#include "game/effect/trail_buffer.h"

namespace {

using fx07_test::Fx07Test;
using fx07_test::g_scene;

TEST_F(Fx07Test, RefusesWhatTheRowsAndObjectsDoNotAllow) {
  struct Case {
    const char* what;
    uint8_t owner_class;
    bool points;
    uint8_t trail_row, glow_row;
    int32_t trails, glows;
  };
  const Case cases[] = {
      {"carrier of class 4", 4, true, 0, 0, 0, 0},
      {"no trail points", 2, false, 0, 0, 0, 4},
      {"rows past the tables", 2, true, 46, 31, 0, 0},
      {"rows at the tables' ends", 2, true, 45, 30, 1, 4},
  };
  for (const Case& c : cases) {
    carrier->class_id = c.owner_class;
    part->trail_points = c.points ? g_scene->points : nullptr;
    EXPECT_EQ(fx07_spawn_part_trails(part, c.trail_row, 1, 0), c.trails) << c.what;
    EXPECT_EQ(fx07_spawn_part_glow(part, c.glow_row, 0), c.glows) << c.what;
    effect_kill_mask(0xffffffff);
  }
  EXPECT_EQ(fx07_spawn_part_trails(nullptr, 0, 1, 0), 0);
  EXPECT_EQ(fx07_spawn_part_trails(part, 0, 0, 0), 0);
}

TEST_F(Fx07Test, ARowOfAnotherKindOrGlowTypeMakesNothing) {
  // The tables hold no such row: one is altered in its console copy for the test.
  auto* trail = const_cast<PartRow*>(fx07_trail_row(0));
  auto* glow = const_cast<PartRow*>(fx07_glow_row(0));
  const PartRow trail_saved = *trail, glow_saved = *glow;
  struct Case {
    uint8_t kind, type;
  };
  for (const Case& c : {Case{2, 0}, Case{0, 4}}) {
    trail->kind = c.kind;
    glow->kind = c.kind;
    glow->glow_type = c.type;
    part->effect_flag = 1;
    EXPECT_EQ(fx07_spawn_part_trails(part, 0, 2, 0), c.kind > 1 ? 0 : 2);
    EXPECT_EQ(fx07_spawn_part_glow(part, 0, 0), 0);
    EXPECT_EQ(fx07_spawn_row_script(part, 0, 0, 0, 20), c.kind > 1 ? 0 : 1);
    if (c.kind > 1) EXPECT_EQ(part->effect_flag, 1);  // the part's window is left alone
    effect_kill_mask(0xffffffff);
  }
  *trail = trail_saved;
  *glow = glow_saved;
}

TEST_F(Fx07Test, TrailMembersTakeTheirColourAndFieldsFromRowAndPart) {
  part->kind = 2;
  ASSERT_EQ(fx07_spawn_part_trails(part, 0, 2, 0x83), 2);
  std::vector<EffectInstance*> made = of_kind(0);
  ASSERT_EQ(made.size(), 2u);
  EXPECT_EQ(made[0]->colour, 0x38404028u);  // the weapon colour, not the row's
  EXPECT_EQ(part->effect_flag, 0);
  EXPECT_EQ(part->trail_mask, 1);
  EXPECT_EQ(made[0]->category, 0x840000u);
  const fx07::Params& p = fx07::params(made[1]);
  EXPECT_EQ(p.joint, 3);
  EXPECT_EQ(p.mode, 1);
  EXPECT_EQ(p.point, 2);
  EXPECT_EQ(p.member, 1);
  EXPECT_EQ(p.alpha_max, 0x38);
  EXPECT_EQ(p.fade_in, 0x38 >> 2);
  EXPECT_EQ(p.fade_out, 0x38 >> 2);
  EXPECT_EQ(p.alpha_shift, -1);
  effect_kill_mask(0xffffffff);

  part->kind = 5;
  ASSERT_EQ(fx07_spawn_part_trails(part, 0, 1, 0), 1);
  EXPECT_EQ(of_kind(0).at(0)->colour, 0x38383838u);
  // A kind-1 row marks the window as its own and keeps the row colour.
  part->kind = 2;
  ASSERT_EQ(fx07_spawn_part_trails(part, 1, 1, 0), 1);
  EXPECT_EQ(part->effect_flag, 2);
  EXPECT_EQ(of_kind(1).at(0)->colour, 0x607f7f7fu);
}

TEST_F(Fx07Test, GlowTypesMakeTheirCountsAlongTheJointChain) {
  struct Case {
    uint8_t row, type;
    int32_t made;
  };
  for (const Case& c : {Case{0, 0, 4}, Case{6, 1, 3}, Case{21, 2, 3}, Case{9, 3, 4}}) {
    EXPECT_EQ(fx07_spawn_part_glow(part, c.row, 5), c.made) << "type " << int(c.type);
    effect_kill_mask(0xffffffff);
  }
  // Type 0 from the row's top joint 17 in steps of 2, each on the next frame list.
  ASSERT_EQ(fx07_spawn_part_glow(part, 0, 5), 4);
  std::vector<EffectInstance*> made = of_kind(0);
  ASSERT_EQ(made.size(), 4u);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(fx07::params(made[i]).joint, 17 - 2 * i);
    EXPECT_EQ(fx07::params(made[i]).member, 5);
    EXPECT_EQ(fx07::params(made[i]).mode, 2);
    ASSERT_NE(made[i]->frame, nullptr);
    EXPECT_EQ(made[i]->frame, effect_frame_list_at(made[i], 11 + i, 0)) << "from list 11";
  }
}

// Glow row 2 is a window glow of its own (kind 1): four glows of bank 7's first image down the
// chain from joint 17 in steps of two, one frame list each from list 4, in the row's colour,
// eight long, fading out by an eighth of their alpha and leaving the trail's tail alpha alone.
TEST_F(Fx07Test, GlowRowTwoMakesFourGlowsOfItsOwnFromJoint17) {
  part->kind = 2;
  ASSERT_EQ(fx07_spawn_part_glow(part, 2, 5), 4);
  EXPECT_EQ(part->effect_flag, 2) << "the window is the glow's own";
  const std::vector<EffectInstance*> made = of_kind(1);
  ASSERT_EQ(made.size(), 4u);
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    EffectInstance* e = made[i];
    const fx07::Params& p = fx07::params(e);
    EXPECT_EQ(e->id, fx07::id(1, 7, 0));
    EXPECT_EQ(e->category, 0x210200u | 0x840000u);
    EXPECT_EQ(e->colour, 0x707f7f7fu);
    EXPECT_EQ(e->blend, 0);
    EXPECT_EQ(e->palette, 0);
    ASSERT_NE(e->frame, nullptr);
    EXPECT_EQ(e->frame, effect_frame_list_at(e, 4 + i, 0));
    EXPECT_EQ(p.joint, 17 - 2 * i);
    EXPECT_EQ(p.len, 8);
    EXPECT_EQ(p.param, 0);
    EXPECT_EQ(p.fade_out, 0x70 >> 3);
    EXPECT_LT(p.alpha_shift, 0);
  }
}

// A glow type's set of three rows (the glow of a weapon in three colours) takes the colours of
// trail rows 16-18 in turn and differs in nothing else: the same bank, frames, joints and fades.
TEST_F(Fx07Test, AGlowSetsThreeRowsDifferOnlyInTheColoursOfTrailRows16To18) {
  uint32_t colours[3];
  for (uint8_t k = 0; k < 3; ++k) {
    ASSERT_EQ(fx07_spawn_part_trails(part, uint8_t(16 + k), 1, 0), 1);
    colours[k] = of_kind(1).at(0)->colour;
    effect_kill_mask(0xffffffff);
  }
  struct Look {
    uint32_t id, category;
    uint8_t blend, palette;
    const EffectFrameRecord* frame;
    int8_t joint;
    uint8_t point, mode, len, fade_in, fade_out;
    bool operator==(const Look&) const = default;
  };
  for (uint8_t first : {12, 15, 18, 24}) {
    std::vector<Look> looks[3];
    for (uint8_t k = 0; k < 3; ++k) {
      SCOPED_TRACE(int(first + k));
      ASSERT_GT(fx07_spawn_part_glow(part, uint8_t(first + k), 5), 0);
      for (EffectInstance* e : of_kind(1)) {
        const fx07::Params& p = fx07::params(e);
        EXPECT_EQ(e->colour, colours[k]);
        looks[k].push_back({e->id, e->category, e->blend, e->palette, e->frame.get(), p.joint,
                            p.point, p.mode, p.len, p.fade_in, p.fade_out});
      }
      effect_kill_mask(0xffffffff);
    }
    EXPECT_FALSE(looks[0].empty()) << int(first);
    EXPECT_TRUE(looks[1] == looks[0]) << int(first) << " and " << int(first + 1);
    EXPECT_TRUE(looks[2] == looks[0]) << int(first) << " and " << int(first + 2);
  }
}

// Each glow row's glows come from its row's data bank: bank 7 for the window glows (rows 2, 5,
// 8, 11, 23, 27, 29), 27 for row 30, bank 2 for the others.
TEST_F(Fx07Test, EachGlowRowsGlowsComeFromItsBank) {
  const std::vector<std::vector<fixture::EffectFrame>> lists(32, {{0, 2, false}, {0, 1, true}});
  const std::vector<uint8_t> blob = fixture::effect_blob(lists);
  effect_register_data(emu::to_addr(fx07_test::g_scene->blob), 27, 0, uint32_t(blob.size()));
  const std::set<int> bank7 = {2, 5, 8, 11, 23, 27, 29};
  for (uint8_t row = 0; row < kPartGlowRows; ++row) {
    SCOPED_TRACE(int(row));
    effect_kill_mask(0xffffffff);
    EXPECT_GT(fx07_spawn_part_glow(part, row, 5), 0);
    const uint32_t bank = row == 30 ? 27 : bank7.count(row) ? 7 : 2;
    size_t glows = 0;
    for (uint8_t kind : {0, 1})
      for (EffectInstance* e : of_kind(kind)) {
        EXPECT_EQ(e->id & 0xffff, bank);
        ++glows;
      }
    EXPECT_GT(glows, 0u);
  }
}

// A trail row's members come from the row's effect bank and entry (the area's banks 18-27
// among them).
TEST_F(Fx07Test, EachTrailRowsMembersComeFromItsBank) {
  const std::vector<std::vector<fixture::EffectFrame>> lists(32, {{0, 2, false}, {0, 1, true}});
  const std::vector<uint8_t> blob = fixture::effect_blob(lists);
  const struct {
    uint8_t bank, entry;
  } area_data[] = {{18, 0}, {20, 1}, {24, 0}, {25, 0}, {26, 1}, {26, 4}};
  for (const auto& d : area_data)
    effect_register_data(emu::to_addr(fx07_test::g_scene->blob), d.bank, d.entry,
                         uint32_t(blob.size()));
  const uint8_t banks[kPartTrailRows] = {2, 2, 2, 7,  7,  7, 7,  7,  2,  7,  7,  7, 7,  7, 7, 7,
                                         2, 2, 2, 18, 18, 2, 2,  24, 24, 2,  20, 8, 8,  2, 7, 7,
                                         7, 7, 7, 7,  7,  7, 25, 27, 26, 26, 2,  2, 26, 26};
  for (uint8_t row = 0; row < kPartTrailRows; ++row) {
    SCOPED_TRACE(int(row));
    effect_kill_mask(0xffffffff);
    ASSERT_EQ(fx07_spawn_part_trails(part, row, 1, 0), 1);
    std::vector<EffectInstance*> made = of_kind(0);
    for (EffectInstance* e : of_kind(1)) made.push_back(e);
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(made[0]->id & 0xff, banks[row]);
    EXPECT_EQ((made[0]->id >> 8) & 0xff, row == 26 || row == 41 ? 1
                                         : row == 40            ? 4
                                         : row >= 44            ? 3
                                                                : 0);
  }
}

// The white trails (rows 35-39) add their light; every other trail row blends normally.
TEST_F(Fx07Test, OnlyTheWhiteTrailRowsAddTheirLight) {
  // The banks of the rows the scene leaves out.
  const std::vector<std::vector<fixture::EffectFrame>> lists(32, {{0, 2, false}, {0, 1, true}});
  const std::vector<uint8_t> blob = fixture::effect_blob(lists);
  for (const auto& [bank, entry] :
       {std::pair<uint8_t, uint8_t>{18, 0}, {20, 1}, {24, 0}, {25, 0}, {26, 1}, {26, 4}})
    effect_register_data(emu::to_addr(fx07_test::g_scene->blob), bank, entry,
                         uint32_t(blob.size()));
  std::set<int> made, adding;
  for (uint8_t row = 0; row < kPartTrailRows; ++row) {
    effect_kill_mask(0xffffffff);
    if (fx07_spawn_part_trails(part, row, 1, 0) < 1) continue;
    for (uint8_t kind : {0, 1}) {
      for (EffectInstance* e : of_kind(kind)) {
        made.insert(row);
        if (e->blend != 0) adding.insert(row);
      }
    }
  }
  EXPECT_EQ(made.size(), size_t(kPartTrailRows));
  EXPECT_EQ(adding, (std::set<int>{35, 36, 37, 38, 39}));
}

TEST_F(Fx07Test, TheHerosFirstGlowRowAddsThePairAndTheHandGlow) {
  carrier->class_id = 0;
  carrier->kind = 0;
  pl_block_of(carrier)->weapon_type = 1;
  EXPECT_EQ(fx07_spawn_part_glow(part, 0, 0), 6);
  std::vector<EffectInstance*> hand = of_kind(3);
  ASSERT_EQ(hand.size(), 1u);
  EXPECT_EQ(hand[0]->colour, 0x402320u);
  EXPECT_EQ(fx07::params(hand[0]).joint, 16);
  EXPECT_EQ(fx07::params(hand[0]).colour_save, 0x402633u);
}

TEST_F(Fx07Test, AnInstanceOnAJointTheModelLacksEndsOnItsFirstUpdate) {
  part->effect_flag = 1;
  // Glow row 3 starts at joint 9 of an 8-joint model; row 6's chain 4, 3 stays inside it, and
  // a trail on joint 20 does not.
  ASSERT_EQ(fx07_spawn_part_glow(part, 3, 0), 4);
  ASSERT_EQ(fx07_spawn_part_trails(part, 0, 1, 20), 1);
  ASSERT_EQ(fx07_spawn_part_trails(part, 0, 1, 2), 1);
  update();
  std::vector<EffectInstance*> left = of_kind(0);
  // Joints 9 and 7 of the glow: 9 dies; 7 - 2 = 5 and below stay; the trail on 20 dies.
  std::vector<int> joints;
  for (EffectInstance* e : left) joints.push_back(fx07::params(e).joint);
  EXPECT_EQ(joints, (std::vector<int>{7, 5, 3, 2}));
}

TEST_F(Fx07Test, AClosedWindowHidesTheTrailAndOpeningItShowsItAgain) {
  part->effect_flag = 0;
  ASSERT_EQ(fx07_spawn_part_trails(part, 0, 1, 0), 1);
  EffectInstance* e = of_kind(0).at(0);
  update();
  EXPECT_EQ(e->state[0], 3);
  EXPECT_FALSE(e->flags & kEffectVisible);
  part->effect_flag = 1;
  update();
  EXPECT_EQ(e->state[0], 1);
  EXPECT_TRUE(e->flags & kEffectVisible);
  EXPECT_EQ(e->colour >> 24, 0x38u >> 2);
  // Base on the joint's point, tip on its scaled direction.
  EXPECT_FLOAT_EQ(e->position.y, 0.0f);
  EXPECT_FLOAT_EQ(e->prev_position.z, 20.0f);
  update();
  update();
  update();
  EXPECT_EQ(e->state[0], 2);
  EXPECT_EQ(e->colour >> 24, 0x38u);
}

}  // namespace

namespace {

using fx07_test::Fx07Test;

TEST_F(Fx07Test, HitStopHoldsTheHistoryAndAnEventResetRefillsIt) {
  struct Case {
    const char* what;
    uint8_t effect_state;
    uint32_t frame_flags;
    bool shifted, refilled;
  };
  const Case cases[] = {
      {"plain frame", 0, 0, true, false},
      {"hit-stop", 0x02, 0, false, false},
      {"event reset", 0, 0x40000000, false, true},
  };
  for (const Case& c : cases) {
    part->effect_flag = 1;
    ASSERT_EQ(fx07_spawn_part_trails(part, 0, 1, 0), 1);
    part->effect_flag = 1;
    EffectInstance* e = of_kind(0).at(0);
    for (int i = 0; i < 4; ++i) {
      g_scene->weapon_joints[0].row[3].x = float(i);
      update();
    }
    auto* t = emu::to_ptr<TrailBuffer>(e->buffer);
    const Vec4 before = t->points.get()[1];
    g_scene->weapon_joints[0].row[3].x = 50;
    part->effect_state = c.effect_state;
    carrier->frame_flags = c.frame_flags;
    update();
    const Vec4* p = t->points.get();
    EXPECT_EQ(p[1].x != before.x, c.shifted || c.refilled) << c.what;
    EXPECT_EQ(p[t->n].x == 50.0f, c.refilled) << c.what;
    if (!c.shifted && !c.refilled) EXPECT_FLOAT_EQ(p[0].x, 3.0f) << c.what;
    part->effect_state = 0;
    carrier->frame_flags = 0;
    g_scene->weapon_joints[0].row[3].x = 0;
    effect_kill_mask(0xffffffff);
  }
}

TEST_F(Fx07Test, AWindowTrailEndsWhenItsWindowCloses) {
  ASSERT_EQ(fx07_spawn_part_trails(part, 1, 1, 0), 1);  // alpha 0x60, fade-out shift 3
  update();
  update();
  ASSERT_EQ(of_kind(1).size(), 1u);
  part->effect_flag = 0;
  int frames = 0;
  while (!of_kind(1).empty() && frames < 20) {
    update();
    ++frames;
  }
  EXPECT_TRUE(of_kind(1).empty());
  EXPECT_GT(frames, 1);
}

}  // namespace
