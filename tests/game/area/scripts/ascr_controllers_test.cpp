// The shared controller forms in a loaded area: effect actions by event frame, the camera cut, the
// refill and the end of the game.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "class/c_motion_services.h"
#include "emu/memory/console_memory.h"
#include "game/area/ascr_controllers.h"
#include "game/effect/effect_services.h"
#include "game/flow/progress.h"
#include "game/object/game_object.h"
#include "game/record/game_record.h"
#include "area_harness.h"

namespace {

constexpr uint8_t kBank = 9, kEntry = 3;
constexpr uint32_t kId = 0xff0000u | kBank | kEntry << 8;  // an own-update effect

std::vector<uint32_t> g_made;  // frame * 16 + number of each effect handed to a set-up
void note(EffectInstance* e, uint32_t n) {
  ASSERT_NE(e, nullptr);
  g_made.push_back(progress().event_frame * 16u + n);
}

// In an area, as controllers run: the area load makes the effect pool.
class AscrControllers : public areatest::AreaHarness {
 protected:
  void SetUp() override {
    AreaHarness::SetUp();
    enter(0x000);
    load();
    // An effect blob: its head, then frame list 0 of one record.
    static uint32_t* blob = nullptr;
    static uint32_t generation = ~0u;
    if (!blob || generation != emu::console_static_generation()) {
      blob = static_cast<uint32_t*>(emu::console_static_bytes(32, 16));
      generation = emu::console_static_generation();
      const uint32_t words[8] = {0, 3, 3, 0x00010000u, 0, 0, 0, 0};
      std::memcpy(blob, words, sizeof words);
    }
    effect_register_data(emu::to_addr(blob), kBank, kEntry, 32);
    g_made.clear();
    state = ControllerState{1, 0, 0};
  }
  void TearDown() override {
    progress().script_status = 0;
    AreaHarness::TearDown();
  }
  void run(uint16_t first, uint16_t last, void (*controller)(ControllerState*)) {
    for (uint16_t f = first; f <= last; ++f) {
      progress().event_frame = f;
      controller(&state);
    }
  }
  ControllerState state{};
};

const AreaEffectAction kActions[] = {
    {5, 0, kId, 2, note},    // two effects once the frame reaches 5
    {10, 12, kId, 1, note},  // one on each of frames 10-12
    {7, 0, kId, 1, note},    // a frame already passed: runs as soon as the walk reaches it
};
void effect_controller(ControllerState* s) { ascr_effect_control(s, kActions); }

TEST_F(AscrControllers, EffectActionsRunWhenTheirFrameHasComeEvenIfEnabledLate) {
  run(8, 20, effect_controller);
  // Enabled on frame 8: action 0 at once, then 10, 11, 12, then action 2 on frame 12.
  EXPECT_EQ(g_made, (std::vector<uint32_t>{8 * 16, 8 * 16 + 1, 10 * 16, 11 * 16, 12 * 16, 12 * 16}));
  EXPECT_EQ(state.step, 3);
}

TEST_F(AscrControllers, ARefusedEffectSkipsTheRestOfItsAction) {
  static const AreaEffectAction unknown[] = {{1, 0, 0xff0000u | 0x3f | 0x0f << 8, 3, note},
                                             {2, 0, kId, 1, note}};
  run(1, 2, [](ControllerState* s) { ascr_effect_control(s, unknown); });
  EXPECT_EQ(g_made, (std::vector<uint32_t>{2 * 16}));
  EXPECT_EQ(state.step, 2);
}

TEST_F(AscrControllers, TheCameraCutHappensOnceAndKeepsItsFrame) {
  static const AreaCameraCut cut{{100, 200, 300}, 0x100, 0x200, 0x10, 420.0f};
  Camera* camera = cam_game_camera();
  ASSERT_NE(camera, nullptr);
  run(6, 9, [](ControllerState* s) { ascr_camera_control(s, cut); });
  EXPECT_EQ(state.step, 1);
  EXPECT_EQ(state.word, 6);
  EXPECT_EQ(camera->eye.x, 100.0f);
  EXPECT_EQ(camera->eye.z, 300.0f);
  EXPECT_EQ(camera->yaw, 0x200);
  EXPECT_EQ(camera->focal_length, 420.0f);
}

TEST_F(AscrControllers, TheRefillAndTheEndWaitForTheEventsEnd) {
  CharacterObject& player = game_player();
  const int32_t hp_max = player.hp_max;
  player.hp = 0;
  progress().script_status = 1;
  ascr_life_full_control(&state);
  EXPECT_EQ(player.hp, 0);
  for (uint8_t status : {uint8_t(3), uint8_t(4)}) {
    player.hp = 0;
    progress().script_status = status;
    ascr_life_full_control(&state);
    EXPECT_EQ(player.hp, hp_max) << int(status);
  }

  GameRecord& r = game_record();
  const GameRecord saved = r;
  r.state = kGameStateInArea;
  r.step = 3;
  r.ending_requested = 0;
  ascr_end_game(false);
  EXPECT_EQ(r.state, kGameStateEnd);
  EXPECT_EQ(r.step, 0);
  EXPECT_EQ(r.ending_requested, 0);
  ascr_end_game(true);
  EXPECT_EQ(r.ending_requested, 1);
  r = saved;
}

}  // namespace
