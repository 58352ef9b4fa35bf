// Stage 2's beam room 0x201, loaded and run as the program does: the turning beams and the
// room's per-frame item words, its stage filter, and the events' frame-keyed controllers.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <utility>
#include <vector>

#include "area_harness.h"
#include "class/c_model.h"
#include "class/c_system.h"
#include "emu/memory/console_memory.h"
#include "game/area/area_scripts.h"
#include "game/area/ascr_stage2.h"
#include "game/effect/effect_core.h"
#include "game/effect/effect_services.h"
#include "game/effect/fx08_fields.h"
#include "game/flow/progress.h"
#include "game/flow/state_words.h"
#include "game/object/game_object.h"
#include "game/object/object_manager.h"
#include "game/record/game_record.h"
#include "game/screenfx/screenfx_services.h"
#include "game/stage/area_state.h"
#include "game/stage/scene.h"
#include "test_model.h"

namespace {

using areatest::AreaHarness;

// Raised in g_System.freeze[0] to stop the beams' counter.
constexpr uint32_t kFrozen = 0x2000000;

ScreenEffectModule g_module{};
int32_t g_found_kind = -1;
// Answers for kind 10 alone and notes the last kind asked for, so a test can see which module the
// room looked up.
ScreenEffectModule* find_double(int32_t kind, ScreenEffectModule*) {
  g_found_kind = kind;
  return kind == 10 ? &g_module : nullptr;
}

// One strike as the room asked for it. The event frame is read when the call comes in, so the
// tests can check on which frame a row acted.
struct HitCall {
  GameObject* struck;
  uint32_t word;
  uint16_t frame;
};
std::vector<HitCall> g_hits;
int32_t hit_double(GameObject* struck, GameObject*, uint32_t word) {
  g_hits.push_back({struck, word, progress().event_frame});
  return 1;
}
// The third event strikes through a call of its own that carries an extra value, so its hits are
// kept apart from g_hits.
std::vector<std::pair<HitCall, int16_t>> g_script_hits;  // with the extra value
int32_t hit_script_double(GameObject* struck, GameObject*, uint32_t word, int16_t extra) {
  g_script_hits.push_back({{struck, word, progress().event_frame}, extra});
  return 1;
}

struct MotionCall {
  GameObject* actor;
  uint32_t code, flags;
};
std::vector<MotionCall> g_motions;
// Records the request and plays nothing, so the bare actors need no motion data.
void motion_double(GameObject* actor, uint32_t, uint32_t code, uint32_t flags) {
  g_motions.push_back({actor, code, flags});
}

class Room201 : public AreaHarness {
 protected:
  void SetUp() override {
    AreaHarness::SetUp();
    for (uint32_t& slot : progress().actor_slots) slot = 0;
    // Just these two bits are cleared, since the rest of the state word belongs to other code.
    state_word_a() &= ~(kSAEventRuns | kSAModes1314);
    g_System.freeze[0] = 0;
    g_module = ScreenEffectModule{};
    g_hits.clear();
    g_script_hits.clear();
    g_motions.clear();
    // The room reaches the screen module, the hits and the motions through this table of calls, so
    // the doubles go in here. TearDown must put the table back, or later tests would run with the
    // doubles.
    ascr_201_calls().module_find = find_double;
    ascr_201_calls().hit = hit_double;
    ascr_201_calls().hit_script = hit_script_double;
    ascr_201_calls().actor_motion = motion_double;
  }

  void TearDown() override {
    for (uint32_t& slot : progress().actor_slots) slot = 0;
    state_word_a() &= ~(kSAEventRuns | kSAModes1314);
    g_System.freeze[0] = 0;
    progress().event_letter = 0;
    ascr_201_calls_reset();
    AreaHarness::TearDown();
  }
  void enter_room() {
    enter(0x201);
    load();
  }
  // Reads the alphas of the first eight items, which are the beams. Items 8 to 11 serve other
  // tests and are left out.
  static std::array<uint32_t, 8> beam_alphas() {
    std::array<uint32_t, 8> a{};
    const SceneEffectItem* items = ascr_201_items();
    for (uint32_t i = 0; i < 8; ++i) a[i] = items[i].colour >> 24;
    return a;
  }
  // A bare actor in event slot n.
  static GameObject* actor(uint32_t slot) {
    // The actor lies in console memory because a slot holds a console address. It is not made by
    // the object manager, so it needs no destroying, and TearDown only empties the slot.
    auto* o = static_cast<GameObject*>(emu::console_static_bytes(sizeof(GameObject), 16));
    *o = GameObject{};
    o->class_id = 2;
    progress().actor_slots[slot] = emu::to_addr(o);
    return o;
  }
};

TEST_F(Room201, TheBeamsTurnEveryFrameAndHoldWhileAnimationIsFrozen) {
  enter_room();
  ASSERT_NE(ascr_201_items(), nullptr);
  EXPECT_EQ(ascr_201_beam_counter(), 0u);
  frame(80);
  EXPECT_EQ(ascr_201_beam_counter(), 80u);
  EXPECT_EQ(beam_alphas(), (std::array<uint32_t, 8>{13, 0, 9, 0, 0, 3, 0, 10}));
  // B lies 512 from A, on the side the alpha faces.
  const SceneEffectItem& front = ascr_201_items()[0];
  const float dx = front.target[0] - front.pos[0], dy = front.target[1] - front.pos[1],
              dz = front.target[2] - front.pos[2];
  // The squared length is compared, 512 * 512 = 262144, which avoids a square root.
  EXPECT_NEAR(dx * dx + dy * dy + dz * dz, 512.0f * 512.0f, 1.0f);

  // This run of 60 frames without a stop is the measure for the interrupted run below.
  enter_room();
  frame(60);
  const auto at60 = beam_alphas();
  enter_room();
  EXPECT_EQ(ascr_201_beam_counter(), 0u);
  frame(30);
  g_System.freeze[0] = kFrozen;
  // 30 frames, 20 frozen ones and 30 more must end at counter 60 with the same alphas as the plain
  // run. Had the beams turned while frozen, the counter would be 80.
  frame(20);
  g_System.freeze[0] = 0;
  frame(30);
  EXPECT_EQ(ascr_201_beam_counter(), 60u);
  EXPECT_EQ(beam_alphas(), at60);
}

TEST_F(Room201, TheSoundStartsUnplacedAndIsKeptEachFrame) {
  enter_room();
  ASSERT_EQ(sounds.size(), 1u);
  EXPECT_EQ(sounds[0].param, 0x2010u);
  // The start request must carry bit 0x20, which goes with a sound that has no position yet.
  EXPECT_EQ(sounds[0].flags & 0x20u, 0x20u);
  frame();
  ASSERT_EQ(sounds.size(), 2u);
  // Bit 0 is masked out and may be either way; what counts is the 4 of a request that keeps the
  // sound going.
  EXPECT_EQ(sounds[1].flags & ~1u, 4u);
}

TEST_F(Room201, TheItemWordsAndTheEdgeModuleFollowTheRunningEvent) {
  enter_room();
  SceneEffectItem* items = ascr_201_items();
  // Reads the live items at each call, so one lambda serves after every frame.
  auto keys = [&] {
    return std::array<uint32_t, 4>{items[8].key, items[9].key, items[10].key, items[11].key};
  };
  // The bit is raised with no event running, to show that the room's frame takes it down again.
  state_word_a() |= kSAModes1314;
  frame();
  EXPECT_EQ(g_found_kind, 10);
  EXPECT_EQ(keys(), (std::array<uint32_t, 4>{1, 1, 1, 1}));
  EXPECT_EQ(g_module.enable, 1);
  EXPECT_EQ(state_word_a() & kSAModes1314, 0u);

  state_word_a() |= kSAEventRuns;
  ProgressRecord& p = progress();
  p.event_letter = 1;
  struct Case {
    uint16_t frame;
    uint8_t enable;
  };
  // The four frames sit on both edges of the span in which the module is off, 121 to 532. The item
  // keys are the same on either side.
  for (const Case c : {Case{120, 1}, Case{121, 0}, Case{532, 0}, Case{533, 1}}) {
    p.event_frame = c.frame;
    frame();
    EXPECT_EQ(g_module.enable, c.enable) << c.frame;
    EXPECT_EQ(keys(), (std::array<uint32_t, 4>{2, 3, 1, 3}));
  }
  // Letter 3 brings the keys of the eventless room back, but the event still runs, and the mode
  // bit is now set where the first frame had cleared it.
  p.event_letter = 3;
  frame();
  EXPECT_EQ(keys(), (std::array<uint32_t, 4>{1, 1, 1, 1}));
  EXPECT_EQ(g_module.enable, 1);
  EXPECT_NE(state_word_a() & kSAModes1314, 0u);
  // No module: the rest goes on.
  ascr_201_calls().module_find = [](int32_t, ScreenEffectModule*) -> ScreenEffectModule* {
    return nullptr;
  };
  // The event frame is still 533 here. A missing module must not stop the item keys from being
  // set.
  p.event_letter = 1;
  frame();
  EXPECT_EQ(keys(), (std::array<uint32_t, 4>{2, 3, 1, 3}));
}

TEST_F(Room201, TheStageFilterByPassModelAndPart) {
  struct Case {
    uint32_t pass, model, part;
    int32_t result;
  };
  // Passes 1 and 2 are the filtered ones, and any other pass tried gives -1. Neighbouring parts
  // mark the edges: in pass 2 on model 0, part 48 gives 2 while 47 and 49 give 1.
  const Case cases[] = {
      {1, 1, 2, 1},      {1, 1, 3, 0}, {1, 1, 43, 1}, {1, 0, 2, 0},   {2, 1, 4, 2},
      {2, 1, 37, 1},     {2, 1, 2, 0}, {2, 0, 48, 2}, {2, 0, 41, 2},  {2, 0, 47, 1},
      {2, 0, 48 + 1, 1}, {2, 0, 3, 0}, {0, 1, 2, -1}, {3, 0, 48, -1},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ascr_201_stage_callback(c.pass, c.model, c.part), c.result)
        << c.pass << " " << c.model << " " << c.part;
}

TEST_F(Room201, TheColumnLightRisesFlickersFadesAndPulses) {
  SceneEffectItem* items = nullptr;
  enter_room();
  items = ascr_201_items();
  ControllerState s{1, 0, 0};
  ProgressRecord& p = progress();
  std::vector<std::pair<uint16_t, uint32_t>> seen;
  for (uint16_t f = 0; f <= 3410; ++f) {
    p.event_frame = f;
    E201B_EFFECT_LIGHT_CONTROL(&s);
    // Items 8 and 11 are driven as a pair, so the rest of the test needs to look at one of them
    // only.
    EXPECT_EQ(items[8].colour >> 24, items[11].colour >> 24) << f;
    const uint32_t a = items[8].colour >> 24;
    for (uint16_t want : {2999, 3006, 3007, 3366, 3372, 3387, 3392, 3405}) {
      if (f == want) seen.push_back({f, a});
    }
    // Between the rise and the fade the light flickers, so a range is checked and not exact
    // values.
    if (f > 3007 && f < 3362) {
      EXPECT_GE(a, 120u) << f;
      EXPECT_LE(a, 127u) << f;
    }
  }
  // The course in numbers: up from 59 at frame 2999 to 127 at 3007, down through 77 to 0 at 3372,
  // then one pulse that peaks at 3392 and is dark by 3405.
  EXPECT_EQ(seen, (std::vector<std::pair<uint16_t, uint32_t>>{{2999, 59},
                                                              {3006, 118},
                                                              {3007, 127},
                                                              {3366, 77},
                                                              {3372, 0},
                                                              {3387, 89},
                                                              {3392, 127},
                                                              {3405, 0}}));
  // Skipped: both dark, the step kept.
  ControllerState k{1, 3, 0};
  // Status 3 stands for a skipped event. It is shared state, so it is put back to 0 straight after
  // the call.
  p.script_status = 3;
  p.event_frame = 3100;
  E201B_EFFECT_LIGHT_CONTROL(&k);
  p.script_status = 0;
  EXPECT_EQ(items[8].colour >> 24, 0u);
  EXPECT_EQ(items[11].colour >> 24, 0u);
  EXPECT_EQ(k.step, 3);
}

TEST_F(Room201, BloodRowsStrikeTheirSlotsActorOnTheirFrames) {
  enter_room();
  GameObject* a = actor(2);
  ControllerState s{1, 0, 0};
  ProgressRecord& p = progress();
  // Every frame is run in turn, so a row acts on its own frame and the frame recorded with a hit
  // is the row's.
  for (uint16_t f = 0; f <= 1875; ++f) {
    p.event_frame = f;
    E201A_ENEMY_BLOOD_CONTROL(&s);
  }
  ASSERT_EQ(g_hits.size(), 2u);
  EXPECT_EQ(g_hits[1].struck, a);
  // The low digits hold the joint, here 0x0b or 11, the same coding as in the other blood tests.
  EXPECT_EQ(g_hits[1].word, 0xd818bu);
  EXPECT_EQ(g_hits[1].frame, 1870);
  // An actor being freed, then an empty slot: the rows pass without a hit.
  a->flags |= 0x10;
  p.event_frame = 1880;
  E201A_ENEMY_BLOOD_CONTROL(&s);
  progress().actor_slots[2] = 0;
  for (uint16_t f = 1881; f <= 1950; ++f) {
    p.event_frame = f;
    E201A_ENEMY_BLOOD_CONTROL(&s);
  }
  EXPECT_EQ(g_hits.size(), 2u);
  // The step is the number of the next row. It goes on past rows whose actor was being freed or
  // missing, so one lost actor cannot block the rows after it.
  EXPECT_EQ(s.step, 9);
}

TEST_F(Room201, ALateBloodControlCatchesUpEveryRowItPassed) {
  enter_room();
  actor(12);
  // Starting at step 8 leaves out rows 0 to 7, which must not strike.
  ControllerState s{1, 8, 0};
  progress().event_frame = 260;  // rows 8-11 all due
  // A single call handles all the rows that are due, not one row per frame, and leaves the step at
  // 12.
  E201B_ENEMY_BLOOD_CONTROL(&s);
  ASSERT_EQ(g_hits.size(), 4u);
  EXPECT_EQ(g_hits[0].word, 0xd818cu);  // slot 12, joint 12
  EXPECT_EQ(g_hits[3].word, 0xd818au);  // joint 10
  EXPECT_EQ(s.step, 12);
}

TEST_F(Room201, TheMotionControlActsOnItsExactFrameOnly) {
  enter_room();
  GameObject* five = actor(5);
  GameObject* eight = actor(8);
  // These values are planted so that it shows whether the control left the actor alone or reset
  // it.
  five->parameter = 7;
  five->step = 3;
  ControllerState s{1, 0, 0};
  ProgressRecord& p = progress();
  // The frames on both sides of 121 do nothing. Frame 122 comes before 121 here, which shows that
  // a missed row is not caught up, unlike the rows of the blood controls.
  for (uint16_t f : {uint16_t(120), uint16_t(122)}) {
    p.event_frame = f;
    E201B_ENEMY_MOTION_CONTROL(&s);
  }
  EXPECT_TRUE(g_motions.empty());
  EXPECT_EQ(five->position, (Vec4{}));
  EXPECT_EQ(five->parameter, 7);
  p.event_frame = 121;
  E201B_ENEMY_MOTION_CONTROL(&s);
  EXPECT_EQ(five->position, (Vec4{8644.5f, 440, 14762.9f, 1}));
  // The angle is compared as an unsigned 16-bit value, so its sign plays no part.
  EXPECT_EQ(uint16_t(five->angles.y), 0xdbc);
  EXPECT_EQ(five->parameter, 1);
  EXPECT_EQ(five->step, 0);
  ASSERT_EQ(g_motions.size(), 1u);  // slots 7 and 12 are empty
  EXPECT_EQ(g_motions[0].actor, eight);
  // The motion code packs two numbers: 221 in the low byte and 40 in the upper half.
  EXPECT_EQ(g_motions[0].code & 0xff, 221u);
  EXPECT_EQ(g_motions[0].code >> 16, 40u);
  EXPECT_EQ(g_motions[0].flags, 0x40u);
  // Frame 176: slot 8 dies.
  p.event_frame = 176;
  E201B_ENEMY_MOTION_CONTROL(&s);
  // Routine 2 is the dying state, the one the smoke test below also sets by hand.
  EXPECT_EQ(eight->routine, 2);
}

TEST_F(Room201, TheTwoImpactDeathsEachMakeAnImpactGroupAtTheActor) {
  for (uint8_t bank : {0, 2, 5}) effect_data(bank, 0);
  enter_room();
  struct Actor {
    uint32_t slot;
    float x;
  };
  // The two actors differ in x, so the streaks can be matched to them by position.
  const Actor actors[] = {{6, 100}, {10, 200}};
  std::vector<GameObject*> made;
  for (const Actor& a : actors) {
    GameObject* o = actor(a.slot);
    auto* m = static_cast<Model*>(emu::console_static_bytes(sizeof(Model), 16));
    *m = Model{};
    // The model's root carries the position in its fourth row; the actor's own position stays
    // zero, so the effects must take theirs from the model.
    m->root.row[3] = Vec4{a.x, 50, 0, 1};
    o->model = m;
    made.push_back(o);
  }
  ControllerState s{1, 0, 0};
  ProgressRecord& p = progress();
  std::vector<uint32_t> flares;
  for (uint16_t f = 1140; f <= 1210; ++f) {
    p.event_frame = f;
    E201B_ENEMY_MOTION_CONTROL(&s);
    // Entry f - 1140 holds the count after frame f. The effects are not updated in this loop, so
    // the counts can be read as totals of what was made.
    flares.push_back(effect_count(0x00080002));
  }
  // Style 0 with the streak style 4: a streak, two part glows, a flare and a flash each.
  EXPECT_EQ(flares[1145 - 1140], 0u);
  EXPECT_EQ(flares[1146 - 1140], 1u);
  EXPECT_EQ(flares[1202 - 1140], 2u);
  EXPECT_EQ(effect_count(0x02080002), 2u);
  EXPECT_EQ(effect_count(0x03080005), 4u);
  std::vector<float> at;
  for (const EffectInstance* e = g_EffectManager.active_head.get(); e; e = e->next.get())
    if (e->id == 0x02080002) {
      EXPECT_EQ(e->category, 1024u);
      EXPECT_EQ(fx08::StreakFields{const_cast<EffectInstance*>(e)}.style(), 4);
      at.push_back(e->position.x);
    }
  // Sorted first, because the order in the pool's list is not what is being tested.
  std::sort(at.begin(), at.end());
  EXPECT_EQ(at, (std::vector<float>{100, 200}));
  for (GameObject* o : made) EXPECT_EQ(o->routine, 2);
}

TEST_F(Room201, JointSmokeEndsWhenItsOwnerIsGoneNotOnlyDead) {
  stage_object_set(5, 0x45);
  effect_data(0, 0);
  enter_room();
  // An object of the manager is needed here: a bare actor from actor() could not be destroyed and
  // then found invalid.
  GameObject* owner = obj_find(5, 0x45, 0);
  ASSERT_NE(owner, nullptr);
  auto smoke = [&] {
    EffectInstance* e = effect_create(0x00ff0000, 2);
    e->owner = owner;
    return e;
  };
  // Alive: it runs its fifty calls and then ends.
  EffectInstance* e = smoke();
  ASSERT_NE(e, nullptr);
  // The forty-ninth call must leave the effect running and the fiftieth must end it.
  for (int i = 0; i < 49; ++i) ascr_201_joint_smoke_step(e);
  EXPECT_EQ(e->flags & kEffectKillAfter, 0);
  ascr_201_joint_smoke_step(e);
  EXPECT_NE(e->flags & kEffectKillAfter, 0);
  // Dying, being freed, or freed without dying: the update ends at once and reads no further.
  enum Gone { kDying, kBeingFreed, kFreed };
  // Kept so that the routine can be put back after the dying case; otherwise the next case would
  // end the smoke for the wrong reason.
  const uint8_t routine = owner->routine;
  for (Gone g : {kDying, kBeingFreed, kFreed}) {
    SCOPED_TRACE(int(g));
    e = smoke();
    if (g == kDying) owner->routine = 2;
    if (g == kBeingFreed) owner->flags |= 0x10;
    if (g == kFreed) {
      obj_destroy(owner);
      obj_remove_marked_all();
      ASSERT_FALSE(obj_is_valid(owner));
    }
    ascr_201_joint_smoke_step(e);
    EXPECT_NE(e->flags & kEffectKillAfter, 0);
    // The state still at 0 shows that the update left before it began its work.
    EXPECT_EQ(e->state[0], 0);
    // The owner no longer exists after this case, so the lines below must not write to it. This is
    // also why it has to come last.
    if (g == kFreed) break;
    owner->routine = routine;
    owner->flags &= uint16_t(~0x10);
  }
}

TEST_F(Room201, TheFirstEventsEffectsWalkTheirStepsAndHoldTheConditionBitBetween) {
  constexpr uint32_t kAuraId = 0x101f0130;  // bank 48, entry 1, family 31, kind 16
  for (uint32_t id : {0x0e1f0000u, 0x0b1f0002u, 0x151f0030u, 0x041f0030u, kAuraId})
    effect_data(uint8_t(id), uint8_t(id >> 8));
  enter_room();
  GameObject* a = actor(7);
  // The condition word is shared, so bit 0 is cleared to show that the controller sets it and
  // takes it down again.
  g_EffectManager.conditions &= ~1u;
  ControllerState s{1, 0, 0};
  ProgressRecord& p = progress();
  std::vector<std::pair<uint16_t, uint8_t>> steps;
  bool held_at_2130 = false, shown_at_1820 = false, ended_at_1860 = false;
  for (uint16_t f = 0; f <= 2200; ++f) {
    p.event_frame = f;
    // The step is noted before the call, so that a change made on this frame can be seen. Only
    // steps higher than the last one listed are added, so coming back from a hidden phase adds
    // nothing.
    const uint8_t before = s.step;
    E201A_EFFECT_CONTROL(&s);
    // Steps 3 and 6 are the auras' hidden phases, which come and go at random.
    if (s.step != before && s.step != 3 && s.step != 6 &&
        (steps.empty() || s.step > steps.back().second))
      steps.push_back({f, s.step});
    // The top four bits of the actor's marks hold 6 while the aura shows and 1 once it has ended.
    if (f == 1820) shown_at_1820 = (a->effect_marks >> 28) == 6;
    if (f == 1860) ended_at_1860 = (a->effect_marks >> 28) == 1;
    // Frame 2130 is where step 9 begins. The bit must be up there and down again by frame 2200,
    // after step 10 has begun at 2160.
    if (f == 2130) held_at_2130 = (g_EffectManager.conditions & 1u) != 0;
  }
  EXPECT_EQ(
      steps,
      (std::vector<std::pair<uint16_t, uint8_t>>{
          {0, 1}, {1820, 2}, {1860, 4}, {1990, 5}, {2040, 7}, {2100, 8}, {2130, 9}, {2160, 10}}));
  // Two auras on the actor, with the images 9 and 255.
  std::vector<uint8_t> images;
  for (EffectInstance* e = g_EffectManager.active_head.get(); e; e = e->next.get())
    if (e->id == kAuraId) {
      EXPECT_EQ(e->owner.get(), a);
      // The image number is byte 5 of the aura's parameters.
      images.push_back(e->parameters[5]);
    }
  EXPECT_EQ(images, (std::vector<uint8_t>{9, 255}));
  EXPECT_TRUE(shown_at_1820);
  EXPECT_TRUE(ended_at_1860);
  EXPECT_TRUE(held_at_2130);
  EXPECT_EQ(g_EffectManager.conditions & 1u, 0u);
  EXPECT_EQ(effect_count(0x041f0030), 7u);
}

TEST_F(Room201, TheTriggerHookSetsTheLoadMasksByTheStory) {
  struct Case {
    std::vector<uint32_t> set;
    uint8_t mask;
  };
  const Case cases[] = {
      {{}, 0x1},         {{126, 270}, 0x1}, {{259, 270}, 0x2},
      {{259, 269}, 0x8}, {{269}, 0x9},      {{126, 259, 260, 270}, 0x0},
  };
  for (const Case& c : cases) {
    // All the flags the cases use are cleared each time, so nothing carries over from the case
    // before.
    for (uint32_t f : {126u, 256u, 258u, 259u, 260u, 269u, 270u}) flag(f, false);
    for (uint32_t f : c.set) flag(f);
    // Both masks start from 0, so the value found after the load is what the hook put there for
    // this case.
    progress().mask_a = progress().mask_b = 0;
    enter_room();
    // The flags work together: 269 alone gives 9, with 259 added it gives 8, and 259 with 270
    // gives 2.
    EXPECT_EQ(progress().mask_a, c.mask) << testing::PrintToString(c.set);
    const auto t = triggers();
    ASSERT_EQ(t.size(), 17u);
    // Two rows out of the 17 are compared whole: row 5, which has the accept function kAccept201D,
    // and row 14, which has none.
    EXPECT_EQ(t[5], (areatest::TriggerRow{0, 3, 0, 0, kAccept201D}));
    EXPECT_EQ(t[14], (areatest::TriggerRow{2, 14, 1, 12, 0}));
  }
}

TEST_F(Room201, TheMachineGunIsHungOnThePlayerOnceBothAreCast) {
  enter_room();
  GameObject* player = actor(3);
  player->class_id = 0;
  player->kind = 1;
  // 21 joints are enough for both cases, which hang the gun on joints 20 and 16.
  player->model = test::test_model(1, 21);
  struct Case {
    void (*control)(ControllerState*);
    int hand_bone;  // of the gun's hand joint row the controller asks for
  };
  for (const Case c : {Case{E201A_BREN_MACHINGUN_SET, 20}, Case{E201D_BREN_MACHINGUN_SET, 16}}) {
    // The slot is emptied for each controller, so the second one also has to wait and cannot pick
    // up the gun of the first.
    progress().actor_slots[6] = 0;
    ControllerState s{1, 0, 0};
    c.control(&s);  // no gun cast yet: it waits
    EXPECT_EQ(s.active, 1);
    GameObject* gun = actor(6);
    gun->class_id = 4;
    gun->kind = 20;
    gun->model = test::test_model(1, 1);
    c.control(&s);
    // The controller ends itself once the gun hangs on the player, and while it waited it stayed
    // active.
    EXPECT_EQ(s.active, 0);
    EXPECT_EQ(test::joint_hung_on(gun->model.get(), 0, player->model.get()), c.hand_bone);
    EXPECT_EQ(gun->owner.get(), player);
  }
}

TEST_F(Room201, TheAreaChangeAndEventTriggersByFlags) {
  for (uint32_t f : {126u, 256u, 258u, 259u, 260u, 269u, 270u}) flag(f, false);
  EXPECT_EQ(ascr_201_accept_d(), 0);
  flag(269);
  EXPECT_EQ(ascr_201_accept_d(), 1);
  // Flag 269 opens this trigger and 270 closes it again, even with 269 still set.
  flag(270);
  EXPECT_EQ(ascr_201_accept_d(), 0);
  flag(258);
  flag(259);
  EXPECT_EQ(ascr_201_accept_b(), 1);
  // Flag 260 shuts the B trigger in the same way, after 258 and 259 had opened it.
  flag(260);
  EXPECT_EQ(ascr_201_accept_b(), 0);
  EXPECT_EQ(ascr_201_accept_to_200(), 1);
}

// The second event's blood: each row strikes its slot's actor with its element, direction and
// joint on its frame.
TEST_F(Room201, EachBloodRowOfTheSecondEventStrikesItsActorOnItsFrame) {
  enter_room();
  // Indexed by slot number, so it needs 13 places to reach slot 12.
  GameObject* by_slot[13] = {};
  for (uint32_t slot : {7u, 11u, 12u}) by_slot[slot] = actor(slot);
  ControllerState s{1, 0, 0};
  for (uint16_t f = 0; f <= 300; ++f) {
    progress().event_frame = f;
    E201B_ENEMY_BLOOD_CONTROL(&s);
  }
  struct Want {
    uint16_t frame;
    uint32_t slot, word;
  } want[] = {{125, 11, 0xd8180}, {128, 11, 0xd818b}, {131, 11, 0xd8191}, {134, 11, 0xd818c},
              {193, 7, 0xd8195},  {203, 7, 0xd8180},  {213, 7, 0xd818c},  {223, 7, 0xd8180},
              {242, 12, 0xd818c}, {247, 12, 0xd818a}, {252, 12, 0xd818a}, {257, 12, 0xd818a}};
  // The count must be right before the loop, which reads g_hits by the index of the expected row.
  ASSERT_EQ(g_hits.size(), std::size(want));
  for (size_t i = 0; i < std::size(want); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(g_hits[i].frame, want[i].frame);
    EXPECT_EQ(g_hits[i].struck, by_slot[want[i].slot]);
    EXPECT_EQ(g_hits[i].word, want[i].word);
  }
}

// The third event's blood, run by its effect control while the slot-1 actor lives: each row strikes
// its slot's actor with its element, direction, joint and extra value on its frame.
TEST_F(Room201, EachBloodRowOfTheThirdEventStrikesItsActorOnItsFrame) {
  stage_object_set(5, 0x45);
  enter_room();
  GameObject* lead = obj_find(5, 0x45, 0);
  ASSERT_NE(lead, nullptr);
  // Slot 1 gets an object of the manager and not a bare actor, because the control runs the blood
  // rows only while this one lives.
  progress().actor_slots[1] = emu::to_addr(lead);
  GameObject* by_slot[10] = {};
  for (uint32_t slot : {2u, 3u, 4u, 7u, 8u, 9u}) by_slot[slot] = actor(slot);
  ControllerState s{1, 0, 0};
  // The last row is due at 3324, so the run goes a little past it and would catch an extra strike
  // as well.
  for (uint16_t f = 0; f <= 3330; ++f) {
    progress().event_frame = f;
    E201D_EFFECT_CONTROL(&s);
  }
  // Marks the rows whose extra value is left unchecked; it works as a marker because no row is
  // expected to give -1.
  constexpr int16_t kAny = -1;  // an extra value nothing gives
  struct Want {
    uint16_t frame;
    uint32_t slot, word;
    int16_t extra;
  } want[] = {{741, 9, 0xd8080, 8},     {749, 9, 0xd808b, 8},     {756, 9, 0xd8091, 8},
              {762, 9, 0xd808c, 8},     {769, 9, 0xd8095, 8},     {918, 7, 0xd8080, 8},
              {923, 7, 0xd808c, 8},     {973, 8, 0xd8080, 8},     {980, 8, 0xd808c, 8},
              {1242, 2, 0x8818a, 0},    {1740, 3, 0x8818a, 0},    {1835, 4, 0xf878a, 0},
              {1980, 3, 0x88192, kAny}, {2070, 3, 0x88192, kAny}, {2197, 3, 0x8818d, kAny},
              {2257, 3, 0x8818d, kAny}, {3311, 8, 0x8808a, 8},    {3315, 9, 0x8808a, 8},
              {3324, 7, 0x8808a, 8}};
  ASSERT_EQ(g_script_hits.size(), std::size(want));
  for (size_t i = 0; i < std::size(want); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(g_script_hits[i].first.frame, want[i].frame);
    EXPECT_EQ(g_script_hits[i].first.struck, by_slot[want[i].slot]);
    EXPECT_EQ(g_script_hits[i].first.word, want[i].word);
    // The frame, the actor and the word are compared for every row, and the extra value for all
    // but the four rows of slot 3 marked kAny.
    if (want[i].extra != kAny) EXPECT_EQ(g_script_hits[i].second, want[i].extra);
  }
  // The strikes of this event must go through hit_script alone, and the plain hit call must stay
  // unused.
  EXPECT_TRUE(g_hits.empty());
}

}  // namespace
