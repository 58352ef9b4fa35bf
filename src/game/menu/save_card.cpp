#include "game/menu/save_card.h"

#include <cstring>

#include "diag/dbg_output.h"
#include "emu/memory/console_memory.h"
#include "game/menu/mc_layer.h"
#include "game/menu/menu_services.h"
#include "game/menu/save_build.h"

namespace {

constexpr int32_t kCardKind = 2;
constexpr uint8_t kDone = 0xFF;
constexpr uint8_t kHeaderVerified = 1, kDirectoryVerified = 2;
constexpr uint32_t kMessageWindowFlags = 0x40000000;
constexpr int32_t kMessageOwnDirectory = 69;
constexpr uint16_t kMessageCountdown = 10;
constexpr int32_t kVariantLoad = 1;

SaveLoadRecord& rec() { return g_SaveLoad; }
int32_t port() { return rec().port; }
int32_t result() { return mc_result(port()); }

// 1 while the card operation runs.
bool running(int32_t op) { return mc_op_call(op, port(), 0) == 1; }

bool io_ok(int32_t r) { return mc_card_type(port()) == kCardKind && (r == -1 || r >= 0); }

void set_error(int16_t index) {
  SaveLoadRecord& s = rec();
  s.sub_step = 0;
  s.sequence_step = 0;
  s.error_step = 0;
  s.error_mode = 1;
  s.error_index = index;
}

int32_t judge(int32_t r) {
  SaveLoadRecord& s = rec();
  if (mc_card_type(port()) != kCardKind) r = -5;
  if (r == -1 || r >= 0) return 1;
  const bool load = s.variant == kVariantLoad;
  int16_t index = kSaveErrNoCard;  // -10 to -7 as another card error
  if (s.operation_kind != 0 && (r < -10 || r == -5)) {
    index = kSaveErrPulled;
  } else if (r == -6) {
    index = kSaveErrDamaged;
  } else if (r == -4) {
    index = kSaveErrCreate;
  } else if (r == -3) {
    index = load ? kSaveErrNoFile : kSaveErrNoSpace;
  } else if (r == -2) {
    index = load ? kSaveErrNoFile : kSaveErrUnformatted;
  }
  set_error(index);
  return 0;
}

// The end of a sequence, whichever way it went: its state is cleared for the next one.
int32_t finish() {
  SaveLoadRecord& s = rec();
  s.sequence_step = 0;
  s.phase = 0;
  s.reading_previous = 0;
  s.part_damaged = 0;
  s.primary_missing = 0;
  s.primary_result = 0;
  s.owed_close = kSaveCloseNone;
  return 1;
}

// A stopped sequence that still holds its file closes it first (a write without committing).
bool settling_close() {
  SaveLoadRecord& s = rec();
  if (s.owed_close == kSaveCloseNone) return false;
  mc_set_close_discards(s.owed_close == kSaveCloseDiscard);
  if (running(kMcOpClose)) return true;
  s.owed_close = kSaveCloseNone;
  return false;
}

// Stops the sequence; a held file is closed on the next calls before it reports the end.
void stop(uint8_t owed_close) {
  rec().owed_close = owed_close;
  rec().sequence_step = kDone;
}

enum class Part : uint8_t { Header, Block, Directory, Whole };

struct Place {
  uint32_t offset;
  uint32_t size;
  uint32_t addr;  // console address of the buffer
  const char* name;
};

// The whole file, for putting the previous save back.
uint32_t whole_file_buffer() {
  static uint32_t addr = 0, generation = 0;
  if (addr == 0 || generation != emu::console_static_generation()) {
    addr = emu::to_addr(emu::console_static_bytes(kSaveFileBytes, 16));
    generation = emu::console_static_generation();
  }
  return addr;
}

// An address within the buffers, 0 when they are not in console memory.
uint32_t buffer_at(size_t offset) {
  const uint32_t base = save_buffers_addr();
  return base ? base + uint32_t(offset) : 0;
}

Place place(Part part, int32_t slot) {
  switch (part) {
    case Part::Header:
      return {kSaveHeaderAt, uint32_t(sizeof(SaveHeader)),
              buffer_at(offsetof(SaveFileBuffers, header)), "profile header"};
    case Part::Block:
      return {save_block_at(uint32_t(slot)), uint32_t(sizeof(SaveBlock)),
              buffer_at(offsetof(SaveFileBuffers, block)), "game slot"};
    case Part::Directory:
      return {kSaveDirectoryAt, uint32_t(sizeof(SaveDirectory)),
              buffer_at(offsetof(SaveFileBuffers, directory)), "slot directory"};
    case Part::Whole:
      break;
  }
  return {0, kSaveFileBytes, whole_file_buffer(), "file"};
}

const char* reading_name() { return rec().reading_previous ? kSavePreviousName : kSaveFileName; }

// A part that verified may still hold values out of their ranges: a block with one is damaged;
// a header's option bytes take their defaults.
bool values_fit(Part part) {
  if (part == Part::Block) return save_block_in_range(save_buffers().block);
  if (part == Part::Header && save_header_options_fix(&save_buffers().header))
    DbgPrintf("save: option bytes of the profile header in \"%s\" out of range, defaults taken\n",
              reading_name());
  return true;
}

enum class Out { Running, Ok, Failed };
enum ReadStep : uint8_t { kReadOpen, kReadSeek, kReadRead, kReadClose, kReadVerify };

// The file being read failed; "SAVE" gives way to the previous save, which ends the reading.
Out read_failed(int32_t r, bool holds_file, bool card_error, bool missing) {
  SaveLoadRecord& s = rec();
  if (holds_file) s.owed_close = kSaveCloseCommit;  // a file open for reading commits nothing
  if (!s.reading_previous) {
    s.primary_result = card_error ? r : 1;
    s.primary_missing = missing;
    s.reading_previous = 1;
    s.part_damaged = 0;
    s.sequence_step = kReadOpen;
    return Out::Running;
  }
  return Out::Failed;
}

// How the reading of both files failed.
enum class ReadFailure { Card, Absent, Damaged };

ReadFailure read_failure() {
  const SaveLoadRecord& s = rec();
  if (s.primary_result < 0 && !s.primary_missing) return ReadFailure::Card;
  return s.primary_missing ? ReadFailure::Absent : ReadFailure::Damaged;
}

// Reports the failure of both files: the card error of "SAVE"; a "SAVE" that holds nothing (an
// empty one too, as a failed first save of older builds left it) is no file, which the screens
// create; else damage.
void judge_read_failure() {
  SaveLoadRecord& s = rec();
  switch (read_failure()) {
    case ReadFailure::Card:
      judge(s.primary_result);
      break;
    case ReadFailure::Absent:
      DbgPrintf(
          "save: \"%s\" holds nothing and there is no previous save; it is taken as "
          "absent\n",
          kSaveFileName);
      set_error(kSaveErrNoFile);
      break;
    case ReadFailure::Damaged:
      set_error(kSaveErrDamaged);
      break;
  }
  stop(s.owed_close);
}

// Reads one part of "SAVE" (or of the previous save) into its buffer and verifies it.
Out read_part(Part part, int32_t slot) {
  SaveLoadRecord& s = rec();
  if (settling_close()) return Out::Running;
  const Place p = place(part, slot);
  switch (s.sequence_step) {
    case kReadOpen:
      mc_set_file_name(reading_name());
      mc_set_open_mode(kMcOpenRead);
      if (running(kMcOpOpen)) return Out::Running;
      if (!io_ok(result())) return read_failed(result(), false, true, true);
      s.sequence_step = kReadSeek;
      [[fallthrough]];
    case kReadSeek:
      mc_set_seek_offset(int32_t(p.offset));
      mc_set_seek_mode(0);
      if (running(kMcOpSeek)) return Out::Running;
      if (!io_ok(result())) return read_failed(result(), true, true, false);
      s.sequence_step = kReadRead;
      [[fallthrough]];
    case kReadRead:
      mc_set_buffer(p.addr);
      mc_set_size(int32_t(p.size));
      if (running(kMcOpRead)) return Out::Running;
      if (!io_ok(result())) return read_failed(result(), true, true, result() == -5);
      // A read stopped by the file's end moved less than the part: the part is cut short.
      s.part_damaged = result() < int32_t(p.size);
      // Nothing at the file's start: the file is empty (a part further on may just be cut off).
      if (result() <= 0 && p.offset == 0) s.primary_missing = !s.reading_previous;
      s.sequence_step = kReadClose;
      [[fallthrough]];
    case kReadClose:
      mc_set_close_discards(false);
      if (running(kMcOpClose)) return Out::Running;
      if (!io_ok(result())) return read_failed(result(), false, true, false);
      s.sequence_step = kReadVerify;
      [[fallthrough]];
    default: {
      const bool whole = !s.part_damaged;
      const bool sealed =
          whole && p.addr && (part == Part::Whole || save_sealed(emu::to_ptr(p.addr), p.size));
      if (!sealed || !values_fit(part)) {
        DbgPrintf("save: the %s in \"%s\" is damaged (%s); not applied\n", p.name, reading_name(),
                  !whole    ? "cut short"
                  : !sealed ? "checksum"
                            : "value out of range");
        const bool missing = !s.reading_previous && s.primary_missing;
        return read_failed(0, false, false, missing);
      }
      if (s.reading_previous)
        DbgPrintf("save: the %s of the previous save \"%s\" is used\n", p.name, kSavePreviousName);
      return Out::Ok;
    }
  }
}

// The parts a write puts into "SAVE", in order, all in one open ... close.
struct WritePlan {
  uint16_t open_mode;
  uint8_t count;
  Part parts[kSaveSlots + 2];
  int8_t slots[kSaveSlots + 2];
};

// A write that stops leaves "SAVE" as it was: its close discards what it wrote.
Out write_failed(int32_t r, bool holds_file) {
  judge(r < 0 ? r : kMcResultNoSpace);
  stop(holds_file ? kSaveCloseDiscard : kSaveCloseNone);
  return Out::Failed;
}

Out write_parts(const WritePlan& plan) {
  SaveLoadRecord& s = rec();
  const uint8_t close_step = uint8_t(2 + 2 * plan.count);
  if (s.sequence_step == 0) {
    mc_set_file_name(kSaveFileName);
    mc_set_open_mode(plan.open_mode);
    if (running(kMcOpOpen)) return Out::Running;
    if (!io_ok(result())) return write_failed(result(), false);
    // The file this replaces is kept: as the previous save when it verified, else aside.
    const bool verified = s.card_file_verified == (kHeaderVerified | kDirectoryVerified);
    mc_keep_aside(port(), verified ? kSavePreviousName : kSaveDamagedName);
    s.sequence_step = 2;
  }
  while (s.sequence_step < close_step) {
    const uint32_t i = (s.sequence_step - 2u) / 2u;
    const Place p = place(plan.parts[i], plan.slots[i]);
    if (s.sequence_step % 2 == 0) {
      mc_set_seek_offset(int32_t(p.offset));
      mc_set_seek_mode(0);
      if (running(kMcOpSeek)) return Out::Running;
      if (!io_ok(result())) return write_failed(result(), true);
    } else {
      mc_set_buffer(p.addr);
      mc_set_size(int32_t(p.size));
      if (running(kMcOpWrite)) return Out::Running;
      if (result() != int32_t(p.size)) return write_failed(result(), true);
    }
    ++s.sequence_step;
  }
  mc_set_close_discards(false);
  if (running(kMcOpClose)) return Out::Running;
  if (!io_ok(result())) return write_failed(result(), false);
  // The new file replaced the old one whole: it is the card's verified file now.
  s.card_file_verified = kHeaderVerified | kDirectoryVerified;
  return Out::Ok;
}

// The end of a read sequence.
int32_t read_sequence(Part part, int32_t slot, uint8_t verified_bit) {
  SaveLoadRecord& s = rec();
  if (s.sequence_step == kDone) {
    if (settling_close()) return 0;
    return finish();
  }
  switch (read_part(part, slot)) {
    case Out::Running:
      return 0;
    case Out::Failed:
      s.card_file_verified &= uint8_t(~verified_bit);
      judge_read_failure();
      return settling_close() ? 0 : finish();
    case Out::Ok:
      break;
  }
  if (s.reading_previous)
    s.card_file_verified &= uint8_t(~verified_bit);
  else
    s.card_file_verified |= verified_bit;
  return finish();
}

// Runs a write plan to its end; on success `done` runs before the sequence reports it.
int32_t write_sequence(const WritePlan& plan, void (*done)()) {
  SaveLoadRecord& s = rec();
  if (s.sequence_step == kDone) {
    if (settling_close()) return 0;
    return finish();
  }
  switch (write_parts(plan)) {
    case Out::Running:
      return 0;
    case Out::Failed:
      return settling_close() ? 0 : finish();
    case Out::Ok:
      break;
  }
  if (done) done();
  return finish();
}

void mark_block_loaded() { save_mark_block_loaded(); }

}  // namespace

int32_t save_io_check() { return judge(result()) == 1 ? 0 : -1; }

int32_t save_read_header() { return read_sequence(Part::Header, 0, kHeaderVerified); }

int32_t save_read_directory() { return read_sequence(Part::Directory, 0, kDirectoryVerified); }

int32_t save_read_block(int32_t n) {
  if (n < 0 || n >= int32_t(kSaveSlots)) {
    set_error(kSaveErrDamaged);
    return finish();
  }
  const int32_t done = read_sequence(Part::Block, n, 0);
  if (done && !rec().error_mode) mark_block_loaded();
  return done;
}

int32_t save_write_slot(int32_t n) {
  SaveLoadRecord& s = rec();
  if (n < 0 || n >= int32_t(kSaveSlots)) {
    set_error(kSaveErrDamaged);
    return finish();
  }
  SaveDirectory& directory = save_buffers().directory;
  if (s.phase == 0) {
    // The first step sets the mode of the open that follows.
    mc_set_open_mode(kMcOpenWrite);
    save_state_save();
    save_block_build();
    s.summary_before = directory.slots[n];
    directory.slots[n].in_use = 1;
    save_summary_build(n);
    save_header_build();
    s.phase = 1;
    s.sequence_step = 0;
  }
  const WritePlan plan = {
      kMcOpenWrite, 3, {Part::Block, Part::Header, Part::Directory}, {int8_t(n), 0, 0}};
  const int32_t done = write_sequence(plan, mark_block_loaded);
  // The card kept its directory: so does the buffer the screens show it from.
  if (done && s.error_mode) {
    directory.slots[n] = s.summary_before;
    save_seal(&directory, sizeof directory);
  }
  return done;
}

void save_header_fresh() {
  DbgPrintf(
      "save: the profile header of \"%s\" is damaged and no previous save holds it; the "
      "next write makes a new one\n",
      kSaveFileName);
  save_buffers().header = SaveHeader{};
  save_header_build();
}

int32_t save_write_header() {
  SaveLoadRecord& s = rec();
  if (s.phase == 0) {
    // The header is built on the card's own header (or the previous save's): a profile that
    // never read it would otherwise wipe every unlock, ranking and flag of the file.
    if (s.sequence_step == kDone) return settling_close() ? 0 : finish();
    switch (read_part(Part::Header, 0)) {
      case Out::Running:
        return 0;
      case Out::Failed:
        s.card_file_verified &= uint8_t(~kHeaderVerified);
        if (read_failure() == ReadFailure::Damaged) {
          // The profile is written all the same, on a new header: the damaged file is kept
          // aside by the write.
          if (settling_close()) return 0;
          save_header_fresh();
          s.phase = 1;
          s.sequence_step = 0;
          s.reading_previous = 0;
          break;
        }
        judge_read_failure();
        return settling_close() ? 0 : finish();
      case Out::Ok:
        if (s.reading_previous)
          s.card_file_verified &= uint8_t(~kHeaderVerified);
        else
          s.card_file_verified |= kHeaderVerified;
        save_header_build();
        s.phase = 1;
        s.sequence_step = 0;
        s.reading_previous = 0;
        break;
    }
  }
  const WritePlan plan = {kMcOpenWrite, 1, {Part::Header}, {0}};
  return write_sequence(plan, nullptr);
}

namespace {

enum CreatePhase : uint8_t {
  kCreateLook,        // is there a "SAVE" (or a previous save) after all?
  kCreateDirectory,   // "SAVE" exists: its directory too
  kCreateSalvage,     // "SAVE" exists with a damaged header: is its directory whole?
  kCreateBackupDir,   // only the previous save: its directory
  kCreateBackupRead,  // only the previous save: all of it
  kCreatePutBack,     // ... written back as "SAVE"
  kCreateFresh,       // nothing usable: a new file
};

void create_phase(uint8_t next) {
  SaveLoadRecord& s = rec();
  s.phase = next;
  s.sequence_step = 0;
  s.part_damaged = 0;
}

// A file the screens cannot use (its directory, or all of it, damaged with no previous save that
// holds it) gives way to a new one: the write keeps it aside whole under the damaged file's
// name, so that nothing of it is lost, and the player can save again.
void create_fresh_over_damaged() {
  DbgPrintf(
      "save: \"%s\" is damaged and no previous save holds it; it is kept as \"%s\" and a "
      "new file is made\n",
      kSaveFileName, kSaveDamagedName);
  rec().card_file_verified = 0;
  create_phase(kCreateFresh);
}

// A read of the creation's failed: a card error ends it; else the file is made anew.
int32_t create_read_failed(bool damaged_file_there) {
  SaveLoadRecord& s = rec();
  if (read_failure() == ReadFailure::Card) {
    judge_read_failure();
    return settling_close() ? 0 : finish();
  }
  if (settling_close()) return 0;
  s.reading_previous = 0;
  if (damaged_file_there) {
    create_fresh_over_damaged();
  } else {
    create_phase(kCreateFresh);
  }
  return 0;
}

}  // namespace

int32_t save_file_create() {
  SaveLoadRecord& s = rec();
  if (s.sequence_step == kDone) return settling_close() ? 0 : finish();
  switch (s.phase) {
    case kCreateLook: {
      const Out o = read_part(Part::Header, 0);
      if (o == Out::Running) return 0;
      if (o == Out::Ok && !s.primary_missing) {
        // A listing can miss a file; one that is there is never created over.
        if (!s.reading_previous) s.card_file_verified |= kHeaderVerified;
        s.reading_previous = 0;
        create_phase(kCreateDirectory);
        return 0;
      }
      if (o == Out::Ok) {
        create_phase(kCreateBackupDir);
        s.reading_previous = 1;
        return 0;
      }
      if (read_failure() == ReadFailure::Damaged) {
        // "SAVE" is there but neither it nor the previous save has a whole header: its slots
        // are kept when its directory is whole.
        if (settling_close()) return 0;
        s.card_file_verified = 0;
        s.reading_previous = 0;
        create_phase(kCreateSalvage);
        return 0;
      }
      return create_read_failed(false);
    }
    case kCreateDirectory:
    case kCreateSalvage:
    case kCreateBackupDir: {
      const uint8_t phase = s.phase;
      const Out o = read_part(Part::Directory, 0);
      if (o == Out::Running) return 0;
      if (o == Out::Failed) return create_read_failed(phase != kCreateBackupDir);
      if (phase == kCreateDirectory) {
        if (!s.reading_previous) s.card_file_verified |= kDirectoryVerified;
        return finish();
      }
      if (phase == kCreateSalvage) {
        s.card_file_verified = 0;
        save_header_fresh();
        return finish();
      }
      create_phase(kCreateBackupRead);
      s.reading_previous = 1;
      return 0;
    }
    case kCreateBackupRead: {
      const Out o = read_part(Part::Whole, 0);
      if (o == Out::Running) return 0;
      if (o == Out::Failed) return create_read_failed(false);
      s.reading_previous = 0;
      s.card_file_verified = 0;  // nothing to keep: "SAVE" is missing
      create_phase(kCreatePutBack);
      [[fallthrough]];
    }
    case kCreatePutBack: {
      const WritePlan plan = {kMcOpenCreate, 1, {Part::Whole}, {0}};
      return write_sequence(plan, nullptr);
    }
    default: {
      if (s.sequence_step == 0 && s.phase == kCreateFresh && s.part_damaged == 0) {
        save_buffers_clear();
        save_header_build();
        save_block_build();
        for (int32_t n = 0; n < int32_t(kSaveSlots); ++n) save_summary_build(n);
        s.part_damaged = 1;  // built
        s.card_file_verified = 0;
      }
      WritePlan plan = {kMcOpenCreate, kSaveSlots + 2, {}, {}};
      plan.parts[0] = Part::Header;
      for (uint32_t n = 0; n < kSaveSlots; ++n) {
        plan.parts[1 + n] = Part::Block;
        plan.slots[1 + n] = int8_t(n);
      }
      plan.parts[kSaveSlots + 1] = Part::Directory;
      return write_sequence(plan, nullptr);
    }
  }
}

namespace {

enum ProbeStep : uint8_t { kProbeChdir, kProbeList, kProbeOpen, kProbeRead, kProbeClose };

int32_t probe_end(int32_t r) {
  mc_set_path(port(), kSavePath);
  rec().probe_result = r;
  return finish();
}

// A probe's card step: 1 while running, 0 done, -1 failed.
int32_t probe_op(int32_t op) {
  if (running(op)) return 1;
  return result() >= 0 ? 0 : -1;
}

// Reads the first `bytes` of another title's file; 1 while running, 0 read whole, -1 failed.
int32_t probe_file(const char* folder, const char* file, uint32_t bytes) {
  SaveLoadRecord& s = rec();
  if (settling_close()) return 1;
  switch (s.sequence_step) {
    case kProbeChdir:
      mc_set_path(port(), folder);
      if (int32_t r = probe_op(kMcOpChdir); r != 0) return r;
      s.sequence_step = kProbeList;
      [[fallthrough]];
    case kProbeList:
      if (running(kMcOpGetDir)) return 1;
      if (mc_dir_find(port(), file) < 0) return -1;
      s.sequence_step = kProbeOpen;
      [[fallthrough]];
    case kProbeOpen: {
      char name[kMcFileNameBytes] = {};
      std::snprintf(name, sizeof name, "%s", file);
      mc_set_file_name(name);
      mc_set_open_mode(kMcOpenRead);
      if (int32_t r = probe_op(kMcOpOpen); r != 0) return r;
      s.sequence_step = kProbeRead;
      [[fallthrough]];
    }
    case kProbeRead:
      mc_set_buffer(buffer_at(offsetof(SaveFileBuffers, probe)));
      mc_set_size(int32_t(bytes));
      if (running(kMcOpRead)) return 1;
      // A file shorter than what is tested gives no bits.
      s.part_damaged = result() < int32_t(bytes);
      s.sequence_step = kProbeClose;
      [[fallthrough]];
    default:
      mc_set_close_discards(false);
      if (int32_t r = probe_op(kMcOpClose); r != 0) return r;
      return s.part_damaged ? -1 : 0;
  }
}

}  // namespace

int32_t save_probe_own_dir() {
  SaveLoadRecord& s = rec();
  // The card lists the folder it is in, whatever the pattern names: it changes to the root
  // first.
  if (s.sequence_step == 0) {
    mc_set_path(port(), "/");
    if (int32_t r = probe_op(kMcOpChdir); r != 0) return r == 1 ? 0 : probe_end(-1);
    s.sequence_step = 1;
  }
  if (running(kMcOpGetDir)) return 0;
  if (result() < 0 || mc_dir_find(port(), "BESLES-73816") < 0) return probe_end(-1);
  moji_msg_close(0);
  moji_msg_open_bank1(kMessageOwnDirectory, kMessageWindowFlags, 0, 0);
  s.countdown = kMessageCountdown;
  s.unlock[kProfileOwnDirectory] = 1;
  return probe_end(0);
}

int32_t save_probe_title_a() {
  const int32_t r = probe_file("/BESLES-74290/", "BESLES-74290", 64);
  if (r == 1) return 0;
  if (r == 0) {
    const uint8_t b = save_buffers().probe[20];
    const uint8_t bonus = uint8_t((b & 0x20 ? 1 : 0) | (b & 0x01 ? 2 : 0) | (b & 0x04 ? 4 : 0) |
                                  (b & 0x08 ? 8 : 0) | (b & 0x10 ? 0x10 : 0));
    rec().unlock[kProfileTitleA] |= bonus;
  }
  return probe_end(r);
}

int32_t save_probe_title_b() {
  const int32_t r = probe_file("/BESLES-75163/", "BESLES-75163", 444);
  if (r == 1) return 0;
  if (r == 0) {
    const uint8_t* p = save_buffers().probe;
    const uint8_t c = p[7];
    const uint32_t w =
        uint32_t(p[8]) | uint32_t(p[9]) << 8 | uint32_t(p[10]) << 16 | uint32_t(p[11]) << 24;
    const uint8_t bonus =
        uint8_t((c != 0 ? 1 : 0) | (w & 0x1 ? 2 : 0) | (w & 0x2 ? 4 : 0) | (w & 0x8 ? 8 : 0) |
                (w & 0x20 ? 0x10 : 0) | (w & 0x100 ? 0x20 : 0));
    rec().unlock[kProfileTitleB] |= bonus;
  }
  return probe_end(r);
}
