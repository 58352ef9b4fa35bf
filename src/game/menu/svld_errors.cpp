// The seven error handlers of the save and load screens, by error index. Each ends by going back
// to the slot list (the boot: its question), by restarting the card check, or by handing over to
// another handler.
#include "game/menu/mc_layer.h"
#include "game/menu/menu_services.h"
#include "game/menu/save_build.h"
#include "game/menu/save_card.h"
#include "game/menu/save_load.h"
#include "game/menu/svld_internal.h"
#include "game/menu/svld_screen.h"

namespace {

constexpr int32_t kMsgBootQuestion = 100;

using svld::counting;
using svld::port;
using svld::rec;
using svld::running;
using svld::scr;
// The boot shares these handlers but has its own messages and its own place to return to.
bool boot() { return rec().variant == kSvldBoot; }
uint8_t& step() { return rec().error_step; }
int32_t by_port(int32_t port0, int32_t port1) { return port() == 0 ? port0 : port1; }
bool any_status(int32_t status) {
  return mc_card_status(0) == status || mc_card_status(1) == status;
}

// The card check again from its start.
void restart() {
  // With the error mode off, the next frame runs the sub-state routine again instead of a handler.
  rec().error_mode = 0;
  scr().sub_state = 0;
  rec().sub_step = 0;
}

// The boot returns to its question step and must reopen the question itself, as the handler's
// message has replaced it. The other variants re-enter the card check at its waiting step.
void back() {
  SaveLoadRecord& s = rec();
  s.error_mode = 0;
  scr().sub_state = 0;
  if (boot()) {
    s.sub_step = kSvldBootQuestion;
    svld_open(kMsgBootQuestion);
  } else {
    s.sub_step = kSvldCheckWait;
  }
}

// A card status of 1 restarts the card check; else, after the countdown, back to the list.
void restart_or_back() {
  // Status 1 on either port counts, not just on the record's port; svld_card_watch sets it for a
  // probe result of -1 or -2.
  if (any_status(1)) {
    restart();
  } else if (!counting()) {
    back();
  }
}

// The error mode stays on, so svld_run_error calls the new handler from its step 0 on the next
// frame.
void hand_over(int16_t index) {
  rec().error_index = index;
  step() = 0;
}

// Step 0 lets an earlier message finish its countdown and opens this one; step 1 holds it until a
// card change or the end of the new countdown. damaged, no_space and pulled follow the same
// two-step pattern.
void no_card() {
  if (step() == 0) {
    if (counting()) return;
    rec().operation_kind = 0;
    const uint8_t* bits = scr().check_bits;
    if (boot() && (bits[0] & kCheckNoCard) && (bits[1] & kCheckNoCard))
      svld_open(1);
    else
      svld_open(by_port(33, 34));
    step() = 1;
    return;
  }
  restart_or_back();
}

enum Create : uint8_t {
  kCrStart,
  kCrInfo,
  kCrWait,
  kCrPrepare,
  kCrInfo2,
  kCrChdir,
  kCrMkdir,
  kCrFile,
  kCrDone
};

enum Unformatted : uint8_t { kUfStart, kUfAsk, kUfAnswer, kUfInfo, kUfFormat, kUfDone };

// Asks whether to format the card, formats it on answer 1 and then passes to the create handler
// for the save file. While the question is pending, each frame looks at the card status first, so
// an answer is not applied to a card whose status has changed.
void unformatted() {
  SaveLoadRecord& s = rec();
  switch (step()) {
    case kUfStart:
      if (counting()) return;
      s.operation_kind = 0;
      svld_close_message();
      step() = kUfAsk;
      return;
    case kUfAsk:
      if (mc_card_status(port()) != 0) return restart();
      if (counting()) return;
      svld_open(by_port(10, 11), 1);
      step() = kUfAnswer;
      return;
    case kUfAnswer: {
      if (mc_card_status(port()) != 0) return restart();
      const int32_t answer = svld_choice();
      if (answer == 1) {
        // Kind 1 marks a format in progress: it holds back svld_card_changed and selects message
        // 73 in pulled.
        s.operation_kind = 1;
        svld_open(by_port(12, 13));
        step() = kUfInfo;
      } else if (answer == 2 || answer == kChoiceCancelled) {
        // Answer 0 means none yet and leaves the question open. Declining at boot does the work of
        // back() but shows message 7 in place of the boot question.
        if (boot()) {
          svld_open(7);
          s.error_mode = 0;
          scr().sub_state = 0;
          s.sub_step = kSvldBootQuestion;
        } else {
          back();
        }
      }
      return;
    }
    case kUfInfo:
      // running() is called again each frame until it stops returning true; the format is then
      // called for in the same frame through the fallthrough.
      if (running(kMcOpGetInfo)) return;
      step() = kUfFormat;
      [[fallthrough]];
    case kUfFormat:
      if (running(kMcOpFormat)) return;
      if (mc_result(port()) >= 0) {
        svld_open(14);
        s.operation_kind = 0;
      } else {
        svld_open(73);
      }
      step() = kUfDone;
      return;
    default:
      if (counting()) return;
      s.operation_kind = 2;
      svld_open(by_port(4, 5));
      mc_set_path(port(), kSavePath);
      // hand_over would reset the step to 0, so index and step are set by hand to enter the create
      // handler past its opening checks.
      s.error_index = kSaveErrNoFile;
      step() = kCrInfo2;  // the create handler's card information
      return;
  }
}

// Makes the save file: checks card and space, enters the save directory, making it if needed, runs
// save_file_create over several frames and then copies the new data into the record. Index 3 and 4
// both lead here.
void create() {
  SaveLoadRecord& s = rec();
  switch (step()) {
    case kCrStart:
      s.operation_kind = 0;
      step() = kCrInfo;
      [[fallthrough]];
    case kCrInfo:
      if (running(kMcOpGetInfo)) return;
      if (mc_result(port()) <= -5) return hand_over(kSaveErrNoCard);
      // 379 free units are enough, 378 hand over to the no-space handler.
      if (mc_free_units(port()) < kSvldFreeUnitsNeeded) return hand_over(kSaveErrNoSpace);
      step() = kCrWait;
      return;
    case kCrWait:
      if (counting()) return;
      svld_close_message();
      step() = kCrPrepare;
      return;
    case kCrPrepare:
      if (mc_card_status(port()) != 0) return restart();
      svld_close_message();
      mc_set_path(port(), kSavePath);
      s.operation_kind = 2;
      step() = kCrInfo2;
      [[fallthrough]];
    case kCrInfo2:
      if (running(kMcOpGetInfo)) return;
      // Space is measured again because this step is also the entry after a format, which skips
      // the first check. An unformatted card is not judged by its free units.
      if (mc_formatted(port()) && mc_free_units(port()) < kSvldFreeUnitsNeeded)
        return hand_over(kSaveErrNoSpace);
      step() = kCrChdir;
      [[fallthrough]];
    case kCrChdir:
      if (running(kMcOpChdir)) return;
      // Result -4 leads to the making of the directory; kCrMkdir then comes back to this step to
      // enter it.
      if (mc_result(port()) == -4) {
        step() = kCrMkdir;
        return;
      }
      step() = kCrFile;
      return;
    case kCrMkdir:
      if (running(kMcOpMkdir)) return;
      step() = kCrChdir;
      return;
    case kCrFile: {
      // The sequence reports its failure through the error mode: it runs with the mode off, and
      // one it sets hands over to the new handler.
      s.error_mode = 0;
      const int32_t done = save_file_create();
      // The new error's index and cleared step are already in the record, so return before the
      // mode is touched.
      if (s.error_mode) return;
      // The mode goes back on even while the sequence is unfinished; otherwise the next frame
      // would run the sub-state routine and not this step.
      s.error_mode = 1;
      if (!done) return;
      svld_close_message();
      save_profile_merge();
      s.directories[port() & 1] = save_buffers().directory;
      s.block_copy = save_buffers().block;
      save_profile_apply();
      s.operation_kind = 0;
      scr().saved = 1;
      step() = kCrDone;
      return;
    }
    default:
      if (counting()) return;
      s.error_mode = 0;
      // The profile variant runs its first sub-state again, while the others go on to sub-state 1.
      // The countdown above keeps this from happening while a message is still held.
      switch (s.variant) {
        case kSvldBoot:
          scr().sub_state = 1;
          s.sub_step = 0;
          break;
        case kSvldProfile:
          scr().sub_state = 0;
          s.sub_step = 0;
          break;
        default:
          mc_set_path(port(), kSavePath);
          scr().sub_state = 1;
          s.sub_step = 0;
          break;
      }
      return;
  }
}

void damaged() {
  if (step() == 0) {
    if (counting()) return;
    rec().operation_kind = 0;
    svld_open(38);
    step() = 1;
    return;
  }
  if (!counting()) back();
}

void no_space() {
  if (step() == 0) {
    if (counting()) return;
    rec().operation_kind = 0;
    if (boot()) {
      const uint8_t* bits = scr().check_bits;
      // Message 23 needs the no-room bit on both ports; with one port full the message names the
      // record's port through 19 or 20.
      svld_open((bits[0] & kCheckNoRoom) && (bits[1] & kCheckNoRoom) ? 23 : by_port(19, 20));
    } else {
      svld_open(by_port(53, 54));
    }
    step() = 1;
    return;
  }
  restart_or_back();
}

void pulled() {
  if (step() == 0) {
    if (counting()) return;
    // Indexed by the operation that was under way: 1, the format, gives 73 and 2, the file
    // creation, gives 74. Kind 0 opens nothing, so no countdown starts and the next frame goes
    // back. The kind must be read before it is cleared below.
    static constexpr int32_t kByKind[] = {0, 73, 74, 44, 52};
    const int16_t kind = rec().operation_kind;
    if (kind >= 1 && kind <= 4) svld_open(kByKind[kind]);
    rec().operation_kind = 0;
    step() = 1;
    return;
  }
  if (!counting()) back();
}

// A card error between -10 and -7 sets the error mode without a handler of its own: it is shown
// as no card.
using Handler = void (*)();
constexpr Handler kHandlers[] = {no_card, no_card, unformatted, create,
                                 create,  damaged, no_space,    pulled};

}  // namespace

void svld_run_error() {
  const int16_t index = rec().error_index;
  // An index outside 1 to 7, such as -1 or 8, uses entry 0 and so stays inside the table.
  kHandlers[index >= 1 && index <= 7 ? index : 0]();
}
