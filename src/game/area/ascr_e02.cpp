// Area 0xE02: the timed target course. For two minutes targets slide along four lanes in front
// of the player after the course's spawn script; when the time is up the results grade the score
// and move on to the next of eight courses, end the game after the last, or kill the player.
#include <array>

#include "class/c_pause.h"
#include "class/c_vram.h"
#include "game/area/area_scripts.h"
#include "game/area/ascr_setup.h"
#include "game/area/ascr_stageE.h"
#include "game/menu/challenge.h"
#include "game/menu/popup.h"
#include "game/object/game_object.h"
#include "game/object/object_manager.h"
#include "game/record/game_modes.h"
#include "game/sound/sound_manager.h"
#include "game/stage/area_state.h"
#include "game/stageobj/target_course.h"

namespace {

constexpr uint32_t kCourseArea = 0xe02;
constexpr uint32_t kCourseMode = 0x8000;  // state word A
constexpr uint32_t kHudTextureGroup = 1, kHudTexture = 0x100111;
constexpr float kMarkerAbove = 165.0f, kMarkerZ = 1000.0f;

// The player stands beside the lanes, looking across them (ours).
constexpr AreaEntryPoint kEntries[] = {{1045, 145, 1016, 3072}};
constexpr AreaObjectRecord kObjects[] = {{-1}};
constexpr TriggerRecord kTriggers[] = {{-1}};

// Rows are indexed by course, and the four scores of a row rise from left to right.
constexpr uint32_t kThresholds[kCourses][4] = {{500, 650, 850, 970},     {1000, 1150, 1350, 1500},
                                               {2300, 2800, 3400, 3700}, {2400, 3000, 3700, 4300},
                                               {2500, 3100, 3800, 4400}, {3000, 3600, 4300, 4800},
                                               {3100, 3800, 4400, 4700}, {4800, 6100, 7400, 7800}};

struct PostPlace {
  float x, y, z, limit;
};
// Only the first `count` posts are real. The rest of the array is zero-filled and would put a post
// at the origin if it were read.
struct CoursePosts {
  uint32_t count;
  PostPlace posts[2];
};
constexpr float kSwingSpeed = 0.1f;
constexpr CoursePosts kPosts[kCourses] = {{0, {}},
                                          {0, {}},
                                          {1, {{1100, 310, 1150, 0}}},
                                          {0, {}},
                                          {0, {}},
                                          {1, {{1100, 310, 662, 4}}},
                                          {2, {{1100, 310, 1310, 0}, {1100, 310, 700, 0}}},
                                          {2, {{1100, 310, 1100, 6}, {1100, 310, 550, 4}}}};

// The scripts: per course its entry count and targets. Each target is followed by a run of waits
// of 100 frames; course 0 opens with lane 1, six waits and lane 3. The kinds and speeds are ours.
struct ScriptShape {
  // `entries` counts the targets, the waits and the closing entry: course 0's 115 entries are 40
  // targets, 74 waits and 1 end.
  uint32_t entries, targets;
  int16_t wait;
};
constexpr ScriptShape kShapes[kCourses] = {{115, 40, 100}, {131, 47, 90},  {196, 92, 70},
                                           {206, 96, 65},  {209, 108, 60}, {161, 70, 80},
                                           {222, 117, 55}, {264, 125, 50}};
constexpr uint32_t kMaxEntries = 264;
// Lanes are numbered from 1 because an entry's type doubles as its lane: 0 is a wait and a
// negative type ends the script.
constexpr uint8_t kLaneOrder[4] = {1, 3, 2, 4};

// The tests run in order and the first match wins: target 27 fits both t % 11 == 5 and t % 5 == 2,
// and gets kind 4.
constexpr uint8_t target_kind(uint32_t t) {
  if (t % 7 == 3) return 1;
  if (t % 11 == 5) return 4;
  if (t % 13 == 8) return 3;
  if (t % 5 == 2) return 2;
  return 0;
}

using Script = std::array<CourseScriptEntry, kMaxEntries>;
// The scripts are built at compile time, so a shape that needs more than kMaxEntries entries does
// not compile. `entries` must exceed `targets`, or the unsigned wait count wraps.
constexpr Script make_script(uint32_t course) {
  const ScriptShape s = kShapes[course];
  const uint32_t waits = s.entries - s.targets - 1;
  const uint32_t first_gap = waits < 6 ? waits : 6;
  Script out{};
  uint32_t n = 0;
  for (uint32_t t = 0; t < s.targets; ++t) {
    out[n++] = CourseScriptEntry{int8_t(kLaneOrder[t % 4]), target_kind(t),
                                 int16_t(300 + 25 * ((t + course) % 5))};
    uint32_t gap = first_gap;
    if (t > 0) {
      const uint32_t rest = waits - first_gap, gaps = s.targets - 1;
      // Differences of the running total rest * t / gaps spread the remaining waits evenly and add
      // up to exactly `rest`. Course 0 spreads 68 waits over 39 gaps: 1 after the second target, 2
      // after the third. Course 4 has 94 waits for 107 gaps, so some gaps are 0 and two targets
      // come in the same frame.
      gap = rest * t / gaps - rest * (t - 1) / gaps;
    }
    for (uint32_t w = 0; w < gap; ++w) out[n++] = CourseScriptEntry{0, 0, s.wait};
  }
  // The unused tail of the array is zeros, which would read as waits of 0 frames, so this entry is
  // what stops the reader.
  out[n++] = CourseScriptEntry{-1, 0, 0};
  return out;
}
constexpr std::array<Script, kCourses> kScripts = {make_script(0), make_script(1), make_script(2),
                                                   make_script(3), make_script(4), make_script(5),
                                                   make_script(6), make_script(7)};
constexpr uint32_t script_length(const Script& s) {
  uint32_t n = 0;
  while (s[n].type != -1) ++n;
  return n + 1;
}
// Checks that the spread waits add up to the planned entry count, closing entry included, for the
// first course and for the one that fills the array.
static_assert(script_length(kScripts[0]) == 115 && script_length(kScripts[7]) == 264);
constexpr const CourseScriptEntry* kScriptTable[kCourses] = {
    kScripts[0].data(), kScripts[1].data(), kScripts[2].data(), kScripts[3].data(),
    kScripts[4].data(), kScripts[5].data(), kScripts[6].data(), kScripts[7].data()};

TargetCourseRecord g_course;
CourseResults g_results;

// The popups' pool in console memory.
PopupEntry* popup_pool() {
  static const std::array<uint8_t, kPopupPoolBytes> kZero{};
  const uint32_t at =
      ascr_console_table(reinterpret_cast<const uint8_t(&)[kPopupPoolBytes]>(kZero));
  return at ? emu::to_ptr<PopupEntry>(at) : nullptr;
}

}  // namespace

TargetCourseRecord& target_course() { return g_course; }
CourseResults& course_results() { return g_results; }

const CourseScriptEntry* course_script(uint32_t course) {
  return course < kCourses ? kScriptTable[course] : nullptr;
}
// A course past the last gets the last course's row, so the result is never null, unlike that of
// course_script.
const uint32_t* course_thresholds(uint32_t course) {
  return kThresholds[course < kCourses ? course : kCourses - 1];
}
// Courses 0-2 give 1-3 and courses 3-7 give 6-10; 4 and 5 are skipped.
uint32_t course_music_variant(uint32_t course) { return course <= 2 ? course + 1 : course + 3; }

void ascr_e02_course_setup() {
  TargetCourseRecord& r = g_course;
  // This wipes the script table pointer too, so `scripts` has to be set after the setup, as
  // ascr_e02_main does.
  r = TargetCourseRecord{};
  r.spawn_index = -1;
  r.spawn_delay = 0;
  r.speed_scale = 256;
  r.intro = 60;
  r.time_left = kCourseTime;
  GameObject* player = obj_player();
  const Vec4 p = player ? player->position : Vec4{};
  // The marker's height is settled here, since marker_follow changes only x and z: a player at y
  // 145 gives a marker at 310. Without a player the origin is used.
  r.marker = target_course_marker(Vec4{p.x, p.y + kMarkerAbove, kMarkerZ, 1.0f});
  r.hud = vram_find_texture(kHudTextureGroup, kHudTexture);
  ChallengeRecord& c = g_Challenge;
  // challenge_number is left alone, because it picks the course below.
  c.combo = c.highest_combo = c.level = c.score = 0;
  popups_init(popup_pool());
  target_blasts_clear();
  const uint32_t course = c.challenge_number;
  bgm_area_variant(kCourseArea, course_music_variant(course));
  if (course < kCourses)
    for (uint32_t i = 0; i < kPosts[course].count; ++i) {
      const PostPlace& post = kPosts[course].posts[i];
      target_course_post(Vec4{post.x, post.y, post.z, 1.0f}, post.limit, kSwingSpeed);
    }
}

void ascr_e02_main() {
  if (g_AreaState.step != 0) {
    ascr_e02_course_frame();
    return;
  }
  ascr_setup_begin();
  // The course setup reads the player's position for the marker, so the player is placed first.
  ascr_place_player(kEntries);
  area_spawn_objects(kObjects);
  ascr_register_triggers(kTriggers);
  state_word_a() |= kCourseMode;
  ascr_e02_course_setup();
  g_course.scripts = kScriptTable;
}
