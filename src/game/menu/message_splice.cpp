// The item-name splice and the counts of wide glyphs that keep centred lines centred.
#include <cstring>

#include "game/menu/message_window_internal.h"

using namespace moji;

namespace {

// Lead bytes 0xfb to 0xfe count in any language. 0xfa counts where glyphs are three bytes long,
// and then by the low nibble of the next byte: fa 10 is not wide, fa 12 is.
bool wide_glyph_at(const uint8_t* p, const uint8_t* end, uint8_t code) {
  if (p[0] >= 0xfb && p[0] <= 0xfe) return true;
  return two_byte_glyphs(code) && p[0] == 0xfa && end - p >= 2 && (p[1] & 15) != 0;
}

// Writes whole codes into the splice buffer, keeping room for the end code.
struct SpliceWriter {
  uint8_t* p;
  uint8_t* end;
  bool full = false;
  bool put(const uint8_t* bytes, uint32_t n) {
    // Asking for n + 1 bytes leaves a place for the end code. The first refusal latches full, so a
    // shorter unit that would still fit is refused too and the text never resumes after a gap.
    if (full || uint32_t(end - p) < n + 1) return !(full = true);
    std::memcpy(p, bytes, n);
    p += n;
    return true;
  }
  bool put(std::initializer_list<uint8_t> unit) { return put(unit.begin(), uint32_t(unit.size())); }
};

// Gives 0 for a code that end cuts off, which the copying loops take as the signal to stop.
uint32_t unit_length(const uint8_t* p, const uint8_t* end) {
  const uint32_t n = code_length(p, end);
  return n <= uint32_t(end - p) ? n : 0;
}

}  // namespace

int32_t moji_count_wide_forward(const uint8_t* from) {
  TextSystem& ts = g_TextSystem;
  const uint8_t* end = ts.window->limit ? ts.window->limit : limit_of(from);
  const uint8_t glyph_len = two_byte_glyphs(ts.language_code) ? 3 : 2;
  int32_t n = 0;
  const uint8_t* p = from;
  while (p && (!end || p < end)) {
    const uint8_t b = *p;
    if (b == kEnd) {
      ts.end_guard = 1;
      break;
    }
    if (b == 0xf1 || b == 0xf2) break;
    if (is_prefix(b)) {
      if (end && end - p < glyph_len) break;
      n += wide_glyph_at(p, end, ts.language_code);
      p += glyph_len;
    } else {
      ++p;
    }
  }
  return n;
}

int32_t moji_count_wide_back(const uint8_t* from) {
  const TextSystem& ts = g_TextSystem;
  const MessageWindow& w = *ts.window;
  const uint8_t* start = w.message_start;
  if (!start || from <= start) return 0;
  const bool two_byte = two_byte_glyphs(ts.language_code);
  int32_t n = 0;
  const uint8_t* p = from;
  while (p - start >= 2) {
    // Going backwards, the byte two back tells the lengths apart: below 0xf0 it is an operand
    // inside a three-byte glyph, otherwise it leads a two-byte code.
    const uint32_t step = two_byte && p - start >= 3 && p[-2] < 0xf0 ? 3 : 2;
    p -= step;
    // Stopping at the previous 0xf4 keeps two such codes from taking back the same glyphs' extra
    // pixels twice.
    if (*p == 0xf4) break;
    if (is_prefix(*p)) n += wide_glyph_at(p, from, ts.language_code);
  }
  return n;
}

// Builds a bank for message 0 in the shared splice buffer, so the next call overwrites it. The
// leading offset 6 points just past the header, and moji_msg_start gets 6 / 2 - 2 = 1 from it,
// which lets message 0 through.
const uint8_t* moji_splice_item_name(const uint8_t* group, uint32_t n) {
  TextSystem& ts = g_TextSystem;
  const uint8_t* limit = group ? limit_of(group) : nullptr;
  if (!limit || limit - group < 2 + 2 * int64_t(n) + 2) return nullptr;
  const uint8_t* src = group + le16(group + 2 * n);
  const uint8_t code = ts.language_code;
  const bool wide = wide_language(code);
  uint8_t* buf = ts.splice;
  const uint8_t header[6] = {6, 0, 0, 0, 0, 0};
  std::memcpy(buf, header, 6);
  SpliceWriter out{buf + 6, buf + kSpliceBytes};
  uint8_t* centre_width = nullptr;  // the width operand of an escape 36 before the splice point
  bool spliced = false;
  while (src < limit && *src != kEnd && !out.full) {
    const uint32_t len = unit_length(src, limit);
    if (!len) break;
    const bool escape = src[0] == 0xf3;
    const uint8_t e = escape ? src[1] : 0;
    if (escape && e == 32 && !spliced) {
      spliced = true;
      const uint8_t* name = moji_get_message_bank2(0, ts.splice_string);
      const uint8_t* name_end = limit_of(name);
      out.put({0xf8, 3});
      uint32_t name_bytes = 0;
      for (const uint8_t* q = name; name_end && q < name_end && *q != kEnd;) {
        const uint32_t n = unit_length(q, name_end);
        if (!n || !out.put(q, n)) break;
        q += n;
        name_bytes += n;
      }
      out.put({0xf8, ts.window->colour});
      if (wide) {
        if (two_byte_glyphs(code))
          out.put({0xfa, 0x00, 0xff});
        else
          out.put({0xfa, 0xff});
      }
      if (centre_width) {
        uint16_t width = be16(centre_width);
        // Two name bytes count as one 19-pixel glyph: an 8-byte name adds 76, or 78 in a wide
        // language, where a further glyph follows the name.
        width = uint16_t(width + name_bytes * 19 / 2 + (wide ? 2 : 0));
        centre_width[0] = uint8_t(width >> 8);
        centre_width[1] = uint8_t(width);
      }
      src += len;
      continue;
    }
    uint8_t* at = out.p;
    if (!out.put(src, len)) break;
    // The address lies in the copy, so widening the operand later leaves the bank's own text
    // unchanged.
    if (escape && e == 36 && !spliced) centre_width = at + 4;
    src += len;
  }
  *out.p = kEnd;
  return buf;
}
