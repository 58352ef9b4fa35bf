/*
 * Parses LINK containers handed over in consecutive pieces and delivers each entry's bytes,
 * unpacked where needed, to the memory the callbacks choose. A file begins with link_parse_start,
 * goes through link_parse_piece in file order and ends there or in link_parse_abort. Progress
 * between pieces is kept in the LinkStream and, for a packed entry, in the LZSS decoder, which
 * takes no stream argument and so serves one open packed entry at a time.
 */
#include <algorithm>
#include <cstring>

#include "diag/dbg_output.h"
#include "emu/memory/console_memory.h"
#include "game/loader/link_file.h"
#include "game/loader/lzss.h"

namespace {

constexpr const char* kModule = "loader\\link";

// The most an LZSS stream can produce: 18 bytes from two bytes and one flag bit.
bool unpacked_length_plausible(uint32_t unpacked, uint32_t stream_bytes) {
  // Eight such matches take 16 bytes and 8 flag bits, 17 bytes in all, and give 8 x 18 = 144. A
  // 34-byte stream may thus claim up to 288 bytes. The 64-bit products keep a huge claimed length
  // from wrapping round and passing.
  return uint64_t(unpacked) * 17 <= uint64_t(stream_bytes) * 144;
}

void close_container(LinkStream& s, const LinkCallbacks& cb) {
  if (s.table && cb.table_free) cb.table_free(s.table);
  s.table = nullptr;
  s.entries_left = 0;
  s.entry_open = false;
  s.look_len = 0;
  s.phase = LinkPhase::Done;
}

// A count or size that the file cannot hold: nothing more of this file is delivered.
void give_up(LinkStream& s, const LinkCallbacks& cb, const char* what) {
  DbgPrintf("loader: %s; the container is closed\n", what);
  close_container(s, cb);
  s.cut_short = what;
}

void close_entry(LinkStream& s, const LinkCallbacks& cb) {
  if (s.packed) lzss_stream_end();
  // An entry whose destination is the bare skip bit, 0x80000000, masks to 0 and is not registered;
  // a skip value with lower bits set still is. The call comes before current moves on, because it
  // hands over this entry's header.
  if (s.destination != 0 && (s.cursor & ~kLoaderSkipBit) != 0 && cb.reg)
    cb.reg(s.destination, &s.table[s.current]);
  ++s.current;
  --s.entries_left;
  s.entry_open = false;
}

// Writes or unpacks up to n bytes of the open entry; returns the bytes taken.
uint32_t feed_entry(LinkStream& s, const LinkCallbacks& cb, const uint8_t* p, uint32_t n) {
  uint32_t k = std::min(n, s.left);
  if ((s.cursor & kLoaderSkipBit) == 0 && k > 0) {
    uint8_t* out = emu::to_ptr(s.cursor);
    if (s.packed) {
      int32_t r = lzss_stream_decode(p, out, k);
      // The cursor counts output bytes and left counts file bytes, so the cursor moves by what the
      // decoder returned, not by k.
      if (r > 0) s.cursor += uint32_t(r);
    } else {
      std::memcpy(out, p, k);
      s.cursor += k;
    }
  }
  s.left -= k;
  if (s.left == 0) close_entry(s, cb);
  return k;
}

// Opens the current entry from its first bytes (at least min(16, size) of them).
LinkResult open_entry(LinkStream& s, const LinkCallbacks& cb, const uint8_t* first) {
  ResourceChunkHeader& h = s.table[s.current];
  s.packed = false;
  // Taken before h.size becomes the unpacked length, because the input must be counted in file
  // bytes.
  s.left = h.size;
  if (h.size >= kPackedHeaderSize && lzss_method_is_stream(lzss_packed_kind(first))) {
    uint32_t packed = lzss_packed_length(first);
    uint32_t stream = packed > kPackedHeaderSize ? packed - kPackedHeaderSize : 0;
    s.unpacked_length = lzss_unpacked_length(first);
    if (!unpacked_length_plausible(s.unpacked_length, stream)) {
      give_up(s, cb, "a packed entry's unpacked length does not fit its stream");
      // Ok with no entry open tells link_parse_piece that the container was given up. The header
      // table is freed by now, so h must not be used again.
      return LinkResult::Ok;
    }
    s.packed = true;
    lzss_stream_begin(first);
    h.size = s.unpacked_length;
  }
  uint32_t dest = cb.alloc(h.size, &h);
  if (dest == 0) return LinkResult::AllocNull;
  if ((dest & kLoaderSkipBit) == 0 && !emu::mem_range_ok(dest, h.size)) {
    DbgPrintf("loader: entry %u allocated outside console memory; skipped\n", s.current);
    DbgReportOnce(kModule, __LINE__);
    // The bare skip bit lets the entry's bytes be read past and keeps close_entry from registering
    // it.
    dest = kLoaderSkipBit;
  }
  s.destination = dest;
  s.cursor = dest;
  if (s.packed) s.left -= kPackedHeaderSize;
  ++s.entry_counter;
  s.entry_open = true;
  return LinkResult::Ok;
}

}  // namespace

void link_parse_start(LinkStream& s, uint32_t file_bytes) {
  s = LinkStream{};
  s.phase = LinkPhase::Expect;
  s.file_bytes = file_bytes;
}

bool link_parse_abort(LinkStream& s, const LinkCallbacks& cb, bool report) {
  // In the other two phases no header table is held, so there is nothing to free.
  if (s.phase != LinkPhase::Header && s.phase != LinkPhase::Entries) return false;
  if (!report) {
    close_container(s, cb);
    return true;
  }
  DbgPrintf("loader: file ended inside its container (%u of %u entries left)\n",
            unsigned(s.entries_left), unsigned(s.count));
  close_container(s, cb);
  s.cut_short = "the file ends inside its container";
  return true;
}

LinkResult link_parse_piece(LinkStream& s, const uint8_t* p, uint32_t n, const LinkCallbacks& cb) {
  if (s.phase == LinkPhase::Done) return LinkResult::Ok;
  uint32_t pos = 0;
  const uint32_t base = s.offset;
  s.offset += n;

  if (s.phase == LinkPhase::Expect) {
    if (n < kLinkHeaderTableOffset || std::memcmp(p, "LINK", 4) != 0) return LinkResult::NotLink;
    s.count = p[4];
    if (link_data_offset(s.count) > s.file_bytes) {
      give_up(s, cb, "the header table runs past the file");
      return LinkResult::Ok;
    }
    if (s.count > 0) {
      s.table = static_cast<ResourceChunkHeader*>(cb.table_alloc(kChunkHeaderSize * s.count));
      if (!s.table) {
        give_up(s, cb, "no memory for the header table");
        return LinkResult::Ok;
      }
    }
    // With 3 entries the data starts at 16 x 4 = 64, which leaves 56 bytes after the first 8: 48
    // of table, then 8 of padding that are counted but not copied.
    s.header_left = link_data_offset(s.count) - kLinkHeaderTableOffset;
    s.header_copied = 0;
    s.phase = LinkPhase::Header;
    pos = kLinkHeaderTableOffset;
  }

  if (s.phase == LinkPhase::Header) {
    uint32_t k = std::min(n - pos, s.header_left);
    uint32_t table_bytes = kChunkHeaderSize * s.count;
    if (s.header_copied < table_bytes) {
      uint32_t c = std::min(k, table_bytes - s.header_copied);
      std::memcpy(reinterpret_cast<uint8_t*>(s.table) + s.header_copied, p + pos, c);
      s.header_copied += c;
    }
    s.header_left -= k;
    pos += k;
    if (s.header_left > 0) return LinkResult::Ok;
    s.phase = LinkPhase::Entries;
    s.entries_left = s.count;
    s.current = 0;
    s.entry_counter = 0;
  }

  // An empty entry needs no byte of its own, so it closes even at the end of a piece.
  while (s.phase == LinkPhase::Entries && s.entries_left > 0 &&
         (pos < n || (!s.entry_open && s.look_len == 0 && s.table[s.current].size == 0))) {
    if (!s.entry_open) {
      const ResourceChunkHeader& h = s.table[s.current];
      uint32_t at = base + pos;
      uint32_t file_left = s.file_bytes > at ? s.file_bytes - at : 0;
      // Checked only before the entry's first byte is taken: once some are gathered in look, the
      // position lies past them and the full size would seem too large.
      if (s.look_len == 0 && h.size > file_left) {
        give_up(s, cb, "an entry runs past the file");
        return LinkResult::Ok;
      }
      uint32_t need = std::min(h.size, kPackedHeaderSize);
      LinkResult r;
      if (s.look_len == 0 && n - pos >= need) {
        r = open_entry(s, cb, p + pos);
      } else {
        // The entry's start is cut by the end of a piece: gather it first.
        uint32_t c = std::min(need - s.look_len, n - pos);
        std::memcpy(s.look + s.look_len, p + pos, c);
        s.look_len += c;
        pos += c;
        if (s.look_len < need) return LinkResult::Ok;
        uint8_t first[kPackedHeaderSize] = {};
        std::memcpy(first, s.look, s.look_len);
        uint32_t gathered = s.look_len;
        // Cleared before the entry can close, or the next entry would take these bytes for its own
        // start.
        s.look_len = 0;
        r = open_entry(s, cb, first);
        if (r != LinkResult::Ok) return r;
        if (!s.entry_open) return LinkResult::Ok;
        // A packed block's header is all of what was gathered; a raw entry's bytes are data.
        if (s.packed) {
          if (s.left == 0) close_entry(s, cb);
        } else {
          feed_entry(s, cb, first, gathered);
        }
        continue;
      }
      if (r != LinkResult::Ok) return r;
      if (!s.entry_open) return LinkResult::Ok;
      if (s.packed) pos += kPackedHeaderSize;
      if (s.left == 0) {
        close_entry(s, cb);
        continue;
      }
    }
    pos += feed_entry(s, cb, p + pos, n - pos);
  }

  if (s.phase == LinkPhase::Entries && s.entries_left == 0) {
    // An empty container gets this call too, once its 8 bytes of padding are past.
    if (cb.reg) cb.reg(0, nullptr);
    close_container(s, cb);
  }
  return LinkResult::Ok;
}
