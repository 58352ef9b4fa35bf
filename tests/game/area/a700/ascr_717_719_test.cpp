// Stage 7's rooms 0x717-0x719 in their later forms: the lights that fade in after the later lift
// event, the weapon event of the lift room and the passage's question.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "../a404/stage4b_fixture.h"
#include "emu/memory/console_memory.h"
#include "game/area/ascr_stage7b.h"
#include "game/effect/effect_core.h"
#include "game/effect/effect_services.h"
#include "game/effect/fx03_described.h"
#include "game/flow/progress.h"
#include "game/flow/state_words.h"
#include "game/object/game_object.h"
#include "game/part/part.h"
#include "game/player/character_block.h"
#include "game/player/character_records.h"
#include "game/record/game_record.h"
#include "game/stage/area_state.h"
#include "stage7_descriptions.h"

namespace {

// Lights are tested without running whole frames: load_waiting() builds them from prepared
// descriptions, the test sets the flags and the event frame, and update_all() calls their routines
// directly. One round of update_all() is therefore exactly one step of the fade.
class LaterRoom717 : public areatest::FlagsClearedArea {
 protected:
  LaterRoom717() : FlagsClearedArea({483, 495, 2346, 3072, 3073, 3074}) {}
  // The descriptions can only be filled in after the load, so the area's step is set back to 0 and
  // its main routine called once more to act on them. Every third entry gets kind 2 and the rest
  // kind 0, which mixes both kinds among the 24. The function returns void because ASSERT_NE needs
  // that, and a failed assertion leaves only this helper, not the test.
  void load_waiting() {
    effect_data(9, 3);
    enter(0x717);
    load();
    EffectDescription* d = areatest::area_descriptions(24);
    ASSERT_NE(d, nullptr);
    for (uint32_t i = 0; i < 24; ++i) {
      d[i].kind = i % 3 == 0 ? 2 : 0;
      d[i].colour = 0x80404040;
    }
    g_AreaState.step = 0;
    ascr_717_main();
  }
  // Lights are recognised by 0xff in bits 16-23 of the id. The pointers are copied out first, so a
  // routine that changes the active list does not disturb the loop in update_all().
  static std::vector<EffectInstance*> lights() {
    std::vector<EffectInstance*> out;
    for (EffectInstance* e = g_EffectManager.active_head.get(); e; e = e->next.get())
      if (uint8_t(e->id >> 16) == 0xff) out.push_back(e);
    return out;
  }
  static void update_all(uint32_t times = 1) {
    for (uint32_t t = 0; t < times; ++t)
      for (EffectInstance* e : lights()) effect_routine(e->update)(e);
  }
};

TEST_F(LaterRoom717, LightsStartInvisibleAndFadeInOverSixtyFramesFromFrame330) {
  load_waiting();
  const std::vector<EffectInstance*> all = lights();
  ASSERT_EQ(all.size(), 24u);
  EXPECT_EQ(g_EffectManager.layer_switch, 254);
  for (EffectInstance* e : all) {
    EXPECT_EQ(fx03::alpha(e), 0);
    // A target above 0 is needed by the check one step before the end: there target * 59 / 60
    // rounds down to less than the target, which could not hold for 0.
    EXPECT_GT(ascr_717_light_target(e), 0);
  }
  progress().event_frame = 330;
  update_all(3);  // before the later lift event the frame does not count
  for (EffectInstance* e : all) EXPECT_EQ(fx03::alpha(e), 0);
  flag(483);
  // With flag 483 set the frame counts, but 329 is one short of the start.
  progress().event_frame = 329;
  update_all(2);
  for (EffectInstance* e : all) EXPECT_EQ(fx03::alpha(e), 0);
  progress().event_frame = 330;
  // Halfway, a target of 64 would show 64 * 30 / 60 = 32. The next 29 calls reach step 59, one
  // more reaches the target, and the five after that must not go past it.
  update_all(31);  // one call moves it to the fade, 30 fade
  for (EffectInstance* e : all)
    EXPECT_EQ(fx03::alpha(e), ascr_717_light_target(e) * 30 / 60) << e->id;
  update_all(29);
  for (EffectInstance* e : all) EXPECT_LT(fx03::alpha(e), ascr_717_light_target(e));
  update_all(1);
  for (EffectInstance* e : all) EXPECT_EQ(fx03::alpha(e), ascr_717_light_target(e));
  update_all(5);
  for (EffectInstance* e : all) EXPECT_EQ(fx03::alpha(e), ascr_717_light_target(e));
}

TEST_F(LaterRoom717, Flag3073ShowsTheLightsAtOnce) {
  load_waiting();
  flag(483);
  // Frame 10 is far from 330, so the jump to full alpha in a single update can come only from flag
  // 3073.
  progress().event_frame = 10;
  update_all(2);
  flag(3073);
  update_all(1);
  for (EffectInstance* e : lights()) EXPECT_EQ(fx03::alpha(e), ascr_717_light_target(e));
}

TEST_F(LaterRoom717, OnceTheLiftEventWasSeenTheDescriptionsSpawnAsPlacedEffects) {
  // Here the flag is set before the load, unlike in the fade tests, so the main routine already
  // finds it and makes no waiting lights.
  flag(483);
  load_waiting();
  EXPECT_TRUE(lights().empty());
  EXPECT_EQ(g_EffectManager.layer_switch, 1);
}

// ---- 0x718.

class WeaponRoom : public LaterRoom717 {
 protected:
  // The player and the actor slots outlive a test, so the pointers to made-up objects are taken
  // out before the base cleans up.
  void TearDown() override {
    if (saved_) {
      CharacterObject& player = game_player();
      for (uint32_t i = 0; i < kObjChildSlots; ++i) player.children[i] = saved_children_[i];
    }
    progress().actor_slots[1] = 0;
    LaterRoom717::TearDown();
  }
  // The player's weapon part of kind 3 in its last child slot.
  void weapon_part() {
    CharacterObject& player = game_player();
    for (uint32_t i = 0; i < kObjChildSlots; ++i) saved_children_[i] = player.children[i];
    saved_ = true;
    auto* part = static_cast<PartObject*>(emu::console_static_bytes(sizeof(PartObject), 16));
    std::memset(static_cast<void*>(part), 0, sizeof(PartObject));
    part->alive = 1;
    part->class_id = 4;
    part->kind = 3;
    player.children[kObjChildSlots - 1] = part;
  }
  // The slot stores a console address and not a host pointer, so the actor is built in console
  // memory, from which emu::to_addr can give one.
  static void actor_in_slot_1() {
    auto* a = static_cast<GameObject*>(emu::console_static_bytes(sizeof(GameObject), 16));
    std::memset(static_cast<void*>(a), 0, sizeof(GameObject));
    a->alive = 1;
    a->class_id = 2;
    progress().actor_slots[1] = emu::to_addr(a);
  }
  // Calls the control directly with the test's own state, so the step can be read after each call.
  // It writes status 1 every time.
  static void run(ControllerState& s, uint16_t frame) {
    progress().script_status = 1;
    progress().event_frame = frame;
    T718B_EFFECT_CONTROL(&s);
  }
  emu::cptr<GameObject> saved_children_[kObjChildSlots];
  bool saved_ = false;
};

TEST_F(WeaponRoom, EffectControlWaitsForTheWeaponPartAndTheActor) {
  effect_data(2, 0);
  effect_data(3, 0);
  enter(0x718);
  load();
  struct Case {
    bool part, actor;
  } cases[] = {{false, false}, {true, false}, {false, true}};
  // Frame 100 is past the thresholds of the first two steps, so a step still at 0 is due to the
  // missing part or actor and not to the frame.
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.part << c.actor);
    if (c.part) weapon_part();
    if (c.actor) actor_in_slot_1();
    ControllerState s{1, 0, 0};
    run(s, 100);
    EXPECT_EQ(s.step, 0);
    EXPECT_EQ(effect_count(0x0f1f0002), 0u);
    // The fixture is rebuilt inside the loop so that the part or actor of one case does not carry
    // over into the next.
    TearDown();
    SetUp();
    enter(0x718);
    load();
  }
  weapon_part();
  actor_in_slot_1();
  ControllerState s{1, 0, 0};
  run(s, 1);
  EXPECT_EQ(s.step, 1);
  EXPECT_EQ(g_EffectManager.layer_switch, 7);
  EXPECT_EQ(g_EffectManager.conditions & 1u, 1u);
  // Frame 64 is the last on which step 1 holds; 65 moves it on.
  run(s, 64);
  EXPECT_EQ(s.step, 1);
  run(s, 65);
  EXPECT_EQ(s.step, 2);
  progress().script_status = 4;
  // Called without run(), which would set the status back to 1 and hide the clean-up that clears
  // condition bit 0.
  T718B_EFFECT_CONTROL(&s);
  EXPECT_EQ(g_EffectManager.conditions & 1u, 0u);
}

// The weapon event's test is the weapon change; a refused test changes nothing.
TEST_F(WeaponRoom, WeaponEventTestChangesTheWeaponOnlyWhenItPasses) {
  enter(0x718);
  load();
  CharacterObject& player = game_player();
  // A known start value, so that the refused call can be shown to leave the routine alone.
  player.routine = 1;
  EXPECT_EQ(ascr_718_accept_t1(), 0);
  EXPECT_EQ(player.routine, 1);
  // The question is accepted once and refused the second time; having been accepted, it lets the
  // weapon test pass.
  EXPECT_EQ(ascr_718_accept_question(), 1);
  EXPECT_EQ(ascr_718_accept_question(), 0);
  EXPECT_EQ(ascr_718_accept_t1(), 1);
  EXPECT_EQ(player.routine, 4);
  EXPECT_EQ(pl_block_of(&player)->weapon_kind, 3);
}

TEST_F(WeaponRoom, ModeBitOnlyInTheRunningEventOfLetterB) {
  enter(0x718);
  load();
  struct Case {
    bool runs;
    uint8_t letter;
    bool bit;
  } cases[] = {{true, 1, true}, {true, 0, false}, {false, 1, false}};
  for (const Case& c : cases) {
    event_runs(c.runs);
    progress().event_letter = c.letter;
    // The bits are set before every frame, so a case that expects false proves the frame cleared
    // them.
    state_word_a() |= kSAModes1314;
    frame();
    EXPECT_EQ((state_word_a() & kSAModes1314) != 0, c.bit) << c.runs << int(c.letter);
  }
  progress().event_letter = 0;
  event_runs(false);
}

// The glow on the player and the two spark chains on the weapon part, with their own values.
TEST_F(WeaponRoom, EffectControlMakesTheGlowAndTheSmallerSparkChains) {
  effect_data(2, 0);
  effect_data(3, 0);
  enter(0x718);
  load();
  weapon_part();
  actor_in_slot_1();
  ControllerState s{1, 0, 0};
  // Each call advances one step, at frames 1, 65 and 80, which brings the state to step 3.
  for (uint16_t f : {1, 65, 80}) run(s, f);
  EXPECT_EQ(s.step, 3);
  ASSERT_EQ(effect_count(0x0f1f0002), 1u);
  const EffectInstance* glow = first_effect(0x0f1f0002);
  EXPECT_EQ(glow->owner.get(), &game_player());
  EXPECT_EQ(glow->colour, 0x7f706c70u);
  EXPECT_EQ(glow->scale, 0x700);
  std::vector<const EffectInstance*> chains;
  for (const EffectInstance* e = g_EffectManager.active_head.get(); e; e = e->next.get())
    if (e->id == 0x161f0003) chains.push_back(e);
  ASSERT_EQ(chains.size(), 2u);
  const Vec4 first_points[2] = {{0, 0, 24, 1}, {0, 0, 30, 1}};
  // The chains are told apart by their order in the active list: the first carries 3 as its second
  // parameter and starts at z 24, the second carries 2 and starts at z 30.
  for (uint32_t n = 0; n < 2; ++n) {
    const areatest::TrailValues v = areatest::trail_values(chains[n]);
    EXPECT_EQ(chains[n]->owner2.get(), game_player().children[kObjChildSlots - 1].get());
    EXPECT_EQ(
        v,
        (areatest::TrailValues{
            0x00102040, 192, -40, {0, uint8_t(n == 0 ? 3 : 2), 0, 1}, 3.0f, 2.0f, 50, 40, nullptr}))
        << n;
    ASSERT_NE(v.rows, nullptr);
    EXPECT_EQ(v.rows[0].z, first_points[n].z) << n;
  }
}

// The lift room's two props and eight crates (a crate of number 1 hangs until its flag drops it).
TEST_F(WeaponRoom, Area718PlacesItsObjects) {
  for (uint8_t kind : {59, 155, 220}) stage_object_set(5, kind);
  enter(0x718);
  load();
  // Crates of the same number differ only by position: x runs 200, 500, 800, 1000, first at z 200
  // and then at z 1000, with numbers 0 and 1 alternating.
  const std::vector<areatest::ObjectRow> want = {
      {5, 59, 0, 0, {600, 0, 600, 1}},   {5, 155, 0, 0, {900, 0, 500, 1}},
      {5, 220, 0, 0, {200, 0, 200, 1}},  {5, 220, 0, 1, {500, 0, 200, 1}},
      {5, 220, 0, 0, {800, 0, 200, 1}},  {5, 220, 0, 1, {1000, 0, 200, 1}},
      {5, 220, 0, 0, {200, 0, 1000, 1}}, {5, 220, 0, 1, {500, 0, 1000, 1}},
      {5, 220, 0, 0, {800, 0, 1000, 1}}, {5, 220, 0, 1, {1000, 0, 1000, 1}},
  };
  EXPECT_EQ(objects(), want);
}

// The load's event set-up admits the lift's parts until flag 494 and the weapon's until 495.
TEST_F(WeaponRoom, TheEventMasksFollowTheLiftAndWeaponFlags) {
  // Flag 494 is not in the fixture's list, so its value is kept here and put back at the end.
  const bool lift = game_flag_test(494), weapon = game_flag_test(495);
  struct Case {
    bool lift_loaded, weapon_seen;
    uint32_t mask_b;
  } cases[] = {{false, false, 0x3}, {true, false, 0x2}, {false, true, 0x1}, {true, true, 0x0}};
  // Flag 494 takes away bit 0 and flag 495 bit 1: with only 494 set, 0x3 becomes 0x2. The flags go
  // in before the load because the load makes the mask, and other bits of mask_b are ignored.
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.lift_loaded << c.weapon_seen);
    flag(494, c.lift_loaded);
    flag(495, c.weapon_seen);
    enter(0x718);
    load();
    EXPECT_EQ(progress().mask_b & 0x3u, c.mask_b);
  }
  flag(494, lift);
  flag(495, weapon);
}

}  // namespace
