// Handlers that hand the game to another part of it: events, area changes, puzzles, modes,
// the push, the warp, area hooks and one-off flags.
#include "class/c_pause.h"
#include "diag/dbg_output.h"
#include "emu/memory/console_memory.h"
#include "game/area_control/area_script_tables.h"
#include "game/event/event_player.h"
#include "game/event/trigger_handlers.h"
#include "game/flow/fade.h"
#include "game/flow/progress.h"
#include "game/menu/menu_services.h"
#include "game/object/object_manager.h"
#include "game/player/player_object.h"
#include "game/player/player_services.h"
#include "game/player/weapon_part.h"
#include "game/puzzle/puzzle_record.h"
#include "game/record/game_modes.h"
#include "game/record/game_record.h"
#include "game/stage/area_state.h"

using namespace trig;

namespace {
// Hands control from a map trigger to another part of the game by writing a destination or request
// into shared state, then asking for a mode or raising a bit in state word A. Parameters are
// stored before the mode is requested; a refused request returns 0 so that a later call asks
// again, while 1 means the trigger is done. The push, the area hook and the one-off flag need a
// single call. The warp spans several, with its place kept in node->step and the screen fade as
// its clock.
constexpr int32_t kModeMessage = 2, kModeLeaveArea = 7, kModePuzzle = 10, kModeSwitch = 13,
                  kModeCompanion = 14;
constexpr uint32_t kAreaChangeBit = 0x1000000;
constexpr uint32_t kWarpPauseKeep = 0x100fffff;

// The low byte of parameter 0 becomes the event's letter, and kind 0 or 1 is what separates the
// two event handlers. The trigger is done at once, without waiting for the event.
int32_t event_request(const TriggerRecord* record, uint8_t kind) {
  state_word_a() |= kEventRequest;
  event_set_kind(kind);
  event_set_letter(uint8_t(record->param[0]));
  return 1;
}

// Refused while another mode runs: the handler keeps running and asks again next frame.
int32_t mode_or_wait(int32_t mode) { return game_request_mode(mode) ? 1 : 0; }
}  // namespace

int32_t trigger_event_e(TriggerList*, TriggerNode*, TriggerRecord* record) {
  return event_request(record, 0);
}

int32_t trigger_event_t(TriggerList*, TriggerNode*, TriggerRecord* record) {
  return event_request(record, 1);
}

// The 0xb00 test looks at the area being left, not at the destination: 0xb12 sets the white-fade
// bit, 0x05a does not. The state bit is raised only once the mode is accepted; a refused call
// writes the same destination again next time.
int32_t trigger_area_change(TriggerList*, TriggerNode*, TriggerRecord* record) {
  g_AreaState.next_area = record->param[0];
  g_AreaState.next_door = uint8_t(record->param[1]);
  if ((g_AreaState.area & 0xf00) == 0xb00) game_record().flag_word |= kFlagFadeWhite;
  if (!game_request_mode(kModeLeaveArea)) return 0;
  state_word_a() |= kAreaChangeBit;
  return 1;
}

// Step 0 sets up once, and the step the runner adds keeps later calls out of it. The hold lasts
// through the banner and through refused requests, and is dropped only when the mode is accepted.
int32_t trigger_area_change_white(TriggerList*, TriggerNode* node, TriggerRecord* record) {
  if (node->step == 0) {
    pause_source_set(kPauseE, kWorldBits);
    g_AreaState.next_area = record->param[0];
    g_AreaState.next_door = uint8_t(record->param[1]);
    banner_mark_shown(record->param[0] & 0xff);
  }
  if (banner_active()) return 0;
  game_record().flag_word |= kFlagFadeWhite;
  if (!game_request_mode(kModeLeaveArea)) return 0;
  state_word_a() |= kAreaChangeBit;
  pause_source_clear(kPauseE, kWorldBits);
  return 1;
}

int32_t trigger_puzzle(TriggerList* list, TriggerNode*, TriggerRecord* record) {
  puzzle_record().type = uint8_t(record->param[0]);
  view_start(list, record);
  return mode_or_wait(kModePuzzle);
}

int32_t trigger_character_switch(TriggerList*, TriggerNode*, TriggerRecord*) {
  return mode_or_wait(kModeSwitch);
}

int32_t trigger_companion_scene(TriggerList*, TriggerNode*, TriggerRecord* record) {
  g_AreaState.door = uint8_t(record->param[0]);
  return mode_or_wait(kModeCompanion);
}

int32_t trigger_flag_once(TriggerList*, TriggerNode*, TriggerRecord* record) {
  int16_t flag = sparam(record, 0);
  if (!flag_test(flag)) flag_set(flag);
  return 1;
}

int32_t trigger_push(TriggerList*, TriggerNode* node, TriggerRecord* record) {
  if (sb02_hold_test()) return -1;
  const TriggerCondition* c = node->condition.get();
  if (!c) {
    DbgReportOnce("trigger_push", 1);
    return 1;
  }
  // The push is measured from the mean of the four corners: x values 0, 100, 100, 0 give 50.
  float x = (c->corners[0][0] + c->corners[1][0] + c->corners[2][0] + c->corners[3][0]) * 0.25f;
  float z = (c->corners[0][1] + c->corners[1][1] + c->corners[2][1] + c->corners[3][1]) * 0.25f;
  pl_knockback_start(&game_player(), x, z, c->angle, float(sparam(record, 0)));
  return 1;
}

int32_t trigger_area_callback(TriggerList*, TriggerNode*, TriggerRecord* record) {
  int16_t index = sparam(record, 0);
  if (index < 0 || uint32_t(index) >= kAreaExitHooks) {
    DbgReportOnce("trigger_area_callback", 1);
    return 1;
  }
  // An area without a hook table, or an entry that yields no function, ends the trigger without a
  // report.
  if (!g_AreaState.exit_hooks) return 1;
  const auto* table = emu::to_ptr<const AreaExitHookTable>(g_AreaState.exit_hooks);
  if (AreaFunction hook = area_function(table->hooks[index])) hook();
  return 1;
}

namespace {
// Area 0x05A keeps a stage object in step with flag 9 across the warp.
void warp_area_fixups() {
  if (g_AreaState.area != 0x05a) return;
  GameObject* o = obj_find(6, 181, 0xfe);
  if (!o) return;
  // Bit 2 of the object's flags and flag 10 both take the state of flag 9, so the two agree after
  // the warp.
  if (game_flag_test(9)) {
    o->flags |= 2;
    game_flag_set(10);
  } else {
    o->flags &= ~uint16_t(2);
    game_flag_clear(10);
  }
}

// Fades out, moves the player under the black screen, then fades in and waits. Step 0 falls into
// step 1, so the move can happen on the very first call if no fade frames are left; step_to covers
// that case.
int32_t warp_step(TriggerList* list, TriggerNode* node, const TriggerRecord* record) {
  CharacterObject& player = game_player();
  switch (node->step) {
    case 0:
      // The first mask is 0x0b000000 written as a complement. Both exits clear 0xeff00000, which
      // covers all of the 0xe4f00000 held here.
      pause_source_clear(kPauseE, ~0xf4ffffffu);
      pause_source_set(kPauseE, 0xe4f00000);
      fade_out(40, 0, 0, 0, -1);
      if (character() == 1) pl_weapon_part_signal(&player);
      player.countdown = 180;
      [[fallthrough]];
    case 1:
      if (fade_frames_left()) return 0;
      step_to(list, node, 2);
      warp_area_fixups();
      // Parameter 0 equal to 2 keeps the player's position and angle. Otherwise the coordinates
      // are signed counts of ten units: -125 becomes -1250.
      if (record->param[0] != 2) {
        player.position.x = float(sparam(record, 2)) * 10.0f;
        player.position.y = float(sparam(record, 3)) * 10.0f;
        player.position.z = float(sparam(record, 4)) * 10.0f;
        player.angles.y = int16_t(record->param[5]);
      }
      pl_physics_reset(&player, 1);
      return 0;
    case 2:
      step_to(list, node, 3);
      if (record->param[0] == 1) {
        // The screen stays black: whoever warped the player fades it in.
        node->step = 0;
        pause_source_clear(kPauseE, ~kWarpPauseKeep);
        player.countdown = 0;
        return 1;
      }
      fade_in(40, 0, 0, 0, -1);
      return 0;
    case 3:
      if (fade_frames_left()) return 0;
      node->step = 0;
      player.countdown = 0;
      pause_source_clear(kPauseE, ~kWarpPauseKeep);
      return 1;
    default:
      return 0;
  }
}
}  // namespace

int32_t trigger_warp(TriggerList* list, TriggerNode* node, TriggerRecord* record) {
  int32_t result = warp_step(list, node, record);
  // Asked for on each call that leaves the warp running, not on the one that finishes it.
  if (result == 0 && character() == 1) pl_weapon_resync_request(&game_player());
  return result;
}
