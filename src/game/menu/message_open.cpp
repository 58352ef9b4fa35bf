// The window's opens on the banks' groups, and what a caller reads of the window.
#include "game/menu/message_open.h"

#include "game/menu/menu_services.h"
#include "game/menu/message_window_internal.h"

using namespace moji;

namespace {
constexpr int32_t kAdvance = 19, kLineHeight = 21;
constexpr int32_t kGroup1Advance = 16;

bool has_groups(const TextBank& b, uint32_t count) {
  // The first offset halved is the number of table entries: 6 means three groups, enough for a
  // count of 3 but not 4.
  return b.data && b.end - b.data >= 2 && le16(b.data) / 2 >= count;
}

// 0 means no answer yet, -1 cancelled, otherwise the choice counted from 1. The cancel flag must
// be tested first, because a cancelled answer holds the number of choices and would pass for one
// more.
int32_t choice(uint32_t flags, uint8_t answer) {
  if (!(flags & msgflag::kAnswered)) return 0;
  if (flags & msgflag::kCancelled) return -1;
  return int32_t(answer) + 1;
}
}  // namespace

int32_t moji::open_window(const uint8_t* group, uint32_t n, uint32_t open_flags,
                          int32_t default_answer, int32_t splice_string, uint16_t open_group,
                          int32_t advance, int32_t line_height) {
  TextSystem& ts = g_TextSystem;
  MessageWindow& w = *ts.window;
  // A group outside the banks and the splice buffer has no limit and is refused, as is one too
  // short for its first value.
  const uint8_t* limit = group ? limit_of(group) : nullptr;
  if (!limit || limit - group < 2) return 0xff;
  const int32_t h = int32_t(le16(group) / 2) - 2;
  if (h < 0 || n > uint32_t(h)) return 0xff;
  // The settings are written only after the checks, so a refused open leaves them alone, and
  // before moji_msg_start runs.
  ts.default_answer = uint32_t(default_answer & 0xff);
  ts.splice_string = uint16_t(splice_string);
  ts.open_group = open_group;
  w.advance = advance;
  w.line_height = line_height;
  if (splice_string) {
    // The splice gives back a new group in which the message is number 0, so the index must be
    // reset with it.
    group = moji_splice_item_name(group, n);
    n = 0;
  }
  return moji_msg_start(group, n, open_flags);
}

int32_t moji::open_secondary(uint32_t groups, uint32_t n, uint32_t open_flags,
                             int32_t splice_string, int32_t default_answer) {
  TextSystem& ts = g_TextSystem;
  // A running window is left alone and the open refused, unlike open_main_group0. The group test
  // also makes the lookup of the last counted group below valid.
  if (ts.window_busy || !has_groups(ts.secondary_bank, groups)) return 0;
  const uint8_t* group = moji_get_group2_unchecked(groups - 1);
  // moji_msg_start's 0 counts as success, so the comparison turns it into 1 and 0xff into 0.
  return open_window(group, n, open_flags, default_answer, splice_string, uint16_t(groups - 1),
                     kAdvance, kLineHeight) == 0;
}

int32_t moji::open_main_group0(uint32_t n, uint32_t open_flags, int32_t default_answer) {
  TextSystem& ts = g_TextSystem;
  // The running window is closed before the bank is looked at, so it is gone even when the new
  // open then fails.
  if (ts.window_busy) {
    ts.window->flags = 0;
    moji_window_reset();
  }
  if (!has_groups(ts.main_bank, 1)) return 0xff;
  return open_window(moji_get_group_unchecked(0), n, open_flags, default_answer, 0, 0, kAdvance,
                     kLineHeight);
}

int32_t moji_msg_open_bank1(int32_t n, uint32_t open_flags, int32_t default_answer,
                            int32_t splice_string) {
  TextSystem& ts = g_TextSystem;
  // Two groups are needed because the messages come from group index 1.
  if (ts.window_busy || !has_groups(ts.main_bank, 2)) return 0;
  const int32_t line = latin(ts.language_code) ? 20 : 18;
  return open_window(moji_get_group_unchecked(1), uint32_t(n), open_flags, default_answer,
                     splice_string, 1, kGroup1Advance, line) == 0;
}

int32_t moji_msg_open_bank2_group1(int32_t n, uint32_t open_flags, int32_t splice_string,
                                   int32_t default_answer) {
  return open_secondary(2, uint32_t(n), open_flags, splice_string, default_answer);
}

void moji::close_window(int32_t clear) {
  MessageWindow& w = *g_TextSystem.window;
  // Zero keeps the flag bits in 0x3003 and adds the new-page flag when document_flag is set; other
  // values clear them all.
  if (clear == 0)
    w.flags = (w.flags & 0x3003) | (document_flag() ? msgflag::kNewPage : 0);
  else
    w.flags = 0;
  moji_window_reset();
}

int32_t moji::choice_now() {
  const MessageWindow& w = *g_TextSystem.window;
  return choice(w.flags, w.answer);
}

// Reads the stored copy of the flags and answer, where choice_now reads the live ones.
int32_t moji::choice_last() {
  const MessageWindow& w = *g_TextSystem.window;
  return choice(w.last_flags, w.last_answer);
}

uint32_t moji_msg_flags_now() { return g_TextSystem.window->flags; }

const char* moji_message_text(int32_t bank, int32_t message) {
  // Bank 2 means group 2 of the secondary bank, while other values are group numbers of the main
  // bank. A missing message gives the empty string, not null.
  const uint8_t* text = bank == 2 ? moji_get_message_bank2(2, uint32_t(message))
                                  : moji_get_message(uint32_t(bank), uint32_t(message));
  return reinterpret_cast<const char*>(text);
}
