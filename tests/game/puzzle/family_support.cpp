/*
 * Runs a puzzle handler frame by frame in a freshly built game world and records the sound effects
 * it asks for. A test calls fresh first, then steps with frame, run_idle or idle_while; all of
 * them work on the one global puzzle record.
 */
#include "family_support.h"

#include <algorithm>

#include "class/c_pad.h"
#include "class/c_prim_list.h"
#include "class/c_system.h"
#include "emu/memory/console_memory.h"
#include "game/flow/fade.h"
#include "game/flow/progress.h"
#include "game/record/game_record.h"
#include "game/sound/sound_services.h"
#include "game/stage/area_state.h"

// The sound manager's effect requests, recorded in place of its stand-ins.
void se_request(uint32_t id, int32_t, const void*, uint32_t, int32_t, uint8_t, int32_t) {
  family::sounds().push_back(id);
}
void se_stop(uint32_t, int32_t) {}
void se_stop_voices(int32_t, int32_t) {}
void se_pause_control(int32_t) {}
void se_track_mark_item(int32_t) {}

namespace family {
std::vector<uint32_t>& sounds() {
  // Built on first use, so a sound request can come at any time.
  static std::vector<uint32_t> s;
  return s;
}

int count_of(uint32_t id) { return int(std::count(sounds().begin(), sounds().end(), id)); }

PuzzleRecord& fresh(uint8_t type, uint8_t parameter, uint16_t flag) {
  // Comes first, as it would wipe whatever the later steps place in console memory.
  emu::mem_clear_all();
  g_System = SystemObject{};
  g_Pad = PadSystem{};
  g_AreaState = AreaState{};
  sys_static_blocks_init();
  sys_arena_select();
  ot_begin_frame(0);
  prim_lists_init();
  progress_init();
  game_record_init();
  fade_init();
  sounds().clear();
  PuzzleRecord& r = puzzle_record();
  r = PuzzleRecord{};
  r.step = 3;
  r.type = type;
  r.parameter = parameter;
  r.flag = flag;
  return r;
}

void set_pad(const Pad& pad) {
  PadInput& v = g_Pad.views[0];
  v.game_repeat = pad.cursor;
  v.game_pressed = pad.buttons;
  v.buttons = pad.held;
  v.pressed = pad.pressed;
  v.released = pad.released;
}

int32_t frame(Handler handler, const Pad& pad) {
  set_pad(pad);
  // Each frame's packets come from a fresh arena, as the system frame hands them out.
  sys_arena_select();
  ot_begin_frame(0);
  for (PrimList& l : g_PrimLists) prim_list_clear(&l);
  const int32_t result = handler(&puzzle_record());
  // After the handler, so a fade it starts is stepped in the same frame.
  fade_draw();
  return result;
}

int32_t run_idle(Handler handler, int limit) {
  for (int i = 0; i < limit; ++i)
    if (const int32_t r = frame(handler)) return r;
  // Reached when the limit runs out with the handler still returning 0.
  return 0;
}

void idle_while(Handler handler, const std::function<bool()>& busy, int limit) {
  // Asks busy before each frame, so none runs if it is already false; the handler's result is
  // ignored.
  for (int i = 0; i < limit && busy(); ++i) frame(handler);
}
}  // namespace family
