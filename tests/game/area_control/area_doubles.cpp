/*
 * Takes the place of the services area control calls and lets a test look back at the calls. The
 * logging functions append to the one log in g_doubles, which names, find and count read; the rest
 * do nothing or answer a fixed value, so they never show up in an expected list of names. A test
 * steers the answers through g_doubles: the trigger found, the result of a group move and what the
 * test script does. All of this carries over from call to call until reset replaces it.
 */
#include "area_doubles.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "class/c_sway.h"
#include "game/area_control/area_script_tables.h"
#include "game/flow/progress.h"
#include "game/menu/menu_services.h"
#include "game/object/collision_group.h"
#include "game/object/collision_world.h"
#include "game/object/object_services.h"
#include "game/player/player_services.h"
#include "game/screenfx/screenfx_services.h"
#include "game/sound/sound_services.h"
#include "game/stage/area_rules.h"
#include "game/stageobj/stageobj_services.h"
#include "game/trigger/triggers.h"

namespace area_test {

Doubles g_doubles;

// Drops the log, the script callback, the trigger and the group result together, then takes the
// script out of the table. A test that wants a script has to call set_script_area after this.
void reset() {
  g_doubles = Doubles{};
  set_script_area(0xffff);
}

std::vector<std::string> names() {
  std::vector<std::string> out;
  for (const Call& c : g_doubles.log) out.push_back(c.name);
  return out;
}

// The pointer leads into the log's vector, so a later logged call or a reset can leave it
// dangling; look the call up again after running more code.
const Call* find(const std::string& name) {
  for (const Call& c : g_doubles.log)
    if (c.name == name) return &c;
  return nullptr;
}

size_t count(const std::string& name) {
  size_t n = 0;
  for (const Call& c : g_doubles.log) n += c.name == name;
  return n;
}

namespace {
// A double holds every 32-bit integer exactly, so one argument type serves flags, modes and
// coordinates alike.
void log(const char* name, std::vector<double> args = {}) {
  g_doubles.log.push_back(Call{name, std::move(args)});
}
// Logged before the callback runs, so "script" stands ahead of any call the callback itself
// causes.
void test_script() {
  log("script");
  if (g_doubles.on_script) g_doubles.on_script();
}
constexpr uint32_t kTestScript = 1;
}  // namespace

}  // namespace area_test

using area_test::g_doubles;
using area_test::log;

namespace area_test {
// The area scripts: one test script, installed for one chosen area as the start-up installs the
// real scripts' tables.
void set_script_area(uint16_t code) {
  // Static, like the function list below, so the pointers handed to the installer stay valid after
  // this returns.
  static uint32_t scripts[kAreaTableEntries];
  static const AreaFunction functions[] = {nullptr, test_script};
  // Takes out the area chosen by an earlier call, so at most one area has the script.
  std::fill(std::begin(scripts), std::end(scripts), 0u);
  const uint32_t entry = area_table_entry(code);
  // The number stored is an index into functions: 0 picks the null entry, 1 the test script. A
  // code whose entry lies past the table leaves it all zero.
  if (entry < kAreaTableEntries) scripts[entry] = kTestScript;
  area_script_tables_install({scripts, nullptr, functions, 2});
}
}  // namespace area_test

// Collision groups and grid.
int32_t collision_group_move(const CollisionGroupRequest* r) {
  // Twelve numbers whose order the tests compare as a whole: {20, 1, 0, 0, 0, 2, ...} is group 20,
  // one frame, no turn and end mode 2, followed by the two points.
  log("collision_group_move", {double(r->group), double(r->frames), double(r->turn[0]),
                               double(r->turn[1]), double(r->turn[2]), double(r->end_mode),
                               r->from.x, r->from.y, r->from.z, r->to.x, r->to.y, r->to.z});
  return g_doubles.group_move_result;
}

// The colour table: record n's first word is n, so the chosen record shows in the colours.
const uint32_t* area_colour_table_record(uint32_t record) {
  // One buffer serves every record, so a later call changes what an earlier pointer shows.
  static uint32_t words[kAreaColourWords];
  if (record >= kAreaColourRecords) return nullptr;
  words[0] = record;
  return words;
}

// Map triggers.
TriggerNode* trigger_find(TriggerList*, GameObject*, int32_t type) {
  // The answer is the same for any type, so a test that cares about the type must check the logged
  // one.
  log("trigger_find", {double(type)});
  return g_doubles.trigger;
}

// Player.
void pl_physics_reset(GameObject*, int32_t mode) { log("pl_physics_reset", {double(mode)}); }

// Screen filter passes.
void screfc_colour_fill_set(uint8_t, uint8_t, uint8_t, uint8_t, uint8_t) {
  log("screfc_colour_fill_set");
}
void screfc_colour_fill_off() { log("screfc_colour_fill_off"); }
void screfc_pass3_set(uint8_t v) { log("screfc_pass3_set", {double(v)}); }
void screfc_pass3_off() { log("screfc_pass3_off"); }
void screfc_image_pass_set(const Vec4*, float a, float b, float c, float d, uint16_t w1,
                           uint16_t w2, uint8_t w3) {
  log("screfc_image_pass_set", {a, b, c, d, double(w1), double(w2), double(w3)});
}
void screfc_image_pass_off() { log("screfc_image_pass_off"); }
void screfc_shake_stop() { log("screfc_shake_stop"); }

// HUD and banner.
void layout_draw_sprites(uint32_t, int32_t, const LayoutRow*, uint32_t, uint32_t) {}
void puzzle_gauge_clear() {}
void puzzle_gauge_set(int32_t) {}
void puzzle_gauge_draw() {}
void hud_init() {}
void hud_frame_reset() {}
void hud_update(int32_t) {}
void hud_draw(int32_t) {}
void hud_init_from_player(HudRecord*) {}
void overlay_reset() {}
void banner_setup_area() { log("banner_setup_area"); }
void banner_request(int32_t name) { log("banner_request", {double(name)}); }
void banner_frame() { log("banner_frame"); }
int32_t banner_active() { return 0; }
void banner_mark_shown(int32_t) {}
void banner_commit_shown() {}
void banner_clear_shown() {}

// Music.
void bgm_request(uint32_t, int32_t, int32_t) {}
void bgm_request_other(uint32_t, int32_t, int32_t) {}
int32_t bgm_current_channel() { return 0; }
int32_t bgm_other_channel() { return 1; }
uint32_t bgm_channel_flags(int32_t) { return 0; }
void bgm_select_for_area() { log("bgm_select_for_area"); }
void bgm_area_flags(int32_t, uint32_t, int32_t) {}
void bgm_area_flags_clear() {}
void bgm_event_stop() {}
void bgm_event_apply(int32_t) {}
uint32_t snd_area_map_value(uint16_t) { return kNoAreaMapValue; }

// Stage objects.
void sobj5_1e_place(GameObject* o, const void* record) {
  log("sobj5_1e_place",
      {double(reinterpret_cast<uintptr_t>(o)), double(reinterpret_cast<uintptr_t>(record))});
}
void sobj5_a3_drop(GameObject*, uint16_t, uint8_t, uint16_t) {}
void sobj5_14_run(GameObject*) {}
void sobj5_15_run(GameObject*) {}
void sobj5_5f_run(GameObject*) {}
void sobj5_60_run(GameObject*) {}
void sobj5_61_run(GameObject*) {}
void sobj5_e7_run(GameObject*) {}
void sobj6_1b_run(GameObject*) {}
void sobj6_56_run(GameObject*) {}
void sobj6_5c_run(GameObject*) {}
GameObject* sobj6_33_create_for(GameObject*) { return nullptr; }
GameObject* sobj6_50_create_for(GameObject*) { return nullptr; }
