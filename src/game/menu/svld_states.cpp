// The sub-state routines of the four screen variants: the card checks, the boot load, the slot
// lists and what a chosen slot does.
#include <cstring>

#include "game/menu/hud.h"
#include "game/menu/mc_layer.h"
#include "game/menu/menu_services.h"
#include "game/menu/save_build.h"
#include "game/menu/save_card.h"
#include "game/menu/save_load.h"
#include "game/menu/svld_internal.h"
#include "game/menu/svld_screen.h"

namespace {

constexpr uint32_t kConfirm = 0x1, kCancel = 0x2, kLeft = 0x10, kRight = 0x20;
constexpr uint16_t kSaveCountMax = 999;

enum Msg : int32_t {
  kMsgLoadPrompt = 39,
  kMsgLoadQuestion = 40,
  kMsgLoaded = 43,
  kMsgSavePrompt = 47,
  kMsgSaveEmpty = 48,
  kMsgSaved = 51,
  kMsgSaveOver = 55,
};

using svld::counting;
using svld::port;
using svld::rec;
using svld::running;
using svld::scr;

void next(uint8_t step) { rec().sub_step = step; }
// The routines keep all their progress in these two fields, so each call does a little and
// returns. A change of sub-state must also set the step, because every routine numbers its steps
// for itself.
void go(uint8_t sub_state, uint8_t step) {
  scr().sub_state = sub_state;
  rec().sub_step = step;
}

// A card sequence polled to its end: true on the call it finishes without an error.
bool sequence_ok(int32_t (*seq)()) { return seq() == 1 && !rec().error_mode; }

// A part read damaged, in "SAVE" and in the previous save: the sequence ended with index 5.
bool ended_damaged() { return rec().error_mode && rec().error_index == kSaveErrDamaged; }

// Both fields go together: header_read() and directory_read() end with !error_mode, so a mode left
// over from a damaged part would keep them false after the part has been replaced.
void clear_error() {
  rec().error_mode = 0;
  rec().error_index = 0;
}

// The header, once read: a damaged one gives way to a new header, so that the file's slots stay
// reachable and a save can be made. False while it runs or after another error.
bool header_read() {
  if (save_read_header() != 1) return false;
  if (ended_damaged()) {
    clear_error();
    save_header_fresh();
  }
  return !rec().error_mode;
}

// The directory, once read: without a whole one no slot can be offered, so the file is taken as
// none and the create handler keeps it aside and makes a new one (the load screen closes).
bool directory_read() {
  if (save_read_directory() != 1) return false;
  if (ended_damaged()) svld_set_error(kSaveErrNoFile);
  return !rec().error_mode;
}

// One card operation followed by the judging routine; true once it went through.
bool card_op(int32_t op) {
  // Callers poll this, so false means either still running or failed; the step simply stays where
  // it is in both cases.
  if (running(op)) return false;
  return save_io_check() == 0;
}

// The listing continued, judged as a listing is.
bool listed_more() {
  if (mc_op_list_more(port(), 0) == 1) return false;
  return save_io_check() == 0;
}

bool save_listed() { return mc_dir_find(port(), kSaveFileName) >= 0; }

// A listing gives 32 entries at a time: one that filled its table is continued until "SAVE" is
// found or the folder's entries end.
bool listing_full() { return g_McState.ports[port() & 1].entry_count >= int32_t(kMcEntries); }

// Gives exactly one of the two bits. Free space equal to kSvldFreeUnitsNeeded already counts as
// room.
uint8_t room_bit() {
  return mc_free_units(port()) < kSvldFreeUnitsNeeded ? kCheckNoRoom : kCheckRoom;
}

// ---- the boot

enum BootCheck : uint8_t {
  kBcReset,
  kBcInfo,
  kBcChdir,
  kBcList,
  kBcNextPort,
  kBcQuestion,
  kBcListMore
};

// Port 0 hands over to port 1; after port 1 the gathered bits choose one error and the port it
// concerns. Room or an unformatted card ranks first, then a card without room, then a failed
// listing, then no card. For example, with no room on port 0 and an unformatted card in port 1,
// the first search gives p = 1, so the unformatted error is shown for port 1.
void boot_next_port() {
  SaveLoadRecord& s = rec();
  SaveScreenState& c = scr();
  if (s.port == 0) {
    s.port = 1;
    next(kBcInfo);
    return;
  }
  auto first = [&](uint8_t bits) -> int32_t {
    for (int32_t p = 0; p < 2; ++p)
      if (c.check_bits[p] & bits) return p;
    return -1;
  };
  int16_t index = kSaveErrNoCard;
  int32_t p = first(kCheckRoom | kCheckUnformatted);
  if (p >= 0) {
    index = c.check_bits[p] & kCheckRoom ? kSaveErrNoFile : kSaveErrUnformatted;
  } else if ((p = first(kCheckNoRoom)) >= 0) {
    index = kSaveErrNoSpace;
  } else if ((p = first(kCheckListFailed)) >= 0) {
    index = kSaveErrDamaged;
  } else {
    p = first(kCheckNoCard);
  }
  // With none of the bits set on either port p is still -1, and the no-card error falls to port 0.
  s.port = uint8_t(p < 0 ? 0 : p);
  svld_set_error(index);
}

// Looks for the save on port 0 and then on port 1, one card operation at a time. Finding it goes
// straight to boot_load(); otherwise each port leaves its findings in check_bits for
// boot_next_port() to weigh.
void boot_card_check() {
  SaveLoadRecord& s = rec();
  SaveScreenState& c = scr();
  uint8_t& bits = c.check_bits[s.port & 1];
  switch (s.sub_step) {
    case kBcReset:
      c.slot_cursor = 0;
      s.port = 0;
      // The later steps only OR bits in, so findings of an earlier round would otherwise still
      // count when the check is repeated.
      c.check_bits[0] = c.check_bits[1] = 0;
      svld_close_message();
      next(kBcInfo);
      return;
    case kBcInfo:
      if (running(kMcOpGetInfo)) return;
      // Results from -4 up pass here, because the change of folder that follows sorts them by its
      // own result. A result of -5 or lower, or a card type other than 2, counts as no card.
      if (mc_result(port()) > -5 && mc_card_type(port()) == 2) {
        next(kBcChdir);
        return;
      }
      bits |= kCheckNoCard;
      next(kBcNextPort);
      return;
    case kBcChdir: {
      mc_set_path(port(), kSavePath);
      if (running(kMcOpChdir)) return;
      const int32_t r = mc_result(port());
      if (r == 0) {
        next(kBcList);
        return;
      }
      // A -4 still leaves a card that could take a new file, so only its free space is judged. -2
      // marks it unformatted and any other failure counts as no card.
      bits |= r == -4 ? room_bit() : r == -2 ? kCheckUnformatted : kCheckNoCard;
      next(kBcNextPort);
      return;
    }
    case kBcList:
    case kBcListMore: {
      // The first listing and its continuation differ only in the call that is polled; their
      // results are judged alike below.
      if (s.sub_step == kBcList ? running(kMcOpGetDir) : mc_op_list_more(port(), 0) == 1) return;
      const int32_t r = mc_result(port());
      if (r >= 0) {
        // The first port with the file wins: when port 0 has it, port 1 is not looked at.
        if (save_listed()) {
          go(1, 0);
          return;
        }
        if (listing_full()) {
          next(kBcListMore);
          return;
        }
        bits |= room_bit();
      } else if (r == -6) {
        bits |= kCheckListFailed;
      } else if (r == -4) {
        // Both bits are set, but boot_next_port() searches for room and no room before a failed
        // listing. The free space therefore decides what this port reports.
        bits |= room_bit() | kCheckListFailed;
      } else {
        bits |= r == -2 ? kCheckUnformatted : kCheckNoCard;
      }
      next(kBcNextPort);
      return;
    }
    case kBcNextPort:
      boot_next_port();
      return;
    default: {
      // Waits on the error's question. A card status of 1 on either port restarts the whole check
      // without an answer; answer 1 leaves the screen, while 2 or a cancel checks both ports
      // again.
      if (mc_card_status(0) == 1 || mc_card_status(1) == 1) {
        next(kBcReset);
        return;
      }
      const int32_t answer = svld_choice();
      if (answer == 1) {
        svld_end_screen();
      } else if (answer == 2 || answer == kChoiceCancelled) {
        next(kBcReset);
      }
      return;
    }
  }
}

// The values are not the running order: kBlDirectory comes between kBlHeader and the probes, and
// only when the header was damaged.
enum BootLoad : uint8_t {
  kBlWait,
  kBlHeader,
  kBlOwn,
  kBlTitleA,
  kBlTitleB,
  kBlApply,
  kBlEnd,
  kBlDirectory
};

// A header whose own-directory entry is already set needs no probe for it, so the step is skipped.
void boot_probes_next() {
  next(save_buffers().header.unlock[kProfileOwnDirectory] == 0 ? kBlOwn : kBlTitleA);
}

// Runs wait, header, probes, apply and end. A step whose card sequence is unfinished or has failed
// returns without moving on, so the profile is not applied after a header error.
void boot_load() {
  SaveLoadRecord& s = rec();
  switch (s.sub_step) {
    case kBlWait:
      if (counting()) return;
      svld_close_message();
      next(kBlHeader);
      [[fallthrough]];
    case kBlHeader:
      if (save_read_header() != 1) return;
      if (ended_damaged()) {
        // Whether the file's slots can be kept depends on its directory.
        clear_error();
        next(kBlDirectory);
        return;
      }
      if (!rec().error_mode) boot_probes_next();
      return;
    case kBlDirectory:
      if (!directory_read()) return;
      // The new header is made only after the directory proved whole; with a damaged one
      // directory_read() has already turned the error into "no file".
      save_header_fresh();
      boot_probes_next();
      return;
    case kBlOwn:
      if (save_probe_own_dir() == 1) next(kBlTitleA);
      return;
    case kBlTitleA:
      if (save_probe_title_a() == 1) next(kBlTitleB);
      return;
    case kBlTitleB:
      if (save_probe_title_b() != 1) return;
      mc_set_path(port(), kSavePath);
      next(kBlApply);
      return;
    case kBlApply:
      // The merge goes before the apply, as in load_slot(), save_slot() and profile_write(), so
      // that what is applied is the merged profile.
      if (counting()) return;
      save_profile_merge();
      save_profile_apply();
      svld_close_message();
      next(kBlEnd);
      return;
    case kBlEnd:
      if (!counting()) svld_end_screen();
      return;
    default:
      return;
  }
}

// ---- the card check of the other variants

void card_check() {
  SaveLoadRecord& s = rec();
  SaveScreenState& c = scr();
  switch (s.sub_step) {
    case 0:
      c.slot_cursor = 0;
      s.port = 0;
      c.picture.ready = 0;
      svld_close_message();
      next(1);
      [[fallthrough]];
    case 1:
      if (mc_op_call(kMcOpGetInfo, 0, 0) == 1) return;
      next(2);
      [[fallthrough]];
    case 2:
      if (mc_op_call(kMcOpGetInfo, 1, 0) == 1) return;
      next(kSvldCheckWait);
      [[fallthrough]];
    default:
      // This is the kSvldCheckWait step: the list does not start until the layout is ready and the
      // countdown has run out.
      if (!c.layout_ready || counting()) return;
      // Slots copied from an earlier card must not show up in the new list. The profile variant
      // alone keeps its copies.
      if (s.variant != kSvldProfile) {
        for (SaveDirectory& d : s.directories) d = SaveDirectory{};
      }
      mc_set_path(port(), kSavePath);
      if (s.variant == kSvldSave) c.slot_cursor = 0;
      go(1, 0);
      svld_play(SvldSound::List);
      return;
  }
}

// ---- the slot lists

enum List : uint8_t {
  kLsInfo,
  kLsChdir,
  kLsList,
  kLsHeader,
  kLsDirectory,
  kLsPrompt,
  kLsChoose,
  kLsQuestion,
  kLsListMore
};

bool used(int32_t slot) { return rec().directories[port() & 1].slots[slot].in_use != 0; }

// Reads the record's copy of the directory, not the card buffer, so it is valid only after
// list_read() has finished or save_slot() has refreshed the copy.
void show_summary() {
  const SlotSummary& summary = rec().directories[port() & 1].slots[scr().slot_cursor];
  hud_set_summary(reinterpret_cast<const uint8_t*>(&summary));
  save_screen_picture_request();
}

// The list's card steps up to the directory; true once the directory is in its copy.
bool list_read() {
  SaveLoadRecord& s = rec();
  switch (s.sub_step) {
    case kLsInfo:
      if (!card_op(kMcOpGetInfo)) return false;
      next(kLsChdir);
      [[fallthrough]];
    case kLsChdir:
      if (!card_op(kMcOpChdir)) return false;
      next(kLsList);
      [[fallthrough]];
    case kLsList:
    case kLsListMore:
      if (s.sub_step == kLsList ? !card_op(kMcOpGetDir) : !listed_more()) return false;
      if (!save_listed()) {
        // The name may still be among later entries, so a full table is no proof that the file is
        // missing; only a listing that ended without it raises the error.
        if (listing_full()) {
          next(kLsListMore);
        } else {
          svld_set_error(kSaveErrNoFile);
        }
        return false;
      }
      next(s.variant == kSvldProfile ? kLsDirectory : kLsHeader);
      [[fallthrough]];
    case kLsHeader:
      // This case is also reached by falling through from the listing. The profile variant has
      // then already been moved to kLsDirectory and must pass by without reading the header.
      if (s.sub_step == kLsHeader) {
        if (!header_read()) return false;
        if (s.variant == kSvldLoad) scr().slot_cursor = 0;
        next(kLsDirectory);
      }
      [[fallthrough]];
    case kLsDirectory:
      if (!directory_read()) return false;
      // From here on used() and the summaries work on this copy, one for each port.
      s.directories[port() & 1] = save_buffers().directory;
      return true;
    default:
      return false;
  }
}

// The list's card steps run up to the directory (or continue a full listing).
bool list_reading() {
  const uint8_t step = rec().sub_step;
  return step <= kLsDirectory || step == kLsListMore;
}

// The next used slot from `from` in steps of `dir`, wrapping; `from` itself when none other.
int32_t next_used(int32_t from, int32_t dir) {
  // Adding twice the slot count keeps the sum from going negative before the remainder: from slot
  // 0 with dir -1, k = 1 gives the last slot. The last k comes back to `from` itself.
  for (int32_t k = 1; k <= int32_t(kSaveSlots); ++k) {
    const int32_t n = (from + dir * k + int32_t(kSaveSlots) * 2) % int32_t(kSaveSlots);
    if (used(n)) return n;
  }
  return from;
}

// Serves both the load and the save screen. While card steps run nothing else happens; the call
// that completes them places the cursor and shows the first summary, and later calls handle
// prompt, pad and question.
void slot_list() {
  SaveLoadRecord& s = rec();
  SaveScreenState& c = scr();
  const bool load = s.variant == kSvldLoad;
  if (list_reading()) {
    if (!list_read()) return;
    // Loading needs a used slot, so the cursor starts on the first one, and a file without any is
    // reported as no file. Saving leaves the cursor where it is.
    if (load) {
      int32_t first = -1;
      for (int32_t n = 0; n < int32_t(kSaveSlots) && first < 0; ++n)
        if (used(n)) first = n;
      if (first < 0) {
        svld_set_error(kSaveErrNoFile);
        return;
      }
      c.slot_cursor = uint8_t(first);
    }
    show_summary();
    next(kLsPrompt);
    return;
  }
  switch (s.sub_step) {
    case kLsPrompt:
      if (counting()) return;
      svld_open(load ? kMsgLoadPrompt : kMsgSavePrompt);
      next(kLsChoose);
      return;
    case kLsChoose: {
      // Any card status other than 0 makes the list out of date, so the card check starts over.
      if (mc_card_status(port()) != 0) {
        go(0, 0);
        return;
      }
      const uint32_t rep = c.pad_repeat, pressed = c.pad_pressed;
      // A cursor move comes before confirm and cancel in the same call, and left wins if both
      // directions are held.
      if (rep & (kLeft | kRight)) {
        const int32_t dir = rep & kLeft ? -1 : 1;
        // Loading steps over empty slots while saving visits every slot. The added slot count
        // keeps a step left from slot 0 from going negative.
        const int32_t to = load ? next_used(c.slot_cursor, dir)
                                : (c.slot_cursor + dir + int32_t(kSaveSlots)) % int32_t(kSaveSlots);
        c.slot_cursor = uint8_t(to);
        svld_play(SvldSound::Cursor);
        show_summary();
      } else if (pressed & kConfirm) {
        if (load)
          svld_open(kMsgLoadQuestion);
        else
          svld_open(used(c.slot_cursor) ? kMsgSaveOver : kMsgSaveEmpty, 1);
        svld_play(SvldSound::Confirm);
        next(kLsQuestion);
      } else if (pressed & kCancel) {
        if (load) c.result = -1;
        svld_sound(0x0107080F);
        svld_close_screen();
      }
      return;
    }
    default: {
      const int32_t answer = svld_choice();
      if (answer == 1) {
        go(2, 0);
      } else if (answer == 2 || answer == kChoiceCancelled) {
        // Clearing the countdown lets kLsPrompt reopen the prompt without a wait after a refusal.
        s.countdown = 0;
        next(kLsPrompt);
      }
      return;
    }
  }
}

void load_slot() {
  SaveLoadRecord& s = rec();
  SaveScreenState& c = scr();
  switch (s.sub_step) {
    case 0:
      svld_close_message();
      // operation_kind is 3 during a load and 4 during either kind of write, and returns to 0 when
      // the closing message opens.
      s.operation_kind = 3;
      next(1);
      [[fallthrough]];
    case 1:
      // sequence_ok() takes a plain function pointer, to which only a lambda without captures
      // converts. The cursor is therefore read from the global record instead of `c`.
      if (!sequence_ok([] { return save_read_block(g_SaveLoad.screen.slot_cursor); })) return;
      next(2);
      return;
    case 2:
      if (counting()) return;
      save_profile_merge();
      s.block_copy = save_buffers().block;
      save_profile_apply();
      save_block_restore();
      // The hook is optional; when it is set it runs after the block has been restored.
      if (svld_link().player_from_record) svld_link().player_from_record();
      svld_close_message();
      svld_open(kMsgLoaded);
      svld_play(SvldSound::Done);
      s.operation_kind = 0;
      c.card_watch_off = 1;
      next(3);
      return;
    default:
      if (counting()) return;
      c.result = 1;
      svld_close_screen();
      return;
  }
}

void save_slot() {
  SaveLoadRecord& s = rec();
  SaveScreenState& c = scr();
  switch (s.sub_step) {
    case 0:
      svld_close_message();
      s.operation_kind = 4;
      c.picture.ready = 0;
      next(1);
      [[fallthrough]];
    case 1:
      if (!sequence_ok([] { return save_write_slot(g_SaveLoad.screen.slot_cursor); })) return;
      // Counted only once the write has gone through, so a failed save leaves the counter alone.
      // It stops at 999.
      if (s.save_counter < kSaveCountMax) ++s.save_counter;
      save_profile_merge();
      // Refreshing the copies from the buffers lets the list show the new save without another
      // read of the card.
      s.directories[port() & 1] = save_buffers().directory;
      s.block_copy = save_buffers().block;
      save_profile_apply();
      next(2);
      return;
    case 2:
      if (counting()) return;
      show_summary();
      svld_open(kMsgSaved);
      svld_play(SvldSound::Done);
      s.operation_kind = 0;
      next(3);
      return;
    default:
      if (counting()) return;
      // Returns to the prompt step, past the card steps, with the cursor still on the slot just
      // written.
      go(1, kLsPrompt);
      return;
  }
}

// ---- the profile save

void profile_directory() {
  SaveLoadRecord& s = rec();
  if (list_reading()) {
    if (!list_read()) return;
    hud_set_summary(
        reinterpret_cast<const uint8_t*>(&s.directories[port() & 1].slots[scr().slot_cursor]));
    next(kLsPrompt);
    return;
  }
  if (!counting()) go(2, 0);
}

// Writes the header alone, leaving the slots untouched, then closes the screen after the message.
void profile_write() {
  SaveLoadRecord& s = rec();
  switch (s.sub_step) {
    case 0:
      svld_close_message();
      s.operation_kind = 4;
      next(1);
      [[fallthrough]];
    case 1:
      if (!sequence_ok(save_write_header)) return;
      save_profile_merge();
      save_profile_apply();
      next(2);
      return;
    case 2:
      if (counting()) return;
      svld_open(kMsgSaved);
      svld_play(SvldSound::Done);
      s.operation_kind = 0;
      scr().saved = 1;
      next(3);
      return;
    default:
      if (!counting()) svld_close_screen();
      return;
  }
}

using SubState = void (*)();
// Rows are indexed by variant and columns by sub_state, so the row order must follow the variant
// values, and the go(1, ...) and go(2, ...) calls name columns. The boot variant has no third
// routine; the null there is skipped by svld_run_sub_state().
constexpr SubState kSubStates[4][3] = {
    {boot_card_check, boot_load, nullptr},
    {card_check, slot_list, load_slot},
    {card_check, slot_list, save_slot},
    {card_check, profile_directory, profile_write},
};

}  // namespace

void svld_run_sub_state() {
  const uint8_t v = rec().variant, n = scr().sub_state;
  if (v < 4 && n < 3 && kSubStates[v][n]) kSubStates[v][n]();
}
