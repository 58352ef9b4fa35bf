// Family 3's shared steps: random words, the display test, colour tables and cursors, frame
// choice, the alpha animation and the emission states.
#include <cmath>

#include "base/calc.h"
#include "class/c_pause.h"
#include "class/c_system.h"
#include "game/effect/fx03_internal.h"
#include "sdk/vu0_math.h"

namespace fx03 {

namespace {

constexpr uint32_t kEventBit = 0x40000000;
constexpr uint16_t kColorRefMin = 0x1000;
constexpr uint32_t kTableColours = 4;  // byte offset of the 256 colours
// A table is read as a 4-byte head and 256 colours of 4 bytes, so 1028 bytes must fit.
constexpr uint32_t kTableRead = kTableColours + 256 * 4;
constexpr uint32_t kBuiltinTables = 8;

// Table t of the colour banks, or null when it is not there: tables 8-15 must lie inside the
// area's description chunk, on a word boundary since the cursor reads its colours as words.
const uint8_t* color_table(uint32_t t) {
  const EffectManager& m = g_EffectManager;
  if (t < kBuiltinTables)
    return m.colour_animation ? m.colour_animation.get() + t * kColourAnimationEntrySize : nullptr;
  if (!m.description_sub || !m.descriptions) return nullptr;
  // The address difference wraps when the tables lie below the chunk. The first test that follows
  // refuses that case before the offset is used.
  const uint64_t at = uint64_t(m.description_sub.addr - m.descriptions.addr) +
                      uint64_t(t - kBuiltinTables) * kColourAnimationEntrySize;
  if (m.description_sub.addr < m.descriptions.addr || at + kTableRead > m.descriptions_size ||
      m.description_sub.addr % 4 != 0)
    return nullptr;
  return m.descriptions.get() + at;
}

// The registered data of the instance, when it is still the data the instance was bound to.
const EffectDataRecord* own_data(const EffectInstance* e) {
  const EffectDataRecord* r = effect_data_find(uint16_t(e->id));
  return r && r->data == e->data ? r : nullptr;
}

// Byte offset of frame list n in the data, or -1 when its slot or its start lies outside.
int64_t list_offset(const EffectDataRecord* r, uint32_t n) {
  const uint64_t bytes = uint64_t(r->words) * 4;
  const uint64_t slot = offsetof(EffectBlobHead, frame_list0) + 4ull * n;
  if (slot + 4 > bytes) return -1;
  const uint8_t* p = r->data.get() + slot;
  const uint64_t at =
      4ull * (uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24);
  if (at + sizeof(EffectFrameRecord) > bytes) return -1;
  return int64_t(at);
}

// Entries before the first that ends or loops, and not past the data's end.
uint32_t entry_count(const EffectDataRecord* r, uint64_t at) {
  const uint64_t bytes = uint64_t(r->words) * 4;
  uint32_t c = 0;
  for (; at + sizeof(EffectFrameRecord) <= bytes; at += sizeof(EffectFrameRecord), ++c) {
    const auto* f = reinterpret_cast<const EffectFrameRecord*>(r->data.get() + at);
    if (f->duration == 0 || (f->flags & kFrameLoop)) break;
  }
  return c;
}

struct ListPlace {
  const EffectDataRecord* r;
  uint64_t at;
  uint32_t count;
};
// List n of the instance's data, list 0 when n lies outside it; r null when neither is there.
ListPlace find_list(const EffectInstance* e, uint32_t n) {
  const EffectDataRecord* r = own_data(e);
  if (!r) return {nullptr, 0, 0};
  int64_t at = list_offset(r, n);
  if (at < 0) at = list_offset(r, 0);
  if (at < 0) return {nullptr, 0, 0};
  return {r, uint64_t(at), entry_count(r, uint64_t(at))};
}

// Without a list the instance keeps its present frame and time left.
void point_at(EffectInstance* e, const ListPlace& l, uint32_t entry) {
  if (!l.r) return;
  e->frame = emu::cptr<EffectFrameRecord>(l.r->data.addr + uint32_t(l.at) +
                                          entry * uint32_t(sizeof(EffectFrameRecord)));
  e->frames_left = e->frame->duration;
}

}  // namespace

Rand normal_rand() { return Rand{g_System.fast_random[0]}; }
Rand placed_rand() { return Rand{g_System.fast_random[2]}; }
Rand event_rand() { return Rand{g_System.fast_random[1]}; }

// Kinds below kPlaced and from kChildKind up draw from the normal word.
Rand rand_for_kind(uint8_t kind) {
  if (kind >= kEvent && kind < kChildKind) return event_rand();
  if (kind >= kPlaced && kind < kEvent) return placed_rand();
  return normal_rand();
}

// Bit 0 of hide_bits hides the sprite outside event mode, bit 1 in it. A non-zero layer is also
// hidden when it and the manager's switch together fill the byte: layer 0xfe goes with switch
// 0x01, while layer 0 ignores the switch.
void display_test(EffectInstance* e, uint8_t hide_bits, uint8_t layer) {
  const bool event = state_word_a() & kEventBit;
  const bool hidden = (hide_bits & (event ? 0x2 : 0x1)) ||
                      (layer != 0 && (layer | g_EffectManager.layer_switch) == 0xff);
  if (hidden)
    e->flags &= uint16_t(~kEffectVisible);
  else
    e->flags |= kEffectVisible;
}

// A reference below 0x1000, or one whose table is not there, gives the description's fixed colour
// and a cleared cycle, which step_color then leaves alone. With a table the top byte still comes
// from the description.
void bind_color(EffectInstance* e, const EffectDescription* d, uint32_t at, ColorCycle& cycle) {
  const uint16_t ref = u16(d, at);
  const uint32_t colour = u32(d, kColour);
  const uint8_t* table = ref >= kColorRefMin ? color_table(ref & 0xf) : nullptr;
  if (!table) {
    cycle = ColorCycle{};
    e->colour = colour;
    return;
  }
  e->colour = fx03_color_start(&cycle, table, ref) | (colour & 0xff000000u);
}

// The top byte is kept because the alpha animation writes it separately from the cycle.
void step_color(EffectInstance* e, ColorCycle& cycle, bool only_looping) {
  if (!(cycle.flags & kColorCycleRunning)) return;
  if (only_looping && !(cycle.flags & kColorCycleLoop)) return;
  e->colour = (e->colour & 0xff000000u) | ascr_color_cycle_step(&cycle);
}

void choose_frame(EffectInstance* e, const EffectDescription* d, Rand rnd) {
  const uint32_t list_min = u8(d, kListMin), list_max = u8(d, kListMax);
  uint32_t list = list_min;
  if (list_min != list_max) {
    const uint32_t r = rnd.r8();
    // A reversed range keeps its first list.
    if (list_max > list_min) list = list_min + r % (list_max - list_min + 1);
  }
  const ListPlace l = find_list(e, list);
  const uint32_t c = l.count;
  const uint32_t entry_min = u8(d, kEntryMin), entry_max = u8(d, kEntryMax);
  uint32_t entry;
  // An empty list takes entry 0, and a range wholly at or past the last entry takes the last;
  // neither uses up a random draw.
  if (c == 0) {
    entry = 0;
  } else if (entry_max >= c - 1 && entry_min >= c - 1) {
    entry = c - 1;
  } else if (entry_max < c - 1 && entry_min == entry_max) {
    entry = entry_min;
  } else {
    // With five entries and a range of 1 to 9, top is 4 and the choice falls in 1 to 4.
    const uint32_t top = entry_max >= c - 1 ? c - 1 : entry_max;
    const uint32_t r = rnd.r8();
    entry = top >= entry_min ? entry_min + r % (top - entry_min + 1) : entry_min;
    // Needed for a reversed range: with five entries, minimum 9 and maximum 1, the choice stays at
    // 9 until this brings it to 4.
    if (entry >= c) entry = c - 1;
  }
  point_at(e, l, entry);
}

void set_frame(EffectInstance* e, uint32_t list, uint32_t entry) {
  const ListPlace l = find_list(e, list);
  point_at(e, l, l.count == 0 ? 0 : (entry < l.count ? entry : l.count - 1));
}

void alpha_setup(EffectInstance* e, const EffectDescription* d, AlphaAnim& a, uint32_t range_at,
                 uint32_t wave_at, Rand rnd) {
  // Drawn even when the alpha turns out fixed, so the number of draws does not depend on the
  // description.
  const uint32_t r = rnd.r8();
  uint32_t value = u8(d, kBaseAlpha);
  uint32_t span = u16(d, range_at);
  a = AlphaAnim{};
  if (span != 0) {
    uint32_t top = value + span;
    // Base 200 with a range of 100 is cut to a top of 255 and a span of 55. A base of 255 leaves
    // no span, and the animation stays off.
    if (top > 255) {
      span = 255 - value;
      top = 255;
    }
    if (span != 0) {
      a.on = 1;
      // A non-zero wave speed selects the sine wave, zero the random flicker.
      if (s16(d, wave_at) != 0) {
        a.phase = uint16_t(r & 0xfff);
        a.amp = float(span);
      } else {
        a.flicker = 1;
        a.f.min = uint8_t(value);
        a.f.max = uint8_t(top);
        // An eighth of the span, but at least 1 so that spans under 8 still move: a span of 55
        // steps by 6.
        a.f.step = uint8_t(span >> 3 ? span >> 3 : 1);
        value += r % span;
      }
    }
  }
  set_alpha(e, value);
}

void alpha_step(EffectInstance* e, const EffectDescription* d, AlphaAnim& a, uint32_t wave_at,
                Rand rnd) {
  if (!a.on) return;
  if (!a.flicker) {
    // The sine is moved from -1..1 to 0..1, so the wave only adds to the base: base 200 with
    // amplitude 55 runs from 200 to 255.
    const float wave = (calc_sin(a.phase) + 1.0f) * 0.5f * a.amp;
    set_alpha(e, u8(d, kBaseAlpha) + uint32_t(int32_t(wave)));
    a.phase = uint16_t((a.phase + s16(d, wave_at)) & 0xfff);
    return;
  }
  const int32_t v = alpha(e);
  // One random bit picks up or down, and the limits set in alpha_setup hold the result.
  if (rnd.step() & 0x100)
    set_alpha(e, uint32_t(std::min<int32_t>(v + a.f.step, a.f.max)));
  else
    set_alpha(e, uint32_t(std::max<int32_t>(v - a.f.step, a.f.min)));
}

// Turns the +Z unit vector by the two angles; zero angles give +Z itself.
Vec4 direction(int32_t x_angle, int32_t y_angle) {
  Mat4 m;
  calc_rot_matrix_zxy(m, AngleVec{int16_t(x_angle), int16_t(y_angle), 0});
  Vec4 out;
  Vu0ApplyMatrix(out, m, Vec4{0, 0, 1, 0});
  return out;
}

namespace {

void begin_phase(EmissionState s, const EffectDescription* d, const Emission& f, Rand rnd) {
  s.phase_frames = uint16_t(rnd.field(u16(d, f.duration), 11));
  s.interval_left = uint16_t(rnd.field(u16(d, f.interval), 14));
  s.state = 1;
}

// Begins a new round: a delay goes to the waiting state 2, while a delay of 0 goes straight to the
// emitting state 1.
void start(EmissionState s, const EffectDescription* d, const Emission& f, Rand rnd) {
  s.phase_frames = uint16_t(rnd.field(u16(d, f.delay), 8));
  if (s.phase_frames != 0)
    s.state = 2;
  else
    begin_phase(s, d, f, rnd);
}

}  // namespace

// Runs one update of the cycle of waiting and emitting, and answers true just for an update that
// called the burst routine. State 0 only sets up, so the first burst comes in the next update at
// the earliest.
bool emission_step(EmissionState s, const EffectDescription* d, const Emission& f, Rand rnd,
                   BurstRoutine burst, EffectInstance* e) {
  bool emitted = false;
  switch (s.state) {
    case 0:
      start(s, d, f, rnd);
      break;
    case 1: {
      if (s.interval_left != 0) {
        // An interval of 2 counts down over two updates and bursts on the third; 0 bursts on each
        // update.
        --s.interval_left;
      } else {
        const int32_t n = rnd.field(u16(d, f.burst), 8);
        burst(e, n < 1 ? 1 : n, rnd);
        emitted = true;
        s.interval_left = uint16_t(rnd.field(u16(d, f.interval), 8));
      }
      const uint16_t emit_frames = u16(d, f.emit_frames);
      // The count runs on across phases, since starting a phase does not clear it. A limit of 0
      // means emission never ends by itself.
      if (emit_frames != 0 && ++s.emitted >= emit_frames) {
        s.state = kEmitEnded;
        break;
      }
      s.phase_frames = uint16_t(s.phase_frames - 1);
      // The signed test makes a length of 0, which wraps to 0xffff, end after one update just as a
      // length of 1 does.
      if (int16_t(s.phase_frames) <= 0) start(s, d, f, rnd);
      break;
    }
    case 2:
      s.phase_frames = uint16_t(s.phase_frames - 1);
      if (int16_t(s.phase_frames) <= 0) begin_phase(s, d, f, rnd);
      break;
    default:
      break;
  }
  return emitted;
}

}  // namespace fx03

using namespace fx03;

// Reference 0x1213 has 1 in bits 4-7, giving a step of 16 >> 1 = 8, and a delay of 2 from bits
// 8-11; its low digit chose table 3 in bind_color. Digits above 4 give step 1. The first colour is
// returned without its top byte, which the caller supplies.
uint32_t fx03_color_start(ColorCycle* cycle, const uint8_t* table, uint16_t color_ref) {
  const uint32_t n = (color_ref >> 4) & 0xf;
  uint32_t delay = (color_ref >> 8) & 0xf;
  if (delay == 0) delay = 1;
  cycle->flags = uint8_t(kColorCycleRunning | (table[1] ? kColorCycleLoop : 0) | delay);
  cycle->step = uint8_t(n <= 4 ? 16u >> n : 1u);
  cycle->countdown = uint8_t(delay);
  cycle->index = 0;
  cycle->table = emu::cptr<uint32_t>(emu::to_addr(table + kTableColours));
  return cycle->table.get()[0] & 0xffffffu;
}

void fx03_bind_color(EffectInstance* e) {
  EmitterWork& w = work<EmitterWork>(e);
  bind_color(e, desc_of(w.desc), kEmitterColor, w.cycle);
}

// A parent's one-shot cycle is restarted from the first colour for the child, with the countdown
// refilled from the delay bits in the flags. For a looping or stopped cycle the child takes the
// parent's present colour and keeps it, with no cycle of its own.
void fx03_copy_color(EffectInstance* child, EffectInstance* parent) {
  const ColorCycle& pc = work<EmitterWork>(parent).cycle;
  ColorCycle& cc = work<ChildWork>(child).cycle;
  if ((pc.flags & kColorCycleRunning) && !(pc.flags & kColorCycleLoop) && pc.table) {
    cc = pc;
    cc.index = 0;
    cc.countdown = pc.flags & kColorCycleDelayMask;
    child->colour = (parent->colour & 0xff000000u) | (cc.table.get()[0] & 0xffffffu);
    return;
  }
  cc = ColorCycle{};
  child->colour = parent->colour;
}
