// Stage 3's first room 0x300, loaded and run as the program does: its triggers, and event
// E300A's weapon change, effect sequence and part groups.
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "area_harness.h"
#include "game/area/area_scripts.h"
#include "game/area/ascr_stage3a.h"
#include "game/effect/effect_core.h"
#include "game/flow/progress.h"
#include "game/menu/game_settings.h"
#include "game/object/game_object.h"
#include "game/player/character_block.h"
#include "game/player/character_records.h"
#include "game/record/game_record.h"

namespace {

using areatest::AreaHarness;
using areatest::TriggerRow;

// SetUp splits each id: the low byte is the first argument of effect_data and the next byte the
// second, so 0x151f0030 gives effect_data(0x30, 0). Ids that differ only in their upper half, such
// as 0x0b1f0002 and 0x0d1f0002, repeat the same call.
constexpr uint32_t kEffectIds[] = {0x0e1f0000, 0x0b1f0002, 0x151f0030, 0x041f0030,
                                   0x0d1f0002, 0x0c1f0005};

class Room300 : public AreaHarness {
 protected:
  void SetUp() override {
    AreaHarness::SetUp();
    flag(271, false);
    flag(272, false);
    for (uint32_t id : kEffectIds) effect_data(uint8_t(id), uint8_t(id >> 8));
  }
  // The tests write the start kind and actor slot 1, which outlive the fixture, so both go back to
  // 0 here.
  void TearDown() override {
    g_Settings.start_kind = 0;
    progress().actor_slots[1] = 0;
    AreaHarness::TearDown();
    effect_tables_reset();
  }
  static bool shown(uint32_t group) {
    return stage_group_shown(0, group) && stage_group_shown(1, group);
  }
  // Not the negation of shown(): a group visible in just one of the two stage models is neither
  // shown nor hidden, so a half-done switch fails both checks.
  static bool hidden(uint32_t group) {
    return !stage_group_shown(0, group) && !stage_group_shown(1, group);
  }
};

TEST_F(Room300, TheTriggersAndTheirAcceptances) {
  enter(0x300);
  stage_models();
  // Cleared first so that bit 0 below can only have come from the load.
  progress().mask_a = 0;
  load();
  EXPECT_EQ(progress().mask_a & 1u, 1u);
  const std::vector<TriggerRow> want = {
      {0, 0, 0, 0, kAccept300A},       {1, 0x301, 0, 1, 0},          {2, 0, 1, 2, 0},
      {13, 0, 0, 3, kAccept300Cb0},    {13, 1, 0, 3, kAccept300Cb1}, {13, 0, 0, 4, kAccept300Cb0},
      {13, 1, 0, 4, kAccept300Cb1},
  };
  EXPECT_EQ(triggers(), want);
  EXPECT_TRUE(hidden(1));
  EXPECT_TRUE(hidden(4));
  EXPECT_TRUE(shown(2));
  struct Case {
    bool f271, f272;
    int32_t a, cb0, cb1;
  };
  // With both flags clear, acceptances A and Cb0 pass; with both set, only Cb1 does. The flags
  // change after the load, so the acceptances have to read them when called.
  for (const Case c : {Case{false, false, 1, 1, 0}, Case{true, true, 0, 0, 1}}) {
    flag(271, c.f271);
    flag(272, c.f272);
    EXPECT_EQ(ascr_300_accept_a(), c.a);
    EXPECT_EQ(ascr_300_accept_cb0(), c.cb0);
    EXPECT_EQ(ascr_300_accept_cb1(), c.cb1);
  }
}

TEST_F(Room300, TheUnitControllerActsOnItsSixFramesOnly) {
  enter(0x300);
  stage_models();
  load();
  ControllerState unit{1, 0, 0};
  std::vector<uint32_t> changes;
  for (uint32_t f = 1; f <= 6000; ++f) {
    uint32_t before = 0;
    // Bit g stands for group g visible in both stage models: groups 2 and 4 alone give 4 + 16 =
    // 20.
    for (uint32_t g = 1; g <= 5; ++g) before |= uint32_t(shown(g)) << g;
    progress().event_frame = uint16_t(f);
    E300A_UNIT_CONTROL(&unit);
    uint32_t after = 0;
    for (uint32_t g = 1; g <= 5; ++g) after |= uint32_t(shown(g)) << g;
    // Only a frame that alters the mask is recorded; showing a group that is already shown leaves
    // no trace. The loop goes on to 6000 to prove that nothing follows 5040.
    if (after != before) changes.push_back(f);
    if (f == 941) {
      EXPECT_TRUE(shown(2) && shown(4));
      EXPECT_TRUE(hidden(3) && hidden(5));
    }
  }
  EXPECT_EQ(changes, (std::vector<uint32_t>{1, 361, 941, 1091, 2916, 5040}));
  EXPECT_TRUE(hidden(1) && hidden(4));
  EXPECT_TRUE(shown(2) && shown(3) && shown(5));
}

// The event effects each frame made, in the order the pool lists them.
std::vector<std::pair<uint16_t, uint32_t>> made_by_frame(uint16_t last) {
  ControllerState s{1, 0, 0};
  std::vector<std::pair<uint16_t, uint32_t>> made;
  // Effects stay linked over many frames, so their addresses mark which were already counted, and
  // each is listed with the frame it first appeared on.
  std::set<const EffectInstance*> seen;
  for (uint16_t f = 0; f <= last; ++f) {
    progress().event_frame = f;
    E300A_EFFECT_CONTROL(&s);
    for (EffectInstance* e = g_EffectManager.active_head.get(); e; e = e->next.get())
      if (e->category == 2 && seen.insert(e).second) made.push_back({f, e->id});
  }
  return made;
}

// The glow and the burst are made for the player and, when slot 1 holds an actor, for it too.
TEST_F(Room300, TheEffectSequenceMakesItsEffectsOnTheirFrames) {
  for (bool second : {false, true}) {
    SCOPED_TRACE(second);
    enter(0x300);
    load();
    GameObject* actor = second ? areatest::event_actor_with_part(1, 1, 3, 0, 0).actor : nullptr;
    if (!second) progress().actor_slots[1] = 0;
    const auto made = made_by_frame(700);
    std::vector<std::pair<uint16_t, uint32_t>> want = {
        {440, 0x0e1f0000}, {470, 0x0b1f0002}, {470, 0x151f0030}};
    for (int i = 0; i < 4; ++i) want.push_back({500, 0x041f0030});
    // One effect per owner, with the entries of 680 before those of 684: nine in total without the
    // second actor, eleven with it.
    for (uint32_t id : {0x0d1f0002u, 0x0c1f0005u})
      for (int n = 0; n < (second ? 2 : 1); ++n) want.push_back({uint16_t(id == 0x0d1f0002u ? 680 : 684), id});
    EXPECT_EQ(made, want);
    std::vector<GameObject*> glow_owners;
    for (EffectInstance* e = g_EffectManager.active_head.get(); e; e = e->next.get()) {
      EXPECT_EQ(e->position, (Vec4{3122.44f, 208.47f, 3870.4f, 1}));
      if (e->id == 0x0d1f0002u) {
        glow_owners.push_back(e->owner.get());
        // The glow's parameter bytes 2 and 3 are read below as one 16-bit value, low byte first:
        // 116 is 0x74, 0x00.
        EXPECT_EQ(e->depth_bias, -20);
        EXPECT_EQ(e->parameters[2] | e->parameters[3] << 8, 116);
      }
      if (e->id == 0x0b1f0002u) EXPECT_EQ(e->parameters[28] | e->parameters[29] << 8, 180);
    }
    std::vector<GameObject*> want_owners = {&game_player()};
    if (second) want_owners.push_back(actor);
    EXPECT_EQ(glow_owners, want_owners);
    // made_by_frame starts each pass with an empty set, so effects left over from the first pass
    // would be recorded again at frame 0 of the second.
    effect_kill_mask(0xffffffff);
  }
}

TEST_F(Room300, TheWeaponChangeGivesTheGauntletByStartKind) {
  for (uint8_t start : {uint8_t(1), uint8_t(0)}) {
    SCOPED_TRACE(int(start));
    g_Settings.start_kind = start;
    CharacterObject& player = game_player();
    CharacterBlock* b = pl_block_of(&player);
    // The starting values differ from the expected ones (9 against 16, rank 0 against 3 or 1,
    // routine 1 against 4), so each check proves a write by the controller.
    b->weapon_kind = 9;
    b->weapon_flags = 0;
    b->charge_rank = 0;
    player.routine = 1;
    ControllerState s{1, 0, 0};
    E300A_BREN_KOTE_WEP_CHANGE(&s);
    EXPECT_EQ(b->weapon_kind, 16);
    EXPECT_EQ(b->charge_rank, start == 1 ? 3 : 1);
    EXPECT_TRUE(b->weapon_flags & 0x200);
    EXPECT_EQ(player.routine, 4);
    // Once only.
    player.routine = 1;
    E300A_BREN_KOTE_WEP_CHANGE(&s);
    EXPECT_EQ(player.routine, 1);
  }
}

}  // namespace
