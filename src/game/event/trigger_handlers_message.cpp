// Handlers that talk to the player: messages, the save point, questions, conversations with
// room characters and the weapon check.
#include "class/c_pause.h"
#include "diag/dbg_output.h"
#include "game/area_control/area_script_tables.h"
#include "game/camera/trigger_view.h"
#include "game/event/trigger_handlers.h"
#include "game/flow/item_inventory.h"
#include "game/flow/progress.h"
#include "game/menu/menu_services.h"
#include "game/player/character_block.h"
#include "game/player/character_records.h"
#include "game/record/game_modes.h"
#include "game/record/game_record.h"

using namespace trig;

namespace {
// Opens message lines for map triggers and undoes the pauses, views and flags once they have
// closed. The plain message and the question request the message mode and treat a later call with
// a nonzero step as the closing one. The item message, the talk and the weapon check hold pause
// bits themselves and poll moji_msg_active. Answers to questions and talks become game flags
// through answer_flag. A talk also counts its lines down in the record, and a weapon check waits
// for its object to report back through flags.
constexpr int32_t kModeMessage = 2, kModeSavePoint = 4;
constexpr uint32_t kFlagMessageUp = 3;
constexpr uint32_t kTalkPause = 0x60000000;
constexpr uint32_t kTalkViewPause = 0x1000000;
constexpr uint32_t kEventScene = 0x2800000;  // state word A: a scene holds the player

int32_t open_message(int32_t message) { return moji_msg_open(message, kQuestionWindow, 0, 0); }
int32_t open_bank2(int32_t message) { return moji_msg_open_bank2(message, kQuestionWindow, 0, 0); }

bool gauges_short() { return pl_weapon_gauge_need(&game_player()) != 0; }
}  // namespace

// Parameter 1 limits the message to one character, with -1 admitting everyone. A nonzero step
// marks the closing call, which clears flag 3 again.
int32_t trigger_message(TriggerList* list, TriggerNode* node, TriggerRecord* record) {
  int16_t who = sparam(record, 1);
  if (who != -1 && who != character()) return -1;
  if (node->step != 0) {
    node->step = 0;
    game_flag_clear(kFlagMessageUp);
    one_frame_pause();
    return 1;
  }
  if (!game_request_mode(kModeMessage)) return 0;
  uint32_t high = record->param[0] >> 8, low = record->param[0] & 0xff;
  switch (high) {
    case 0:
      open_message(int32_t(low));
      break;
    case 1: {
      // The line that fits the character: the first two say whether their gauges need filling.
      int32_t c = character();
      int32_t m = c == 2 ? 7 : c == 3 ? 8 : gauges_short() ? 3 : 4;
      open_bank2(m);
      break;
    }
    case 2:
      open_bank2(int32_t(low));
      break;
    default:
      DbgReportOnce("trigger_message", 1);
      break;
  }
  view_start(list, record);
  game_flag_set(kFlagMessageUp);
  return 0;
}

int32_t trigger_question(TriggerList* list, TriggerNode* node, TriggerRecord* record) {
  if (node->step != 0) {
    node->step = 0;
    game_flag_clear(kFlagMessageUp);
    // The frame's pause follows only when the answer named a flag: answer 2 with 300 in parameter
    // 2 sets flag 300.
    if (answer_flag(record)) one_frame_pause();
    return 1;
  }
  if (!game_request_mode(kModeMessage)) return 0;
  uint32_t high = record->param[0] >> 8, low = record->param[0] & 0xff;
  if (high == 0) {
    open_message(int32_t(low));
  } else if (high == 1) {
    open_bank2(int32_t(gauges_short() ? low : low + 1));
  } else {
    DbgReportOnce("trigger_question", 1);
  }
  view_start(list, record);
  game_flag_set(kFlagMessageUp);
  return 0;
}

int32_t trigger_save_point(TriggerList* list, TriggerNode*, TriggerRecord* record) {
  int32_t c = character();
  // The flags that open the upgrade choice of the save-point question.
  bool upgrade = (c == 0 && game_flag_test(256)) || (c == 1 && game_flag_test(278));
  int32_t message;
  if (game_flag_test(496)) {
    message = upgrade ? 37 : 6;
  } else {
    message = upgrade ? 36 : 5;
    game_flag_set(496);
  }
  open_bank2(message);
  view_start(list, record);
  return game_request_mode(kModeSavePoint) ? 1 : 0;
}

int32_t trigger_item_message(TriggerList* list, TriggerNode* node, TriggerRecord* record) {
  // This handler only reads the flag, so the message repeats until something else sets it.
  if (flag_test(sparam(record, 3))) return -1;
  if (node->step == 0) {
    if (item_count(record->param[2] & 0xff, record->param[1]) < 1) return 1;
    if (record->param[0] & 0x8000) return -1;
    open_message(record->param[0]);
    view_start(list, record);
    hold_world();
    return 0;
  }
  if (moji_msg_active()) return 0;
  node->step = 0;
  moji_msg_close(0);
  cam_trigger_view_end(list);
  release_world();
  one_frame_pause();
  return 1;
}

// Uses the same talk-byte handshake as trigger_give_item: 1 asks the character to talk, 2 means it
// is ready, 0 ends it. The byte stays at 2 between lines, so step 1 opens the next one without a
// new handshake.
int32_t trigger_talk(TriggerList* list, TriggerNode* node, TriggerRecord* record) {
  GameObject* npc = node->object.get();
  if (!npc) {
    DbgReportOnce("trigger_talk", 1);
    return 1;
  }
  uint8_t& talk = talk_byte(npc);
  switch (node->step) {
    case 0:
      pause_source_set(kPauseE, kTalkPause);
      state_word_a() |= kTriggerBusy;
      talk = 1;
      static_cast<ActorObject*>(npc)->target = &game_player();
      return 0;
    case 1:
      if (talk != 2) return 0;
      step_to(list, node, 2);
      open_message(record->param[0] & 0xff);
      if (record->view != 0) {
        pause_source_set(kPauseE, kTalkViewPause);
        view_start(list, record);
      }
      return 0;
    default: {
      if (moji_msg_active()) return 0;
      node->step = 0;
      if (answer_flag(record)) one_frame_pause();
      moji_msg_close(0);
      // The count of lines lives in the record, so the next talk starts from what is left.
      int16_t left = int16_t(sparam(record, 5) - 1);
      record->param[5] = uint16_t(left);
      if (left > 0) {
        node->step = 1;
        return 0;
      }
      talk = 0;
      if (record->view != 0) {
        pause_source_clear(kPauseE, kTalkViewPause);
        cam_trigger_view_end(list);
      }
      state_word_a() &= ~kTriggerBusy;
      pause_source_clear(kPauseE, kTalkPause);
      return 1;
    }
  }
}

namespace {
// The weapon kind a weapon-check object's sub byte asks for; -1 for none.
int32_t required_weapon(uint8_t sub) {
  // Sub byte 3 asks for weapon kind 17; 9 and above ask for none.
  static constexpr uint8_t kKinds[9] = {1, 2, 3, 17, 21, 18, 13, 14, 15};
  return sub < 9 ? kKinds[sub] : -1;
}

int32_t weapon_check_end(TriggerList* list, TriggerNode* node) {
  node->step = 0;
  // The full world mask covers both 0x6fd00000, set at the start, and 0x200000, which was let go
  // there.
  pause_source_clear(kPauseE, kWorldBits);
  game_flag_clear(0);
  game_flag_clear(8);
  state_word_a() &= ~kEventScene;
  EventWeaponControl = 0;
  cam_trigger_view_end(list);
  return 1;
}

int32_t weapon_check_refused(TriggerList* list, TriggerNode* node, const TriggerRecord* record) {
  if (moji_msg_active()) return 0;
  game_flag_clear(kFlagMessageUp);
  // Step 0 refuses the trigger while this flag is set, so clearing it lets the player try again.
  flag_clear(sparam(record, 0));
  return weapon_check_end(list, node);
}
}  // namespace

// node->spare carries the verdict of step 0 to the next call: 0 means a refusal line is up, 1
// means the object is being waited for.
int32_t trigger_weapon_check(TriggerList* list, TriggerNode* node, TriggerRecord* record) {
  GameObject* object = node->object.get();
  switch (node->step) {
    case 0: {
      if (flag_test(sparam(record, 0))) return -1;
      pause_source_clear(kPauseE, 0x200000);
      pause_source_set(kPauseE, 0x6fd00000);
      game_flag_set(0);
      state_word_a() |= kEventScene;
      game_flag_set(8);
      EventWeaponControl = 3;
      int32_t required = object ? required_weapon(object->sub) : -1;
      int32_t weapon = pl_block_of(&game_player())->weapon_kind;
      // The wrong character outranks the wrong weapon, so parameter 4's line wins over parameter
      // 2's when both apply. Without an object, or with a sub byte that asks for no weapon, only
      // the character counts.
      int32_t outcome = character() != sparam(record, 1)        ? 2
                        : (required >= 0 && weapon != required) ? 1
                                                                : 0;
      // view_start reads the view from the record, so parameter 5 has to be copied there first.
      record->view = int16_t(record->param[5]);
      if (outcome != 0) {
        node->spare = 0;
        open_message((outcome == 1 ? record->param[2] : record->param[4]) & 0xff);
        game_flag_set(kFlagMessageUp);
      } else {
        node->spare = 1;
      }
      view_start(list, record);
      return 0;
    }
    case 1:
      if (node->spare == 0) return weapon_check_refused(list, node, record);
      // The object signals with flag 1495 and reports success in flag P0.
      if (!game_flag_test(1495)) return 0;
      // Cleared so that the next check waits for a fresh signal.
      game_flag_clear(1495);
      if (flag_test(sparam(record, 0))) return weapon_check_end(list, node);
      node->step = 2;
      node->spare = 0;
      // The object signalled without success, so parameter 3's line opens and step 2 ends the
      // check as a refusal once it is read.
      open_message(record->param[3] & 0xff);
      return 0;
    default:
      return weapon_check_refused(list, node, record);
  }
}
