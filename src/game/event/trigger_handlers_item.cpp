// Handlers that hand out, open and take items: the item-get screen once, pick-ups by key (with
// locks and their puzzles), the companion's pick-up sequence, and giving, using and spending
// held items.
#include "class/c_pause.h"
#include "diag/dbg_output.h"
#include "game/camera/trigger_view.h"
#include "game/event/trigger_handlers.h"
#include "game/flow/item_inventory.h"
#include "game/flow/progress.h"
#include "game/flow/state_words.h"
#include "game/menu/menu_services.h"
#include "game/object/game_object.h"
#include "game/player/character_records.h"
#include "game/puzzle/puzzle_record.h"
#include "game/record/game_modes.h"
#include "game/record/game_record.h"
#include "game/sound/sound_services.h"

using namespace trig;

// Runs the item side of map triggers: pick-ups from stage objects, the item-get screen, and the
// dialogues that give, use or spend a held item. A pick-up is driven by two flags from its record,
// one for the object being open and one, the key, for its contents being taken.
// list->pickup_object keeps the found object between calls and node->step the place in the
// sequence. Giving, using and spending open message lines, mark the item used, and undo the pause
// and busy bit at the end. The tally table is consulted when trigger_pickup completes with an
// item.
const TriggerTallyRow TriggerTallyTable[7] = {
    {1843, 482, 10}, {1844, 484, 10}, {1847, 483, 10}, {1848, 8, 10},
    {1841, 247, 30}, {1842, 261, 30}, {0, 0, 0},
};

// The zero row ends the search, so flag 0 or a negative key finds nothing and gives 0; flag 1841
// gives 30.
int32_t trigger_tally_amount(int32_t flag) {
  for (const TriggerTallyRow* row = TriggerTallyTable; row->flag != 0; ++row)
    if (row->flag == flag) return row->amount;
  return 0;
}

namespace {
constexpr int32_t kModeMessage = 2, kModePuzzle = 10;
constexpr uint32_t kFlagMessageUp = 3;
constexpr uint32_t kPickupPause = 0x2ff00000;
constexpr uint8_t kLockKind = 21, kSealKind = 231;
constexpr uint32_t kCompanionTookItem = 0x20;
constexpr uint16_t kNoFlagKey = 640;

// Pick-up records keep the amount in the low byte of parameter 3. The give, use and spend records
// hold a flag number in that same parameter, so this must not be used on them.
int32_t item_amount(const TriggerRecord* r) { return r->param[3] & 0xff; }

void play_use_sound(int32_t kind) {
  se_request(uint32_t(item_sound_id(kind)), 0, nullptr, 0, 0, 0, 0);
}

void open_item_line(int32_t message, int32_t kind) {
  moji_msg_open_bank2(message, kItemWindow, item_name_text_id(kind), 0);
}

// The lock's puzzle type by its sub byte.
uint8_t lock_puzzle_type(uint8_t sub) {
  switch (sub) {
    case 1:
      return 7;
    case 2:
      return 8;
    case 3:
      return 9;
    default:
      return 3;
  }
}
}  // namespace

// The flag is tested in step 0 only, because the handler sets it itself at the end. The screen is
// begun and first polled in the same call; later calls poll it until the result is nonzero, with
// the world held throughout.
int32_t trigger_item_once(TriggerList*, TriggerNode* node, TriggerRecord* record) {
  int16_t flag = sparam(record, 0);
  if (node->step == 0) {
    if (flag_test(flag)) return -1;
    hold_world();
    item_get_screen_begin();
  }
  if (item_get_screen(character(), record->param[2], item_amount(record)) == 0) return 0;
  node->step = 0;
  flag_set(flag);
  // An item bound to its object with no flag to remember it is taken once: the object goes with
  // it, so that it is not offered again in this visit.
  if (uint16_t(flag) == kNoFlagKey && node->object_bound)
    if (GameObject* o = node->object.get()) o->routine = kRoutineEnd;
  release_world();
  return 1;
}

namespace {
// The first call finds the object and goes on to choose how it opens.
int32_t pickup_begin(TriggerList* list, TriggerNode* node, TriggerRecord* record) {
  // Reads the object back from the list, where step 0 of trigger_pickup stored it, because this
  // also runs from step 1 on a later call.
  int16_t open_flag = sparam(record, 1);
  GameObject* object = list->pickup_object.get();
  if (!object) {
    DbgReportOnce("trigger_pickup", 1);
    node->step = 0;
    return 1;
  }
  if (object->kind == kLockKind) {
    // A nonzero parameter 5 puts a puzzle in front of the lock; sub byte 2, for example, selects
    // puzzle type 8. The open flag is handed over in the puzzle record instead of being set here,
    // since step 2 reads it to learn whether the lock opened. With parameter 5 at zero the lock
    // opens at once.
    uint16_t puzzle = record->param[5];
    if (puzzle != 0) {
      PuzzleRecord& p = puzzle_record();
      p.type = lock_puzzle_type(object->sub);
      p.parameter = uint8_t(puzzle);
      p.flag = uint16_t(open_flag);
      // A refused puzzle ends the trigger before the pause and busy bit are set, so there is
      // nothing to release.
      if (!game_request_mode(kModePuzzle)) {
        node->step = 0;
        return 1;
      }
    } else {
      flag_set(open_flag);
    }
    step_to(list, node, 2);
  } else if (object->kind == kSealKind) {
    if (character() == 2) {
      step_to(list, node, 2);
      flag_set(open_flag);
    } else if (game_request_mode(kModeMessage)) {
      // Step 11 has no case of its own in trigger_pickup, so the call after the message lands in
      // the default branch. Character 2 opens the seal without being shown this line.
      step_to(list, node, 11);
      game_flag_set(kFlagMessageUp);
      moji_msg_open_bank2(21, kQuestionWindow, 0, 0);
      return 0;
    }
  } else {
    step_to(list, node, 2);
    flag_set(open_flag);
  }
  // 0x40000000 and 0x2ff00000 together make up the world hold. The first is left free while the
  // object opens, and release_world later clears both.
  pause_source_clear(kPauseE, 0x40000000);
  pause_source_set(kPauseE, kPickupPause);
  state_word_a() |= kTriggerBusy;
  return 0;
}

int32_t pickup_done(TriggerNode* node) {
  node->step = 0;
  release_world();
  return 1;
}
}  // namespace

// Step 2 runs the object until the key flag is set, step 3 polls the item screen, and step 4 runs
// the object until the open flag is clear again. A key flag already set refuses the trigger in
// step 0, so a taken item is not offered twice.
int32_t trigger_pickup(TriggerList* list, TriggerNode* node, TriggerRecord* record) {
  int16_t key = sparam(record, 0), open_flag = sparam(record, 1), item = sparam(record, 2);
  GameObject* object = list->pickup_object.get();
  switch (node->step) {
    case 0:
      if (flag_test(key)) return -1;
      object = pickup_object_find(list, uint16_t(key));
      list->pickup_object = object;
      if (!object) return -1;
      return pickup_begin(list, node, record);
    case 1:
      return pickup_begin(list, node, record);
    case 2:
      // An open flag still clear here means the lock was not opened. The trigger ends with the key
      // flag untouched, so the player can try again.
      if (!flag_test(open_flag)) return pickup_done(node);
      pickup_object_step(object);
      if (!flag_test(key)) return 0;
      // A negative item number means there is nothing to show on the item screen, and the pick-up
      // ends as soon as the key flag is set.
      if (item >= 0) {
        step_to(list, node, 3);
        item_get_screen_begin();
        return 0;
      }
      pickup_done(node);
      one_frame_pause();
      return 1;
    case 3:
      switch (item_get_screen(character(), item, item_amount(record))) {
        case 0:
          return 0;
        case 1:
          pickup_done(node);
          // Key 1843 adds 10; a key outside the table gives 0 and adds nothing.
          if (int32_t amount = trigger_tally_amount(key)) pl_tally_add(&game_player(), amount);
          one_frame_pause();
          return 1;
        case -1:
          // Not taken: the object closes again and waits for the next visit.
          step_to(list, node, 4);
          // Without this the next visit would be refused by the key test in step 0.
          flag_clear(key);
          return 0;
        default:
          return 0;
      }
    case 4:
      pickup_object_step(object);
      if (flag_test(open_flag)) return 0;
      return pickup_done(node);
    default:
      // The seal's refusal message has closed.
      node->step = 0;
      game_flag_clear(kFlagMessageUp);
      return 1;
  }
}

// Steps are written straight to node->step, not through step_to, because the companion's pick-up
// calls this directly and the step the runner adds does not come into play.
int32_t trigger_pickup_sequence(TriggerList* list, TriggerNode* node, TriggerRecord* record) {
  int16_t key = sparam(record, 0), open_flag = sparam(record, 1), item = sparam(record, 2);
  GameObject* object = list->pickup_object.get();
  switch (node->step) {
    case 0:
      if (flag_test(key)) return -1;
      object = pickup_object_find(list, uint16_t(key));
      list->pickup_object = object;
      if (!object) return -1;
      node->step = 1;
      return 0;
    case 1:
      node->step = 2;
      flag_set(open_flag);
      return 0;
    case 2:
      if (state_word_b() & kPausePlayerUpdate) return 0;
      pickup_object_step(object);
      if (!flag_test(key)) return 0;
      if (item >= 0) {
        node->step = 3;
        item_get_screen_begin();
        return 0;
      }
      node->step = 0;
      return 1;
    case 3:
      // While the companion's bit is clear, each call clears both flags and stays on this step.
      // Once it is set, both flags are set again and the world is held for the item screen that
      // step 2 began.
      if (game_record().companion_link & kCompanionTookItem) {
        pause_source_set(kPauseE, kWorldBits);
        flag_set(key);
        flag_set(open_flag);
        node->step = 4;
      } else {
        flag_clear(key);
        flag_clear(open_flag);
      }
      return 0;
    case 4:
      switch (item_get_screen(character(), item, item_amount(record))) {
        case 1:
          node->step = 0;
          pause_source_clear(kPauseE, kWorldBits);
          return 1;
        case -1:
        case 2:
          // Step 6 lets the world go and returns 2, which keeps these outcomes apart from the 1 of
          // a completed pick-up.
          node->step = 6;
          return 0;
        default:
          return 0;
      }
    case 5:
      pickup_object_step(object);
      if (flag_test(open_flag)) return 0;
      node->step = 0;
      pause_source_clear(kPauseE, kWorldBits);
      return 1;
    case 6:
      pause_source_clear(kPauseE, kWorldBits);
      return 2;
    default:
      return 0;
  }
}

namespace {
constexpr uint32_t kTalkPause = 0x60000000;

// Drops 0x60000000 and the busy bit, which is what step 0 of trigger_give_item holds, and not the
// whole world hold.
int32_t give_end(TriggerList* list) {
  cam_trigger_view_end(list);
  state_word_a() &= ~kTriggerBusy;
  pause_source_clear(kPauseE, kTalkPause);
  return 1;
}
}  // namespace

// The talk byte is a handshake with the room character: this handler writes 1, waits until it has
// become 2, and writes 0 on either ending. Answer 1 to the item's line marks the item used and
// opens the record's own message; another answer ends the talk with the record's flag left as it
// was.
int32_t trigger_give_item(TriggerList* list, TriggerNode* node, TriggerRecord* record) {
  GameObject* npc = node->object.get();
  if (!npc) {
    DbgReportOnce("trigger_give_item", 1);
    return 1;
  }
  uint8_t& talk = talk_byte(npc);
  int32_t kind = record->param[1], owner = record->param[2] & 0xff;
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
      moji_msg_close(0);
      open_item_line(23, kind);
      return 0;
    case 2: {
      int32_t answer = moji_msg_choice_now();
      if (answer == kChoiceNone) return 0;
      moji_msg_close(0);
      if (answer == 1) {
        node->step = 3;
        moji_msg_open(record->param[0] & 0xff, kQuestionWindow, 0, 0);
        item_mark_used(owner, kind);
        play_use_sound(kind);
        return 0;
      }
      node->step = 0;
      talk = 0;
      return give_end(list);
    }
    default:
      if (moji_msg_active()) return 0;
      node->step = 0;
      moji_msg_close(0);
      talk = 0;
      flag_set(sparam(record, 3));
      return give_end(list);
  }
}

namespace {
// Undoes the view and the hold that use_question set up, so it must follow on each path that got
// past the question.
int32_t use_end(TriggerList* list) {
  cam_trigger_view_end(list);
  release_world();
  return 1;
}

// The first step of using and spending: with an item of the kind held, the question opens in the
// trigger's view and the world holds (0); without one the trigger is done (1).
int32_t use_question(TriggerList* list, TriggerRecord* record, int32_t owner, int32_t kind) {
  // Leaves before anything is opened or held, so the callers can pass the 1 on without use_end.
  if (item_count(owner, kind) < 1) return 1;
  moji_msg_open(record->param[0], kQuestionWindow, 0, 0);
  view_start(list, record);
  hold_world();
  return 0;
}

// The last step: once the item's line is read, the trigger's flag is set and the step starts over.
bool use_line_read(TriggerNode* node, TriggerRecord* record) {
  if (moji_msg_active()) return false;
  node->step = 0;
  moji_msg_close(0);
  flag_set(sparam(record, 3));
  return true;
}
}  // namespace

int32_t trigger_use_item(TriggerList* list, TriggerNode* node, TriggerRecord* record) {
  if (flag_test(sparam(record, 3))) return 1;
  int32_t kind = record->param[1], owner = record->param[2] & 0xff;
  switch (node->step) {
    case 0:
      return use_question(list, record, owner, kind);
    case 1:
      if (moji_msg_active()) return 0;
      node->step = 2;
      moji_msg_close(0);
      open_item_line(12, kind);
      return 0;
    case 2: {
      int32_t answer = moji_msg_choice_now();
      if (answer == kChoiceNone) return 0;
      moji_msg_close(0);
      if (answer == 1) {
        node->step = 3;
        open_item_line(14, kind);
        item_mark_used(owner, kind);
        play_use_sound(kind);
        return 0;
      }
      node->step = 0;
      return use_end(list);
    }
    default:
      return use_line_read(node, record) ? use_end(list) : 0;
  }
}

// Works like trigger_use_item without the choice: closing the first message is enough to mark the
// item used. An already set flag returns -1 here, where trigger_use_item returns 1.
int32_t trigger_spend_item(TriggerList* list, TriggerNode* node, TriggerRecord* record) {
  if (flag_test(sparam(record, 3))) return -1;
  int32_t kind = record->param[1], owner = record->param[2] & 0xff;
  switch (node->step) {
    case 0:
      return use_question(list, record, owner, kind);
    case 1:
      if (moji_msg_active()) return 0;
      node->step = 2;
      moji_msg_close(0);
      open_item_line(14, kind);
      item_mark_used(owner, kind);
      play_use_sound(kind);
      return 0;
    default:
      if (!use_line_read(node, record)) return 0;
      use_end(list);
      one_frame_pause();
      return 1;
  }
}
