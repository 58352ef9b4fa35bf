// Stage 8's areas loaded and run as the program does: 0x800's screen drops in its paced opening
// event, 0x802's stage-model groups by the player's place, 0x804's station tests and last camera
// cut, 0x805's shared model speed, 0x808's vortex and fades, 0x809's emitter sound, and the
// freeze waits of 0x80B and 0x80C.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "base/rand.h"
#include "class/c_pause.h"
#include "class/c_pchain.h"
#include "emu/memory/console_memory.h"
#include "game/area/area_scripts.h"
#include "game/area/ascr_desc_recipe.h"
#include "game/area/ascr_freeze_wait.h"
#include "game/area/ascr_stage8.h"
#include "game/camera/camera.h"
#include "game/effect/effect_core.h"
#include "game/effect/effect_services.h"
#include "game/effect/fx03_described.h"
#include "game/event/event_controllers.h"
#include "game/event/event_player.h"
#include "game/flow/progress.h"
#include "game/flow/state_words.h"
#include "game/record/game_record.h"
#include "game/screenfx/screenfx_services.h"
#include "game/sound/sound_manager.h"
#include "game/stage/area_state.h"
#include "game/stage/drops.h"
#include "game/stage/drops_internal.h"
#include "stage8_fixture.h"

namespace {

using areatest::Stage8;

TEST_F(Stage8, Area800DropsOnlyInItsPacedOpeningEvent) {
  enter(0x800);
  load();
  auto* chain = static_cast<PointChain*>(emu::console_static_bytes(sizeof(PointChain), 16));
  ASSERT_NE(chain, nullptr);
  game_player().point_chains = chain;
  constexpr uint8_t kUntouched = 7;
  struct Case {
    bool paced;
    uint8_t kind, letter;
    uint16_t frame;
    uint32_t drops;
    uint8_t settle;
  } cases[] = {
      {false, 0, 0, 160, 0, kUntouched},  // not paced by streamed audio
      {true, 0, 1, 160, 0, kUntouched},   // another event
      {true, 1, 0, 160, 0, kUntouched},   // a 'T' event
      {true, 0, 0, 149, 0, 0},           {true, 0, 0, 150, 32, 0},
      {true, 0, 0, 169, 32, 0},          {true, 0, 0, 170, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.paced << int(c.kind) << int(c.letter) << c.frame);
    scrfx_drops_reset();
    chain->drive = kUntouched;
    event_runs(c.paced);
    in_event(c.kind, c.letter, c.frame);
    if (c.frame == 170) ASSERT_NE(scrfx_drop_add(1, 1, 1), nullptr);  // cleared at 170
    frame();
    EXPECT_EQ(scrfx_drop_count(), c.drops);
    EXPECT_EQ(chain->drive, c.settle);
  }
}

TEST_F(Stage8, Area800DropsTakeFourDrawsEach) {
  enter(0x800);
  load();
  event_runs(true);
  in_event(0, 0, 150);
  mt_seed(77);
  frame();
  ASSERT_EQ(scrfx_drop_count(), 32u);
  const DropPool* pool = drops_pool();
  ASSERT_NE(pool, nullptr);
  mt_seed(77);
  for (uint32_t i = 0; i < 32; ++i) {
    const ScreenDrop* d = emu::to_ptr<const ScreenDrop>(pool->live[i]);
    const uint32_t r1 = rand_int32(), r2 = rand_int32(), r3 = rand_int32(), r4 = rand_int32();
    EXPECT_EQ(d->x, float(4 + r1 % 504));
    EXPECT_EQ(d->y, float(4 + r2 % 216));
    EXPECT_EQ(d->size, float((r3 & 7) ? 4 + (r4 & 15) : 32 + r4 % 48));
  }
}

TEST_F(Stage8, Area802ShowsGroupsByThePlayersPlace) {
  stage_models();
  enter(0x802);
  load();
  struct Case {
    float x, z;
    bool paced;
    bool group1, group2;
  } cases[] = {
      {3500, 2500, false, false, true},
      {3000, 3200, false, true, false},
      {3500, 2500, true, true, true},
      {3200, 2000, false, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << " " << c.z << " " << c.paced);
    event_runs(c.paced);
    game_player().position.x = c.x;
    game_player().position.z = c.z;
    frame();
    expect_groups(c.group1, c.group2);
  }
}

TEST_F(Stage8, Area804StationsAllDone) {
  enter(0x804);
  load();
  for (uint32_t f : {488u, 489u, 490u, 491u}) flag(f);
  for (uint8_t c : {0, 2}) {
    game_player().kind = c;
    EXPECT_EQ(ascr_804_accept_station_c0(), 0);
    EXPECT_EQ(ascr_804_accept_station_c2(), 0);
  }
  EXPECT_EQ(ascr_804_accept_all_done(), 1);
  flag(3081);
  EXPECT_EQ(ascr_804_accept_t0(), 0);  // done: the message takes the answer back instead
  game_player().kind = 2;
  EXPECT_EQ(ascr_804_accept_done_c2_0(), 1);
  EXPECT_FALSE(game_flag_test(3081));
  flag(490, false);
  EXPECT_EQ(ascr_804_accept_station_c2(), 1);
  flag(3083);
  EXPECT_EQ(ascr_804_accept_t2(), 1);
  EXPECT_FALSE(game_flag_test(3083));
}

TEST_F(Stage8, Area804LastCutIsTheRunningEventsRow) {
  enter(0x804);
  load();
  in_event(1, 2, 1);
  run_controller(0, 1, 230);
  const Camera* cam = cam_game_camera();
  EXPECT_FLOAT_EQ(cam->eye.x, 2181.28f);
  EXPECT_FLOAT_EQ(cam->eye.y, 571.61f);
  EXPECT_FLOAT_EQ(cam->eye.z, 1875.52f);
  EXPECT_EQ(cam->pitch, 241);
  EXPECT_EQ(cam->yaw, 3117);
  EXPECT_FLOAT_EQ(cam->focal_length, 459.27f);
  // A skip that jumps past 120 and 230 keeps the first cut.
  in_event(1, 2, 1);
  evop_controller_on(0);
  controllers_run();
  in_event(1, 2, 400, 3);
  controllers_run();
  EXPECT_FLOAT_EQ(cam_game_camera()->eye.x, 2208.78f);
}

TEST_F(Stage8, Area805SharedSpeedDecaysToRest) {
  enter(0x805, 1);
  load();
  GameObject* a = event_actor(0);
  ASSERT_NE(a, nullptr);  // the player
  a->position.z = 0;
  const float z0 = a->position.z;
  in_event(1, 1, 1);
  evop_controller_on(3);
  controllers_run();
  EXPECT_NEAR(a->position.z - z0, 0.6f, 1e-5f);
  float z = a->position.z;
  controllers_run();
  EXPECT_NEAR(a->position.z - z, 0.598f, 1e-5f);
  for (int i = 0; i < 400; ++i) controllers_run();
  z = a->position.z;
  controllers_run();
  EXPECT_EQ(a->position.z, z);
  EXPECT_EQ(ascr_805_model_speed(), 0.0f);
}

EffectInstance* find_effect(uint32_t id) {
  for (EffectInstance* e = g_EffectManager.active_head.get(); e; e = e->next.get())
    if (e->id == id) return e;
  return nullptr;
}

TEST_F(Stage8, E808cVortexAndFadesOnlyWhenNotSkipped) {
  effect_data(2, 0);
  enter(0x808);
  load();
  screfc_reset();
  ScreenEffectModule* tagged = screfc_add_module(9, 1);
  ScreenEffectModule* first = screfc_add_module(9, 1);
  ASSERT_TRUE(tagged && first);
  tagged->priority = 1;
  // The fades mark the faded actor's status word (bit 0x02) while its model blends.
  constexpr uint16_t kBlending = 0x02;
  GameObject* player = event_actor(0);
  ASSERT_NE(player, nullptr);
  player->flags &= uint16_t(~kBlending);
  // Skipped: the layer and the first priority-0 glare only.
  first->enable = tagged->enable = 1;
  in_event(0, 2, 1600, 3);
  evop_controller_on(0);
  controllers_run();
  EXPECT_EQ(g_EffectManager.layer_switch, 3);
  EXPECT_EQ(first->enable, 0);
  EXPECT_EQ(tagged->enable, 1);
  EXPECT_EQ(find_effect(kAscr808VortexId), nullptr);
  EXPECT_EQ(player->flags & kBlending, 0);
  // Run: the vortex at 1468 with its parameters, then the fades from 1557 on the player's slot.
  in_event(0, 2, 1);
  run_controller(0, 1, 1468);
  EffectInstance* v = find_effect(kAscr808VortexId);
  ASSERT_NE(v, nullptr);
  uint16_t frames[3];
  float radius, height;
  std::memcpy(frames, v->parameters + 2, sizeof frames);
  std::memcpy(&radius, v->parameters + 16, 4);
  std::memcpy(&height, v->parameters + 20, 4);
  EXPECT_EQ(frames[0], 40);
  EXPECT_EQ(frames[1], 49);
  EXPECT_EQ(frames[2], 50);
  EXPECT_EQ(radius, 130.0f);
  EXPECT_EQ(height, 200.0f);
  EXPECT_EQ(v->parameters[24], 8);
  EXPECT_EQ(v->parameters[25], 48);
  EXPECT_EQ(v->parameters[28], 2);
  // Fading out from 1557 to 1597: blending in between, done (alpha 0, not blending) at the end.
  for (uint32_t f = 1469; f <= 1600; ++f) {
    in_event(0, 2, uint16_t(f));
    controllers_run();
    if (f == 1556) EXPECT_EQ(player->flags & kBlending, 0) << f;
    if (f == 1557 || f == 1580) EXPECT_NE(player->flags & kBlending, 0) << f;
  }
  EXPECT_EQ(player->flags & kBlending, 0);
  screfc_reset();
}

TEST_F(Stage8, Area809EmitterSoundsAtMostOnceIn64Frames) {
  const EffectDescription* at = areatest::every_frame_emitter();
  ASSERT_NE(at, nullptr);
  enter(0x809);
  load();
  EffectInstance* e = effect_create(0x01030004, 1);
  ASSERT_NE(e, nullptr);
  fx03_init_emitter(e, at);
  std::vector<uint32_t> sounded;
  for (uint32_t call = 1; call <= 140; ++call) {
    sound_manager().request_count = 0;
    ascr_809_emitter_update(e);
    for (uint32_t i = 0; i < sound_manager().request_count; ++i)
      if (sound_manager().requests[i].param == 0x8090) sounded.push_back(call);
  }
  // The first step sets the emitter up; it emits from the second on, every call.
  EXPECT_EQ(sounded, (std::vector<uint32_t>{2, 66, 130}));
}

TEST_F(Stage8, FreezeWaitsPassOnTheirCall) {
  // 0x80B counts two calls first, then freezes for 40; 0x80C freezes for 60 at once.
  struct Case {
    uint16_t area;
    int32_t (*accept)();
    uint32_t arming_call, passing_call;
  } cases[] = {{0x80b, ascr_80b_accept_e2, 3, 44}, {0x80c, ascr_80c_accept_e1, 1, 62}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.area);
    flag(337);
    enter(c.area);
    load();
    for (uint32_t call = 1; call < c.passing_call; ++call) {
      ASSERT_EQ(c.accept(), 0) << call;
      EXPECT_EQ((pause_source(kPauseE) & kAscrFreezeWaitBit) != 0, call >= c.arming_call) << call;
    }
    EXPECT_EQ(c.accept(), 1);
    EXPECT_EQ(pause_source(kPauseE) & kAscrFreezeWaitBit, 0u);
  }
}

}  // namespace
