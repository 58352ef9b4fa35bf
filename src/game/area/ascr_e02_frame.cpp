// The target course's frame: the intro, the timer, the spawn script, the targets' movement and
// the blasts, the marker over the player, and the hand-over to the results.
#include "class/c_pause.h"
#include "game/area/ascr_controllers.h"
#include "game/area/ascr_stageE.h"
#include "game/menu/challenge.h"
#include "game/object/game_object.h"
#include "game/object/object_manager.h"
#include "game/record/game_modes.h"
#include "game/stage/area_state.h"
#include "game/stageobj/target_course.h"

namespace {

// These two masks share no bit and together make kFreezeAll, so clearing that one at the intro's
// end covers both.
constexpr uint32_t kIntroFreeze = 0x27d00000, kIntroRelease = 0x08200000;
constexpr uint32_t kFreezeAll = 0x2ff00000;
constexpr uint32_t kTimeUpFreeze = 0x20000000 | 0x0ff00000;
constexpr uint32_t kPaused = 0x4000000;  // state word B
constexpr int32_t kIntroFrames = 60;
constexpr uint8_t kIntroFade = 64;
constexpr float kMarkerBehind = 295.0f, kMarkerFront = 16.0f, kMarkerFrontAlt = 20.1f;
constexpr uint8_t kLockable = 4;
constexpr uint16_t kCourseArea = 0xe02;
constexpr int32_t kReloadMode = 7;

// Reads entries until one sets the delay, so targets with no wait between them spawn in the same
// frame. The index starts at -1 and advances before the read, which makes entry 0 the first.
void spawn_step(TargetCourseRecord& r) {
  const CourseScriptEntry* script =
      r.scripts ? r.scripts[g_Challenge.challenge_number % kCourses] : nullptr;
  while (script && r.spawn_delay == 0) {
    const CourseScriptEntry& e = script[++r.spawn_index];
    if (e.type == 0)
      r.spawn_delay = e.value;
    else if (e.type < 0)
      r.spawn_delay = -1;
    else
      target_course_spawn(e.type, e.kind, e.value);
  }
  // The frame that reads a wait counts towards it: after a wait of 100 the next entry is read 100
  // frames later. The end's -1 is neither 0 nor positive, so it stays and the script is not read
  // again.
  if (r.spawn_delay > 0) --r.spawn_delay;
}

void marker_follow(TargetCourseRecord& r) {
  GameObject* marker = r.marker.get();
  GameObject* player = obj_player();
  if (marker == nullptr || player == nullptr) return;
  marker->position.x = player->position.x - kMarkerBehind;
  marker->position.z =
      player->position.z - (ascr_player_alternate(player) ? kMarkerFrontAlt : kMarkerFront);
  marker->target_class = kLockable;
}

void running(TargetCourseRecord& r) {
  // The frame in which the countdown runs out is still the intro's.
  const bool intro = r.intro > 0;
  if (intro) {
    if (--r.intro == 0) pause_source_clear(kPauseM, kFreezeAll);
  } else if (r.screen_fade > 0) {
    // From 64 the fade takes 16 frames to reach 0; the test keeps the byte from wrapping below it.
    r.screen_fade = uint8_t(r.screen_fade > 4 ? r.screen_fade - 4 : 0);
  }
  ascr_e02_hud_draw();
  marker_follow(r);
  // The HUD, the marker and the fade go on during a pause, while the clock, the spawns and the
  // targets stop here.
  if (intro || (state_word_b() & kPaused)) return;
  if (--r.time_left <= 0) {
    r.time_left = 0;
    pause_source_set(kPauseM, kTimeUpFreeze);
    r.step = 2;
    r.results_step = 0;
    return;
  }
  spawn_step(r);
  target_course_move(r.speed_scale);
  target_blasts_step();
}

}  // namespace

void ascr_e02_course_frame() {
  TargetCourseRecord& r = target_course();
  switch (r.step) {
    case 0:
      target_blasts_clear();
      r.intro = kIntroFrames;
      pause_source_set(kPauseM, kIntroFreeze);
      pause_source_clear(kPauseM, kIntroRelease);
      r.step = 1;
      r.screen_fade = kIntroFade;
      ascr_e02_hud_draw();
      marker_follow(r);
      break;
    case 1:
      running(r);
      break;
    default: {
      marker_follow(r);
      // A result other than 1 or 2 keeps the results up for another frame.
      const int32_t result = ascr_e02_results_step();
      ascr_e02_results_draw();
      if (result == 1) {
        // The next course is played by entering this same area again.
        g_AreaState.next_area = kCourseArea;
        g_AreaState.next_door = 0;
        game_request_mode(kReloadMode);
      } else if (result == 2) {
        ascr_end_game(false);
      }
      break;
    }
  }
}
