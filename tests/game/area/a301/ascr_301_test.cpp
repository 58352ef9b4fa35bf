// Stage 3's room 0x301, loaded and run as the program does: its triggers and acceptances, and
// the controllers of events E301B and E301C.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "area_harness.h"
#include "class/c_model.h"
#include "emu/memory/console_memory.h"
#include "game/area/area_scripts.h"
#include "game/area/ascr_301_fx.h"
#include "game/area/ascr_stage3a.h"
#include "game/effect/effect_core.h"
#include "game/effect/effect_services.h"
#include "game/flow/item_inventory.h"
#include "game/flow/progress.h"
#include "game/menu/game_settings.h"
#include "game/object/game_object.h"
#include "game/object/object_manager.h"
#include "game/part/part_kinds.h"
#include "game/player/character_block.h"
#include "game/player/character_records.h"
#include "game/record/game_record.h"
#include "game/screenfx/screenfx_services.h"

namespace {

using areatest::AreaHarness;
using areatest::TriggerRow;

// The module that the area's code gets from water_find; the tests read its enable field to see
// what a controller did, and set it to prepare a case.
ScreenEffectModule g_water{};
// The kind last asked for; -1 means that no search has been made yet.
int32_t g_asked_kind = -1;
// Answers only the first search for kind 18. A search continued from a found module gets null, so
// a caller that walks the modules ends after one. The kind is noted even when nothing is found.
ScreenEffectModule* water_find(int32_t kind, ScreenEffectModule* after) {
  g_asked_kind = kind;
  return kind == 18 && !after ? &g_water : nullptr;
}

class Room301 : public AreaHarness {
 protected:
  // The acceptances depend on story flags and on what character 1 carries, so both are cleared to
  // the start of the story before a test sets its own. The module search is redirected last, once
  // g_water is fresh.
  void SetUp() override {
    AreaHarness::SetUp();
    for (uint32_t f : {271u, 274u, 278u, 3072u}) flag(f, false);
    for (int32_t item : {316, 257, 112, 113, 261}) item_remove(1, item);
    g_water = ScreenEffectModule{};
    g_water.kind = 18;
    ascr_301_set_module_find(water_find);
  }
  // The search hook is dropped first so that it no longer leads to g_water. Slots 2 to 4 are
  // cleared here; a test that changes slot 0 or 5 has to put it back itself.
  void TearDown() override {
    ascr_301_set_module_find(nullptr);
    g_Settings.start_kind = 0;
    progress().script_status = 0;
    progress().event_frame = 0;
    for (uint32_t slot : {2u, 3u, 4u}) progress().actor_slots[slot] = 0;
    AreaHarness::TearDown();
    effect_tables_reset();  // the effects' data sits in banks that live for the whole game
  }
  // Calls the controller once per frame from first to last inclusive. The state is the caller's,
  // so adjoining ranges such as 1-1399 and 1400-1400 continue one sequence without a gap. The
  // script status must be set beforehand.
  static void run(ControllerState& s, uint32_t first, uint32_t last,
                  void (*controller)(ControllerState*)) {
    for (uint32_t f = first; f <= last; ++f) {
      progress().event_frame = uint16_t(f);
      controller(&s);
    }
  }
};

TEST_F(Room301, TheTriggerListAndTheLoadMasksByTheEventFlags) {
  struct Case {
    bool f271, f278, f274;
    uint32_t mask;
  };
  // In these cases flag 271 takes away bit 0, flag 278 bit 1 and flag 274 bit 2: with 271 and 278
  // set, 7 - 1 - 2 leaves 4. The flags are set before the load because the load builds the mask
  // from them.
  for (const Case c : {Case{false, false, false, 7}, Case{true, false, false, 6},
                       Case{true, true, false, 4}, Case{true, true, true, 0}}) {
    SCOPED_TRACE(c.mask);
    flag(271, c.f271);
    flag(278, c.f278);
    flag(274, c.f274);
    progress().mask_a = 0;
    enter(0x301);
    load();
    EXPECT_EQ(progress().mask_a, c.mask);
  }
  const std::vector<TriggerRow> want = {
      {1, 0x300, 1, 1, kAccept301Exit},
      {1, 0x30a, 0, 2, kAccept301Exit},
      {0, 0, 0, 3, kAccept301A},
      {0, 1, 0, 0, kAccept301B},
      {0, 2, 0, 0, kAccept301C},
      {3, 0x91b, 0, 0, kAccept301Item316},
      {3, 0x91c, 0, 0, kAccept301Item257},
      {3, 0x953, 0, 0, kAccept301Item112},
      {3, 0x90c, 0, 0, kAccept301Item113},
      {2, 0, 1, 4, kAccept301Msg0},
      {2, 1, 1, 7, kAccept301Msg1},
      {13, 0, 0, 8, 0},
      {13, 1, 0, 9, 0},
  };
  // Read after the loop, so this is the list of a room loaded with all three flags set; rows and
  // their order must both match.
  EXPECT_EQ(triggers(), want);
}

TEST_F(Room301, TheAcceptancesByTheStorysFlags) {
  struct Case {
    bool f271, f278, f274, f3072;
    int32_t exit, a, b, c, item316, item113, msg0, msg1;
  };
  // The rows follow the story: nothing done, then 271, 278 and 274 set in turn. Events A, B and C
  // each pass in one row only, and the exit is open only before the first event and after the
  // last.
  const Case cases[] = {
      {false, false, false, false, 1, 1, 0, 0, 0, 0, 0, 0},
      {true, false, false, false, 0, 0, 1, 0, 0, 0, 1, 0},
      {true, true, false, true, 0, 0, 0, 1, 1, 0, 1, 1},
      {true, true, true, true, 1, 0, 0, 0, 1, 1, 0, 0},
  };
  enter(0x301);
  stage_models();
  load();
  for (const Case& c : cases) {
    // The flags are written as decimal digits, so the third row is traced as 1101.
    SCOPED_TRACE(c.f271 * 1000 + c.f278 * 100 + c.f274 * 10 + c.f3072);
    flag(271, c.f271);
    flag(278, c.f278);
    flag(274, c.f274);
    flag(3072, c.f3072);
    EXPECT_EQ(ascr_301_accept_exit(), c.exit);
    EXPECT_EQ(ascr_301_accept_a(), c.a);
    EXPECT_EQ(ascr_301_accept_b(), c.b);
    EXPECT_EQ(ascr_301_accept_c(), c.c);
    EXPECT_EQ(ascr_301_accept_item316(), c.item316);
    EXPECT_EQ(ascr_301_accept_item113(), c.item113);
    EXPECT_EQ(ascr_301_accept_msg0(), c.msg0);
    EXPECT_EQ(ascr_301_accept_msg1(), c.msg1);
  }
  // An item character 1 holds is not offered again.
  item_add(1, 316, 1);
  // The flags are still those of the last row, where this returned 1, so the held item alone makes
  // the difference.
  EXPECT_EQ(ascr_301_accept_item316(), 0);
}

TEST_F(Room301, TheSecondItemGivesItem261OnlyInALoadedGame) {
  enter(0x301);
  load();
  flag(278);
  for (uint8_t start : {uint8_t(0), uint8_t(1)}) {
    g_Settings.start_kind = start;
    // The acceptance itself adds item 261 as a side effect, so it is taken away before each pass
    // and the count shows what this one call gave.
    item_remove(1, 261);
    EXPECT_EQ(ascr_301_accept_item257(), 1);
    EXPECT_EQ(item_count(1, 261), start == 1 ? 1 : 0) << int(start);
  }
}

TEST_F(Room301, TheUnitControllerSwitchesStageModelOneOnItsExactFramesOnly) {
  enter(0x301);
  stage_models();
  load();
  EXPECT_FALSE(stage_group_shown(1, 2));  // the set-up hides it
  EXPECT_TRUE(stage_group_shown(0, 2));
  ControllerState s{1, 0, 0};
  std::vector<uint32_t> changes;
  progress().script_status = 1;
  for (uint32_t f = 1; f <= 9500; ++f) {
    uint32_t before = 0;
    // Stage model 1 uses bits 1 to 3 and stage model 0 bits 9 to 11, so group 2 is 4 in one and
    // 1024 in the other. A change in either model therefore adds a frame to the list.
    for (uint32_t g = 1; g <= 3; ++g)
      before |= uint32_t(stage_group_shown(1, g)) << g | uint32_t(stage_group_shown(0, g))
                                                             << (g + 8);
    progress().event_frame = uint16_t(f);
    E301C_SCR_UNIT_CONTROL(&s);
    uint32_t after = 0;
    for (uint32_t g = 1; g <= 3; ++g)
      after |= uint32_t(stage_group_shown(1, g)) << g | uint32_t(stage_group_shown(0, g))
                                                            << (g + 8);
    if (after != before) changes.push_back(f);
  }
  EXPECT_EQ(changes, (std::vector<uint32_t>{1, 8705, 9080}));
  EXPECT_TRUE(stage_group_shown(0, 3));  // stage model 0 is never touched
  // Cut short: 1 and 3 shown, 2 hidden.
  progress().script_status = 3;
  // The frame is still 9500 and the sequence has run its course, so the cut-short branch must set
  // the groups whatever step was reached.
  E301C_SCR_UNIT_CONTROL(&s);
  EXPECT_TRUE(stage_group_shown(1, 1) && stage_group_shown(1, 3));
  EXPECT_FALSE(stage_group_shown(1, 2));
}

// WATER goes on at 1400 and off from 8324, where the last step stays; skipping the event at any
// point switches it off.
TEST_F(Room301, TheWaterModuleFollowsTheEffectSequenceAndASkip) {
  enter(0x301);
  load();
  ControllerState s{1, 0, 0};
  progress().script_status = 1;
  run(s, 1, 1399, E301C_EFFECT_CONTROL);
  EXPECT_EQ(g_water.enable, 0);
  run(s, 1400, 1400, E301C_EFFECT_CONTROL);
  EXPECT_EQ(g_water.enable, 1);
  EXPECT_EQ(g_asked_kind, 18);
  run(s, 1401, 8323, E301C_EFFECT_CONTROL);
  EXPECT_EQ(g_water.enable, 1);
  // The final step is already current at 8323. It switches the module off at 8324 without moving
  // on or clearing active, so the controller can still answer a skip later.
  const uint8_t last = s.step;
  run(s, 8324, 8400, E301C_EFFECT_CONTROL);
  EXPECT_EQ(g_water.enable, 0);
  EXPECT_EQ(s.step, last);
  EXPECT_EQ(s.active, 1);
  // One frame lies while the module is on, the other after it went off.
  for (uint16_t at : {uint16_t(1500), uint16_t(8400)}) {
    SCOPED_TRACE(at);
    ControllerState c{1, 0, 0};
    progress().script_status = 1;
    run(c, 1, at, E301C_EFFECT_CONTROL);
    // Forced on so that the check proves a write by the skip; at 8400 the module would be off
    // already.
    g_water.enable = 1;
    progress().script_status = 3;
    E301C_EFFECT_CONTROL(&c);
    EXPECT_EQ(g_water.enable, 0);
  }
}

// The fade byte takes the blends of steps 9 and 11 within their frames only.
TEST_F(Room301, TheFadeTakesTheActorBlendOfItsTwoRanges) {
  enter(0x301);
  load();
  const auto a = areatest::event_actor_with_part(2, 2, 6, 0, 0);
  ControllerState s{1, 0, 0};
  progress().script_status = 1;
  // Any non-zero value would do: it shows that step 0 really clears the byte.
  ascr_301_fade_set(99);
  run(s, 1, 1, E301C_EFFECT_CONTROL);
  EXPECT_EQ(ascr_301_fade(), 0);  // step 0 clears it
  run(s, 2, 1701, E301C_EFFECT_CONTROL);
  EXPECT_EQ(ascr_301_fade(), 0);
  // The actor fades in over 1702-1830 and out over 8068-8324; the fade byte follows it.
  run(s, 1702, 1766, E301C_EFFECT_CONTROL);
  // The fade-in takes 128 frames, one unit each: 1766 - 1702 = 64.
  EXPECT_EQ(ascr_301_fade(), 64);
  EXPECT_NE(a.actor->flags & 0x02, 0);
  run(s, 1767, 1830, E301C_EFFECT_CONTROL);
  EXPECT_EQ(ascr_301_fade(), 128);
  run(s, 1831, 8067, E301C_EFFECT_CONTROL);
  EXPECT_EQ(ascr_301_fade(), 128);
  run(s, 8068, 8196, E301C_EFFECT_CONTROL);
  // The fade-out takes 256 frames, half a unit each: at 8196, 128 frames have passed and 128 - 64
  // = 64 is left.
  EXPECT_EQ(ascr_301_fade(), 64);
  run(s, 8197, 8400, E301C_EFFECT_CONTROL);
  EXPECT_EQ(ascr_301_fade(), 0);
  // The actor's bit 0x02, seen set during the fade-in, is clear again once the fade-out has ended.
  EXPECT_EQ(a.actor->flags & 0x02, 0);
  ascr_301_fade_set(0);
}

TEST_F(Room301, TheEnemysWeaponIsFreedWhenTheEventIsCutShort) {
  enter(0x301);
  load();
  GameObject* weapon = obj_create(ObjectCreateParams{4, 184, 0, 1, 0, 0, 0});
  ASSERT_NE(weapon, nullptr);
  // Routine 1 and state 5 are markers: the first call must leave the routine alone, and the second
  // must change both.
  weapon->routine = 1;
  weapon->state = 5;
  ControllerState s{1, 0, 0};
  progress().script_status = 1;
  E301C_EM06_WEP_CONTROL(&s);
  EXPECT_EQ(weapon->routine, 1);
  progress().script_status = 4;
  E301C_EM06_WEP_CONTROL(&s);
  EXPECT_EQ(weapon->routine, 3);
  EXPECT_EQ(weapon->state, 0);
  EXPECT_TRUE(weapon->flags & 0x08);
}

// E301B's arm part: shown on the hand at 400, its hold timer at 613, 623 and 633, back at the
// hip at 994, 2224 and 2857, where the controller ends; from 2224 the player's own arm is back.
TEST_F(Room301, TheArmPartFollowsItsKeyFrames) {
  enter(0x301);
  load();
  character(1);
  CharacterObject& player = game_player();
  // A spare kind-19 part among the player's children (the event's player is event actor 0),
  // hanging on a holder of its own that has the hand and hip bones.
  const auto spare = areatest::event_actor_with_part(5, 2, 0, 19, 2);
  areatest::event_actor_give_joints(spare, 21);
  // With its slot emptied, the spare part is reached through the player's children and not as part
  // of another event actor.
  progress().actor_slots[5] = 0;
  uint32_t slot = 0;
  while (slot < kObjChildSlots && player.children[slot]) ++slot;
  ASSERT_LT(slot, kObjChildSlots);
  player.children[slot] = spare.part;
  // The event finds the player through slot 0, which holds a console address and not a host
  // pointer; the old value is put back at the end.
  const uint32_t saved_slot0 = progress().actor_slots[0];
  progress().actor_slots[0] = emu::to_addr(&player);
  CharacterBlock* b = pl_block_of(&player);
  b->weapon_flags |= 0x200;
  ControllerState s{1, 0, 0};
  progress().script_status = 1;
  struct Hang {
    uint32_t frame;
    int bone;
    bool shown;
    bool operator==(const Hang&) const = default;
  };
  std::vector<Hang> hands;
  std::vector<uint32_t> timers;
  // The controller ends the loop by clearing active at 2857; 3000 only bounds a run in which it
  // never does.
  for (uint32_t f = 1; f <= 3000 && s.active; ++f) {
    progress().event_frame = uint16_t(f);
    // The link and the timer are wiped before each call, so a non-zero link or a 9 afterwards was
    // written on this very frame. Without this, the hanging of 400 would be recorded again on the
    // frames after it.
    model_joint(spare.model, 0)->parent_matrix = 0;
    spare.part->fade = 0;
    E301B_BREN_CONTROL(&s);
    if (model_joint(spare.model, 0)->parent_matrix != 0)
      hands.push_back(
          {f, areatest::event_actor_part_bone(spare), (spare.parts[0].flags & kPartHidden) == 0});
    if (spare.part->fade == 9) timers.push_back(f);
    // The pair of checks pins the clearing of bit 0x200 to frame 2224 exactly.
    if (f == 2223) EXPECT_TRUE(b->weapon_flags & 0x200);
    if (f == 2224) EXPECT_FALSE(b->weapon_flags & 0x200);
  }
  EXPECT_EQ(hands, (std::vector<Hang>{
                       {400, 16, true}, {994, 20, false}, {2224, 20, false}, {2857, 20, false}}));
  EXPECT_EQ(timers, (std::vector<uint32_t>{613, 623, 633}));
  EXPECT_EQ(s.active, 0);
  // The player outlives this test, so the borrowed child slot must not keep pointing at the spare
  // part.
  player.children[slot] = nullptr;
  progress().actor_slots[0] = saved_slot0;
}

// E301B's effects: the three joint-15 points on the slot-2 actor with rows 0-2, the ring and
// trail on the player with lifetime 340, the impact at 2220; a skipped event makes none.
TEST_F(Room301, TheFirstEffectSequenceMakesItsEffectsOnTheirFrames) {
  for (uint8_t bank : {0, 2}) effect_data(bank, 0);
  enter(0x301);
  load();
  character(1);
  CharacterObject& player = game_player();
  const uint32_t saved_slot0 = progress().actor_slots[0];
  progress().actor_slots[0] = emu::to_addr(&player);
  const auto actor = areatest::event_actor_with_part(2, 2, 6, 0, 0);
  for (uint8_t status : {uint8_t(1), uint8_t(3)}) {
    SCOPED_TRACE(int(status));
    // Both passes start without live effects; otherwise those of the first would be counted in the
    // skipped pass, which must make none.
    effect_kill_mask(0xffffffff);
    ControllerState s{1, 0, 0};
    progress().script_status = status;
    std::vector<std::pair<uint32_t, uint32_t>> made;
    std::vector<const EffectInstance*> seen;
    for (uint32_t f = 1; f <= 2300; ++f) {
      progress().event_frame = uint16_t(f);
      E301B_EFFECT_CONTROL(&s);
      for (EffectInstance* e = g_EffectManager.active_head.get(); e; e = e->next.get()) {
        // The room's own effects (family 0xff), each once.
        if (((e->id >> 16) & 0xff) != 0xff || std::find(seen.begin(), seen.end(), e) != seen.end())
          continue;
        seen.push_back(e);
        made.push_back({f, e->id});
        const bool on_actor = e->id == kAscr301PointsId;
        EXPECT_EQ(e->owner.get(), on_actor ? actor.actor : &player) << std::hex << e->id;
        // The entry was just added, so size - 1 is its index. This gives rows 0, 1 and 2 only
        // because the three point effects are the first ones made.
        if (on_actor) EXPECT_EQ(e->parameters[0], made.size() - 1);
        // The lifetime is a 16-bit value with its low byte first: 340 is 0x54, 0x01.
        if (e->id == kAscr301RingId || e->id == kAscr301TrailId)
          EXPECT_EQ(e->parameters[4] | e->parameters[5] << 8, 340);
        EXPECT_EQ(effect_routine(e->update), ascr_301_fx_update_a);
      }
    }
    const std::vector<std::pair<uint32_t, uint32_t>> want = {
        {622, kAscr301PointsId}, {631, kAscr301PointsId}, {640, kAscr301PointsId},
        {1840, kAscr301RingId},  {1840, kAscr301TrailId}, {2220, kAscr301ImpactId}};
    const std::vector<std::pair<uint32_t, uint32_t>> none;
    EXPECT_EQ(made, status == 1 ? want : none);
  }
  // The effects still name the player and the slot-2 actor as owners, so they are ended before the
  // test lets go of both.
  effect_kill_mask(0xffffffff);
  progress().actor_slots[0] = saved_slot0;
}

}  // namespace
