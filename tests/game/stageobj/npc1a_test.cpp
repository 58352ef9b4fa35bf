// The spirit figure: it shows itself to a player who comes close, brings its music in three
// requests, binds its conversation only once its motion has ended, holds the view for its
// service and, after a service given without the view, leaves in a white fade.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "class/c_motion.h"
#include "class/c_motion_services.h"
#include "class/c_pause.h"
#include "class/c_system.h"
#include "game/flow/fade.h"
#include "game/flow/progress.h"
#include "game/flow/trigger_records.h"
#include "game/object/object_manager.h"
#include "game/record/game_record.h"
#include "game/sound/sound_manager.h"
#include "game/sound/sound_services.h"
#include "game/stage/area_state.h"
#include "game/stageobj/npc1a.h"
#include "game/stageobj/stageobj_services.h"
#include "stageobj_world.h"

namespace {

using sotest::console_player;
using sotest::end_motion;
using sotest::StageObjWorld;
using sotest::test_model;

constexpr uint32_t kRequestBits = 0xe00;

class SpiritFigure : public StageObjWorld {
 protected:
  void SetUp() override {
    stream_init(0);  // the start-up's two stream channels
    StageObjWorld::SetUp();
    ready_streams(false);
    fade_init();  // the start-up's fade record lived in the memory the world emptied
    record = emu::console_static<TriggerRecord>(1);
    ASSERT_NE(record, nullptr);
  }
  ActorObject* figure(uint16_t area) {
    g_AreaState.area = area;
    auto* a = static_cast<ActorObject*>(npc_create(npc_manager(), at(0x1a, 0)));
    EXPECT_NE(a, nullptr);
    if (a == nullptr) return nullptr;
    a->model = test_model(4, 24);
    npc_dispatch(a);  // init
    return a;
  }
  static Npc1aTalk* work(GameObject* o) {
    return reinterpret_cast<Npc1aTalk*>(o->extra_work.get());
  }
  void TearDown() override {
    ready_streams(false);
    StageObjWorld::TearDown();
  }
  // With streams off every stream counts as ready.
  static void ready_streams(bool on) {
    if (on)
      g_System.general[kSysStreamSwitchWord] |= kSysStreamOff;
    else
      g_System.general[kSysStreamSwitchWord] &= ~kSysStreamOff;
  }
  static const BgmChannel& other_channel() {
    return sound_manager().channels[sound_manager().current_channel ^ 1u];
  }
  static const TriggerRecord* bound(const ActorObject* a) {
    const TriggerNode* n = a->interaction_point.get();
    return n != nullptr ? n->record.get() : nullptr;
  }
  // Brings the figure to its present state with its conversation bound.
  void appear(ActorObject* a) {
    ready_streams(true);
    for (int i = 0; i < 8 && a->state == 0; ++i) {
      npc_dispatch(a);
      end_motion(a);
    }
    ASSERT_EQ(a->state, 1);
  }
  // One service as the voiced conversation runs it: started, answered, over; held is seen on the
  // frame the service holds the view.
  void serve(
      ActorObject* a, const std::function<void()>& held = [] {}) {
    a->think_state = 1;
    work(a)->record = emu::to_addr(record);
    record->param[5] = 2;
    npc_dispatch(a);
    npc_dispatch(a);
    held();
    npc_dispatch(a);
    EXPECT_EQ(a->think_state, kTalkReady);
    a->think_state = 0;
    npc_dispatch(a);  // lines are left: the service goes on
    EXPECT_EQ(work(a)->service_step, 3);
    record->param[5] = 0;
    npc_dispatch(a);
    npc_dispatch(a);
  }
  TriggerRecord* record = nullptr;
};

TEST_F(SpiritFigure, ShowsItselfOnlyToAPlayerCloseAndBelowItsHead) {
  struct Case {
    Vec4 player;
    bool shown;
  } cases[] = {{{150, -30, -150, 1}, true},
               {{151, -40, 0, 1}, false},
               {{0, -40, 151, 1}, false},
               {{0, -29, 0, 1}, false}};
  for (const Case& c : cases) {
    ActorObject* a = figure(0x704);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->flags & 0x146, 0x104);
    console_player(c.player);
    npc_dispatch(a);
    EXPECT_EQ((a->flags & 0x42) == 0x42, c.shown) << c.player.x << " " << c.player.y;
    EXPECT_EQ(a->step, c.shown ? 1 : 0);
    obj_destroy(a);
    obj_remove_marked_all();
  }
}

TEST_F(SpiritFigure, AsksForItsMusicInOrderAndBindsItsTalkAfterItsMotion) {
  game_flag_set(3181);
  game_flag_set(3183);
  ActorObject* a = figure(0x904);
  ASSERT_NE(a, nullptr);
  EXPECT_FALSE(game_flag_test(3181) || game_flag_test(3183));
  console_player(Vec4{0, -100, 0, 1});
  std::vector<uint32_t> requests;
  auto frames = [&](int n) {
    for (int i = 0; i < n; ++i) {
      npc_dispatch(a);
      const uint32_t r = other_channel().flags & kRequestBits;
      if (requests.empty() || requests.back() != r) requests.push_back(r);
      if (r == 0x800) {
        EXPECT_EQ(other_channel().file, 841);
      }
      EXPECT_EQ(bound(a), nullptr) << i;
    }
  };
  frames(6);
  EXPECT_EQ(a->step, 2);  // the stream is not ready yet
  ready_streams(true);
  frames(6);
  EXPECT_EQ(a->step, 4);  // the motion still plays
  end_motion(a);
  npc_dispatch(a);
  requests.push_back(other_channel().flags & kRequestBits);
  EXPECT_EQ(requests, (std::vector<uint32_t>{0, 0x800, 0x400, 0x200}));
  const TriggerRecord* r = bound(a);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->type, 23);
  EXPECT_EQ(r->param[0], 30);
  EXPECT_EQ(r->param[5], 2);
  EXPECT_EQ(a->state, 1);
}

// The first service holds the view at the area's camera and puts the player on its point; the
// figure stays after it. The second ends in its leave: a white fade and, 64 frames on, flag 3181.
TEST_F(SpiritFigure, HoldsTheViewForItsFirstServiceAndLeavesAfterTheNext) {
  ActorObject* a = figure(0x904);
  ASSERT_NE(a, nullptr);
  CharacterObject* p = console_player(Vec4{0, -100, 0, 1});
  ASSERT_NE(p, nullptr);
  appear(a);
  Camera* cam = cam_game_camera();
  ASSERT_NE(cam, nullptr);
  cam->mode = 0;
  serve(a, [&] {
    EXPECT_TRUE(game_flag_test(0));
    EXPECT_NE(pause_source(kPauseE) & 0x800, 0u);
    EXPECT_EQ(cam->mode, 3);
    EXPECT_FLOAT_EQ(cam->eye.x, 2192.1f);
    EXPECT_FLOAT_EQ(cam->focal_length, 1400.3f);
    EXPECT_EQ(cam->yaw, 3232);
    EXPECT_FLOAT_EQ(p->position.x, 2259.0f);
    EXPECT_EQ(p->angles.y, 1024);
  });
  EXPECT_EQ(work(a)->service_step, 0);
  EXPECT_FALSE(game_flag_test(0));
  EXPECT_EQ(pause_source(kPauseE) & 0x800, 0u);
  EXPECT_EQ(work(a)->leaving, 0);
  EXPECT_EQ(work(a)->camera_mode, 0);
  EXPECT_NE(work(a)->flags & 0x80, 0);

  cam->mode = 0;
  game_record().flag_word = 0;
  serve(a);
  EXPECT_EQ(cam->mode, 0);  // without the camera mode the view stays the player's
  EXPECT_TRUE(game_flag_test(3198));
  EXPECT_EQ(work(a)->leaving, 1);
  int frames = 0;
  while (!game_flag_test(3181) && frames < 100) {
    npc_dispatch(a);
    ++frames;
    if (frames == 1) {
      EXPECT_NE(game_record().flag_word & kFlagFadeWhite, 0u);
      EXPECT_NE(fade_frames_left(), 0u);
    }
  }
  EXPECT_EQ(frames, 64);
  EXPECT_EQ(pause_source(kPauseE) & 0x800, 0u);
}

TEST_F(SpiritFigure, EventStepSetsTheSceneViewOnlyInItsArea) {
  for (uint16_t area : {0x10f, 0x101}) {
    ActorObject* a = figure(area);
    ASSERT_NE(a, nullptr);
    Camera* cam = cam_game_camera();
    ASSERT_NE(cam, nullptr);
    cam->mode = 0;
    cam->eye = Vec4{0, 0, 0, 1};
    npc1a_post(a);
    EXPECT_EQ(cam->mode, area == 0x10f ? 3 : 0) << std::hex << area;
    EXPECT_FLOAT_EQ(cam->eye.x, area == 0x10f ? 643.22f : 0.0f) << std::hex << area;
    if (area == 0x10f) {
      EXPECT_FLOAT_EQ(cam->focal_length, 430.0f);
    } else {
      EXPECT_EQ(a->flags & 0x146, 0x146);  // at home it is shown from the start
    }
    obj_destroy(a);
    obj_remove_marked_all();
  }
}

}  // namespace
