#pragma once
// Stage E: the two bare mission rooms 0xE00 and 0xE01, and the timed target course of 0xE02
// with its course frame, HUD and results.
#include <cstdint>

#include "class/c_vram.h"
#include "emu/memory/console_memory.h"

struct GameObject;
struct TextureRecord;

// ---- Areas 0xE00 and 0xE01.
void ascr_e00_main();
void ascr_e01_main();
// Their shared set-up (the player at the one entry, no objects or triggers, the ambient loop
// started while a mission runs, the mission screen asked for) and the loop kept each frame.
void ascr_mission_room_start(int32_t ambient_param);
void ascr_mission_room_keep(int32_t ambient_param);

// ---- Area 0xE02, the target course.
void ascr_e02_main();

// A spawn-script entry: type 0 waits `value` frames (0 reads on), -1 ends the script, 1-4 put a
// target of `kind` on that lane moving `value` / 100 units a frame.
struct CourseScriptEntry {
  int8_t type;
  uint8_t kind;
  int16_t value;
};
static_assert(sizeof(CourseScriptEntry) == 4);
inline constexpr uint32_t kCourses = 8;
inline constexpr int32_t kCourseTime = 7200;

struct TargetCourseRecord {
  uint8_t step;  // 0 intro set-up, 1 running, 2 results
  uint8_t results_step;
  uint8_t spare[2];
  uint8_t screen_fade;
  int32_t spawn_index;
  int32_t spawn_delay;  // -1: the script has ended
  const CourseScriptEntry* const* scripts;
  int32_t speed_scale;  // 256 = normal
  int32_t intro;
  int32_t chain_shown, last_chain, chain_timer;
  int32_t results_timer;
  int32_t time_left;
  emu::cptr<GameObject> marker;
  emu::cptr<TextureRecord> hud;
};
// What the results screen keeps between its steps.
struct CourseResults {
  int32_t line_alpha[5];
  int32_t rank, bonus, shown_bonus, shown_course;
  bool failed;
  int32_t verdict_alpha, verdict_step;
};
TargetCourseRecord& target_course();
CourseResults& course_results();

// The course's spawn script, ended by its type -1 entry; null for a course past 7.
const CourseScriptEntry* course_script(uint32_t course);
// The course's score thresholds, rank 3 (lowest) to rank 0.
const uint32_t* course_thresholds(uint32_t course);
// The music variant of a course: course + 1 for courses 0-2, course + 3 for 3-7.
uint32_t course_music_variant(uint32_t course);

// The course set-up (after the area's common set-up) and one course frame.
void ascr_e02_course_setup();
void ascr_e02_course_frame();
// One frame of the results: 0 while running, 1 for the next course, 2 after the last one.
int32_t ascr_e02_results_step();
// The HUD (while the HUD is drawn) and the result lines.
void ascr_e02_hud_draw();
void ascr_e02_results_draw();

// The player's alternate-character byte (set: the marker hangs a little further in front and the
// bonus pays item 263). The player code keeps no such byte yet: a stand-in that answers false.
bool ascr_player_alternate(const GameObject* player);
