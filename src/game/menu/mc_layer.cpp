/*
 * Runs memory-card commands as polled state machines over a replaceable table of card calls. A
 * caller fills the parameters through the setters, then repeats the same operation until it no
 * longer returns 1. Each call goes through run, which issues the command, polls for its end and
 * lets the operation's judge store what came back and decide on a retry. Results stay with the
 * port, but the parameters, busy flag and retry count are common to both ports, so one operation
 * must end before another starts. mc_init clears all of this state and sets the default folder.
 */
#include "game/menu/mc_layer.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "emu/memory/console_memory.h"
#include "game/menu/menu_services.h"

McState g_McState;

namespace {

constexpr int32_t kInitAgain = -101;
constexpr const char* kSaveFolder = "SAVE";

// Filled by position, so the entries must follow the field order of McCardCalls.
constexpr McCardCalls kLibrary = {
    sceMcInit,   McGetCardInfo, McGetLastResult, sceMcOpen,        sceMcClose, McCloseDiscard,
    McKeepAside, sceMcSeek,     sceMcRead,       sceMcWrite,       sceMcFlush, sceMcMkdir,
    sceMcChdir,  sceMcGetDir,   sceMcFormat,     sceMcGetEntSpace,
};
// Only the pointer is kept, so an installed table must outlive its use here.
const McCardCalls* g_calls = &kLibrary;

// The two ports' listing tables, carved in console memory once per static region.
uint32_t g_tables = 0;
// The region's generation when g_tables was carved; a different one now means the old address is
// stale and both tables are carved anew.
uint32_t g_tables_generation = 0;

uint32_t entry_tables() {
  if (g_tables == 0 || g_tables_generation != emu::console_static_generation()) {
    g_tables = emu::to_addr(emu::console_static_bytes(kMcPorts * kMcEntryTableBytes, 16));
    g_tables_generation = emu::console_static_generation();
  }
  return g_tables;
}

bool valid_port(int32_t port) { return port >= 0 && port < int32_t(kMcPorts); }

// Null for a port other than 0 or 1; the callers turn that into their own fallback value.
McPort* port_of(int32_t port) { return valid_port(port) ? &g_McState.ports[port] : nullptr; }

// The port's path followed by `tail`, cut to the path field's size.
void full_name(const McPort& p, const char* tail, char* out) {
  std::snprintf(out, kMcPathBytes + kMcFileNameBytes, "%.*s%s", int(kMcPathBytes), p.path, tail);
}

// The transfer buffer, or null when the address does not hold `size` bytes of console memory.
uint8_t* transfer_buffer() {
  const McState& s = g_McState;
  if (s.buffer == 0 || s.size < 0 || !emu::mem_range_ok(s.buffer, uint64_t(s.size))) return nullptr;
  return emu::to_ptr<uint8_t>(s.buffer);
}

// How each operation issues its call and judges its result.
enum class Verdict { Final, Retry };

struct OpKind {
  // Returns 0 when the card service accepted the command; any other value makes run issue it again
  // on the next call.
  int32_t (*issue)(McPort& p, int32_t port, int32_t slot, bool retrying);
  // Besides judging, stores what the result means for the port, such as the handle or the entry
  // count.
  Verdict (*judge)(McPort& p, int32_t result);
  int32_t (*value)(const McPort& p);  // what the finished operation returns
  // Further attempts after the first, so 1 allows two in all.
  uint8_t retries;
  bool poll_next_call;  // the issuing call returns 1 and the poll waits for the next call
};

// Operations ending in this give 0 even after a failure; the caller has to read mc_result to tell
// the two apart.
int32_t value_zero(const McPort&) { return 0; }
int32_t value_result(const McPort& p) { return p.result; }

Verdict final_if(bool final) { return final ? Verdict::Final : Verdict::Retry; }

int32_t issue_getinfo(McPort& p, int32_t port, int32_t slot, bool) {
  return g_calls->get_info(port, slot, &p.card_type, &p.free_units, &p.formatted);
}
Verdict judge_getinfo(McPort&, int32_t r) { return final_if(r == -1 || r == 0); }

int32_t issue_open(McPort& p, int32_t port, int32_t slot, bool) {
  char name[kMcPathBytes + kMcFileNameBytes];
  // A 32-character name fills file_name with no terminator; the extra zeroed byte here supplies
  // it.
  char file[kMcFileNameBytes + 1] = {};
  std::memcpy(file, g_McState.file_name, kMcFileNameBytes);
  full_name(p, file, name);
  return g_calls->open(port, slot, name, g_McState.open_mode);
}
// A fresh handle stands at the file's start, so the count kept for retried transfers restarts at 0
// with it.
Verdict judge_open(McPort& p, int32_t r) {
  if (r >= 0) {
    p.file_handle = r;
    p.position = 0;
  }
  return final_if(r >= 0 || r == -4);
}

int32_t issue_close(McPort& p, int32_t, int32_t, bool) {
  return g_McState.close_discards ? g_calls->close_discard(p.file_handle)
                                  : g_calls->close(p.file_handle);
}
Verdict judge_close(McPort&, int32_t r) { return final_if(r == 0 || r == -4); }

int32_t issue_seek(McPort& p, int32_t, int32_t, bool) {
  return g_calls->seek(p.file_handle, g_McState.seek_offset, g_McState.seek_mode);
}
Verdict judge_seek(McPort& p, int32_t r) {
  // Takes the offset asked for, not the result, which is the true position only for a seek from
  // the file's start (mode 0).
  if (r >= 0) p.position = g_McState.seek_offset;
  return final_if(r >= 0 || r == -4);
}

// A retried transfer goes back to where the failed attempt started: that one may have moved
// part of its bytes, and a write carried on from there would land shifted.
void seek_back(const McPort& p, bool retrying) {
  if (retrying) g_calls->seek(p.file_handle, p.position, 0);
}

// Buffer and size are read from the shared state at each issue, so they must stay unchanged until
// the operation ends, or a retry would transfer something else.
int32_t issue_read(McPort& p, int32_t, int32_t, bool retrying) {
  seek_back(p, retrying);
  return g_calls->read(p.file_handle, transfer_buffer(), g_McState.size);
}
int32_t issue_write(McPort& p, int32_t, int32_t, bool retrying) {
  seek_back(p, retrying);
  return g_calls->write(p.file_handle, transfer_buffer(), g_McState.size);
}
Verdict judge_transfer(McPort& p, int32_t r) {
  // Moves on success only: from 1024, a write of 512 gives 1536, while a failed one leaves 1024
  // for seek_back to return to.
  if (r >= 0) p.position += r;
  return final_if(r >= 0 || r == -3 || r == -4);
}

int32_t issue_flush(McPort& p, int32_t, int32_t, bool) { return g_calls->flush(p.file_handle); }
Verdict judge_flush(McPort&, int32_t r) { return final_if(r == 0 || r == -4); }

// Creates the fixed save folder, whatever path the port currently has.
int32_t issue_mkdir(McPort&, int32_t port, int32_t slot, bool) {
  return g_calls->mkdir(port, slot, kSaveFolder);
}
Verdict judge_mkdir(McPort&, int32_t r) { return final_if(r == 0 || (r >= -4 && r <= -2)); }

int32_t issue_chdir(McPort& p, int32_t port, int32_t slot, bool) {
  char path[kMcPathBytes + 1] = {};
  std::memcpy(path, p.path, kMcPathBytes);
  return g_calls->chdir(port, slot, path, nullptr);
}
Verdict judge_chdir(McPort&, int32_t r) { return final_if(r == 0 || r == -2 || r == -4); }

// Mode 0 starts a listing, any other continues the one in progress past what it gave.
int32_t issue_listing(McPort& p, int32_t port, int32_t slot, uint32_t mode) {
  // The tables are carved again when the static region was emptied since the start-up.
  const uint32_t tables = entry_tables();
  // Port 0 gets the start of the block and port 1 the 2048 bytes after it.
  p.entry_table = tables ? tables + uint32_t(port) * kMcEntryTableBytes : 0;
  char pattern[kMcPathBytes + kMcFileNameBytes];
  full_name(p, "*", pattern);
  return g_calls->get_dir(port, slot, pattern, mode, int32_t(kMcEntries),
                          emu::to_ptr<McDirEntry>(p.entry_table));
}
int32_t issue_getdir(McPort& p, int32_t port, int32_t slot, bool) {
  return issue_listing(p, port, slot, 0);
}
int32_t issue_getdir_more(McPort& p, int32_t port, int32_t slot, bool) {
  return issue_listing(p, port, slot, 1);
}
// Results from -6 to -1 end the listing and are stored as they are, so a negative count means no
// entries. A report of 40 is stored as 32; -10 is stored as -1 and tried again.
Verdict judge_getdir(McPort& p, int32_t r) {
  // The table holds 32 entries whatever count a card reports.
  p.entry_count = r >= -6 ? (r > int32_t(kMcEntries) ? int32_t(kMcEntries) : r) : -1;
  return final_if(r >= -6);
}

int32_t issue_format(McPort&, int32_t port, int32_t slot, bool) {
  return g_calls->format(port, slot);
}
Verdict judge_format(McPort&, int32_t r) { return final_if(r == 0); }

int32_t issue_ent_space(McPort& p, int32_t port, int32_t slot, bool) {
  char path[kMcPathBytes + 1] = {};
  std::memcpy(path, p.path, kMcPathBytes);
  return g_calls->ent_space(port, slot, path);
}
Verdict judge_ent_space(McPort& p, int32_t r) {
  p.free_entries = r >= 0 ? r : -1;
  return final_if(r >= 0);
}

// Indexed by the McOp numbers, so the order is fixed. The empty rows have no issue function, which
// run answers with 0.
constexpr OpKind kOps[kMcOpCount] = {
    {},
    {issue_getinfo, judge_getinfo, value_result, 1, false},
    {issue_open, judge_open, value_zero, 1, false},
    {issue_close, judge_close, value_result, 1, false},
    {issue_seek, judge_seek, value_zero, 1, false},
    {issue_read, judge_transfer, value_zero, 1, false},
    {issue_write, judge_transfer, value_zero, 1, false},
    {issue_flush, judge_flush, value_zero, 1, false},
    {issue_mkdir, judge_mkdir, value_result, 1, true},
    {issue_chdir, judge_chdir, value_result, 1, false},
    {issue_getdir, judge_getdir, value_zero, 1, false},
    {},
    {},
    {issue_format, judge_format, value_result, 2, false},
    {},
};
// These two have no McOp number but go through the same op_state as the numbered ones.
constexpr OpKind kEntSpace = {issue_ent_space, judge_ent_space, value_zero, 1, false};
constexpr OpKind kListMore = {issue_getdir_more, judge_getdir, value_zero, 1, false};

// Lives across the calls between a failed close and its retry.
int32_t g_close_first_result = 0;

// True when the card service says the last command has finished; stores its command and result.
bool last_finished(McPort& p) { return g_calls->last_result(0, &p.last_command, &p.result) == 1; }

// op_state does not record which operation it belongs to, so a port must be polled with the same
// one until it ends; another would have its judge applied to this command's result.
int32_t run(const OpKind& op, int32_t port, int32_t slot) {
  McPort* p = port_of(port);
  if (!p || !op.issue) return 0;
  McState& s = g_McState;
  if (p->op_state == 0) {
    // Waits for a command still under way, and overwrites the port's last command and result while
    // asking.
    if (!last_finished(*p)) return 1;
    p->op_state = 1;
    s.busy = 1;
    s.retry_count = op.retries;
  }
  if (p->op_state == 1) {
    // The count starts at op.retries and drops only on a retry, so a command merely not accepted
    // yet does not count as a retry.
    bool retrying = s.retry_count < op.retries;
    if (op.issue(*p, port, slot, retrying) != 0) return 1;  // not accepted: again next call
    p->op_state = 2;
    if (op.poll_next_call) return 1;
  }
  // Reached in the same call as the issue unless poll_next_call is set, so a command that finishes
  // at once gives its final value without an extra frame.
  if (!last_finished(*p)) return 1;
  // A close frees its handle even when it fails: the retry then finds none (-4), and the first
  // attempt's result is the one that tells what happened to the file.
  if (op.issue == issue_close) {
    // Example: the first close gives -1, which is kept and retried; the second gives -4 and is
    // replaced by -1. With no retries left, the operation then ends and returns -1.
    if (s.retry_count == op.retries) {
      g_close_first_result = p->result;
    } else if (p->result == kMcResultNoEntry) {
      p->result = g_close_first_result;
    }
  }
  // The judge must stay on the left: it has to store its values on the last attempt too, when no
  // retries remain.
  if (op.judge(*p, p->result) == Verdict::Retry && s.retry_count > 0) {
    --s.retry_count;
    p->op_state = 1;
    return 1;
  }
  p->op_state = 0;
  s.busy = 0;
  // Cleared only here, so a retried close still discards.
  if (op.issue == issue_close) s.close_discards = 0;
  return op.value(*p);
}

}  // namespace

void mc_card_calls_install(const McCardCalls* calls) { g_calls = calls ? calls : &kLibrary; }

void mc_init() {
  // One more try for this answer only; the second result is not looked at.
  if (g_calls->init() == kInitAgain) g_calls->init();
  McState& s = g_McState;
  // Must precede the loop, which fills fields this wipes. The table address lies outside McState
  // and survives.
  s = McState{};
  const uint32_t tables = entry_tables();
  for (uint32_t i = 0; i < kMcPorts; ++i) {
    McPort& p = s.ports[i];
    std::snprintf(p.path, sizeof p.path, "/%s/", kSaveFolder);
    p.entry_table = tables ? tables + i * kMcEntryTableBytes : 0;
    p.entry_count = -1;
  }
}

int32_t mc_op_call(int32_t n, int32_t port, int32_t slot) {
  // Checked before kOps is indexed, so a number out of range answers 0 like an empty row.
  if (n <= 0 || n >= kMcOpCount) return 0;
  return run(kOps[n], port, slot);
}

int32_t mc_op_free_entries(int32_t port, int32_t slot) { return run(kEntSpace, port, slot); }

int32_t mc_op_list_more(int32_t port, int32_t slot) { return run(kListMore, port, slot); }

// Has its own probe_state, leaving op_state and busy alone, but writes the same last command and
// result as the operations. There is no retry, and the free units and format are not asked for.
int32_t mc_probe(int32_t port, int32_t slot) {
  McPort* p = port_of(port);
  if (!p) return -1;
  if (p->probe_state == 0 && g_calls->get_info(port, slot, &p->card_type, nullptr, nullptr) == 0)
    p->probe_state = 1;
  if (!last_finished(*p)) return 1;
  p->probe_state = 0;
  return p->result;
}

int32_t mc_dir_find(int32_t port, const char* name) {
  const McPort* p = port_of(port);
  const McDirEntry* table = p ? emu::to_ptr<McDirEntry>(p->entry_table) : nullptr;
  if (!table || !name) return -1;
  // Counts up to 33, so a wanted name longer than 32 characters can match no entry instead of
  // matching one by its first 32.
  const size_t want = strnlen(name, sizeof table->name + 1);
  // A negative count, as after a failed listing, skips the loop and gives -1.
  for (int32_t i = 0; i < p->entry_count && i < int32_t(kMcEntries); ++i) {
    // A name that fills its 32 bytes has no terminator.
    const char* have = table[i].name;
    const size_t len = strnlen(have, sizeof table[i].name);
    if (len != want) continue;
    bool same = true;
    for (size_t k = 0; k < len && same; ++k)
      same = std::tolower(uint8_t(have[k])) == std::tolower(uint8_t(name[k]));
    if (same) return i;
  }
  return -1;
}

int32_t mc_keep_aside(int32_t port, const char* name) {
  const McPort* p = port_of(port);
  return p ? g_calls->keep_aside(p->file_handle, name) : -4;
}

void mc_set_path(int32_t port, const char* path) {
  // Cut to 63 characters and a terminator; null empties the path.
  if (McPort* p = port_of(port)) std::snprintf(p->path, sizeof p->path, "%s", path ? path : "");
}
void mc_set_file_name(const char* name) {
  // strncpy pads a short name with zeros but leaves a 32-character one unterminated, which
  // issue_open allows for.
  std::strncpy(g_McState.file_name, name ? name : "", sizeof g_McState.file_name);
}
void mc_set_open_mode(uint16_t mode) { g_McState.open_mode = mode; }
void mc_set_buffer(uint32_t address) { g_McState.buffer = address; }
void mc_set_size(int32_t size) { g_McState.size = size; }
void mc_set_seek_offset(int32_t offset) { g_McState.seek_offset = offset; }
void mc_set_seek_mode(int32_t mode) { g_McState.seek_mode = mode; }
void mc_set_close_discards(bool discard) { g_McState.close_discards = discard ? 1 : 0; }
// Set while an operation run by run is under way on either port; mc_probe does not raise it.
int32_t mc_busy() { return g_McState.busy; }
int32_t mc_card_type(int32_t port) { return valid_port(port) ? port_of(port)->card_type : 0; }
int32_t mc_free_units(int32_t port) { return valid_port(port) ? port_of(port)->free_units : 0; }
// A bad port gives -11 here, where the other number getters give 0 or -1.
int32_t mc_result(int32_t port) { return valid_port(port) ? port_of(port)->result : -11; }
int32_t mc_formatted(int32_t port) { return valid_port(port) ? port_of(port)->formatted : 0; }
const char* mc_path(int32_t port) { return valid_port(port) ? port_of(port)->path : ""; }
int32_t mc_card_status(int32_t port) { return valid_port(port) ? port_of(port)->card_status : -1; }
void mc_set_card_status(int32_t port, int32_t status) {
  if (McPort* p = port_of(port)) p->card_status = status;
}
McDirEntry* mc_entry_table(int32_t port) {
  const McPort* p = port_of(port);
  return p ? emu::to_ptr<McDirEntry>(p->entry_table) : nullptr;
}
