// The formatter: printf-like directives and Shift-JIS text into glyph codes, measured on the way
// for centred records.
#include <cstring>

#include "game/menu/text_internal.h"

using namespace moji;

namespace {

// These flags share the position word with x, y and colour, and moji_format() strips them before
// the word is stored.
constexpr uint32_t kCentreX = 1u << 28, kCentreY = 1u << 29, kMeasureBits = 0xf0000000u;

// Writes whole codes while they fit, keeping room for the record's end byte: a record that
// does not fit is cut after its last whole code.
struct Writer {
  uint8_t* p = nullptr;
  uint8_t* end = nullptr;
  // Stays set once a code did not fit, so that a shorter code later on cannot slip in after the
  // gap.
  bool full = false;
  void put(std::initializer_list<uint8_t> unit) { put(unit.begin(), uint32_t(unit.size())); }
  void put(const uint8_t* bytes, uint32_t n) {
    // A null pointer is the measuring mode: the walk runs as usual and nothing is written.
    if (!p || full) return;
    // The extra byte is kept for the closing zero. With 3 bytes left, a 3-byte code is refused and
    // a 2-byte one still fits.
    if (uint32_t(end - p) < n + 1) {
      full = true;
      return;
    }
    std::memcpy(p, bytes, n);
    p += n;
  }
};

// One pass over a format that writes codes through `out` and adds up line widths at the same time,
// so that printing and measuring share the same code. make_walk() fills the members by position,
// so their order matters.
struct Walk {
  TextSystem& ts;
  const Language& lang;
  const CharEntry* chars;
  const uint8_t* kerning;
  bool two_byte;
  int32_t w;  // glyph width
  int32_t running = 0, widest = 0, lines = 0;
  Writer out;

  // Only writes the code; the caller accounts for the width. Two-byte languages have a page byte
  // between prefix and index.
  void glyph(uint8_t index) {
    if (two_byte)
      out.put({0xfa, 0x00, index});
    else
      out.put({0xfa, index});
  }
  bool untrimmed(uint8_t index, bool space_too) const {
    return (index >= lang.digit0 && index <= lang.digit0 + 9) || index == lang.minus ||
           (space_too && index == lang.space);
  }
  // The measured width of one page-0 glyph, less its kerning trims.
  int32_t measured(const Glyph& g) const {
    if (!g.page0 || untrimmed(g.index, true)) return w;
    const uint8_t k = kerning[g.index];
    return w - trim(k >> 4, w) - trim(k & 15, w);
  }
  void line_break() {
    if (running > widest) widest = running;
    running = 0;
    ++lines;
  }

  void number(int32_t v, bool left, bool zero, int32_t field) {
    // Negating as unsigned also handles the lowest int32_t, whose magnitude does not fit a signed
    // value. Ten digits are enough for any result.
    uint32_t magnitude = v < 0 ? 0u - uint32_t(v) : uint32_t(v);
    uint8_t digits[10];
    int32_t n = 0;
    // The body runs at least once, so zero gives one digit. The digits come out lowest first and
    // are written in reverse further down.
    do {
      digits[n++] = uint8_t(magnitude % 10);
      magnitude /= 10;
    } while (magnitude);
    const int32_t total = field > n ? field : n;
    int32_t pad = total - n;
    const uint8_t pad_glyph = zero ? lang.digit0 : lang.space;
    const bool negative = v < 0;
    // The minus takes one place of the padding. For -42 in a field of 5 this writes two spaces,
    // the minus and 42; aligned left, it writes the minus, 42 and two spaces.
    if (!left) {
      for (int32_t i = 0; i < pad - (negative ? 1 : 0); ++i) glyph(pad_glyph);
      if (negative) glyph(lang.minus);
      pad = 0;
    } else if (negative) {
      glyph(lang.minus);
      if (pad > 0) --pad;
    }
    for (int32_t i = n - 1; i >= 0; --i) glyph(uint8_t(lang.digit0 + digits[i]));
    for (int32_t i = 0; i < pad; ++i) glyph(pad_glyph);
    // The minus adds a width of its own only when the field had no spare place for it: -42 takes 3
    // glyphs both in a field of 2 (2 + 1) and in one of 3.
    running += w * total + (negative && field <= n ? w : 0);
  }

  void string(const uint8_t* s, bool left, int32_t field) {
    if (!s) return;
    // A null limit means that no bound is known, and the string then ends at kEnd alone.
    const uint8_t* limit = limit_of(s);
    auto at_end = [&](const uint8_t* q) { return (limit && q >= limit) || *q == kEnd; };
    int32_t bytes = 0;
    for (const uint8_t* q = s; !at_end(q); ++q) ++bytes;
    // The field counts code bytes, not glyphs: three codes of two bytes fill 6 places, so a field
    // of 8 adds two spaces.
    const int32_t pad = field > bytes ? field - bytes : 0;
    if (!left)
      for (int32_t i = 0; i < pad; ++i) glyph(lang.space);
    const uint8_t* q = s;
    while (!at_end(q)) {
      const uint32_t room = limit ? uint32_t(limit - q) : 0xffffffffu;
      if (is_prefix(*q)) {
        Glyph g;
        // A code that cannot be decoded ends the copying; padding on the right is still added.
        if (!decode_glyph(q, limit, true, &g)) break;
        out.put(q, g.length);
        running += measured(g);
        q += g.length;
      } else if (*q == 0xf2 && room >= 2) {
        out.put(q, 2);
        line_break();
        q += 2;
      } else if (*q == 0xf3 && room >= 3 && q[1] == 0x29) {
        out.put(q, 3);
        q += 3;
      } else if (*q == 0xf3 && room >= 3 && q[1] == 0x09) {
        // The string's three-byte colour code is rewritten as the two-byte 01 code that
        // moji_print_layout() reads.
        out.put({0x01, q[2]});
        q += 3;
      } else {
        out.put(q, 1);
        ++q;
      }
    }
    if (left)
      for (int32_t i = 0; i < pad; ++i) glyph(lang.space);
  }

  const CharEntry* lookup(uint8_t first, uint8_t second) const {
    for (int i = 0; i < 256; ++i)
      if (chars[i].first == first && chars[i].second == second) return &chars[i];
    return nullptr;
  }

  // Walks the format, handling directives and two-byte characters. Flags are accepted in the order
  // '-' then '0', followed by a width. A precision is read but has no effect.
  void run(const char* format, va_list args) {
    const auto* f = reinterpret_cast<const uint8_t*>(format);
    while (*f) {
      if (*f == '%') {
        ++f;
        bool left = false, zero = false;
        int32_t field = -1;
        if (*f == '-') left = true, ++f;
        if (*f == '0') zero = true, ++f;
        if (*f >= '0' && *f <= '9') {
          field = 0;
          while (*f >= '0' && *f <= '9') field = field * 10 + (*f++ - '0');
        }
        if (*f == '.') {
          ++f;
          while (*f >= '0' && *f <= '9') ++f;
        }
        const uint8_t c = *f;
        // A format that ends inside a directive stops here, before the pointer can pass the
        // terminator.
        if (!c) break;
        ++f;
        switch (c) {
          case 'd':
            number(va_arg(args, int32_t), left, zero, field < 0 ? 0 : field);
            break;
          case 's':
            string(va_arg(args, const uint8_t*), left, field);
            break;
          case 'a':
            out.put({0x02, uint8_t(va_arg(args, int32_t))});
            break;
          case 'r':
            // The colour may stand in the directive itself: "%3r" writes colour 3 and takes no
            // argument, while "%r" takes one. A single 0 is read as the flag, so "%0r" takes an
            // argument too.
            out.put({0x01, uint8_t(field >= 0 ? field : va_arg(args, int32_t))});
            break;
          default:
            if (*f) ++f;
            break;
        }
        continue;
      }
      // Characters are looked up as byte pairs. A last single byte is never paired with the
      // terminator, and a byte that starts no known pair is dropped on its own.
      const CharEntry* e = f[1] ? lookup(f[0], f[1]) : nullptr;
      if (!e) {
        ++f;
        continue;
      }
      if (two_byte)
        out.put({e->prefix, 0x00, e->index});
      else
        out.put({e->prefix, e->index});
      Glyph g;
      g.index = e->index;
      // In the Latin languages indices above 0xbf do not count as page 0, so they are measured at
      // full width without kerning.
      g.page0 = !(latin(ts.language_code) && e->index > 0xbf);
      running += measured(g);
      f += 2;
    }
  }
  // The last line has no break after it, so its width is still in `running` and must be compared
  // here.
  int32_t width() const { return widest > running ? widest : running; }
};

Walk make_walk(TextSystem& ts, uint32_t size) {
  const Language& l = language(ts.language_code);
  return Walk{ts,
              l,
              kCharTables[l.table],
              kerning_table(l.table),
              two_byte_glyphs(ts.language_code),
              int32_t(size & 0xff),
              0,
              0,
              0,
              Writer{}};
}

void put32(uint8_t* p, uint32_t v) { std::memcpy(p, &v, 4); }

}  // namespace

// Writes one record of head, codes and closing zero, and returns the place for the next one. An
// empty format, or fewer than the 17 bytes that head and zero need, returns `at` unchanged.
// Centring is done last, since the width is known only after the walk.
uint8_t* moji_format(TextSystem& ts, uint32_t position, uint32_t alpha, uint32_t size,
                     const char* format, va_list args, uint8_t* at, uint8_t* end) {
  if (!format || !*format || end - at < 17) return at;
  Walk walk = make_walk(ts, size);
  put32(at, position & 0x0fffffffu);
  put32(at + 4, alpha);
  put32(at + 8, size);
  put32(at + 12, 0);
  walk.out = Writer{at + 16, end, false};
  walk.run(format, args);
  uint8_t* zero = walk.out.p;
  *zero = 0;
  if (position & kMeasureBits) {
    // The given x is the middle of the text: 256 with a width of 100 starts at 206. The widest
    // line sets the start for all lines.
    int32_t x = int32_t(position & 0xfff) - (walk.width() >> 1);
    int32_t y = int32_t((position >> 12) & 0xfff);
    // `lines` counts breaks, so one more gives the number of lines. Two lines of height 21 move y
    // up by 21.
    if (position & kCentreY) y -= (walk.lines + 1) * int32_t((size >> 8) & 0xff) / 2;
    // Centred text that would start left of or above the screen starts at its edge.
    if (x < 0) x = 0;
    // Without this a negative value would wrap in its 12-bit field, -1 becoming 4095.
    if (y < 0) y = 0;
    put32(at, (position & 0x0f000000u) | uint32_t(x & 0xfff) | uint32_t(y & 0xfff) << 12);
  }
  return at + ((zero - at + 5) & ~3);
}

int32_t moji_measure_format(TextSystem& ts, uint32_t size, const char* format, va_list args) {
  if (!format) return 0;
  // The walk's writer is left null, so nothing is stored and only the width remains.
  Walk walk = make_walk(ts, size);
  walk.run(format, args);
  return walk.width();
}

int32_t moji_print_words(TextSystem& ts, uint32_t position, uint32_t alpha, uint32_t size,
                         const char* format, va_list args) {
  uint8_t* queue = ts.print_queue;
  // A null write pointer or a queue with no room left prints nothing and returns 0; otherwise the
  // result is the number of bytes added.
  if (!ts.queue_write || ts.queue_write - queue >= int32_t(kPrintQueueBytes) - 1) return 0;
  uint8_t* at = ts.queue_write;
  uint8_t* next =
      moji_format(ts, position, alpha, size, format, args, at, queue + kPrintQueueBytes);
  ts.queue_write = next;
  return int32_t(next - at);
}

namespace {
// Each field is cut to its bits: coordinates wrap at 4096 and colours at 16.
uint32_t position_word(int32_t x, int32_t y, int32_t colour, uint32_t centre) {
  return (uint32_t(x) & 0xfff) | (uint32_t(y) & 0xfff) << 12 | (uint32_t(colour) & 15) << 24 |
         centre;
}
uint32_t size_word(int32_t w, int32_t h) {
  return (uint32_t(w) & 0xff) | (uint32_t(h) & 0xff) << 8;
}
// Drawing uses only the low byte, so an alpha of 0x80 becomes 0x180, the same word as kPlainAlpha.
uint32_t alpha_word(int32_t alpha) { return (uint32_t(alpha) & 0xff) + 0x100; }
constexpr uint32_t kPlainAlpha = 0x180;

int32_t print(TextSystem& ts, uint32_t position, uint32_t alpha, uint32_t size, const char* format,
              va_list args) {
  return moji_print_words(ts, position, alpha, size, format, args);
}
}  // namespace

// This has to be a macro because va_start must be used in the variadic function itself. It relies
// on the parameters being named `ts` and `format`.
#define MOJI_PRINT_BODY(position, alpha, size)                      \
  va_list args;                                                     \
  va_start(args, format);                                           \
  const int32_t n = print(ts, position, alpha, size, format, args); \
  va_end(args);                                                     \
  return n

int32_t moji_print(TextSystem& ts, int32_t x, int32_t y, int32_t colour, int32_t alpha, int32_t w,
                   int32_t h, const char* format, ...) {
  MOJI_PRINT_BODY(position_word(x, y, colour, 0), alpha_word(alpha), size_word(w, h));
}
int32_t moji_print_centred(TextSystem& ts, int32_t x, int32_t y, int32_t colour, int32_t alpha,
                           int32_t w, int32_t h, const char* format, ...) {
  MOJI_PRINT_BODY(position_word(x, y, colour, kCentreX), alpha_word(alpha), size_word(w, h));
}
int32_t moji_print_centred_xy(TextSystem& ts, int32_t x, int32_t y, int32_t colour, int32_t alpha,
                              int32_t w, int32_t h, const char* format, ...) {
  MOJI_PRINT_BODY(position_word(x, y, colour, kCentreX | kCentreY), alpha_word(alpha),
                  size_word(w, h));
}
int32_t moji_print_plain(TextSystem& ts, int32_t x, int32_t y, int32_t w, int32_t h,
                         const char* format, ...) {
  MOJI_PRINT_BODY(position_word(x, y, 0, 0), kPlainAlpha, size_word(w, h));
}
int32_t moji_print_plain_centred(TextSystem& ts, int32_t x, int32_t y, int32_t w, int32_t h,
                                 const char* format, ...) {
  MOJI_PRINT_BODY(position_word(x, y, 0, kCentreX), kPlainAlpha, size_word(w, h));
}
int32_t moji_print_centred_21(TextSystem& ts, int32_t x, int32_t y, int32_t colour, int32_t alpha,
                              const char* format, ...) {
  MOJI_PRINT_BODY(position_word(x, y, colour, kCentreX), alpha_word(alpha), size_word(21, 21));
}
#undef MOJI_PRINT_BODY

// The height is packed only to complete the size word; the width comes from `w` alone, cut to 8
// bits.
int32_t moji_text_width(TextSystem& ts, int32_t w, int32_t h, const char* format, ...) {
  va_list args;
  va_start(args, format);
  const int32_t n = moji_measure_format(ts, size_word(w, h), format, args);
  va_end(args);
  return n;
}
