// The music of story events: both tracks prepared paused and released together once their
// streams are ready, and the area variants an event leaves behind.
#include <array>

#include "class/c_system.h"
#include "emu/kernel/emu_kernel.h"
#include "game/sound/bgm_tables.h"
#include "game/sound/se_voice.h"
#include "game/sound/sound_manager.h"
#include "game/sound/sound_services.h"
#include "game/sound/stream_channel.h"

namespace {

// Runs the music of a story event from a row chosen by area code, music sub-key and story byte.
// bgm_event_stop_music resets the event state and stops the old tracks. bgm_event_step is then
// polled while it returns 1: it starts the row's files paused, waits for their streams and
// releases them together. bgm_event_apply_music sets area variants and may select the music that
// follows. The three share event_step and event_flags in the sound manager.
constexpr uint16_t kNeverKey = 0xffff;
constexpr uint32_t kOtherWaits = 0x1, kCurrentWaits = 0x10, kApplied = 0x80000000u;
constexpr uint32_t kStop = 0x200, kPauseResume = 0x400, kStartPaused = 0x800;
constexpr uint8_t kNoApplyMode = 255;
constexpr uint32_t kEventVoices = 0x3fff00;  // voices 8-21

// The rows whose content is known; every further row is keyed 0xffff and never matches.
constexpr BgmEventRow kKnownRows[] = {
    {0x2090, 1, 0, 0, 0, 0, 480, -1, -1},
    {0x1030, 1, 0, 0, 0, 0, 447, -1, -1},
    {0x1020, 1, 1, 0x102, 1, 0, 369, -1, -1},
};
constexpr BgmEventRow kSpecialRows[4] = {
    {0x1031, 1, 0, 0x101, 2, 0, 95, -1, -1},
    {0x1010, 1, 1, 0x101, 0, 0, 97, -1, -1},
    {0x1022, 1, 1, 0x102, 2, 0, 69, -1, -1},
    {0x1023, 1, 0, 0x102, 0, 0, 73, -1, -1},
};

std::array<BgmEventRow, kBgmEventRows> build() {
  std::array<BgmEventRow, kBgmEventRows> t{};
  // A row left zeroed would match area 0 with sub-key 0 and story 0, so unused rows get a key that
  // matches() refuses.
  for (BgmEventRow& r : t) r = BgmEventRow{kNeverKey, 0, 0, 0, 0, 0, -1, -1, -1};
  for (size_t i = 0; i < sizeof kKnownRows / sizeof kKnownRows[0]; ++i) t[i] = kKnownRows[i];
  return t;
}

const BgmEventRow* g_rows = nullptr;
uint32_t g_row_count = 0;

struct EventKey {
  uint16_t key;
  uint8_t story;
};

// Area 0x102 with event bytes 0x0300 gives key 0x1023 and story 0, which matches the fourth
// special row. A link without callbacks counts as zeros.
EventKey event_key() {
  const SoundWorldLink& l = se_world_link();
  const uint16_t area = l.area_code ? l.area_code() : 0;
  const uint32_t bytes = l.event_bytes ? l.event_bytes() : 0;
  return {uint16_t((area & 0x0fff) << 4 | ((bytes >> 8) & 0x0f)), uint8_t(bytes)};
}

// An area ending in 0xfff with sub-key 0xf also makes key 0xffff, so the unused rows need their
// own test.
bool matches(const BgmEventRow& r, const EventKey& k) {
  return r.key != kNeverKey && r.key == k.key && r.story == k.story;
}

// The event's row: the special row when one is chosen and matches, else the first match.
const BgmEventRow* find_row() {
  const EventKey k = event_key();
  // A chosen special row that does not match gives null; the table is searched only when the index
  // is outside 1-4.
  if (const BgmEventRow* s = bgm_special_row(sys_special_bgm_index()))
    return matches(*s, k) ? s : nullptr;
  const BgmEventRow* rows = g_rows ? g_rows : bgm_event_table().data();
  const uint32_t count = g_rows ? g_row_count : kBgmEventRows;
  for (uint32_t i = 0; i < count; ++i)
    if (matches(rows[i], k)) return &rows[i];
  return nullptr;
}

}  // namespace

const std::array<BgmEventRow, kBgmEventRows>& bgm_event_table() {
  static const auto table = build();
  return table;
}

// Keeps the pointer, not a copy, so the rows must outlive their use. With null the count is
// ignored.
void bgm_use_event_rows(const BgmEventRow* rows, uint32_t count) {
  g_rows = rows;
  g_row_count = count;
}

const BgmEventRow* bgm_special_row(uint32_t n) {
  return n >= 1 && n <= 4 ? &kSpecialRows[n - 1] : nullptr;
}

void bgm_event_stop_music() {
  SoundManager& m = sound_manager();
  se_cancel_requests();
  m.stop_count = 0;
  EmuWaitVSync(0);
  EmuWaitVSync(0);
  m.event_step = 0;
  m.event_flags = 0;
  const BgmEventRow* row = find_row();
  if (row == nullptr) return;
  // Start mode 2 lets the current track play on and keeps music_id; the other channel is stopped
  // either way.
  if (row->start_mode != 2) {
    bgm_request(kStop, 1, -1);
    m.music_id = -1;
  }
  bgm_request_other(kStop, 1, -1);
  bgm_service();
}

int32_t bgm_event_step() {
  SoundManager& m = sound_manager();
  switch (m.event_step) {
    case 0: {
      const BgmEventRow* row = find_row();
      if (row == nullptr) return m.event_flags != 0 ? 1 : 0;
      if (row->start_mode == 0) return 0;
      if (row->other_file != -1) {
        bgm_request_other(kStartPaused, 0, row->other_file);
        // The flags record which streams were asked for, so the later steps wait for and release
        // only those.
        m.event_flags |= kOtherWaits;
      }
      if (row->start_mode == 1 && row->current_file != -1) {
        bgm_request(kStartPaused, 0, row->current_file);
        m.event_flags |= kCurrentWaits;
      }
      m.event_step = 1;
      bgm_service();
      return 1;
    }
    case 1:
      // A stream that is not ready leaves event_step as it is, and the next call asks again. Once
      // both are ready, one call falls through to the release.
      if ((m.event_flags & kOtherWaits) && !stream_is_ready(bgm_other_channel())) return 1;
      m.event_step = 2;
      [[fallthrough]];
    case 2:
      if ((m.event_flags & kCurrentWaits) && !stream_is_ready(bgm_current_channel())) return 1;
      m.event_step = 3;
      [[fallthrough]];
    default:
      m.pause_flags = kSePaused;
      // Both releases are queued before the single bgm_service, so the tracks resume in the same
      // pass. event_step stays 3 and kPauseResume toggles, so polling must end at the 0 returned
      // here.
      if (m.event_flags & kOtherWaits) bgm_request_other(kPauseResume, 1, -1);
      if (m.event_flags & kCurrentWaits) bgm_request_on(m.current_channel, kPauseResume, 1, -1);
      bgm_service();
      se_stop_voices(int32_t(kEventVoices), 0);
      return 0;
  }
}

void bgm_event_apply_music(int32_t mode) {
  SoundManager& m = sound_manager();
  // Calls alternate: the first applies the row and sets kApplied, the next only clears the flags.
  if (m.event_flags & kApplied) {
    m.event_flags = 0;
    return;
  }
  m.event_flags |= kApplied;
  const EventKey k = event_key();
  uint8_t apply = kNoApplyMode;
  // Unlike find_row, this visits every matching row: each can set an area variant, and the last
  // one decides the apply mode.
  auto visit = [&](const BgmEventRow& r) {
    if (!matches(r, k)) return;
    if (r.area != 0) bgm_area_variant(r.area, r.variant);
    apply = r.apply_mode;
  };
  if (const BgmEventRow* s = bgm_special_row(sys_special_bgm_index())) {
    visit(*s);
  } else {
    const BgmEventRow* rows = g_rows ? g_rows : bgm_event_table().data();
    const uint32_t count = g_rows ? g_row_count : kBgmEventRows;
    for (uint32_t i = 0; i < count; ++i) visit(rows[i]);
  }
  // Mode 1 raises apply mode 2 to 1, so the other channel is stopped and new music selected
  // instead of a service alone.
  if (mode == 1 && apply == 2) apply = 1;
  if (apply == 0 || apply == 1) {
    if (mode == 1) bgm_request_other(kStop, 1, -1);
    // bgm_request_on overwrites commands still pending, so the stop is serviced before
    // bgm_select_music runs.
    bgm_service();
    if (apply == 1) bgm_select_music();
  } else if (apply == 2) {
    bgm_service();
  }
  m.pause_flags &= 0xff;
}
