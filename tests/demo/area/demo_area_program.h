#pragma once
// The program on the made folder, taken from the title through New Game into area 0x209, with
// what the area tests read of the player, the camera and the motions.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <optional>
#include <random>

#include "base/rand.h"
#include "class/c_motion.h"
#include "class/c_system.h"
#include "class/c_motion_services.h"
#include "class/c_pause.h"
#include "demo_area.h"
#include "demo_event.h"
#include "demo_program.h"
#include "game/camera/camera_controller.h"
#include "game/event/event_player.h"
#include "game/flow/progress.h"
#include "game/player/player_motion.h"
#include "game/record/game_record.h"
#include "game/stage/area_state.h"
#include "game/state/game_state.h"

namespace demo_area_test {

using demo_test::DemoTitle;

class DemoArea : public DemoTitle {
 protected:
  // From the start: the title's menu, New Game, and the frames until the game's in-area frame
  // runs in area 0x209. How long the boot took does not show in what the area does
  // (steady_start).
  void reach_area(std::optional<uint32_t> seed = std::nullopt) {
    open_menu();
    ASSERT_EQ(title()->cursor, 0);
    steady_start(seed);
    press_in_next_frame();
    for (int i = 0; i < 1200; ++i) {
      if (game_record().state == kGameStateInArea && g_AreaState.area == 0x209) return;
      frame();
    }
    FAIL() << "New Game never reached the area";
  }
  // The logo movie plays by the wall clock, so the boot's length shows in the words that move
  // each frame: the in-place generators (effects draw from them) and the frame counter (trails
  // and area scripts read it). New Game starts from them as a fresh boot has them, on an even
  // frame, whatever the boot took; with a seed, the game's generator starts from it too.
  void steady_start(std::optional<uint32_t> seed) {
    if (g_System.buffer_index & 1) frame();
    for (uint32_t& w : g_System.fast_random) w = kFastRandStart;
    g_System.frame_count = 0;
    if (seed) mt_seed(*seed);
  }
  // The area's opening event has played and handed the player back.
  static bool opening_event_over() {
    return game_flag_test(demo_area::kEventSeenFlag) && progress().player_state == kEventIdle &&
           !(state_word_a() & kEventRequest);
  }
  // New Game into the area, and the frames until its opening event is over: the player is free.
  void new_game(std::optional<uint32_t> seed = std::nullopt) {
    reach_area(seed);
    for (int i = 0; i < 2 * demo_area::kEventFrames && !opening_event_over(); ++i) frame();
    ASSERT_TRUE(opening_event_over()) << "the area's opening event never ended";
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) frame();
  }
  // Seeded random keys: in a frame one key in eight changes, pressed if up, let go if down.
  template <size_t N>
  static void change_a_key(std::mt19937& random, const std::array<uint8_t, N>& keys,
                           std::array<bool, N>& held) {
    if (random() % 8 != 0) return;
    const size_t k = random() % N;
    held[k] = !held[k];
    key(held[k], keys[k]);
  }
  // The arrow keys held toward a point, as the player sees the room from the area's camera.
  struct Arrows {
    bool up = false, down = false, left = false, right = false;
    // Holds the keys toward (x, z) from p and lets go of the others; false (all let go) when p
    // is within `near` of it on both axes.
    bool toward(const Vec4& p, float x, float z, float near) {
      namespace dik = input::dik;
      hold(right, p.x < x - near, dik::kRight);
      hold(left, p.x > x + near, dik::kLeft);
      hold(up, p.z > z + near, dik::kUp);
      hold(down, p.z < z - near, dik::kDown);
      return up || down || left || right;
    }
    void let_go() {
      namespace dik = input::dik;
      hold(right, false, dik::kRight), hold(left, false, dik::kLeft);
      hold(up, false, dik::kUp), hold(down, false, dik::kDown);
    }

   private:
    static void hold(bool& held, bool want, uint8_t k) {
      if (held != want) key(held = want, k);
    }
  };
  // Holds the arrow keys toward (x, z) each frame until the player stands within `near` of it
  // on both axes (at most `frames` frames), then lets them go.
  void walk_to(float x, float z, int frames, float near) {
    Arrows arrows;
    for (int i = 0; i < frames && arrows.toward(position(), x, z, near); ++i) frame();
    arrows.let_go();
  }
  static GameObject& player() { return game_player(); }
  static Vec4 position() { return game_player().position; }
  static const Camera& camera() { return *cam_game_camera(); }
  static uint8_t zone() { return cam_current_zone(&game_record().camera_controller); }
  // What track 0 of the player's layered controller plays: the bank's number among the
  // controller's four (4: none of them), the motion and the frame it shows.
  struct Playing {
    uint32_t bank, motion;
    int32_t frame;
  };
  static Playing playing() {
    MotionControllerLayers* c = pl_layers(&game_player());
    const MotionLayer* l = c ? motion_track_layer(c, 0) : nullptr;
    if (l == nullptr || l->record == 0) return {4, 0, -1};
    uint32_t bank = 0;
    while (bank < 4 && c->motion_bank[bank] != l->bank) ++bank;
    return {bank, l->motion, l->shown_frame};
  }
};

// The floor's height below (x, z) against the position's height.
inline float above_ground(const Vec4& p) { return p.y - demo_area::ground_height(p.x, p.z); }

}  // namespace demo_area_test
