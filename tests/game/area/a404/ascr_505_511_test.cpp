// Stage 5's rest: 0x505's event gate, the deck of 0x506 bobbing, 0x507's beam, events and orb,
// the gate key of 0x509, the weapon event of 0x50A, the flooded exits of 0x50C and 0x511 and
// 0x510's events.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "base/calc.h"
#include "class/c_model.h"
#include "class/c_pause.h"
#include "class/c_system.h"
#include "emu/memory/console_memory.h"
#include "game/area/ascr_stage5.h"
#include "game/effect/effect_core.h"
#include "game/enemy/enemy_services.h"
#include "game/event/event_controllers.h"
#include "game/flow/item_inventory.h"
#include "game/flow/progress.h"
#include "game/flow/state_words.h"
#include "game/object/collision_world.h"
#include "game/object/game_object.h"
#include "game/object/object_manager.h"
#include "game/player/character_records.h"
#include "game/stage/area_state.h"
#include "game/stage/stage_model.h"
#include "game/trigger/trigger_tables.h"
#include "game/trigger/triggers.h"
#include "stage4b_fixture.h"

namespace {

// Enters one stage 5 area after another under chosen flags and checks its events, exits, objects
// and effects. Accept functions are called directly, exits are tested through the loaded trigger
// list, and controllers are driven by script status and event frame. The Deck fixture builds on
// this one and adds models and matrices for the bob to move. Flags, actor slot 3, the enemy set
// and the stage-object pause are global, so TearDown resets its own three before the base
// fixture's clean-up.
class Stage5Rest : public areatest::FlagsClearedArea {
 protected:
  Stage5Rest()
      : FlagsClearedArea({289,  1550, 738, 307,  1607, 310, 311, 672, 2607, 321,  3072, 3073,
                          2566, 1284, 512, 3076, 2311, 300, 302, 299, 469,  2573, 1285}) {}
  void TearDown() override {
    progress().actor_slots[3] = 0;
    g_AreaState.emset = 0;
    g_System.freeze[0] &= ~kPauseStageObjects;
    FlagsClearedArea::TearDown();
  }
  // The exit records to that area, in order, each by whether it passes its test now.
  static std::vector<bool> exits_to(uint16_t to) {
    // One entry is added for each matching type-1 record, so comparing with a one-element vector
    // also proves that there is exactly one such exit.
    std::vector<bool> open;
    for (const TriggerNode* n = g_MapTriggers.first.get(); n; n = n->next.get())
      if (const TriggerRecord* r = n->record.get(); r && r->type == 1 && r->param[0] == to)
        open.push_back(trigger_accepts(r) != 0);
    return open;
  }
};

TEST_F(Stage5Rest, Area505PlaysItsEventOnlyWhileTheGateIsShut) {
  // The mask follows flag 289 alone, while the accept function also wants flag 1550: in the first
  // row the event is offered but does not pass.
  struct Case {
    bool gate_open, path_found;
    uint8_t mask_a;
    int32_t passes;
  } cases[] = {{false, false, 1, 0}, {false, true, 1, 1}, {true, true, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.gate_open << " " << c.path_found);
    flag(289, c.gate_open);
    flag(1550, c.path_found);
    progress().mask_a = 0;
    enter(0x505);
    load();
    EXPECT_EQ(progress().mask_a, c.mask_a);
    EXPECT_EQ(ascr_505_accept_e505a(), c.passes);
  }
}

// ---- 0x506.

class Deck : public Stage5Rest {
 protected:
  void SetUp() override {
    Stage5Rest::SetUp();
    // The object sets and models are made before the load so that it can place the pieces; the
    // group matrices follow after it, once the slots have models.
    for (uint8_t kind : {0x15, 0x32, 0xd8, 0xd9, 0xde}) stage_object_set(5, kind);
    stage_models();
    enter(0x506);
    load();
    // One group per stage model, so that the bob's matrix has a place.
    for (uint32_t slot = 0; slot < 2; ++slot) {
      StageModel* m = scr_slot_model(slot);
      ASSERT_NE(m, nullptr);
      // The model keeps the console address and the test keeps the host pointer, so it can read
      // back what the bob writes.
      matrices[slot] = emu::console_static<Mat4>(1);
      m->group_count = 1;
      m->group_matrices = emu::to_addr(matrices[slot]);
    }
  }
  static float height(uint8_t kind) {
    const GameObject* o = obj_find(5, kind, 0);
    // NaN equals nothing, so a missing object fails the comparison instead of reading through
    // null.
    return o ? o->position.y : NAN;
  }
  // A turn is 4096 units, so 8 units a frame gives a cycle of 512 frames. Frame 128 is 1024 units,
  // a quarter turn, hence +8. The mask also wraps negative frames: -1 becomes 4088.
  static float bob(int32_t c) { return 8.0f * calc_sin(8 * c & 0xfff); }
  Mat4* matrices[2] = {};
};

TEST_F(Deck, TheShipItsObjectsAndTheDeckBobTogether) {
  EXPECT_EQ(game_player().kind, 1);  // the deck is character 1's
  // Frame c bobs to 8 sin(8c): 0 first, the top (8) at c = 128, the bottom (-8) at c = 384.
  for (uint32_t c : {0u, 1u, 128u, 384u}) {
    SCOPED_TRACE(c);
    // Runs just enough frames to make c the last one used. After c = 1 the counter stands at 2, so
    // c = 128 needs 129 - 2 = 127 more. The list must therefore rise.
    frame(c + 1 - ascr_506_frames());
    const float t = bob(int32_t(c));
    for (uint8_t kind : {0xd8, 0xd9, 0xde}) EXPECT_FLOAT_EQ(height(kind), t - 150);
    EXPECT_FLOAT_EQ(height(0x15), t + 1460);
    EXPECT_FLOAT_EQ(height(0x32), t + 226);
    for (Mat4* m : matrices) EXPECT_FLOAT_EQ(m->row[3].y, t);
    const CollisionGroupRequest& move = ascr_506_deck_move();
    EXPECT_EQ(move.frames, 1u);
    // The collision move covers a single frame, so it is the difference of two neighbouring
    // heights. At c = 0 the one before is frame -1, about -0.1, and the move is a small rise.
    EXPECT_FLOAT_EQ(move.to.y - move.from.y, t - bob(int32_t(c) - 1));
    EXPECT_EQ(move.to.w - move.from.w, 0.0f);
  }
  // The loop ended at c = 384, three quarters of a turn, where the bob is -8: -150 - 8 = -158.
  EXPECT_FLOAT_EQ(height(0xd8), -158.0f);
}

TEST_F(Deck, TheBobHoldsWhileStageObjectsArePaused) {
  // 129 frames use c = 0 to 128 and stop at the top, 1460 + 8 = 1468.
  frame(129);
  g_System.freeze[0] |= kPauseStageObjects;
  frame(50);
  EXPECT_EQ(ascr_506_frames(), 129u);
  EXPECT_FLOAT_EQ(height(0x15), 1468.0f);
  g_System.freeze[0] &= ~kPauseStageObjects;
  // The counter stood still during the pause, so the bob goes on with c = 129 and does not jump
  // ahead by 50 frames.
  frame();
  EXPECT_FLOAT_EQ(height(0x15), bob(129) + 1460);
}

// ---- 0x507.

TEST_F(Stage5Rest, Area507sBeamStandsOnTheLampEveryFrame) {
  stage_object_set(5, 0x67);
  effect_data(0, 0);
  effect_data(4, 0);
  enter(0x507);
  load();
  EffectInstance* beam = first_effect(0x01ff0000);
  ASSERT_NE(beam, nullptr);
  EXPECT_EQ(beam->category, 0x100001u);
  GameObject* lamp = obj_find_numbered(5, 0x67, 0, 0);
  ASSERT_NE(lamp, nullptr);
  // Moved to a place of the test's choosing, so the new effects can be near it only if the update
  // reads the lamp's position at that moment.
  lamp->position = Vec4{3000, 700, -200, 1};
  const uint32_t sprite = 0x10030004, shaft = 0x12030004;
  // The load's own frames have already run the beam: count what these two updates add.
  const uint32_t sprites = effect_count(sprite), shafts = effect_count(shaft);
  ascr_507_beam_update(beam);
  ascr_507_beam_update(beam);
  EXPECT_EQ(effect_count(sprite), sprites + 2);
  EXPECT_EQ(effect_count(shaft), shafts + 2);
  for (uint32_t id : {sprite, shaft}) {
    // The newest of each id is taken, because older ones from the load were made before the lamp
    // was moved.
    const EffectInstance* e = last_effect(id);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->category, 1u);
    EXPECT_NEAR(e->position.x, 3000, 50);
    EXPECT_NEAR(e->position.y, 700, 100);
    EXPECT_NEAR(e->position.z, -200, 50);
  }
  // Without the lamp the beam makes nothing.
  obj_destroy(lamp);
  // Destroying is followed by the removal of marked objects, so that the next update no longer
  // finds the lamp.
  obj_remove_marked_all();
  ascr_507_beam_update(beam);
  EXPECT_EQ(effect_count(sprite), sprites + 2);
}

TEST_F(Stage5Rest, Area507sEventsAndExitsFollowTheFlags) {
  stage_object_set(5, 0x68);
  enter(0x507);
  load();
  EXPECT_EQ(progress().mask_a, 0);
  EXPECT_NE(obj_find(5, 0x68, 0), nullptr);  // the papers while 1607 is clear
  flag(1607);
  flag(310);
  // The area is entered again because the masks and the objects are settled by the load, not by
  // the flag change.
  enter(0x507);
  load();
  EXPECT_EQ(progress().mask_a, 3);
  EXPECT_EQ(obj_find(5, 0x68, 0), nullptr);
  EXPECT_EQ(ascr_507_accept_e507a(), 1);
  EXPECT_EQ(ascr_507_accept_e507b(), 1);
  EXPECT_EQ(g_AreaState.emset, 2);
  EXPECT_EQ(exits_to(0x506), std::vector<bool>{true});
  EXPECT_EQ(exits_to(0x700), std::vector<bool>{false});
  // No reload follows: the exits read the flag when they are tested, so 0x506 closes and 0x700
  // opens at once.
  flag(321);
  EXPECT_EQ(exits_to(0x506), std::vector<bool>{false});
  EXPECT_EQ(exits_to(0x700), std::vector<bool>{true});
  // The hold opens with item 429 in character 1's hands.
  EXPECT_EQ(exits_to(0x508), std::vector<bool>{false});
  EXPECT_EQ(ascr_507_accept_item_check(), 0);
  item_add(1, 429, 1);
  EXPECT_EQ(ascr_507_accept_item_check(), 1);
  // The inventory is not part of this fixture's TearDown, so the test takes its item back itself.
  item_count_set(429, 1, 0);
}

TEST_F(Stage5Rest, E507bPutsTheOrbOnActor3FromFrame1787) {
  effect_data(0x30, 2);
  enter(0x507);
  load();
  evop_controller_on(0);
  ProgressRecord& p = progress();
  p.script_status = 1;
  // Already past 1787: the missing actor alone holds the controller back, and it must wait without
  // losing the orb.
  p.event_frame = 1800;
  controllers_run();  // no actor: it waits
  EXPECT_EQ(first_effect(0x181f0230), nullptr);
  auto* actor = emu::console_static<GameObject>(1);
  auto* model = emu::console_static<Model>(1);
  model->root.row[3] = Vec4{900, 520, 1100, 1};
  actor->model = model;
  p.actor_slots[3] = emu::to_addr(actor);
  p.script_status = 3;  // nothing in a skip frame
  controllers_run();
  EXPECT_EQ(first_effect(0x181f0230), nullptr);
  p.script_status = 1;
  p.event_frame = 1786;
  controllers_run();
  EXPECT_EQ(first_effect(0x181f0230), nullptr);
  p.event_frame = 1787;
  controllers_run();
  // Run twice on the same frame to show that the orb is made once and not once per run.
  controllers_run();
  EXPECT_EQ(effect_count(0x181f0230), 1u);
  const EffectInstance* e = first_effect(0x181f0230);
  EXPECT_EQ(e->category, 2u);
  EXPECT_EQ(e->position, (Vec4{900, 520, 1100, 1}));
}

// ---- 0x509 and 0x50A.

TEST_F(Stage5Rest, Area509sGateNeedsTheKeyUsed) {
  enter(0x509, 2);
  load();
  EXPECT_EQ(player_position(), (Vec4{6000, 249, 5400, 1}));
  EXPECT_EQ(exits_to(0x50a), std::vector<bool>{false});
  EXPECT_EQ(ascr_509_accept_item_check(), 0);  // no key
  item_add(1, 393, 1);
  // Accepting also sets flag 1284, but the exit waits for 2566. Once 2566 is set the check
  // refuses, although the key is still held.
  EXPECT_EQ(ascr_509_accept_item_check(), 1);
  EXPECT_TRUE(game_flag_test(1284));
  EXPECT_EQ(exits_to(0x50a), std::vector<bool>{false});  // until the check's record marks 2566
  flag(2566);
  EXPECT_EQ(exits_to(0x50a), std::vector<bool>{true});
  EXPECT_EQ(ascr_509_accept_item_check(), 0);
  item_count_set(393, 1, 0);
}

TEST_F(Stage5Rest, Area50aHandsTheArenaWeaponOverAfterTheFirstMessage) {
  enter(0x50a);
  load();
  EXPECT_EQ(progress().mask_b, 4);
  ASSERT_FALSE(sounds.empty());
  EXPECT_EQ(sounds[0].id, 0x1006080fu);
  EXPECT_EQ(sounds[0].param, 0x50a0u);
  CharacterObject& player = game_player();
  // A known starting routine, so that the 4 read later is the accept function's work.
  player.routine = 1;
  EXPECT_EQ(ascr_50a_accept_t50ac(), 0);
  // The order counts: passing the message sets flag 3076, and T50AC refuses until it is set.
  // T50AC's own pass then gives weapon 0x15 and resets the player's routine and state.
  EXPECT_EQ(ascr_50a_accept_msg0(), 1);  // the message readies the event
  EXPECT_TRUE(game_flag_test(3076));
  EXPECT_EQ(ascr_50a_accept_t50ac(), 1);
  EXPECT_EQ(pl_block_of(&player)->weapon_kind, 0x15);
  EXPECT_EQ(player.routine, 4);
  EXPECT_EQ(player.state, 0);
  // Once seen, only the prize and the later message remain.
  flag(512);
  EXPECT_EQ(ascr_50a_accept_t50ac(), 0);
  EXPECT_EQ(ascr_50a_accept_msg0(), 0);
  EXPECT_EQ(ascr_50a_accept_msg1(), 1);
  EXPECT_EQ(ascr_50a_accept_pickup(), 1);
}

TEST_F(Stage5Rest, T50acEffectsFollowTheWeaponPartByStep) {
  effect_data(2, 0);
  effect_data(3, 0);
  enter(0x50a);
  load();
  evop_controller_on(1);
  event_to(120);
  EXPECT_EQ(effect_count(0x0f1f0002), 0u);  // no weapon part: nothing, the step waits
  EXPECT_EQ(progress().controllers[1].step, 0);

  CharacterObject& player = game_player();
  const areatest::EventActorWithPart held = areatest::event_actor_with_part(0, 1, 1, 0x15, 1);
  uint32_t slot = 0;
  while (slot < kObjChildSlots && player.children[slot]) ++slot;
  ASSERT_LT(slot, kObjChildSlots);
  player.children[slot] = held.part;
  // Only the helper's part is wanted. With the actor slot empty, the controller has to find the
  // part among the player's children.
  progress().actor_slots[0] = 0;
  // Counts are running totals. The frames stand in pairs around each change: 59 and 60 for step 2,
  // 89 and 90 for step 3 with its two sparks, 229 and 230 for step 4, 293 and 294 for step 5.
  struct Case {
    uint16_t frame;
    uint32_t glows, sparks;
    uint8_t step;
  } cases[] = {{1, 1, 0, 1},   {59, 1, 0, 1},  {60, 1, 0, 2},  {89, 1, 0, 2},  {90, 1, 2, 3},
               {229, 1, 2, 3}, {230, 1, 2, 4}, {293, 1, 2, 4}, {294, 1, 2, 5}, {400, 1, 2, 5}};
  ProgressRecord& p = progress();
  p.script_status = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.frame);
    p.event_frame = c.frame;
    controllers_run();
    EXPECT_EQ(effect_count(0x0f1f0002), c.glows);
    EXPECT_EQ(effect_count(0x161f0003), c.sparks);
    EXPECT_EQ(p.controllers[1].step, c.step);
  }
  const EffectInstance* glow = first_effect(0x0f1f0002);
  EXPECT_EQ(glow->owner.get(), held.part);
  EXPECT_EQ(glow->category, 2u);
  // Empties the slot that was borrowed, so the player keeps no link to the test's part.
  player.children[slot] = nullptr;
}

// ---- The flooded harbour.

TEST_F(Stage5Rest, TheFloodSendsThePassagesToTheFloodedRow) {
  // Each row tests one exit before and after its flag without a reload between. The last row is
  // open both ways, so flag 1285 adds the way to 0x509 without closing the one to 0x510.
  struct Case {
    uint16_t area, to;
    uint32_t flag;
    bool open_without, open_with;
  } cases[] = {{0x50c, 0x501, 300, true, false},
               {0x50c, 0x511, 300, false, true},
               {0x511, 0x509, 1285, false, true},
               {0x511, 0x510, 1285, true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.area << " to " << c.to);
    clear_flags();
    enter(c.area);
    load();
    EXPECT_TRUE(objects().empty());
    EXPECT_EQ(exits_to(c.to), std::vector<bool>{c.open_without});
    flag(c.flag);
    EXPECT_EQ(exits_to(c.to), std::vector<bool>{c.open_with});
  }
  // The last row left flag 1285 set, so the function that wants it clear refuses.
  EXPECT_EQ(ascr_511_accept_flag1285_clear(), 0);
}

TEST_F(Stage5Rest, Area510sSecondEventWaitsForTheFirstAndAnEmptyField) {
  enter(0x510);
  load();
  EXPECT_EQ(progress().mask_a, 3);
  EXPECT_EQ(progress().mask_b, 1);
  EXPECT_EQ(ascr_510_accept_e510b(), 0);  // the first event not seen
  flag(302);
  EXPECT_EQ(ascr_510_accept_e510b(), 1);
  // Each obstacle is put in alone and taken away again: first a class-2 object, then a non-zero
  // effect accumulator. Either one is enough to hold the event back.
  GameObject* enemy = obj_create(ObjectCreateParams{2, 3, 0, 1, 0, 0, 0});
  ASSERT_NE(enemy, nullptr);
  EXPECT_EQ(ascr_510_accept_e510b(), 0);
  obj_destroy(enemy);
  obj_remove_marked_all();
  g_EffectManager.work.accumulator = 1;
  EXPECT_EQ(ascr_510_accept_e510b(), 0);
  g_EffectManager.work.accumulator = 0;
  EXPECT_EQ(ascr_510_accept_e510b(), 1);
  flag(299);
  EXPECT_EQ(ascr_510_accept_e510b(), 0);
}

TEST_F(Stage5Rest, E510aEndsTheEnemiesAsItStarts) {
  enter(0x510);
  load();
  GameObject* enemy = obj_create(ObjectCreateParams{2, 3, 0, 1, 0, 0, 0});
  ASSERT_NE(enemy, nullptr);
  const uint8_t routine = enemy->routine;
  EXPECT_EQ(ascr_510_accept_e510a(), 0);  // T510A not seen
  EXPECT_EQ(enemy->routine, routine);
  flag(469);
  // Passing has a side effect on the field: the enemy's routine changes. The refused call above
  // had to leave it as it was.
  EXPECT_EQ(ascr_510_accept_e510a(), 1);
  EXPECT_NE(enemy->routine, routine);
  obj_destroy(enemy);
  obj_remove_marked_all();
}

TEST_F(Stage5Rest, E510bHidesGroup1AtFrame2758UntilTheEventIsOver) {
  stage_models();
  enter(0x510);
  load();
  evop_controller_on(1);
  event_to(2757);
  EXPECT_TRUE(stage_group_shown(0, 1));
  event_to(2758);
  EXPECT_FALSE(stage_group_shown(0, 1));
  EXPECT_FALSE(stage_group_shown(1, 1));
  // Status 4 stands for the event being over, and it brings the group back in both stage models.
  event_to(2800, 4);
  EXPECT_TRUE(stage_group_shown(0, 1));
  EXPECT_TRUE(stage_group_shown(1, 1));
}

// The deck's ship pieces are the number-0 copies, standing where the ship lies in this room.
TEST_F(Deck, TheShipPiecesStandWhereTheShipLies) {
  for (uint8_t kind : {0xd8, 0xd9}) {
    SCOPED_TRACE(int(kind));
    const GameObject* o = obj_find(5, kind, 0);
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->number, 0);
    EXPECT_EQ(o->position.x, 1000.0f);
    EXPECT_EQ(o->position.z, 1800.0f);
  }
}

}  // namespace
