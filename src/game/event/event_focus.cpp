// The focus module's parameters follow the event's focus keys: linear between two records over a
// window of event frames, and on along the same line after it.
#include <cmath>
#include <cstring>

#include "emu/memory/console_memory.h"
#include "game/event/event_internal.h"
#include "game/event/event_player.h"
#include "game/flow/progress.h"
#include "game/screenfx/screenfx_services.h"

namespace {

constexpr uint32_t kFloatParams[] = {20, 24, 28, 44, 48, 52, 64, 68, 72, 76};
constexpr uint32_t kWordParams[] = {32, 36, 56};
constexpr uint32_t kByteParams = 40;  // four bytes
constexpr uint32_t kBlockAt = 16;
constexpr uint32_t kEnableAt = 3;
constexpr uint32_t kBlockBytes = 80;  // the module's bytes 16-95
constexpr uint32_t kRebuildAt = 100;  // after the block and the two size values

// Record n (1-based) of the focus table, or 0 when it is not inside the block.
uint32_t focus_record(const EventBlockSpan& b, uint32_t n) {
  if (n == 0) return 0;
  const uint32_t at = progress().focus_keys + kEventFocusHead + (n - 1) * kEventFocusRecordBytes;
  return b.holds(at, kEventFocusRecordBytes) ? at : 0;
}

ScreenEffectModule* focus_module() {
  return emu::to_ptr<ScreenEffectModule>(progress().focus_module);
}

uint8_t* module_bytes(ScreenEffectModule* m) { return m->bytes(); }

}  // namespace

void event_focus_key(const EventBlockSpan& b, uint8_t first, uint8_t active, uint8_t second,
                     uint16_t frames) {
  ProgressRecord& p = progress();
  ScreenEffectModule* m = focus_module();
  if (!m) return;
  const uint32_t rec = focus_record(b, first);
  if (rec) {
    std::memcpy(m->bytes() + kBlockAt, emu::to_ptr<uint8_t>(rec + kBlockAt), kBlockBytes);
    m->enable = b.u8(rec + kEnableAt);
    m->put<uint32_t>(kRebuildAt, 0);
  }
  p.focus_active = active;
  p.focus_first = first;
  p.focus_second = second;
  p.focus_start = p.event_frame;
  p.focus_length = frames;
  p.focus_end = uint16_t(p.event_frame + frames);
}

void event_focus_update() {
  ProgressRecord& p = progress();
  ScreenEffectModule* m = focus_module();
  if (!m || !p.focus_active) return;
  const EventBlockSpan b = event_block();
  const uint32_t first = focus_record(b, p.focus_first);
  const uint32_t second = p.focus_second ? focus_record(b, p.focus_second) : first;
  if (!first || !second) return;
  // A window of no frames takes the second record at once.
  const float s = p.focus_end == p.focus_start
                      ? 1.0f
                      : float(int32_t(p.event_frame) - int32_t(p.focus_start)) /
                            float(int32_t(p.focus_end) - int32_t(p.focus_start));
  uint8_t* out = module_bytes(m);
  for (uint32_t at : kFloatParams) {
    const float a = b.f32(first + at), c = b.f32(second + at);
    const float v = a + (c - a) * s;
    std::memcpy(out + at, &v, 4);
  }
  for (uint32_t at : kWordParams) {
    const uint32_t a = b.u32(first + at), c = b.u32(second + at);
    const double v = double(a) + double(uint32_t(c - a)) * double(s);
    const uint32_t w = uint32_t(int64_t(std::trunc(v)));
    std::memcpy(out + at, &w, 4);
  }
  for (uint32_t i = 0; i < 4; ++i) {
    const int32_t a = int8_t(b.u8(first + kByteParams + i));
    const int32_t c = int8_t(b.u8(second + kByteParams + i));
    out[kByteParams + i] = uint8_t(int32_t(std::trunc(float(a) + float(c - a) * s)));
  }
  m->put<uint32_t>(kRebuildAt, 0);
}
