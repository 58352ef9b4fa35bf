// Area 0x71B's long scene after the fight: its steps with and without the enemy actor, the
// column's flashes, the lightning bolts and their scrolling layers, the enemy's fade; and the
// bare rooms 0x71C and 0x71D.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "emu/memory/console_memory.h"
#include "game/effect/particle_pool.h"
#include "game/record/game_record.h"

#include "../a404/stage4b_fixture.h"
#include "game/area/ascr_stage7b.h"
#include "game/effect/effect_core.h"
#include "game/effect/effect_services.h"
#include "game/effect/fx03_described.h"
#include "game/event/event_controllers.h"
#include "game/flow/progress.h"
#include "game/menu/scroll_layer.h"
#include "game/screenfx/screenfx_services.h"
#include "game/stage/area_state.h"
#include "stage7_descriptions.h"
#include "stage7_groups.h"

namespace {

// Drives the scene's controls directly with hand-picked frame numbers. run() sets the event's
// status and frame and makes one call, of() finds the effects that came out of it, and update()
// steps a single effect. The controls and the effects therefore advance separately, and a test
// decides how often each one runs.
class AfterTheFight : public areatest::FlagsClearedArea {
 protected:
  AfterTheFight() : FlagsClearedArea({331, 345, 3072}) {}
  void SetUp() override {
    FlagsClearedArea::SetUp();
    g_ScrollLayers = UvRectList{};
    // The effect data is chosen by the two low bytes of each id: 0x01ff032c gives 0x2c and 0x03.
    // It is set up before the load.
    for (uint32_t id : {0x00ff0000u, 0x01ff032cu, 0x02ff0002u, 0x03ff0002u, 0x04ff0005u})
      effect_data(uint8_t(id), uint8_t(id >> 8));
    effect_data(9, 3);
    enter(0x71b);
    load();
    // Slot 2 starts empty, so the tests run without the enemy actor.
    progress().actor_slots[2] = 0;
  }
  void TearDown() override {
    g_ScrollLayers = UvRectList{};
    FlagsClearedArea::TearDown();
  }
  // Compares the whole id and returns copied pointers, so updating the effects while looping over
  // the result is fine.
  static std::vector<EffectInstance*> of(uint32_t id) {
    std::vector<EffectInstance*> out;
    for (EffectInstance* e = g_EffectManager.active_head.get(); e; e = e->next.get())
      if (e->id == id) out.push_back(e);
    return out;
  }
  static void update(EffectInstance* e) { effect_routine(e->update)(e); }
  // The state belongs to the caller and carries the step from one call to the next, so a test can
  // also start it at a later step.
  static void run(ControllerState& s, void (*control)(ControllerState*), uint16_t f,
                  uint8_t status = 1) {
    progress().script_status = status;
    progress().event_frame = f;
    control(&s);
  }
};

// Without an actor in slot 2 the actor's steps make nothing but still move on.
TEST_F(AfterTheFight, SceneAdvancesPastTheActorStepsWithAnEmptySlot) {
  ASSERT_NE(areatest::area_descriptions(12), nullptr);
  ControllerState s{1, 0, 0};
  for (uint16_t f = 1; f <= 460; ++f) run(s, E71BA_EFFECT_CONTROL, f);
  EXPECT_EQ(s.step, 4);
  EXPECT_TRUE(of(0x00ff0000).empty());
  // No effect is updated here, only the control runs, so the 40 flashes and 4 bolts it made are
  // still on the list to be counted.
  for (uint16_t f = 461; f <= 1290; ++f) run(s, E71BA_EFFECT_CONTROL, f);
  EXPECT_EQ(of(0x02ff0002).size(), 40u);
  EXPECT_EQ(of(0x01ff032c).size(), 4u);
  EXPECT_TRUE(of(0x03ff0002).empty());  // the aura comes on the next call
  // The frame stays at 1290: the control takes one step per call, and the bolts used up the
  // previous one.
  run(s, E71BA_EFFECT_CONTROL, 1290);
  EXPECT_EQ(of(0x03ff0002).size(), 1u);
}

TEST_F(AfterTheFight, BoltsStartAtTheTopForP2And3AndOnlyP0DrivesTheLayers) {
  // Starting at step 7 lets a single call at frame 1290 make the bolts without playing the scene
  // up to there.
  ControllerState s{1, 7, 0};
  run(s, E71BA_EFFECT_CONTROL, 1290);
  const std::vector<EffectInstance*> bolts = of(0x01ff032c);
  ASSERT_EQ(bolts.size(), 4u);
  for (EffectInstance* e : bolts) {
    const uint8_t p = e->parameters[0];
    update(e);
    ASSERT_FALSE(e->flags & kEffectKillAfter) << int(p);
    EXPECT_EQ(e->position.y, p >= 2 ? 1760.0f : 1000.0f) << int(p);
    EXPECT_EQ(e->prev_position.y, p >= 2 ? 1000.0f : 1760.0f) << int(p);
    const bool layers = g_ScrollLayers.head.get() == ascr_71b_uv_rects();
    EXPECT_EQ(layers, p == 0) << int(p);
    // Cleared after each bolt, otherwise the layers set by p 0 would still be there when the next
    // bolt is checked.
    g_ScrollLayers = UvRectList{};
  }
}

TEST_F(AfterTheFight, BoltRisesHoldsAndFades) {
  ControllerState s{1, 7, 0};
  run(s, E71BA_EFFECT_CONTROL, 1290);
  EffectInstance* e = of(0x01ff032c).front();
  std::vector<uint8_t> alphas;
  // The limit of 100 ends the loop even if the bolt is never marked for removal.
  for (int i = 0; i < 100 && !(e->flags & kEffectKillAfter); ++i) {
    update(e);
    alphas.push_back(fx03::alpha(e));
  }
  // Eight updates rise, 36 hold and 16 fade, 60 in all. The first alpha is 127 / 8 = 15, index 7
  // reaches 127, index 43 is the last of the hold and index 50 is well into the fade.
  ASSERT_EQ(alphas.size(), 8u + 36u + 16u);
  EXPECT_EQ(alphas[0], 127 / 8);
  EXPECT_EQ(alphas[7], 127);
  EXPECT_EQ(alphas[43], 127);
  EXPECT_LT(alphas[50], 127);
}

// The top flash starts at once and holds 68 frames; the lowest waits 19 and holds 49.
TEST_F(AfterTheFight, FlashesWaitAndHoldByTheirPlaceInTheColumn) {
  ControllerState s{1, 5, 0};
  run(s, E71BA_EFFECT_CONTROL, 1270);
  for (EffectInstance* e : of(0x02ff0002)) {
    const uint8_t p = e->parameters[0];
    // Only the two ends of the column are checked; by the formula below, number 39 sits at 1760 -
    // 19 * 39 = 1019.
    if (p != 0 && p != 39) continue;
    uint32_t first_lit = 0, full = 0, frames = 0;
    for (uint32_t f = 1; f < 200 && !(e->flags & kEffectKillAfter); ++f) {
      update(e);
      frames = f;
      if (!first_lit && fx03::alpha(e) > 0) first_lit = f;
      full += fx03::alpha(e) == 16;
    }
    EXPECT_EQ(first_lit, p == 0 ? 1u : 20u) << int(p);
    EXPECT_EQ(full, p == 0 ? 69u : 50u) << int(p);  // the frame it arrives, then the hold
    EXPECT_EQ(e->position.y, 1760.0f - 19.0f * p);
    // Both ends finish on the same update: 1 + 3 + 69 + 7 = 80 for the top and 20 + 3 + 50 + 7 =
    // 80 for the lowest, so a longer wait is paid for by a shorter hold.
    EXPECT_EQ(frames, first_lit + 3 + full + 7);
  }
}

TEST_F(AfterTheFight, EnemyFadeTakes64CallsAndASkipDoesNotStopIt) {
  ControllerState s{1, 0, 0};
  run(s, E71BA_EM1B_CONTROL, 707);
  EXPECT_EQ(s.step, 0);
  uint32_t calls = 0;
  // Frame 708 is the first that fades. From 731, the 24th call, the status is 3, and the fade must
  // still run to its end at frame 772.
  for (uint16_t f = 708; s.step != 2 && calls < 100; ++f) {
    run(s, E71BA_EM1B_CONTROL, f, f > 730 ? 3 : 1);
    ++calls;
  }
  EXPECT_EQ(calls, 65u);  // 64 fading calls, then the one that hides the parts
}

TEST_F(AfterTheFight, ScreenModuleOnFrom1346OffAt3313AndWhenTheEventIsOver) {
  screfc_reset();
  ScreenEffectModule* m = screfc_add_module(8, 0);
  ASSERT_NE(m, nullptr);
  m->enable = 0;
  ControllerState s{1, 0, 0};
  struct Case {
    uint16_t frame;
    uint8_t status, enable;
  } cases[] = {{1345, 1, 0}, {1346, 1, 1}, {2000, 1, 1}, {2001, 4, 0},
               {2002, 1, 0}, {1346, 1, 1}, {3313, 1, 0}, {1346, 3, 0}};
  for (const Case& c : cases) {
    run(s, E71BA_SCREFC_CONTROL, c.frame, c.status);
    EXPECT_EQ(m->enable, c.enable) << c.frame << " " << int(c.status);
  }
  screfc_reset();
}

TEST_F(AfterTheFight, EventSetsEnemySetFourAndTheBareRoomsStandEmpty) {
  EXPECT_EQ(ascr_71b_accept_e0(), 0);
  // The event is refused until flag 331 is set; once accepted, it also selects the enemy set.
  flag(331);
  EXPECT_EQ(ascr_71b_accept_e0(), 1);
  EXPECT_EQ(g_AreaState.emset, 4);
  for (uint16_t area : {0x71c, 0x71d}) {
    enter(area);
    load();
    EXPECT_TRUE(objects().empty()) << area;
    EXPECT_TRUE(triggers().empty()) << area;
  }
  // Read after the loop, so these are the player's place and yaw in 0x71d.
  EXPECT_EQ(player_position().x, 12550.0f);
  EXPECT_EQ(player_yaw(), 2048);
}

// The aura: one particle per row of the player's joint table, each sized by its row; its alpha
// rises to 31 over three frames; sparks leave the joints of its joint string.
TEST_F(AfterTheFight, AuraSitsOnThePlayersJointsAndThrowsSparks) {
  CharacterObject& player = game_player();
  const uint8_t saved_count = player.effect_params[0];
  const emu::cptr<uint8_t> saved_rows = player.effect_data[0], saved_lists = player.effect_data[1];
  // The tables lie in console memory because the list holds a 32-bit console address. The 12 bytes
  // of rows fill most of the first 16, and the joint string starts at offset 16.
  auto* rows = static_cast<uint8_t*>(emu::console_static_bytes(16 + 16, 16));
  const uint8_t table[12] = {3, 128, 2, 0, 5, 128, 4, 0, 7, 128, 1, 0};
  std::memcpy(rows, table, sizeof table);
  uint8_t* string = rows + 16;
  const uint8_t joints[4] = {3, 5, 128, 0};
  std::memcpy(string, joints, sizeof joints);
  auto* lists = static_cast<uint32_t*>(emu::console_static_bytes(16, 16));
  lists[0] = emu::to_addr(string);
  player.effect_params[0] = 3;
  player.effect_data[0] = rows;
  player.effect_data[1] = reinterpret_cast<uint8_t*>(lists);
  ControllerState s{1, 8, 0};
  run(s, E71BA_EFFECT_CONTROL, 1290);
  ASSERT_EQ(of(0x03ff0002).size(), 1u);
  EffectInstance* aura = of(0x03ff0002).front();
  std::vector<uint8_t> alphas;
  for (int i = 0; i < 3; ++i) {
    update(aura);
    alphas.push_back(fx03::alpha(aura));
  }
  // Thirds of 31 in whole numbers: 31 / 3 = 10, 62 / 3 = 20, then 31.
  EXPECT_EQ(alphas, (std::vector<uint8_t>{10, 20, 31}));
  auto* pool = emu::to_ptr<ParticlePool>(aura->buffer);
  ASSERT_NE(pool, nullptr);
  std::vector<uint16_t> scales;
  // Particles are chained by index, not pointer, and kParticleNone ends the chain.
  for (uint16_t i = pool->active_head; i != kParticleNone;) {
    auto* p = reinterpret_cast<SpriteParticle*>(particle_entry(pool, i));
    scales.push_back(p->scale);
    i = p->head.next;
  }
  // Each scale is 30 times the third byte of its row: 2, 4 and 1 give 60, 120 and 30, in row
  // order.
  EXPECT_EQ(scales, (std::vector<uint16_t>{60, 120, 30}));
  for (int i = 0; i < 40; ++i) update(aura);
  EXPECT_GE(of(0x04ff0005).size(), 2u);
  // The player outlives the test, so its own count and tables are put back.
  player.effect_params[0] = saved_count;
  player.effect_data[0] = saved_rows;
  player.effect_data[1] = saved_lists;
}

// The room's moving group is moved to end mode 2 once the fight is over, to mode 1 before it.
TEST_F(AfterTheFight, TheGroupMovesByWhetherTheFightIsOver) {
  for (const bool fought : {false, true}) {
    SCOPED_TRACE(fought);
    flag(331, fought);
    enter(0x71b);
    load();
    areatest::moving_groups(true);
    // The groups are set up after the load, so the step goes back to 0 and the main routine runs
    // again to move them.
    g_AreaState.step = 0;
    ascr_71b_main();
    EXPECT_EQ(areatest::group_end(0), fought ? 2u : 1u);
  }
}

}  // namespace
