// The stage-1 hall in its two uses (areas 0x102 and 0x112): set-up, trigger lists, the draw
// rule of its stage models, the lights of E102B, the closing message and the carried props.
#include <gtest/gtest.h>

#include <cstring>

#include "area_harness.h"
#include "class/c_model.h"
#include "class/c_pause.h"
#include "emu/memory/console_memory.h"
#include "game/area/area_scripts.h"
#include "game/area/area_services_pending.h"
#include "game/area/ascr_stage1.h"
#include "game/effect/effect_services.h"
#include "game/flow/progress.h"
#include "game/flow/state_words.h"
#include "game/object/game_object.h"
#include "game/stage/area_state.h"
#include "game/stage/scene.h"
#include "game/stage/stage_model.h"
#include "game/stage/stage_slot.h"
#include "game/stageobj/hall_props.h"
#include "program_startup.h"

namespace {

using areatest::AreaHarness;
using areatest::TriggerRow;

class Hall : public AreaHarness {
 protected:
  void SetUp() override {
    AreaHarness::SetUp();
    // Each test starts with these flags down and raises the ones it needs before enter_hall, since
    // the set-up reads them while loading.
    for (uint32_t f : {127u, 313u, 366u, 256u, 130u}) flag(f, false);
    effect_data(0x21, 0);
  }
  void TearDown() override {
    // Tests here leave 1 or 3 in the status, which would carry over into the next test through the
    // shared progress record.
    progress().script_status = 0;
    AreaHarness::TearDown();
  }
  void enter_hall(uint16_t area) {
    // The asset sets must be there before the area loads, because an object without its set is not
    // placed.
    for (uint8_t sub = 0; sub < 6; ++sub) stage_object_set(5, 0x1f, sub);
    enter(area);
    load();
  }
  // Null when there is no scene or it has no item list, so callers assert on it. Fetch it again
  // after another enter_hall rather than keeping the old pointer.
  SceneEffectItem* items() {
    const StageScene* scene = stage_scene();
    return scene && scene->items ? emu::to_ptr<SceneEffectItem>(scene->items) : nullptr;
  }
};

TEST_F(Hall, WithFlag127TheHallOffersOnlyItsFirstTwoEventsAndTwoExits) {
  flag(127);
  flag(313);
  enter_hall(0x102);
  // The whole vector is compared, so the order and the absence of further rows count as much as
  // the values.
  EXPECT_EQ(triggers(), (std::vector<TriggerRow>{{0, 0, 0, 0, kAccept102E102a},
                                                 {0, 1, 0, 0, kAccept102E102b},
                                                 {1, 0x101, 1, 1, 0},
                                                 {1, 0x209, 0, 0, kAccept102Flag3073}}));
  EXPECT_FALSE(game_flag_test(130));
  // Only 127 goes down. Flag 313 is still up, so the twelve triggers are those of a hall with 313
  // set.
  flag(127, false);
  enter_hall(0x102);
  EXPECT_EQ(triggers().size(), 12u);
}

TEST_F(Hall, AnUnlitHallMarksItselfSeenAndPlacesItsLever) {
  enter_hall(0x102);
  EXPECT_TRUE(game_flag_test(130));
  const auto rows = objects();
  const auto keys = object_keys();
  // Seven objects come first, and the lever follows as the eighth, of kind 0x45. The first keys of
  // the seven start at 777 and reach 783 at index 6.
  ASSERT_EQ(rows.size(), 8u);
  EXPECT_EQ(rows.back().kind, 0x45);
  EXPECT_EQ(rows.back().number, 1);
  EXPECT_EQ(keys.front()[0], 777);
  EXPECT_EQ(keys[6][0], 783);
  EXPECT_EQ(effect_count(0x040b0021), 12u);
  EXPECT_EQ(g_AreaState.step, 1);
  ASSERT_FALSE(sounds.empty());
  EXPECT_EQ(sounds[0].param, 0x1020u);
}

TEST_F(Hall, Area112IsTheHallWithoutKeysOrEvents) {
  enter_hall(0x112);
  const auto keys = object_keys();
  ASSERT_EQ(keys.size(), 7u);
  // A value-initialised array is six zeros, so this checks that no object carries a key in any of
  // its places.
  for (const auto& k : keys) EXPECT_EQ(k, (std::array<uint16_t, 6>{}));
  EXPECT_TRUE(game_flag_test(130));
  EXPECT_EQ(effect_count(0x040b0021), 12u);
  ASSERT_EQ(sounds.size(), 1u);
  EXPECT_EQ(sounds[0].param, 0x1120u);
  frame(2);
  ASSERT_EQ(sounds.size(), 3u);
  // Bit 0 is masked out, so flags of 4 and 5 both pass.
  EXPECT_EQ(sounds[2].flags & ~1u, 4u);
}

TEST(HallFilters, Area112DrawsAsArea102DoesAndPass2KeepsItsChosenParts) {
  // The loops compare 4 passes, 2 models and 61 part numbers, 488 answers in all, so a change to
  // one area's rule alone fails here.
  for (uint32_t pass = 0; pass < 4; ++pass)
    for (uint32_t model = 0; model < 2; ++model)
      for (uint32_t part = 0; part <= 60; ++part)
        ASSERT_EQ(ascr_112_stage_filter(pass, model, part),
                  ascr_102_stage_filter(pass, model, part))
            << pass << " " << model << " " << part;
  // In these rows passes 0 and 3 answer -1 and pass 1 answers 0. Pass 2 answers 1 for a chosen
  // part and 0 for its neighbour, as with parts 2 and 3 of model 0.
  struct Case {
    uint32_t pass, model, part;
    int32_t answer;
  } cases[] = {{0, 0, 1, -1}, {3, 1, 9, -1}, {1, 0, 0, 0},  {1, 1, 10, 0}, {2, 0, 2, 1},
               {2, 0, 3, 0},  {2, 0, 53, 1}, {2, 0, 56, 0}, {2, 1, 3, 1},  {2, 1, 4, 0},
               {2, 1, 9, 1},  {2, 1, 11, 1}, {2, 1, 12, 0}};
  for (const Case& c : cases)
    EXPECT_EQ(ascr_102_stage_filter(c.pass, c.model, c.part), c.answer)
        << c.pass << " " << c.model << " " << c.part;
}

// Both stage slots hold a model without parts, so only its group bits show what was done.
TEST_F(Hall, TheZoneSwitchSetsTheGroupsOnlyWhenTheZoneChanges) {
  enter_hall(0x102);
  const StageSlotTable t = stage_slots();
  ASSERT_NE(t.slots, nullptr);
  const uint8_t saved_count = *t.count;
  auto* models = static_cast<StageModel*>(emu::console_static_bytes(2 * sizeof(StageModel), 16));
  std::memset(models, 0, 2 * sizeof(StageModel));
  for (uint32_t i = 0; i < 2; ++i) t.slots[i].model = emu::to_addr(&models[i]);
  *t.count = 2;
  constexpr uint8_t kGroup1 = 1 << 1, kGroup2 = 1 << 2;
  ascr_102_zone_groups();  // the set-up's last zone is -1: any zone is a change
  for (uint32_t i = 0; i < 2; ++i) EXPECT_EQ(models[i].base.visible_groups, kGroup1) << i;
  // Group 2 is a marker that differs from what the first switch left, so a needless second write
  // would show.
  models[0].base.visible_groups = kGroup2;
  ascr_102_zone_groups();  // the same zone again: nothing is set
  EXPECT_EQ(models[0].base.visible_groups, kGroup2);
  const uint32_t events = state_word_a();
  // The marker survives this call too, which means the zone stored before the event was already 0
  // and the event brings no change.
  state_word_a() |= kSAEventRuns;  // during an event the zone counts as 0
  ascr_102_zone_groups();
  EXPECT_EQ(models[0].base.visible_groups, kGroup2);
  state_word_a() = events;
  // The slots belong to the whole program, so they must not go on pointing at this test's blank
  // models, and the count goes back to what the load had set.
  for (uint32_t i = 0; i < 2; ++i) t.slots[i].model = 0;
  *t.count = saved_count;
}

// ---- E102B_EFFECT_LIGHT_CONTROL

TEST_F(Hall, SkippingE102bPutsTheLightsAtTheirEndValuesAtOnce) {
  enter_hall(0x102);
  SceneEffectItem* it = items();
  ASSERT_NE(it, nullptr);
  ControllerState s{1, 0, 0};
  // Frame 3940 lies inside the ramp between 3920 and 3955, so the lights are lit and the skip has
  // something to undo.
  progress().event_frame = 3940;
  E102B_EFFECT_LIGHT_CONTROL(&s);
  EXPECT_EQ(it[0].type, 1u);
  EXPECT_NE(it[10].colour >> 24, 0u);
  // Status 3 stands for a skipped event. The frame stays at 3940, so the end values can only come
  // from the skip.
  progress().script_status = 3;
  E102B_EFFECT_LIGHT_CONTROL(&s);
  for (uint32_t i = 0; i < 10; ++i) EXPECT_EQ(it[i].type, i < 5 ? 5u : 9u) << i;
  EXPECT_EQ(it[10].colour >> 24, 0u);
  EXPECT_EQ(it[11].colour >> 24, 0u);
  EXPECT_EQ(it[12].type, 0u);  // the list still ends after the lights
}

TEST_F(Hall, TheLightsRampFlickerFadeAndPulseInWholeSteps) {
  enter_hall(0x102);
  SceneEffectItem* it = items();
  ASSERT_NE(it, nullptr);
  ControllerState s{1, 0, 0};
  // The ramp gives 61 at frame 3937, which is 17 of the 35 frames from 3920 to 3955: 127 * 17 / 35
  // = 61.7, cut to 61. The fall from 127 at 4081 to 8 at 4096 has done 9 of its 15 frames at 4090:
  // 119 * 9 / 15 = 71.4, cut to 71, which leaves 56.
  struct Case {
    uint16_t frame;
    uint32_t alpha;
  } cases[] = {{3920, 0}, {3937, 61}, {3955, 127}, {4081, 127}, {4090, 56},
               {4096, 8}, {4110, 8},  {4127, 0},   {4137, 127}, {4147, 0}};
  for (const Case& c : cases) {
    progress().event_frame = c.frame;
    E102B_EFFECT_LIGHT_CONTROL(&s);
    EXPECT_EQ(it[10].colour >> 24, c.alpha) << c.frame;
    EXPECT_EQ(it[11].colour >> 24, c.alpha) << c.frame;
  }
  progress().event_frame = 4000;
  E102B_EFFECT_LIGHT_CONTROL(&s);
  // During the flicker the low three bits are left open, so any alpha from 120 to 127 passes.
  EXPECT_EQ((it[10].colour >> 24) & ~7u, 120u);
}

TEST_F(Hall, EachVisitStartsTheLightsAfresh) {
  enter_hall(0x102);
  ControllerState s{1, 0, 0};
  // At frame 3955 the alpha is at its full 127, so the zero expected after the second entry shows
  // that the set-up put it back.
  progress().event_frame = 3955;
  E102B_EFFECT_LIGHT_CONTROL(&s);
  enter_hall(0x102);
  SceneEffectItem* it = items();
  ASSERT_NE(it, nullptr);
  EXPECT_EQ(it[0].type, 5u);
  EXPECT_EQ(it[10].colour >> 24, 0u);
}

TEST_F(Hall, TheSwordStrokesHideTheLayerBetweenTheirFrames) {
  enter_hall(0x102);
  // A reference to the effect manager's own mask, so the loop sees what the controller writes. It
  // is zeroed first to drop bits left by earlier work.
  uint32_t& hidden = g_EffectManager.hidden_categories;
  hidden = 0;
  ControllerState s{1, 0, 0};
  std::vector<uint16_t> hidden_frames;
  for (uint16_t f = 5300; f <= 7500; ++f) {
    progress().event_frame = f;
    E102D_EFFECT_CONTROL_2(&s);
    if (hidden & 0x100) hidden_frames.push_back(f);
  }
  // The spans leave out their end frames: 5345 to 5507, 5561 to 6621 and 6742 to 7464, or 163 +
  // 1061 + 723 = 1947 frames.
  EXPECT_EQ(hidden_frames.size(), (5508u - 5345) + (6622u - 5561) + (7465u - 6742));
  EXPECT_EQ(hidden_frames.front(), 5345);
  EXPECT_EQ(hidden_frames.back(), 7464);
  EXPECT_EQ(hidden, 0u);
  progress().script_status = 3;
  // Frame 5345 is the first hidden one in normal play, so a mask of 0 here shows that a skip
  // overrides the frame.
  progress().event_frame = 5345;
  E102D_EFFECT_CONTROL_2(&s);
  EXPECT_EQ(hidden, 0u);
}

TEST_F(Hall, TheKatanaIsDrawnHungAndPutBackOnItsFrames) {
  enter_hall(0x102);
  const areatest::EventActorWithPart a = areatest::event_actor_with_part(4, 2, 0x2b, 0xbc, 2);
  // The sheath starts shown, so the first step has to hide it.
  a.parts[0].flags = 0;
  // Eighteen joints are the least that give the hand its bone 17.
  areatest::event_actor_give_joints(a, 18);
  ControllerState s{1, 0, 0};
  // The steps run in order on one controller, and each expectation includes what the earlier
  // frames left behind.
  struct Step {
    uint16_t frame;
    int bone;  // the katana hangs on after the frame: 0 at the side, 17 in the hand
    bool sheath_shown;
  } steps[] = {{2, 0, false}, {2471, 17, false}, {2630, 17, true}};
  for (const Step& st : steps) {
    progress().event_frame = st.frame;
    E102A_OSKELDA_KATANA_NUKI(&s);
    EXPECT_EQ(areatest::event_actor_part_bone(a), st.bone) << st.frame;
    EXPECT_EQ((a.parts[0].flags & kPartHidden) == 0, st.sheath_shown) << st.frame;
  }
  // Skipped before 2795: everything back, the controller still on until its frame.
  a.parts[0].flags = kPartHidden;
  // Playing frame 2 again puts the katana back at the side, so the move to bone 17 below is the
  // work of the skip alone.
  progress().event_frame = 2;
  progress().script_status = 1;
  E102A_OSKELDA_KATANA_NUKI(&s);
  ASSERT_EQ(areatest::event_actor_part_bone(a), 0);
  a.parts[0].flags = kPartHidden;
  progress().script_status = 3;
  progress().event_frame = 2700;
  E102A_OSKELDA_KATANA_NUKI(&s);
  EXPECT_EQ(areatest::event_actor_part_bone(a), 17);
  EXPECT_EQ(a.parts[0].flags & kPartHidden, 0u);
  EXPECT_EQ(s.active, 1);
  progress().script_status = 1;
  // The controller switches itself off at frame 2795 in normal play, whereas the skip at 2700 left
  // it active.
  progress().event_frame = 2795;
  E102A_OSKELDA_KATANA_NUKI(&s);
  EXPECT_EQ(s.active, 0);
  // The slot is in the shared progress record, so it is emptied lest later code find this test's
  // actor.
  progress().actor_slots[4] = 0;
}

// ---- E102H_END_MESSAGE

TEST_F(Hall, TheClosingSpritesRiseByOneAFrameUpTo128) {
  enter_hall(0x102);
  ControllerState s{1, 0, 0};
  ProgressRecord& p = progress();
  // Every frame is played once because the alpha grows per call. Sprite 1, on since 150, has had
  // 271 calls and stops at 128, while sprite 2 has had one.
  for (uint16_t f = 0; f <= 420; ++f) {
    p.event_frame = f;
    E102H_END_MESSAGE(&s);
  }
  EXPECT_EQ(ascr_102_end_sprite_alpha(1), 128);  // on since 150
  EXPECT_EQ(ascr_102_end_sprite_alpha(2), 1);    // on at 420
  EXPECT_EQ(ascr_102_end_sprite_alpha(3), 0);
  EXPECT_EQ(pending_service_calls().last_sprite, 2u);
  EXPECT_EQ(s.step, 1);  // the prefetch was made
  // Going back to frame 0 starts the message over, which clears the alpha that had reached its
  // limit.
  p.event_frame = 0;
  E102H_END_MESSAGE(&s);
  EXPECT_EQ(ascr_102_end_sprite_alpha(1), 0);
}

// ---- The carried props

struct PropFixture {
  GameObject* prop;
  GameObject* parent;
  Model* prop_model;
  Model* parent_model;
};
// Builds both objects and both models in one zeroed block, in the order prop, parent, prop model,
// parent model. Fields not set below are therefore 0.
PropFixture prop_fixture() {
  auto* block = static_cast<uint8_t*>(
      emu::console_static_bytes(2 * sizeof(GameObject) + 2 * sizeof(Model), 16));
  std::memset(block, 0, 2 * sizeof(GameObject) + 2 * sizeof(Model));
  PropFixture f{reinterpret_cast<GameObject*>(block),
                reinterpret_cast<GameObject*>(block + sizeof(GameObject)),
                reinterpret_cast<Model*>(block + 2 * sizeof(GameObject)),
                reinterpret_cast<Model*>(block + 2 * sizeof(GameObject) + sizeof(Model))};
  f.prop->class_id = 6;
  f.prop->kind = 0x2e;
  f.prop->routine = 1;
  // The owner link ties the prop to the parent whose flags and routine the test changes.
  f.prop->owner = f.parent;
  f.prop->model = f.prop_model;
  f.parent->class_id = 2;
  f.parent->kind = 0x1c;
  f.parent->routine = 1;
  f.parent->model = f.parent_model;
  return f;
}

TEST(HallProps, APropShowsWhileItsParentShowsAndEndsWithIt) {
  // This test runs without the area harness, so it has to make sure itself that the program has
  // started.
  ASSERT_TRUE(test::program_startup().started);
  PropFixture f = prop_fixture();
  struct Case {
    uint16_t parent_flags;
    uint32_t parent_model_flags;
    uint32_t shown;
  } cases[] = {{0, 0, 1}, {kObjVisible, 0, 0}, {kObjVisible, 1, 1}, {0, 1, 1}};
  for (const Case& c : cases) {
    f.parent->flags = c.parent_flags;
    f.parent_model->flags = c.parent_model_flags;
    // Bit 0 starts opposite to the expected answer, so a follow call that writes nothing fails.
    f.prop_model->flags = c.shown ? 0 : 1;
    sobj6_hall_prop_follow(f.prop);
    EXPECT_EQ(f.prop_model->flags & 1, c.shown) << c.parent_flags << " " << c.parent_model_flags;
  }
  for (uint8_t routine : {uint8_t(2), uint8_t(3)}) {
    // Routine and state are set anew for each parent routine, as the pass before left them at 2
    // and 0. State 5 makes the reset to 0 visible.
    f.prop->routine = 1;
    f.prop->state = 5;
    f.parent->routine = routine;
    sobj6_hall_prop_follow(f.prop);
    EXPECT_EQ(f.prop->routine, 2);
    EXPECT_EQ(f.prop->state, 0);
  }
}

}  // namespace
