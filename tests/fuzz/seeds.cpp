// Writes the seed corpus of every fuzz target under the folder given: <folder>/<target>/<name>.
// Each seed is a valid input built with the fixtures, laid out the way its target reads it, so
// that mutation starts from inputs that reach deep into the parser.
#include <stdlib.h>
#include <array>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fixtures/atex_builder.h"
#include "fixtures/camera_data_builder.h"
#include "fixtures/effect_data_builder.h"
#include "fixtures/effect_set_builder.h"
#include "fixtures/enemy_set_builder.h"
#include "fixtures/event_block_builder.h"
#include "fixtures/fixtures.h"
#include "fixtures/message_bank_builder.h"
#include "fixtures/save_file_builder.h"
#include "fixtures/sb_list_builder.h"
#include "fixtures/stage_model_builder.h"
#include "fixtures/test_avi.h"
#include "fixtures/test_ogg.h"
#include "fixtures/zone_table_builder.h"
#include "game/menu/map_chunk.h"

namespace fs = std::filesystem;
using fixture::Bytes;

namespace {

fs::path g_root;
int g_count = 0;

void seed(const std::string& target, const std::string& name, const Bytes& bytes) {
  fs::create_directories(g_root / target);
  std::ofstream(g_root / target / name, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  ++g_count;
}
void seed_text(const std::string& target, const std::string& name, const std::string& text,
               uint8_t first = 0, bool with_first = false) {
  Bytes b;
  if (with_first) b.push_back(first);
  b.insert(b.end(), text.begin(), text.end());
  seed(target, name, b);
}
Bytes prefixed(std::initializer_list<uint8_t> head, const Bytes& body) {
  Bytes out(head);
  out.insert(out.end(), body.begin(), body.end());
  return out;
}

// link: byte 0 mode (bit 0: a bare packed block), byte 1 the piece length in 16-byte units.
void link_seeds() {
  const Bytes text = fixture::compressible_bytes(3000, 1);
  const Bytes noise = fixture::noise_bytes(200, 2);
  Bytes block0 = fixture::packed_block(text, '0');
  Bytes block2 = fixture::packed_block(text, '2');
  seed("link", "block-method0", prefixed({1, 3}, block0));
  seed("link", "block-method2", prefixed({1, 0}, block2));
  seed("link", "block-literals",
       prefixed({1, 1}, fixture::packed_block_from_stream(fixture::lzss_pack(noise, true), 200)));
  seed("link", "container-raw-and-packed",
       prefixed({0, 2},
                fixture::link_container(
                    {{1, 0x10, 0, 0, noise}, {2, 0x20, 1, 7, block0}, {3, 0x30, 0, 0, block2}})));
  seed("link", "container-empty", prefixed({0, 0}, fixture::link_container({})));
  seed("link", "container-skip",
       prefixed({0, 9}, fixture::link_container({{0x80, 1, 0, 0, noise}, {4, 2, 0, 0, block0}})));
}

// emu_dma: byte 0 picks the channel (bit 0 GIF), normal mode (bit 1), TTE (bit 2) and chunked
// chains (bit 3: the rest is a list of [quadwords, payload] chunks the target links with cnt
// tags).
constexpr uint32_t kVifNop = 0, kStcycl = 0x01000000, kMpg = 0x4a000000, kMscnt = 0x17000000,
                   kMscal = 0x14000000, kDirect = 0x50000000;
uint32_t unpack(uint32_t format, uint32_t num, uint32_t addr) {
  return (0x60 | format) << 24 | (num & 0xff) << 16 | addr;
}
// GIF: PACKED with A+D (drawing registers, the port's render commands), REGLIST, IMAGE.
fixture::Words gif_modes_packet() {
  fixture::Words packed;
  fixture::gif_tag(packed, 1, false, 0, {0x0e, 0x0e, 0x0e, 0x0e, 0x0e, 0x0e});
  fixture::gif_ad(packed, 0x00, 0x1c);                         // PRIM: textured strip
  fixture::gif_ad(packed, 0x06, uint64_t(20) << 20);           // TEX0
  fixture::gif_ad(packed, 0x01, 0x80808080);                   // RGBAQ
  fixture::gif_ad(packed, 0x05, 0x10 | uint64_t(0x20) << 16);  // XYZ2
  fixture::gif_ad(packed, 0x63, 0x1234);                       // texture key
  fixture::gif_ad(packed, 0x65, 1);                            // drawing mode
  for (uint32_t cmd = 1; cmd <= 16; ++cmd) {
    fixture::gif_tag(packed, 1, false, 0, {0x0e, 0x0e});
    fixture::gif_ad(packed, 0x64, uint64_t(cmd) << 56 | 0x100);
    fixture::gif_ad(packed, 0x7f, 0x0000000200000001ull);
  }
  fixture::gif_tag(packed, 2, false, 0, {0x01, 0x02, 0x05}, 4);  // packed vertices
  for (int i = 0; i < 6; ++i) packed.w64(0x3f800000 + i), packed.w64(i);
  fixture::gif_tag(packed, 2, false, 1, {0x01, 0x05}, 3);  // REGLIST
  for (int i = 0; i < 4; ++i) packed.w64(0x80808080 + i);
  fixture::gif_tag(packed, 1, false, 0, {0x0e, 0x0e, 0x0e, 0x0e});
  fixture::gif_ad(packed, 0x50, uint64_t(0x100) << 32 | uint64_t(1) << 48);  // BITBLTBUF
  fixture::gif_ad(packed, 0x51, 0);                                          // TRXPOS
  fixture::gif_ad(packed, 0x52, 8 | uint64_t(2) << 32);                      // TRXREG 8 x 2
  fixture::gif_ad(packed, 0x53, 0);                                          // TRXDIR
  fixture::gif_tag(packed, 4, true, 2, {});                                  // IMAGE
  for (int i = 0; i < 16; ++i) packed.w32(0xff000000u | uint32_t(i));
  return packed;
}

void emu_dma_seeds() {
  // UNPACK under each cycle setting and format, then a micro program started.
  const uint32_t cycles[][2] = {{4, 4}, {4, 1}, {1, 4}, {2, 3}, {3, 2}, {1, 1}, {6, 1}, {4, 2}};
  const uint32_t formats[] = {0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, 15};
  for (auto [cl, wl] : cycles) {
    fixture::Words w;
    w.w32(kMpg | 2);
    for (uint32_t f : formats) {
      w.w32(kStcycl | wl << 8 | cl);
      w.w32(unpack(f, 6, f * 8));
      const uint32_t element = 32 >> (f & 3), count = ((f >> 2) + 1);
      const uint32_t bytes = (element * count / 8) * 6;
      for (uint32_t i = 0; i < (bytes + 3) / 4; ++i) w.w32(0x3f800000 + i);
    }
    w.w32(kMscnt);
    w.align16();
    seed("emu_dma", "vif-unpack-cl" + std::to_string(cl) + "-wl" + std::to_string(wl),
         prefixed({2}, w.bytes));
  }
  {
    // The skinning weights' block: bytes unpacked with every other quadword written.
    fixture::Words w;
    w.w32(kStcycl | 2 << 8 | 4).w32(unpack(2, 8, 649)).w32(0x04030201).w32(0x08070605);
    w.w32(kMscnt);
    w.align16();
    seed("emu_dma", "vif-unpack-s8-weights", prefixed({2}, w.bytes));
  }
  {
    fixture::Words w;
    w.w32(kMpg | 5).w32(kMscal | 0).w32(kMscnt).w32(kVifNop);
    seed("emu_dma", "vif-mscal", prefixed({2}, w.bytes));
  }
  const fixture::Words packed = gif_modes_packet();
  seed("emu_dma", "gif-modes", prefixed({3}, packed.bytes));
  // The same GIF stream through VIF1 DIRECT, and as chunks of a chain.
  {
    fixture::Words w;
    w.w32(kVifNop).w32(kVifNop).w32(kVifNop).w32(kDirect | uint32_t(packed.bytes.size() / 16));
    w.bytes.insert(w.bytes.end(), packed.bytes.begin(), packed.bytes.end());
    seed("emu_dma", "vif-direct-gif", prefixed({2}, w.bytes));
  }
  {
    Bytes chunks = {9};
    for (size_t at = 0; at < packed.bytes.size(); at += 64) {
      const size_t n = std::min<size_t>(64, packed.bytes.size() - at);
      chunks.push_back(uint8_t(n / 16));
      chunks.insert(chunks.end(), packed.bytes.begin() + long(at),
                    packed.bytes.begin() + long(at + n));
    }
    seed("emu_dma", "chain-gif-chunks", chunks);
  }
  // A chain of tags: cnt, next, ref, call/ret, end.
  {
    fixture::Words w;
    w.w64(0x10000001ull);  // cnt 1
    w.w64(0);
    w.w64(0x0ull), w.w64(0);
    w.w64(0x20000000ull | uint64_t(0x00100040) << 32);  // next -> +0x40
    w.w64(0);
    w.w64(0), w.w64(0);
    w.w64(0x30000001ull | uint64_t(0x00100000) << 32);  // ref
    w.w64(0);
    w.w64(0x70000000ull), w.w64(0);  // end
    seed("emu_dma", "chain-tags", prefixed({0}, w.bytes));
    seed("emu_dma", "chain-tags-tte", prefixed({4}, w.bytes));
  }
  // A ref tag of no quadwords whose block lies outside memory, its two words a DIRECT: the empty
  // block must not be read.
  seed("emu_dma", "empty-ref-block-outside-memory",
       Bytes{0x04, 0x01, 0x00, 0x01, 0x32, 0xc0, 0x51, 0x4e, 0x55, 0x80, 0xfd,
             0x3f, 0x00, 0x00, 0x00, 0x70, 0x50, 0xfd, 0x00, 0x00, 0x00, 0x00});
}

// settings: byte 0 picks what is asked (see the target), then the file.
void settings_seeds() {
  const std::string file =
      "; a player's file\n"
      "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Game\\1.00]\n"
      "\"Language\"=\"English\"\n"
      "\"Count\"=dword:0000000a\n"
      "@=\"the key's \\\"unnamed\\\" value \\x41\\\\\"\n"
      "\n"
      "[HKEY_CURRENT_USER\\Software\\vdr3\\Input\\fuzz]\n"
      "\"Action 00\"=\"Key Enter\"\n"
      "\"Action 01\"=\"Pad Button 3\"\n"
      "\"Action 02\"=\"None\"\n"
      "\"Action 03\"=\"Pad Axis X\"\n"
      "# hand edit\n"
      "[HKEY_USERS\\.DEFAULT]\n"
      "\"x\" = dword:ffffffff\n";
  for (uint8_t op = 0; op < 4; ++op)
    seed_text("settings", "file-op" + std::to_string(op), file, op, true);
  seed_text("settings", "broken", "[HKEY_NOWHERE\\a]\n\"a\"=\n[HKEY_USERS\\\\]\n\"\\", 1, true);
}

// png: the file; the target mends chunk checksums.
void png_seeds() {
  for (uint8_t type : {0, 2, 4, 6}) {
    const uint32_t w = 8, h = 4, channels = type == 0 ? 1 : type == 2 ? 3 : type == 4 ? 2 : 4;
    Bytes rows;
    for (uint32_t y = 0; y < h; ++y) {
      rows.push_back(uint8_t(y % 5));  // every filter type
      for (uint32_t x = 0; x < w * channels; ++x) rows.push_back(uint8_t(x * 31 + y * 7));
    }
    seed("png", "type" + std::to_string(type), fixture::png_file(w, h, type, rows));
    // The same rows under a header that claims far more pixels than the file can hold.
    if (type == 6) seed("png", "claims-more", fixture::png_file(40000, 40000, type, rows));
  }
}

// respatch: byte 0 the program's name and choice, then the program's bytes.
void respatch_seeds() {
  fixture::Words own;
  for (int i = 0; i < 8; ++i) own.w32(0xdeadbeef);
  const uint32_t table[7][2] = {{640, 480},  {800, 450},   {800, 600},  {1024, 768},
                                {1280, 720}, {1280, 1024}, {1600, 1200}};
  for (auto& e : table) own.w32(e[0]), own.w32(e[1]);
  seed("respatch", "own-program", prefixed({0}, own.bytes));
  seed("respatch", "windows-program", prefixed({1}, own.bytes));
  seed("respatch", "own-no-table", prefixed({2}, fixture::noise_bytes(64, 3)));
}

// card: a list of calls, each [op, argument, length, text...].
void card_seeds() {
  auto call = [](Bytes& out, uint8_t op, uint8_t arg, const std::string& text) {
    out.push_back(op);
    out.push_back(arg);
    out.push_back(uint8_t(text.size()));
    out.insert(out.end(), text.begin(), text.end());
  };
  Bytes save;
  call(save, 0, 0, "/SAVE");           // mkdir
  call(save, 1, 0, "/SAVE");           // chdir
  call(save, 2, 0x02 | 0x10, "SAVE");  // open for writing, create
  call(save, 3, 40, "slot data");      // write
  call(save, 5, 0, "");                // close
  call(save, 2, 0x01, "SAVE");         // open for reading
  call(save, 4, 40, "");               // read
  call(save, 6, 0, "");                // seek
  call(save, 5, 0, "");
  call(save, 7, 0, "*");  // listing
  call(save, 7, 1, "*");
  call(save, 8, 0, "../../etc/passwd");  // path map
  call(save, 8, 0, "/SAVE/../SAVE/./SAVE");
  call(save, 1, 0, "..");
  seed("card", "save-and-list", save);
  // A folder with more entries than the caller's table, listed whole and then in part.
  Bytes full;
  for (int i = 0; i < 12; ++i) call(full, 0, 0, "/D" + std::to_string(i));
  call(full, 7, 16, "/*");
  call(full, 7, 17, "/*");
  call(full, 7, 6, "/*");
  seed("card", "list-past-table", full);
}

// path: byte 0 the mode, then a game path (or, for mode 3, a file number).
void path_seeds() {
  seed_text("path", "area", "Image\\AREA\\Area100.LDT", 0, true);
  seed_text("path", "mixed-case", "image/area//./area100.ldt", 1, true);
  seed_text("path", "dot-dot", "Image\\..\\..\\outside", 0, true);
  seed_text("path", "drive", "C:\\Image", 2, true);
  seed_text("path", "link", "Image\\link\\x", 1, true);
  seed("path", "table-number", {3, 0x10, 0x00});
}

// A list of operations for the targets that read one: little-endian fields of n bytes.
struct Ops {
  Bytes b;
  Ops& u(uint64_t v, int n) {
    for (int i = 0; i < n; ++i) b.push_back(uint8_t(v >> (8 * i)));
    return *this;
  }
  Ops& upload(uint32_t dbp, uint32_t dbw, uint8_t psm_index, uint32_t w, uint32_t h, uint32_t bytes,
              uint32_t seed) {
    u(0, 1).u(dbp, 2).u(dbw, 1).u(psm_index, 1).u(w, 2).u(h, 2).u(seed, 4).u(0, 4);
    for (uint32_t i = 0; i < bytes; ++i) b.push_back(uint8_t(i * 37 + seed));
    return *this;
  }
  Ops& bind(uint64_t tex0, bool direct) { return u(1, 1).u(tex0, 8).u(direct, 1); }
};

// stream: three files, each [flags (bit 0 present, bit 1 LINK), length 3, piece length 2,
// piece], then operations [op, file, arguments...] (see the target).
void stream_file(Ops& o, bool present, bool link, uint32_t length, const Bytes& piece) {
  o.u((present ? 1 : 0) | (link ? 2 : 0), 1).u(length, 3).u(piece.size(), 2);
  o.b.insert(o.b.end(), piece.begin(), piece.end());
}
void stream_seeds() {
  const Bytes noise = fixture::noise_bytes(4096, 11);
  const Bytes container = fixture::link_container(
      {{.type = 3, .bytes = fixture::noise_bytes(3000, 12)},
       {.type = 4, .bytes = fixture::packed_block(fixture::compressible_bytes(20000, 13))}});
  {
    Ops o;
    stream_file(o, true, false, 5000, noise);
    stream_file(o, true, true, uint32_t(container.size()), container);
    stream_file(o, false, false, 0, {});
    o.u(0, 1).u(0, 1).u(8, 1).u(0, 1).u(63, 1);  // a raw copy, served
    o.u(1, 1).u(1, 1).u(8, 1).u(0, 1).u(63, 1);  // the container through the callbacks
    o.u(2, 1).u(0, 1);                           // a synchronous read
    o.u(0, 1).u(2, 1).u(0, 1).u(3, 1);           // files that are not there
    seed("stream", "requests", o.b);
  }
  {
    // Two files of 300 sectors, more than a piece, read ahead into a lent area, one taken, one
    // cancelled.
    Ops o;
    stream_file(o, true, false, 300 * 2048 - 100, noise);
    stream_file(o, true, false, 300 * 2048, noise);
    stream_file(o, true, true, uint32_t(container.size()), container);
    o.u(5, 1).u(0, 1).u(0, 2).u(1u << 20, 3);
    o.u(3, 1).u(0, 1).u(3, 1).u(1, 1).u(3, 1).u(2, 1);
    for (int i = 0; i < 4; ++i) o.u(8, 1).u(0, 1).u(63, 1);
    o.u(0, 1).u(0, 1).u(4, 1).u(1, 1).u(1, 1).u(2, 1);
    o.u(8, 1).u(0, 1).u(63, 1);
    seed("stream", "prefetch", o.b);
  }
  {
    // The cache nearly taken by hand, a prefetch waiting for room, the resident top rising over
    // the cache, the area dropped and given back, the prefetch switched off and on.
    Ops o;
    stream_file(o, true, false, 300 * 2048, noise);
    stream_file(o, true, false, 3000, noise);
    stream_file(o, false, false, 0, {});
    o.u(11, 1).u(3, 1).u(0, 2).u(8000, 2);
    o.u(5, 1).u(0, 1).u(0x100, 2).u(64 * 1024, 3);
    o.u(3, 1).u(0, 1).u(8, 1).u(0, 1).u(20, 1);
    o.u(10, 1).u(0, 1).u(40000, 2).u(8, 1).u(0, 1).u(20, 1);
    o.u(6, 1).u(0, 1).u(1, 1).u(6, 1).u(0, 1).u(0, 1);
    o.u(7, 1).u(0, 1).u(0, 1).u(3, 1).u(1, 1).u(7, 1).u(0, 1).u(1, 1);
    o.u(0, 1).u(1, 1).u(9, 1).u(0, 1).u(8, 1).u(0, 1).u(63, 1);
    seed("stream", "cache-pressure", o.b);
  }
  {
    // Archive streams: sought and read whole sectors, stopped, and a file that is not there.
    Ops o;
    stream_file(o, true, false, 20000, noise);
    stream_file(o, false, false, 0, {});
    stream_file(o, false, false, 0, {});
    o.u(12, 1).u(0, 1).u(2, 2).u(0, 1).u(5, 1).u(0, 1);
    o.u(12, 1).u(0, 1).u(9, 2).u(1, 1).u(15, 1).u(1, 1);
    o.u(12, 1).u(1, 1).u(0, 2).u(0, 1).u(3, 1).u(0, 1);
    seed("stream", "archive-streams", o.b);
  }
}

// render: byte 0 the path (bit 0 GIF, else VIF1) and PRIM (bits 1-3 type, bit 4 textured), then
// the packet or the VIF code list.
void stage_stream(fixture::Words& w, uint32_t program, uint32_t n) {
  w.w32(kMpg | program).w32(kStcycl | 4 << 8 | 4).w32(unpack(12, 1, 0));
  w.w32(n).w32(0).w32(0).w32(0);
  w.w32(kStcycl | 1 << 8 | 4).w32(unpack(8, n, 1));  // positions
  for (uint32_t i = 0; i < n; ++i) w.w32(0x41000000 + i * 0x100000).w32(0x41200000).w32(0x3f800000);
  w.w32(unpack(8, n, 2));  // normals
  for (uint32_t i = 0; i < n; ++i) w.w32(0).w32(0).w32(0x3f800000);
  w.w32(unpack(5, n, 3));  // texture coordinates, 16 bits
  for (uint32_t i = 0; i < n; ++i) w.w32(i << 16 | i);
  w.w32(unpack(14, n, 4));  // colours, the strip flags in alpha
  for (uint32_t i = 0; i < n; ++i) w.w32((i < 2 ? 0x80u : i & 1) << 24 | 0x808080u);
}
void render_seeds() {
  const uint8_t strip = 4 << 1 | 1 << 4;  // textured triangle strip
  for (uint32_t program : {0u, 1u, 3u, 9u, 11u, 12u, 14u, 20u, 21u, 26u}) {
    fixture::Words w;
    stage_stream(w, program, 6);
    if (program >= 12) {
      w.w32(unpack(2, 8, 649));  // skinning weights, 8 bits
      w.w32(0x04030201).w32(0x08070605);
      w.w32(unpack(15, 6, 5));  // packed colours
      for (uint32_t i = 0; i < 3; ++i) w.w32(0x7fff7fff);
    }
    w.w32(kMscnt);
    w.align16();
    seed("render", "micro-" + std::to_string(program), prefixed({strip}, w.bytes));
  }
  {
    // The grid program picks its vertex program by the word VU1 holds at TOPS + 1022.
    fixture::Words w;
    stage_stream(w, 29, 4);
    w.w32(kStcycl | 4 << 8 | 4).w32(unpack(12, 1, 1022)).w32(2).w32(0).w32(0).w32(0);
    w.w32(kMscnt);
    w.align16();
    seed("render", "micro-grid", prefixed({strip}, w.bytes));
  }
  seed("render", "gif-modes", prefixed({1 | strip}, gif_modes_packet().bytes));
  {
    // Render commands with arguments after a pending triangle.
    fixture::Words w;
    fixture::gif_tag(w, 3, false, 0, {0x01, 0x05}, 3);
    for (int i = 0; i < 3; ++i) w.w64(0x80808080), w.w64(uint64_t(i * 160) | uint64_t(i & 1) << 20);
    for (uint32_t cmd : {1u, 14u, 2u, 12u, 5u}) {
      fixture::gif_tag(w, 1, false, 0, {0x0e, 0x0e});
      fixture::gif_ad(w, 0x64, uint64_t(cmd) << 56 | 0x10);
      fixture::gif_ad(w, 0x7f, 0x0000004000000020ull);
    }
    seed("render", "gif-commands", prefixed({1 | 3 << 1}, w.bytes));
  }
}

// texture: a list of operations, [op, arguments...] (see the target): 0 upload (dbp 2, dbw 1,
// psm index 1, rrw 2, rrh 2, key0 4, key1 4, then the pixels), 1 bind (TEX0 8, direct 1), 2
// palette (TEX0 8), 3 frame start, 4 local transfer (BITBLTBUF, TRXPOS, TRXREG 8 each, kind 1),
// 5 clear, 6 release, 7 queue (TEX0 8), 8 target flag, 9 enumerate; 0xff the device lost and made
// again.
uint64_t tex0_of(uint32_t tbp0, uint32_t tbw, uint32_t psm, uint32_t tw, uint32_t th,
                 uint32_t cbp = 0) {
  return uint64_t(tbp0) | uint64_t(tbw) << 14 | uint64_t(psm) << 20 | uint64_t(tw) << 26 |
         uint64_t(th) << 30 | uint64_t(cbp) << 37;
}
void texture_seeds() {
  // Indexes into the target's PSM table: 0 CT32, 2 CT16, 4 T8, 5 T4, 6 T8H, 7 T4HL.
  Ops direct;
  direct.upload(0x100, 1, 0, 16, 16, 16 * 16 * 4, 1).bind(tex0_of(0x100, 1, 0, 4, 4), true);
  direct.upload(0x200, 1, 2, 16, 8, 16 * 8 * 2, 2).bind(tex0_of(0x200, 1, 2, 4, 3), false);
  direct.u(3, 1);
  seed("texture", "ct32-ct16", direct.b);
  Ops clut;
  clut.upload(0x3000, 1, 0, 16, 16, 16 * 16 * 4, 3);  // a 256-colour CLUT
  clut.upload(0x1400, 1, 4, 64, 16, 64 * 16, 4).bind(tex0_of(0x1400, 1, 19, 6, 4, 0x3000), true);
  clut.upload(0x1800, 1, 5, 128, 16, 128 * 16 / 2, 5)
      .bind(tex0_of(0x1800, 2, 20, 7, 4, 0x3000), true);
  clut.u(2, 1).u(tex0_of(0x1400, 1, 19, 6, 4, 0x3000), 8);
  clut.bind(tex0_of(0x1400, 1, 27, 6, 4, 0x3000), true)
      .bind(tex0_of(0x1400, 1, 36, 6, 4, 0x3000), true);
  clut.u(0xff, 1).bind(tex0_of(0x1400, 1, 19, 6, 4, 0x3000), true);  // converted again
  seed("texture", "palettes", clut.b);
  Ops local;
  local.upload(0x100, 2, 0, 32, 32, 32 * 32 * 4, 6).bind(tex0_of(0x100, 2, 0, 5, 5), true);
  for (uint8_t kind = 0; kind < 3; ++kind) {
    local.u(4, 1).u(uint64_t(0x100) | uint64_t(2) << 16 | uint64_t(0x400) << 32 | uint64_t(2) << 48,
                    8);
    local.u(uint64_t(4) << 32 | uint64_t(4) << 48, 8).u(16 | uint64_t(16) << 32, 8).u(kind, 1);
  }
  local.bind(tex0_of(0x400, 2, 0, 5, 5), true);
  local.u(5, 1).u(0x10, 4).u(0x100, 4).u(5, 1).u(1, 4).u(2, 4);
  local.u(6, 1).u(0, 3).u(0x1000, 3);
  local.u(7, 1).u(tex0_of(0x100, 2, 0, 5, 5), 8).u(3, 1);
  local.u(8, 1).u(2, 1).u(9, 1).u(0, 1);
  seed("texture", "transfers-and-queue", local.b);
}

// texture_set: byte 0 the language (an index: 1 English, 7 Traditional Chinese), then chunks,
// each {type index (0 128, 1-4 137-140, 5 142, 6 143, 7 144, 8 195), load area, three id
// bytes, parameter bytes 0 and 1, size (2 bytes), follow-up (bit 0 unregister, bit 1 release
// the area)} and the set's bytes.
Bytes texture_set_chunk(uint8_t type_index, uint8_t area, std::array<uint8_t, 3> id,
                        const Bytes& set, uint8_t follow = 0, uint8_t p0 = 0, uint8_t p1 = 0) {
  const uint32_t n = uint32_t(set.size());
  Bytes out = {type_index, area, id[0], id[1], id[2], p0, p1, uint8_t(n), uint8_t(n >> 8), follow};
  out.insert(out.end(), set.begin(), set.end());
  return out;
}
void texture_set_seeds() {
  using fixture::TexSpec;
  const Bytes indexed = fixture::texture_set(
      {{TexSpec{6, 6, 19, 0, 2}, TexSpec{5, 5, 20, 0, 1}, TexSpec{4, 4, 0, 0, 0}}});
  seed("texture_set", "palette-pool-and-refresh",
       fixture::concat({{1},
                        texture_set_chunk(0, 2, {0, 1, 2}, indexed),
                        texture_set_chunk(0, 2, {0, 1, 2}, indexed, 1),
                        texture_set_chunk(0, 3, {4, 0, 0},
                                          fixture::texture_set({{TexSpec{5, 5, 20, 0, 1}}}))}));
  const Bytes area_set =
      fixture::texture_set({{TexSpec{6, 6, 0, 0, 0}, TexSpec{6, 6, 19, 0, 1}, TexSpec{5, 5}}, 1});
  const Bytes per_image = fixture::texture_set({{TexSpec{5, 5, 20, 0, 1}, TexSpec{4, 4}}});
  seed("texture_set", "kept-sets-and-upload-lists",
       fixture::concat({{1},
                        texture_set_chunk(1, 4, {3, 0, 0}, area_set),
                        texture_set_chunk(2, 4, {4, 0, 0}, per_image),
                        texture_set_chunk(4, 5, {5, 0, 0}, area_set),
                        texture_set_chunk(6, 4, {6, 0, 0}, per_image, 2),
                        texture_set_chunk(5, 4, {10, 5, 0}, per_image)}));
  const Bytes font = fixture::texture_set({{TexSpec{6, 6, 20, 0, 1}}});
  seed("texture_set", "large-font",
       fixture::concat({{7},
                        texture_set_chunk(0, 0, {10, 2, 0}, font),
                        texture_set_chunk(0, 4, {19, 0, 0}, font)}));
  const Bytes costume = fixture::texture_set({{TexSpec{7, 7, 19, 0, 1}}});
  seed("texture_set", "costume",
       fixture::concat({{1},
                        texture_set_chunk(7, 4, {0, 0, 0}, costume),
                        texture_set_chunk(7, 2, {0, 0, 0}, costume)}));
  const Bytes mips = fixture::texture_set({{TexSpec{6, 6, 19, 0, 1}, TexSpec{5, 5, 19, 1, 0},
                                            TexSpec{4, 4, 19, 2, 0}, TexSpec{3, 3, 19, 3, 0}}});
  seed("texture_set", "companion-and-mip-levels",
       fixture::concat({{1},
                        texture_set_chunk(8, 0, {1, 2, 0}, mips),
                        texture_set_chunk(8, 4, {1, 2, 1}, mips, 1, 1, 2),
                        texture_set_chunk(8, 0, {1, 2, 0}, mips, 1)}));
}

// camera: a camera data chunk as the resource manager hands it on.
void camera_seeds() {
  using fixture::CamEntrySpec;
  CamEntrySpec path;
  path.sections = fixture::straight_path(0, 400, 0, 0, 100, 4);
  path.sections[1].cut_on_leave = 1;
  CamEntrySpec pivot = path;
  pivot.kind = 1;
  pivot.turn = 2048;
  CamEntrySpec gate = path;
  gate.kind = 2;
  gate.flags = 0x1;
  CamEntrySpec lift;
  lift.kind = 3;
  lift.sections = fixture::straight_path(0, 400, 0, 0, 0, 2);
  lift.sections[1].a[1] = 500;
  lift.radius = 100;
  CamEntrySpec gated = path;
  gated.kind = 4;
  gated.flags = 0x0e;
  CamEntrySpec rail;
  rail.kind = 5;
  rail.points = {{-500, 0, 500, 1}, {-500, 0, -500, 1}, {500, 0, -500, 1}, {500, 0, 500, 1}};
  rail.rail_distance = 400;
  rail.rail_fov = 60;
  CamEntrySpec any;
  any.kind = 6;
  for (uint8_t mode = 0; mode < 8; ++mode) {
    path.modes = {mode, mode, mode, mode};
    gated.modes = path.modes;
    seed("camera", "every-kind-mode" + std::to_string(mode),
         fixture::camera_data_chunk(
             {fixture::CamSetSpec{{path, pivot, gate, lift, gated, rail, any}},
              fixture::CamSetSpec{{rail, gated}}}));
  }
  seed("camera", "empty", fixture::camera_data_chunk({}));
}

// collision_world: heap size in 4 KB units, grid exponent byte, two group requests {group,
// frames, end mode, x step}, then the chunk.
void collision_world_seeds() {
  fixture::CollisionChunkSpec s;
  s.vertices = {{100, 0, 100},   {100, 0, 3000},    {3000, 0, 100},
                {1100, 0, 1100}, {1100, 300, 1100}, {1500, 0, 1100}};
  fixture::CollisionTriSpec floor, wall, third, lift, gate;
  wall.v[0] = 3, wall.v[1] = 4, wall.v[2] = 5, wall.flags = 0x100;
  third.flags = 0x10000;
  lift.flags = 0x10000003;
  gate.v[0] = 3, gate.v[1] = 4, gate.v[2] = 5, gate.flags = 0x10000600;
  s.triangles = {floor, wall, third, lift, gate};
  const Bytes head = {0, 3, 0, 10, 2, 20, 4, 1, 1, 0};
  seed("collision_world", "all-kinds", fixture::concat({head, fixture::collision_chunk(s)}));
  seed("collision_world", "small-heap",
       fixture::concat({Bytes{1, 3, 0, 10, 2, 20, 4, 1, 1, 0}, fixture::collision_chunk(s)}));
  s.tail = fixture::noise_bytes(40, 21);
  seed("collision_world", "with-tail",
       fixture::concat({Bytes{0, 0, 0, 1, 1, 200, 0, 0, 0, 0}, fixture::collision_chunk(s)}));
}

// Opcode 16 on a slot with one sub-command.
fixture::Bytes motion_command(uint8_t slot, const fixture::Bytes& command) {
  fixture::Bytes out = {16, slot};
  out.insert(out.end(), command.begin(), command.end());
  out.push_back(0xff);
  return out;
}
fixture::Bytes concat_bytes(std::initializer_list<fixture::Bytes> parts) {
  fixture::Bytes out;
  for (const fixture::Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// event: byte 0 the list (bit 0: 'T'), the area (bits 1-2) and the skip (bit 3), then an event
// block. The target casts room characters
// (class 3) with a model of three parts and three joints; kind 19 has a layered controller with a
// secondary one and a sequence player, kind 32 a sequence player, kind 1 a kind-2 controller.
// Slot 0 is the player, with its model, controllers and sequence player.
fixture::Bytes event_motion_table() {
  fixture::MotionRecordSpec r;
  r.frames = 3;
  using fixture::delta_raw;
  using fixture::delta_short;
  r.channels.push_back({0x2, 1,
                        fixture::concat({delta_raw(0.1f), delta_raw(0.2f), delta_raw(0.3f),
                                         delta_short(2), delta_short(0), delta_short(-2),
                                         delta_short(1), delta_short(1), delta_short(1)})});
  r.channels.push_back(
      {0x1, 0,
       fixture::concat({delta_raw(1), delta_raw(2), delta_raw(3), delta_short(4), delta_short(5),
                        delta_short(6), delta_short(0), delta_short(0), delta_short(0)})});
  return fixture::motion_bank({{}, fixture::motion_record(r)});
}

void event_seeds() {
  fixture::EventBlockSpec s;
  s.actors = {{1, 3, 19, 0, 0}, {0x82, 3, 32, 0, 1}, {3, 3, 1, 0, 2}, {0, 0, 255, 0, 0}};
  fixture::EventCutSpec cut;
  cut.channels[0].keys = {{0, 2, 0}, {10, 3, 100, 1, 2, 3, 4}, {20, 1, 5}};
  cut.channels[7].keys = {{0, 1, 60}};
  s.has_cuts = true;
  s.cuts = {cut, cut};
  cut.mode = 1;
  s.cuts.push_back(cut);
  std::array<uint8_t, 96> key{};
  key[3] = 1;
  for (uint32_t i = 16; i < 96; ++i) key[i] = uint8_t(i);
  std::array<uint8_t, 96> second = key;
  for (uint32_t i = 16; i < 96; ++i) second[i] = uint8_t(200 - i);
  s.focus_keys = {key, second};
  s.filter_frames = {3, 9};
  s.sequences = {fixture::ssq_data({{0, false, 8, {{{0, 0.0f}, {8, 1.0f}}}}}),
                 fixture::fce_data({{0, 1, 2}, {4, 3, 4}}, {{{0, 0}, {4, 4096}}})};
  s.motion_table = event_motion_table();
  const fixture::Bytes place = {2, 100, 0, 0, 0,    0xec, 0xff, 0xff, 0xff,
                                7, 0,   0, 0, 0x45, 0x23, 0,    0};
  const fixture::Bytes motion = {1, 1, 2, 3, 4, 5, 6, 0x80, 1};
  s.script = concat_bytes({
      {0, 3, 4, 5, 6, 7, 11, 14, 15, 21, 22},                    // the opcodes without operands
      {8, 3, 1, 1, 6, 2, 1, 0, 31, 1, 1, 20, 1, 2, 0, 1, 0xff},  // flags of the banks
      {9, 0},                                                    // a camera cut
      {10, 1, 1},                                                // the table's motion 1, slot 1
      {13, 0, 1},
      {13, 1, 2},
      {13, 0, 0},                       // sequences on slots 1, 2, 0
      {16, 1, 0, 1, 2, 0, 3, 0, 0xff},  // model flags of slot 1
      motion_command(1, motion),
      motion_command(1, place),
      {16, 1, 3, 1, 2, 3, 0, 2, 5, 1, 0, 2, 5, 2, 0, 0, 5, 7, 1, 6, 1, 0xff},
      {16, 0, 3, 0, 2, 3, 0, 1, 5, 0, 0, 2, 0xff},        // the player's weapon and parts
      motion_command(0, place),                           // the player placed
      {16, 3, 4, 2, 4, 1, 0xff},                          // slot 3's flag, then its end
      {17, 1, 2, 3, 4, 5, 6},                             // seven bytes stepped over
      {18, 0, 3, 31, 0xff},                               // controllers
      {19, 1},                                            // a light set
      {20, 4, 0, 40, 50, 2, 0},                           // vibration
      {23, 0, 1, 1, 2, 4, 0},                             // focus keys 1 to 2 over 4 frames
      {24, 0, 1, 4, 0, 0, 0, 1, 1, 9, 2, 2, 0, 9, 0xff},  // screen list
      {12, 3},                                            // a message
      {1, 9, 0},                                          // a wait
      {23, 0, 2, 0, 0, 0, 0},                             // focus off
      {2},
  });
  s.skip_script = {1, 9, 0, 8, 3, 2, 1, 0xff, 2};
  seed("event", "every-opcode", prefixed({0}, fixture::event_block(s)));
  seed("event", "skipped-in-the-intro", prefixed({0x2 | 0x8}, fixture::event_block(s)));
  seed("event", "face-sequence-area", prefixed({0x4}, fixture::event_block(s)));
  s.has_lights = true;
  s.lights[1] = 128;
  seed("event", "t-with-lights", prefixed({1}, fixture::event_block(s)));
  seed("event", "empty", prefixed({0}, fixture::event_block({})));
}

// light: byte 0 the reader (bit 0: an event's list), then the bytes. A set: four counts, then
// the ambient (20 bytes), zone (52), point (40) and flicker (44) records back to back.
struct LightBytes {
  Bytes b;
  void u8s(std::initializer_list<uint8_t> v) { b.insert(b.end(), v); }
  void f(std::initializer_list<float> v) {
    for (float x : v) {
      uint8_t w[4];
      std::memcpy(w, &x, 4);
      b.insert(b.end(), w, w + 4);
    }
  }
};
Bytes light_set(uint8_t flickers) {
  LightBytes l;
  l.u8s({2, 2, 2, flickers});
  l.u8s({3, 1, 0, 0});
  l.f({40, 50, 60, 0});
  l.u8s({3, 1, 0, 0});
  l.f({10, 10, 10, 0});
  for (float cx : {0.0f, 500.0f}) {
    l.u8s({1, 1, 0, uint8_t(cx > 0 ? 1 : 0)});
    l.f({200, 180, 160, 1, 0, -1, 0, 2, cx, 0, 0, 300});
  }
  for (float x : {0.0f, 100.0f}) {
    l.u8s({2, 1, 0, 0});
    l.f({255, 128, 64, 1, x, 30, 0, 100, 200});
  }
  for (uint8_t i = 0; i < flickers; ++i) {
    l.u8s({1, 2, i});
    l.b.resize(l.b.size() + 17, 0);
    l.f({0.5f, 150, 50, 1, 250, 100});
  }
  return l.b;
}

void light_seeds() {
  seed("light", "area-set", prefixed({0}, light_set(1)));
  seed("light", "area-set-no-flicker", prefixed({0}, light_set(0)));
  // An event's list: 32 offsets from the list (entry 0 unread), then its sets, 4-aligned.
  Bytes list(32 * 4, 0);
  const Bytes a = light_set(1), b = light_set(0);
  const uint32_t first = 32 * 4, second = first + uint32_t((a.size() + 3) & ~size_t(3));
  std::memcpy(&list[4], &first, 4);
  std::memcpy(&list[12], &second, 4);
  list.insert(list.end(), a.begin(), a.end());
  list.resize(second, 0);
  list.insert(list.end(), b.begin(), b.end());
  seed("light", "event-list", prefixed({1}, list));
}

// zone: a type-31 table, 32 records of 44 bytes; byte 1 (zone 0's material) also picks the zone
// the scripts switch and move (material 7: zone 3; out of range below 4 and above 35).
void zone_seeds() {
  std::vector<fixture::ZoneSpec> zones(4);
  zones[0].index = 0;
  zones[0].material = 7;
  zones[1].index = 1;
  zones[1].material = 12;
  fixture::zone_rect(zones[1], 0, 0, 100, 100);
  zones[1].height1 = 50;
  zones[2].index = 2;
  zones[2].material = 253;  // a special zone
  fixture::zone_rect(zones[2], 50, 50, 200, 150);
  zones[2].height0 = zones[2].height1 = 10;
  zones[3].index = 31;
  zones[3].material = 255;
  fixture::zone_rect(zones[3], -300, -300, -100, -100);
  zones[3].height1 = -40;
  seed("zone", "table", fixture::zone_table(zones));
  Bytes shorter = fixture::zone_table(zones);
  shorter.resize(shorter.size() - 44);
  seed("zone", "short", shorter);
}

// settle: the chunk's id bytes (b1, b2, b3), the query (record kind, class, kind, variant,
// count), the event frame (u16) and the payload bytes needed in 16-byte units; then the chunk.
struct SettleSeedRecord {
  uint16_t frame;
  uint8_t kind, cls, obj_kind, variant, count;
  uint32_t payload;  // bytes
};
Bytes settle_list(const std::vector<SettleSeedRecord>& records, uint32_t lead) {
  Bytes b(lead, 0);
  for (const SettleSeedRecord& r : records) {
    const Bytes h = {uint8_t(r.frame),
                     uint8_t(r.frame >> 8),
                     r.kind,
                     0,
                     uint8_t(r.payload),
                     uint8_t(r.payload >> 8),
                     uint8_t(r.payload >> 16),
                     uint8_t(r.payload >> 24),
                     r.cls,
                     r.obj_kind,
                     r.variant,
                     r.count,
                     0,
                     0,
                     0,
                     0};
    b.insert(b.end(), h.begin(), h.end());
    const Bytes payload = fixture::noise_bytes(r.payload, r.frame + 1u);
    b.insert(b.end(), payload.begin(), payload.end());
  }
  return b;
}
void settle_seeds() {
  // The default group (list 16 bytes in): a cloth state, then chain states around frame 5.
  const Bytes defaults = settle_list({{0, 0, 3, 5, 0, 0, 64},
                                      {5, 0, 3, 5, 0, 0, 96},
                                      {5, 1, 0, 0, 2, 2, 128},
                                      {9, 1, 0, 0, 2, 2, 32}},
                                     16);
  seed("settle", "default-chain-found",
       prefixed({0, 0x02, 0, 1, 0, 0, 0xff, 2, 5, 0, 8}, defaults));
  seed("settle", "default-cloth-found", prefixed({0, 0x02, 0, 0, 3, 5, 0, 0, 5, 0, 6}, defaults));
  // Object groups: A (list 1, number 3) with a chain state, D with a cloth state.
  seed("settle", "group-a-chain",
       prefixed({1, 0x13, 0x00, 1, 0, 0, 0xff, 1, 2, 0, 2},
                settle_list({{2, 1, 0, 0, 0, 1, 32}, {2, 1, 0, 4, 1, 1, 32}}, 0)));
  seed("settle", "group-d-cloth",
       prefixed({1, 0x07, 0x30, 0, 1, 2, 0, 0, 0, 0, 1},
                settle_list({{0, 0, 1, 2, 0, 0, 16}, {1, 0, 1, 2, 1, 0, 16}}, 0)));
  // A payload that runs past the chunk: refused.
  Bytes cut = settle_list({{0, 1, 0, 0, 0, 1, 64}}, 0);
  cut.resize(cut.size() - 8);
  seed("settle", "payload-past-chunk", prefixed({1, 0x00, 0x10, 1, 0, 0, 0, 1, 0, 0, 4}, cut));
}

// sequence: the three key bytes (resident when the first is not 0), a frame count; then the
// chunk.
void sequence_seeds() {
  using fixture::SsqSequence;
  const Bytes ssq = fixture::ssq_data(
      {SsqSequence{0, true, 12, {{{2, 0.5f}, {6, 0.9f}}, {{0, 0.005f}, {9, 0.2f}}, {{0, 1}}}},
       SsqSequence{0, false, 4, {{{0, 0.25f}, {3, 1.0f}}}},
       SsqSequence{7, false, 3, {{{0, 0.5f}}}}});
  seed("sequence", "ssq-resident", prefixed({3, 0x1c, 0, 20}, ssq));
  seed("sequence", "ssq-area", prefixed({0, 1, 2, 6}, ssq));
  const Bytes fce = fixture::fce_data({{0, 10, -20}, {8, -30, 40}, {20, 0, 0}},
                                      {{{0, 0}, {4, 4096}, {12, 1024}}, {{2, 2048}}, {{0, 4096}}});
  seed("sequence", "fce-resident", prefixed({1, 2, 254, 30}, fce));
  seed("sequence", "fce-area", prefixed({0, 5, 1, 3}, fce));
  seed("sequence", "fce-many-channels",
       prefixed({0, 0, 0, 8}, fixture::fce_data({{0, 1, 1}}, {{{0, 4096}}}, 20)));
  // A parameter block: no letters, found only as parameters.
  seed("sequence", "param-block", prefixed({3, 0x1c, 0, 1}, fixture::noise_bytes(64, 9)));
}

// model: byte 0 the type (0: 132, 1: 192, 2: 24), then a model chunk.
void model_seeds() {
  using fixture::strip_spec;
  fixture::ModelChunkSpec skinned;
  skinned.parts.resize(3);
  skinned.parts[0].flags = 0x1 | 0x20 | 0x40 | 0x400;
  skinned.parts[0].groups = 0x80;
  skinned.parts[1].flags = 0x80 | 0x2;
  skinned.parts[1].scroll_table = true;
  skinned.parts[1].strips = {strip_spec(20), strip_spec(5, 1, 1)};
  skinned.parts[2].strips = {strip_spec(6, 0, 0, 2, 0.5f)};
  skinned.parts[2].flags = 0x2000;
  skinned.joints = {{255, 2, 1, 2, 3}, {0, 2, 0, 4, 0}, {1, 8, 0, 0, 5}};
  seed("model", "object-skinned", prefixed({0}, fixture::model_chunk(skinned)));
  fixture::ModelChunkSpec plain;
  seed("model", "object-192-plain", prefixed({1}, fixture::model_chunk(plain)));
  fixture::ModelChunkSpec none;
  none.parts.clear();
  seed("model", "object-no-parts", prefixed({0}, fixture::model_chunk(none)));

  fixture::ModelChunkSpec scenery;
  scenery.parts.resize(3);
  scenery.parts[0].colour_sets = 2;
  scenery.parts[0].groups = 0x3;
  scenery.parts[0].strips = {strip_spec(8), strip_spec(40)};
  scenery.parts[1].flags = 0x80 | 0x1 | 0x1000;
  scenery.parts[1].scroll_table = true;
  scenery.parts[2].flags = 0x40 | 0x100;
  scenery.parts[2].strips = {strip_spec(4, 0, 0, 1)};
  seed("model", "stage-every-part", prefixed({2}, fixture::stage_model_chunk(scenery, 5)));

  // Shapes the layout once crashed on: two parts naming one strip table, and 255 strips over
  // one set of arrays whose private copies outgrow the room behind the chunk.
  fixture::Bytes shared = fixture::model_chunk(skinned);
  fixture::model_chunk_share_strips(shared, 1, 0);
  seed("model", "object-shared-strip-table", prefixed({0}, shared));
  fixture::ModelChunkSpec wide;
  wide.parts[0].id_class = 1;
  wide.parts[0].flags = 0x80;
  wide.parts[0].scroll_table = true;
  wide.parts[0].strips = {strip_spec(512)};
  seed("model", "stage-shared-arrays",
       prefixed({2}, fixture::model_chunk_shared_strips(wide, 255)));
}

// effect: operations of one byte each (0 a data chunk: bank, entry, u16 size, bytes; 1 a
// description block: u16 size, bytes; 2 a create: u32 id, u32 category, u16 flags, draw-kind
// byte; 3 an update pass: restricted byte; 4 a draw pass; 5 a category end: u32 mask; 6 an area
// start: u16 code; 7 a pre-roll: steps byte, needed byte; 8 a frame set-up and swap: u32 freeze
// word).
void effect_seeds() {
  auto put = [](Bytes& b, uint64_t v, int n) {
    for (int i = 0; i < n; ++i) b.push_back(uint8_t(v >> (8 * i)));
  };
  auto chunk = [&](Bytes& b, uint8_t bank, uint8_t entry, const Bytes& blob) {
    put(b, 0, 1);
    put(b, bank, 1);
    put(b, entry, 1);
    put(b, blob.size(), 2);
    b.insert(b.end(), blob.begin(), blob.end());
  };
  auto create = [&](Bytes& b, uint32_t id, uint32_t category, uint16_t flags, uint8_t kind) {
    put(b, 2, 1);
    put(b, id, 4);
    put(b, category, 4);
    put(b, flags, 2);
    put(b, kind, 1);
  };
  const Bytes looping = fixture::effect_blob({{{0, 3}, {1, 2}, {0, 2, true}}, {{1, 1}, {0, 0}}});
  const Bytes ending = fixture::effect_blob({{{0, 1}, {1, 0}}});
  Bytes b;
  chunk(b, 3, 0, looping);
  chunk(b, 7, 0, ending);
  chunk(b, 9, 2, looping);
  chunk(b, 9, 2, ending);
  const Bytes block = fixture::effect_description_block({{9, 2, 1}, {3, 0, 4}}, 1);
  put(b, 1, 1);
  put(b, block.size(), 2);
  b.insert(b.end(), block.begin(), block.end());
  create(b, 0x00ff0209, 1, 0x3b, 0x80);
  create(b, 0x00000003, 4, 0x0003, 0);
  create(b, 0x00ff0007, 2, 0x0007, 30);
  for (int i = 0; i < 6; ++i) put(b, 3, 2);
  put(b, 4, 1);
  put(b, 8, 1);
  put(b, 0x2000000, 4);
  put(b, 3, 2);
  put(b, 7, 1);
  put(b, 20, 1);
  put(b, 1, 1);
  put(b, 5, 1);
  put(b, 2, 4);
  seed("effect", "chunks-creates-passes", b);
  put(b, 6, 1);
  put(b, 0xB05, 2);
  chunk(b, 12, 1, looping);
  create(b, 0x0000010c, 1, 0x0003, 0);
  put(b, 3, 2);
  seed("effect", "next-area", b);
}

// effect_draw: the instance's fields, the arena, the blob's size, the buffer its kind takes and
// the blob (the layout effect_draw_fuzz.cpp reads), one seed a draw kind.
void effect_draw_seeds() {
  auto put = [](Bytes& b, uint64_t v, int n) {
    for (int i = 0; i < n; ++i) b.push_back(uint8_t(v >> (8 * i)));
  };
  const Bytes blob = fixture::effect_blob({{{0, 10}}, {{1, 10}}},
                                          {{0, 0, 0, 0, 256, 256}, {-8, -4, 32, 48, 160, 128}});
  uint32_t list0;
  std::memcpy(&list0, blob.data() + 8, 4);
  for (uint8_t kind = 0; kind < 25; ++kind) {
    Bytes b;
    put(b, kind, 1);
    const bool quad = kind == 2 || kind == 6 || kind == 7 || kind == 24;
    put(b, quad ? 0x40 : 0x100, 2);  // flags: the quads take their corners from the buffer
    put(b, kind % 16, 1);            // blend
    put(b, 2, 1);                    // palette
    put(b, 0x80406080, 4);
    put(b, 4096, 2);
    put(b, 64, 2);
    put(b, 0, 2);
    put(b, 0, 2);
    put(b, 0, 2);
    put(b, 0, 2);
    put(b, 0, 2);
    put(b, 0, 2);
    put(b, 4000, 2);  // z = 1000
    put(b, 4 * list0, 2);
    put(b, kind & 1 ? 0x56 : 0, 1);
    put(b, 0x1000, 2);
    put(b, 0x200, 2);
    put(b, 0, 2);
    for (int w = 0; w < 4; ++w) put(b, 0x00020003u * uint32_t(w), 4);
    put(b, blob.size(), 2);
    const bool pool = kind == 8 || kind == 9 || kind == 10 || kind == 11 || kind == 17;
    const bool trail =
        kind == 3 || kind == 4 || kind == 5 || kind == 16 || (kind >= 18 && kind <= 21);
    if (pool) {
      const uint8_t type = kind == 8 ? 0 : kind == 9 ? 1 : kind == 10 ? 2 : kind == 17 ? 3 : 6;
      const uint32_t sizes[7] = {64, 80, 112, 176, 64, 80, 48};
      put(b, type, 1);
      put(b, 0, 1);  // two entries
      put(b, 0, 2);  // active head
      for (uint16_t i = 0; i < 2; ++i) {
        Bytes e(sizes[type], 0);
        const uint16_t links[4] = {uint16_t(i == 0 ? 0xffff : 0), uint16_t(i == 0 ? 1 : 0xffff), i,
                                   uint16_t(0x80 | 100)};
        std::memcpy(e.data(), links, sizeof links);
        if (type == 6) {
          e[18] = 1;
          const uint32_t frame = 4 * list0, colour = 0x80ffffff;
          std::memcpy(e.data() + 20, &frame, 4);
          std::memcpy(e.data() + 24, &colour, 4);
          const uint16_t scale = 4096;
          std::memcpy(e.data() + 28, &scale, 2);
          const float at[4] = {float(20 * i), 0, 1000, 1};
          std::memcpy(e.data() + 32, at, 16);
        } else {
          for (uint32_t k = 0; 32 + 16 * k < sizes[type]; ++k) {
            const int16_t at[3] = {int16_t(40 * i), int16_t(8 * k), int16_t(4000 - 100 * k)};
            std::memcpy(e.data() + 32 + 16 * k, at, 6);
          }
        }
        b.insert(b.end(), e.begin(), e.end());
      }
    } else if (trail) {
      put(b, 7, 1);  // n
      put(b, 6, 1);  // drawn
      put(b, 0, 1);  // tail alpha
      put(b, 1, 1);  // spline
      for (int k = 0; k < 16; ++k) {
        put(b, uint16_t(int16_t(120 * k)), 2);
        put(b, uint16_t(int16_t(k % 2 ? 40 : -40)), 2);
        put(b, 4000 + 40 * k, 2);
      }
    } else if (kind >= 12 && kind <= 15) {
      const uint8_t head[8] = {3, 3, 1, uint8_t(kind == 15), 0, 0, 0, 0};
      b.insert(b.end(), head, head + 8);
      put(b, 80, 2);   // inner radius, dome height: 20
      put(b, 200, 2);  // width, base radius: 50
      put(b, 0, 2);
      put(b, 4, 2);  // axis (0, 1, 0)
      put(b, 0, 2);
    } else if (quad) {
      const int16_t c[4][3] = {{-80, 0, 4400}, {80, 0, 4400}, {-80, 0, 3600}, {80, 0, -40}};
      for (const auto& p : c)
        for (int16_t v : p) put(b, uint16_t(v), 2);
    }
    b.insert(b.end(), blob.begin(), blob.end());
    seed("effect_draw", "kind-" + std::to_string(kind), b);
  }
}

// motion: byte 0 the controller kind (0 layered, 1 quaternions, 2 delta streams, 3 matrices,
// 4 the secondary controller), byte 1 the motion number (low nibble) and blend frames (high
// nibble), byte 2 start flags, byte 3 the frames to run (low nibble) and the layered speed
// (high nibble, x 64 - 256); then the bank.
fixture::Bytes floats(std::initializer_list<float> v) { return fixture::motion_floats(v); }
fixture::Bytes ramp3(uint16_t f, float a, float b) {
  const float s = (b - a) / float(f);
  const std::vector<fixture::MotionKey> k = {
      {0, a, s, s}, {uint16_t(f / 2), (a + b) / 2, s, s}, {f, b, s, s}};
  return fixture::motion_curves(k, k, k);
}
fixture::Bytes stream3(uint32_t frames, int step) {
  std::vector<fixture::Bytes> parts = {fixture::delta_raw(0.1f), fixture::delta_raw(-0.2f),
                                       fixture::delta_raw(0.3f)};
  for (uint32_t f = 1; f < frames; ++f) {
    parts.push_back(fixture::delta_short(step));
    parts.push_back(fixture::delta_long(300 * step));
    parts.push_back(f == 2 ? fixture::delta_escape(1.5f) : fixture::delta_short(-step));
  }
  return fixture::concat(parts);
}
void motion_seeds() {
  using fixture::MotionRecordSpec;
  const uint8_t kRoot = 0x5, kRot = 0x2, kMove = 0x4, kScale = 0x20, kLimb = 0x10;
  // Layered: key curves on the root, the spine, the head and a scaled shoulder; a second
  // motion drives the leg and the arm through their joint records.
  MotionRecordSpec plain;
  plain.frames = 9;
  plain.channels = {{kRoot, 0, ramp3(8, 0, 40)},
                    {kRot, 7, ramp3(8, -1, 1)},
                    {kRot, 8, ramp3(8, 3, 3.5f)},
                    {kMove, 8, ramp3(8, 0, 2)},
                    {kScale, 4, ramp3(8, 1, 2)}};
  plain.events = {1, 2, 0x100, 4, 0x200, 8, 16, 32, 64};
  MotionRecordSpec limbs;
  limbs.frames = 9;
  limbs.channels = {{kRoot, 0, ramp3(8, 0, 10)},          {kLimb | kMove, 1, ramp3(8, 0, 1)},
                    {kLimb | kRot, 1, ramp3(8, 0, 0.5f)}, {kLimb | kMove, 2, ramp3(8, 1, 2)},
                    {kLimb | kMove, 4, ramp3(8, 0, 1)},   {kLimb | kRot, 4, ramp3(8, 0, 1)}};
  const Bytes layered = fixture::motion_bank({fixture::motion_record(plain),
                                              fixture::motion_record(limbs),
                                              {},
                                              fixture::motion_record(plain)});
  seed("motion", "layered-forwards", prefixed({0, 0, 0x10, 0x8c}, layered));
  seed("motion", "layered-limbs-blend", prefixed({0, 0x31, 0x04, 0x8f}, layered));
  seed("motion", "layered-backwards-half-speed", prefixed({0, 0, 0x20, 0x2b}, layered));
  seed("motion", "layered-hold-place", prefixed({0, 1, 0xc4, 0xcf}, layered));
  // Kind 2: a quaternion per frame and root vectors.
  MotionRecordSpec quat;
  quat.frames = 3;
  quat.channels = {{kRot, 1, floats({0, 0, 0, 1, 0, 0.7071f, 0, 0.7071f, 0, 1, 0, 0})},
                   {0x1, 0, floats({1, 0, 0, 0, 0, 2, 3, 0, 0})},
                   {kMove, 2, floats({0, 1, 0, 0, 2, 0, 0, 3, 0})}};
  quat.events = {0x10, 0x20, 0x30};
  seed("motion", "quaternions",
       prefixed({1, 0, 0x10, 0x05}, fixture::motion_bank({fixture::motion_record(quat)})));
  // Kinds 3 and 4: delta-coded streams, raw first frame, every code form after.
  MotionRecordSpec delta;
  delta.frames = 4;
  delta.rotation_scale = 0.01f;
  delta.translation_scale = 0.5f;
  delta.channels = {{kRot, 1, stream3(4, 3)},
                    {0x1, 0, stream3(4, 5)},
                    {kMove, 2, stream3(4, -2)},
                    {kRot | 0x8, 3, stream3(4, 1)}};
  const Bytes delta_bank = fixture::motion_bank({fixture::motion_record(delta)});
  seed("motion", "delta-streams", prefixed({2, 0, 0x10, 0x07}, delta_bank));
  seed("motion", "secondary", prefixed({4, 0, 0, 0x07}, delta_bank));
  // Kind 5: per frame a record of matrix rows for the rotation and a quadword for the root.
  MotionRecordSpec mtx;
  mtx.frames = 2;
  mtx.channels = {{kRot, 1, {}}, {0x1, 0, {}}};
  for (int f = 0; f < 2; ++f) {
    const float c = f == 0 ? 0.8f : 0.6f, s = f == 0 ? 0.6f : 0.8f;  // a turn about y
    mtx.frame_data.push_back(floats({c, 0, -s, 0, 0, 1, 0, 0, s, 0, c, 0, float(f), 0, 2, 1}));
  }
  seed("motion", "matrices",
       prefixed({3, 0, 0x10, 0x04}, fixture::motion_bank({fixture::motion_record(mtx)})));
  seed("motion", "empty-bank", prefixed({0, 0, 0, 1}, fixture::motion_bank({})));
}

// Sound: a bank header of one program, split, set, sample and sample record (recipe: 0x40 bytes
// of head with the chunk offsets at 0x24-0x30; each chunk a 16-byte head with its count at +12,
// its offset table, then its records), an entry table of a chain, a variant and an echo entry,
// then play blocks, requests, stops and frames.
void sound_seeds() {
  auto put = [](Bytes& b, uint64_t v, int n) {
    for (int i = 0; i < n; ++i) b.push_back(uint8_t(v >> (8 * i)));
  };
  Bytes header(0x40, 0);
  auto chunk = [&](uint32_t which, const Bytes& record) {
    const uint32_t start = uint32_t(header.size());
    for (int i = 0; i < 4; ++i) header[0x24 + 4 * which + i] = uint8_t(start >> (8 * i));
    Bytes head(16, 0);
    head[12] = 1;
    header.insert(header.end(), head.begin(), head.end());
    put(header, 20, 4);
    header.insert(header.end(), record.begin(), record.end());
  };
  Bytes program(32, 0);
  program[0] = 12;
  program[4] = 1;
  program[5] = 20;
  program[6] = 127;
  program[7] = 64;
  program[12 + 16] = 127;
  program[12 + 17] = 64;
  chunk(0, program);
  chunk(1, Bytes{0, 0, 0, 1, 0, 0});
  Bytes sample(44, 0);
  sample[11] = 60;
  sample[13] = 64;
  sample[16] = 127;
  sample[41] = 3;
  chunk(2, sample);
  chunk(3, Bytes{0x00, 0x01, 0, 0, 0x80, 0xbb, 0, 0});
  Bytes table = {0, 0, 0,    5, 10,   0, 0,    0x01, 0, 0x80, 0, 0x11, 0, 0x21, 1,   0,
                 0, 0, 0,    5, 22,   0, 0,    0x02, 0, 0,    0, 0,    3, 0,    255, 255,
                 0, 0, 0,    0, 0,    0, 0,    0,    0, 0,    0, 0,    0, 0,    255, 0,
                 0, 0, 0x01, 5, 0x28, 0, 0x90, 0x09, 0, 0x80, 0, 0,    0, 0,    255, 0};
  table[2 * 16 + 2] = 3;
  table[2 * 16 + 3] = 4;
  Bytes in;
  put(in, header.size(), 2);
  in.insert(in.end(), header.begin(), header.end());
  put(in, table.size(), 2);
  in.insert(in.end(), table.begin(), table.end());
  put(in, 2, 1);        // bank index
  put(in, 0x10000, 4);  // body base
  const int8_t curve[] = {100, 0, 100, 10, 50, 30};
  Bytes curves(640, 0);
  std::memcpy(curves.data(), curve, sizeof curve);
  in.insert(in.end(), curves.begin(), curves.end());
  Bytes ops;
  // A play block of two voices keyed on.
  put(ops, 0, 1);
  put(ops, 2, 1);
  for (uint8_t v : {uint8_t(4), uint8_t(30)}) {
    const uint8_t c[16] = {0, 8, 0, 8, 0, 0, 0xc0, v, 3, 0, 0, 0, 0, 0x40, 0, 0};
    ops.insert(ops.end(), c, c + 16);
  }
  put(ops, 1u << 4, 4);
  put(ops, 1u << 6, 4);
  // Requests with and without position, echo and voice offset, then frames and a stop.
  for (uint32_t flags : {0x0u, 0x10u, 0x200u, 0x4u}) {
    put(ops, 1, 1);
    put(ops, flags == 0x4 ? 0 : 3 - (flags == 0x10 ? 3 : 0), 1);
    put(ops, flags, 4);
    put(ops, 1, 1);
    put(ops, 1, 1);
    put(ops, 300, 2);
    put(ops, 0, 2);
    put(ops, 900, 2);
    put(ops, 0x00ff00ff, 4);
  }
  for (int i = 0; i < 4; ++i) put(ops, 2, 1);
  put(ops, 3, 1);
  put(ops, 0, 1);
  put(ops, 1, 1);
  put(ops, 2, 1);
  seed("sound", "bank_and_requests", concat_bytes({in, ops}));
  seed("sound", "bank_only", in);
}

// Sound chunks through the dispatch: a static bank chunk (recipe: the 128-byte preamble with the
// entry table, header and body sizes at +4, +8, +12 and the part offsets at +16 and +20, then the
// entry table, a one-program bank header as in sound_seeds and a one-block body), an ambient list
// of two records of one id, and an area settings chunk.
void sound_chunk_seeds() {
  auto put32 = [](Bytes& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + size_t(i)] = uint8_t(v >> (8 * i));
  };
  Bytes header(0x40, 0);
  const uint32_t chunk_at[4] = {0x40, 0x74, 0x8e, 0xce};
  Bytes tail(0xce + 28 - 0x40, 0);
  header.insert(header.end(), tail.begin(), tail.end());
  for (uint32_t c = 0; c < 4; ++c) {
    put32(header, 0x24 + 4 * c, chunk_at[c]);
    put32(header, chunk_at[c] + 12, 1);
    put32(header, chunk_at[c] + 16, 20);
  }
  Bytes& h = header;
  h[0x40 + 20] = 12, h[0x40 + 24] = 1, h[0x40 + 25] = 20, h[0x40 + 26] = 127, h[0x40 + 27] = 64;
  h[0x40 + 20 + 12 + 16] = 127, h[0x40 + 20 + 12 + 17] = 64;
  h[0x74 + 20 + 3] = 1;
  h[0x8e + 20 + 11] = 60, h[0x8e + 20 + 13] = 64, h[0x8e + 20 + 16] = 127, h[0x8e + 20 + 41] = 3;
  h[0xce + 20 + 4] = 0x80, h[0xce + 20 + 5] = 0xbb;
  const Bytes table = {0, 0, 0, 5, 3, 0, 0, 0x01, 0, 0x80, 0, 0, 0, 0x11, 255, 0};
  Bytes body(64, 0);
  body[17] = 0x05;
  Bytes chunk(128, 0);
  put32(chunk, 4, uint32_t(table.size()));
  put32(chunk, 8, uint32_t(header.size()));
  put32(chunk, 12, uint32_t(body.size()));
  put32(chunk, 16, uint32_t(table.size()));
  put32(chunk, 20, uint32_t(header.size()));
  chunk.insert(chunk.end(), table.begin(), table.end());
  chunk.insert(chunk.end(), header.begin(), header.end());
  chunk.insert(chunk.end(), body.begin(), body.end());
  seed("sound_chunk", "static_bank", concat_bytes({Bytes{0, 0, 0x02, 0x01, 0}, chunk}));
  seed("sound_chunk", "dynamic_bank", concat_bytes({Bytes{3, 2, 0x02, 0x01, 1}, chunk}));
  // A bank that is only its preamble: its empty entry table starts where the chunk ends.
  seed("sound_chunk", "preamble_only_bank",
       concat_bytes({Bytes{3, 2, 0x02, 0x01, 1}, Bytes(128, 0)}));
  Bytes ambient(1536, 0);
  for (uint32_t r = 0; r < 2; ++r) {
    put32(ambient, r * 48, 0x0001020f);
    const float points[8] = {-100, 0, 500.0f + 300 * r, 1, 100, 0, 500.0f + 300 * r, 1};
    std::memcpy(&ambient[r * 48 + 16], points, sizeof points);
  }
  seed("sound_chunk", "ambient", concat_bytes({Bytes{5, 0, 0, 0, 0}, ambient}));
  Bytes settings(656, 0);
  settings[2] = 11;
  settings[3] = 40;
  const int8_t curve[] = {100, 0, 100, 10, 50, 30};
  std::memcpy(&settings[16], curve, sizeof curve);
  seed("sound_chunk", "settings", concat_bytes({Bytes{6, 0, 0, 0, 0}, settings}));
  seed("sound_chunk", "short_settings", concat_bytes({Bytes{6, 0, 0, 0, 0}, Bytes(100, 1)}));
}

}  // namespace

// ogg: a 32-bit loop start in sample frames, then an Ogg Vorbis file.
void ogg_seeds() {
  const Bytes tone = test::EncodeOgg(6000, 22050);
  seed("ogg", "tone-from-start", prefixed({0, 0, 0, 0}, tone));
  seed("ogg", "tone-loop-inside", prefixed({0xe8, 0x03, 0, 0}, tone));  // 1000
  seed("ogg", "tone-loop-past-end", prefixed({0xff, 0xff, 0, 0}, tone));
  seed("ogg", "one-block", prefixed({0, 0, 0, 0}, test::EncodeOgg(64, 44100)));
}

// movie: an AVI file, as the movie graph opens it. Made by FFmpeg into a file, then read back.
void movie_seeds() {
  struct Movie {
    const char* name;
    int width, height, frames;
    bool tone;
  };
  const Movie movies[] = {{"picture-and-tone", 16, 8, 3, true},
                          {"picture-only", 8, 4, 2, false},
                          {"odd-size", 5, 3, 1, true}};
  char pattern[] = "/tmp/vdr3_movie_seed_XXXXXX";
  const char* made = mkdtemp(pattern);
  if (!made) return;
  const fs::path file = fs::path(made) / "seed.avi";
  for (const Movie& m : movies) {
    if (!test::WriteAvi(file, m.width, m.height, m.frames, m.tone)) continue;
    std::ifstream in(file, std::ios::binary);
    seed("movie", m.name, Bytes(std::istreambuf_iterator<char>(in), {}));
  }
  std::error_code ec;
  fs::remove_all(made, ec);
}

// Animated-texture operations: loads {0, area, texture, id (3 bytes), size (2 bytes), bytes},
// steps (1), uploads (2, slot), freezes (3, on), frees (4) and a nearly full arena (5, room).
void atex_seeds() {
  auto load = [](Bytes& b, const Bytes& chunk, uint8_t area, uint8_t texture, uint32_t id) {
    b.insert(b.end(), {0, area, texture, uint8_t(id), uint8_t(id >> 8), uint8_t(id >> 16),
                       uint8_t(chunk.size()), uint8_t(chunk.size() >> 8)});
    b.insert(b.end(), chunk.begin(), chunk.end());
  };
  const Bytes four = fixture::atex_chunk(0, 4), slow = fixture::atex_chunk(5, 3);
  Bytes b;
  load(b, four, 1, 0, 0x7101);
  for (int i = 0; i < 12; ++i) b.push_back(1);
  seed("atex", "one_chunk_steps", b);
  load(b, slow, 1, 0, 0x7102);
  load(b, four, 0, 0, 0x7103);
  load(b, four, 1, 0, 0x7104);
  b.insert(b.end(), {2, 1, 3, 1, 1, 1, 3, 0, 5, 6, 1, 2, 0, 4, 1});
  seed("atex", "three_slots_freeze_full_arena", b);
}

// fx12: operations of one byte each (0 a data chunk: bank choice byte (0, 2, 6), u16 size, bytes;
// 1 an impact: style, material, multiplier, three normal bytes (x 1/64); 2 a water splash: size
// class; 3 a ground mark; 4 an update pass).
void fx12_seeds() {
  auto put = [](Bytes& b, uint64_t v, int n) {
    for (int i = 0; i < n; ++i) b.push_back(uint8_t(v >> (8 * i)));
  };
  auto chunk = [&](Bytes& b, uint8_t bank_choice, const Bytes& blob) {
    put(b, 0, 1);
    put(b, bank_choice, 1);
    put(b, blob.size(), 2);
    b.insert(b.end(), blob.begin(), blob.end());
  };
  auto impact = [&](Bytes& b, uint8_t style, uint8_t material, uint8_t multiplier) {
    put(b, 1, 1);
    put(b, style, 1);
    put(b, material, 1);
    put(b, multiplier, 1);
    put(b, 0x004000, 3);  // the normal (0, 1, 0)
  };
  const std::vector<fixture::EffectFrame> list = {{0, 40}, {1, 0}};
  const Bytes full = fixture::effect_blob(std::vector(18, list));
  // Fewer frame lists than the emitters name, and lists of one record.
  const Bytes short_lists = fixture::effect_blob({{{0, 2}, {0, 0}}, {{1, 3}, {0, 0}}});
  Bytes b;
  for (uint8_t bank = 0; bank < 3; ++bank) chunk(b, bank, full);
  impact(b, 1, 10, 0);
  impact(b, 2, 2, 3);
  impact(b, 3, 25, 1);
  impact(b, 1, 7, 0);
  impact(b, 2, 8, 2);
  put(b, 3, 1);
  for (int i = 0; i < 6; ++i) put(b, 4, 1);
  seed("fx12", "full-data", b);
  Bytes s;
  for (uint8_t bank = 0; bank < 3; ++bank) chunk(s, bank, short_lists);
  impact(s, 1, 33, 0);
  impact(s, 2, 7, 1);
  impact(s, 3, 3, 0);
  put(s, 3, 1);
  put(s, 2, 1);
  put(s, 0, 1);
  for (int i = 0; i < 4; ++i) put(s, 4, 1);
  seed("fx12", "short-lists", s);
}

// text: byte 0 the language (bits 0-1: 1, 3, 8 or 9) and the document flag (bit 2), byte 1 the
// buttons' seed, then the bank, installed as the main and the secondary bank.
void text_seeds() {
  const Bytes question = {0xf3, 0x11, 2, 0, 0, 0, 0, 0, 0, 0, 24, 0xf3, 0x18, 2, 1, 0xff};
  const Bytes window = {0xf3, 0x22, 0,    16,   0, 32, 0,    64,   0,    16, 0xfa, 0x21, 0xfd, 0x10,
                        0xf2, 20,   0xf3, 0x21, 0, 2,  0xfa, 0x22, 0xf1, 0,  0,    0xfa, 0x23};
  const Bytes waits = {0xf3, 0x03, 0xfa, 0x21, 0xf3, 0x06, 0,    3,    0xf3, 0x2a,
                       4,    0xfa, 0x22, 0xf3, 0x2b, 4,    0xf3, 0x02, 0,    5};
  const Bytes ruby = {0xf6, 0, 0xfa, 0x21, 0xfa, 0x22, 0xf6, 2, 2,    0xfe, 0xfa, 1,    0xfa, 2,
                      0xf6, 1, 0xf4, 1,    0xf3, 0x26, 0,    0, 0xfb, 3,    0xf3, 0x27, 0,    0};
  const Bytes splice = {0xf3, 0x24, 0,    100,  0,    40, 0xf3, 0x20,
                        0,    0,    0xfa, 0x24, 0xf8, 2,  0xfa, 0x25};
  const Bytes bank =
      fixture::message_bank({{question, window, waits}, {ruby, splice}, {splice, window}});
  seed("text", "english", prefixed({1, 7}, bank));
  seed("text", "japanese-document", prefixed({4, 3}, bank));
  seed("text", "chinese",
       prefixed({3, 9}, fixture::message_bank({{{0xfa, 0x10, 0x05, 0xfb, 0x21, 0x30, 0xf4, 1}},
                                               {{0xfa, 0x22, 0x10}}})));
  seed("text", "empty-group", prefixed({2, 0}, Bytes{4, 0, 6, 0, 2, 0}));
}

// fx05: records of attack word (4 bytes), struck kind, joint count (byte % 63 + 1) and the
// joints of directions 0 and 4, each followed by twenty update passes.
void fx05_seeds() {
  auto record = [](Bytes& b, uint32_t word, uint8_t kind, uint8_t joints, uint8_t main_joint,
                   uint8_t alt_joint) {
    for (int i = 0; i < 4; ++i) b.push_back(uint8_t(word >> (8 * i)));
    b.insert(b.end(), {kind, uint8_t(joints - 1), main_joint, alt_joint});
  };
  for (uint32_t d = 0; d < 8; ++d) {
    Bytes b;
    record(b, 0x80000 | d << 16 | 0x8000 | 0x500, 3, 12, 4, 7);
    record(b, 0x80000 | d << 16 | 0x80 | 63, 3, 1, 40, 50);
    seed("fx05", "direction-" + std::to_string(d), b);
  }
  Bytes k;
  record(k, 0x80000 | 4 << 16, 13, 3, 0, 0);
  record(k, 0x80000 | 0x80 | 63, 52, 2, 0, 0);
  record(k, 0x80000, 13, 40, 10, 19);
  record(k, 0, 46, 1, 0, 0);
  seed("fx05", "struck-kinds", k);
}

// effect_bursts: operations of one byte each (0 a data chunk: bank selector, u16 size, bytes; 1 a
// description block: u16 size, bytes; 2 a burst: u32 category, u32 packed, three s16 position
// coordinates and three direction coordinates (1/16), direction byte; 3 a gate or pillar: three
// s16 values, choice byte, then the lying-flat byte or the steps byte and an s16 radius; 4 an
// update pass; 5 a draw pass: u16 arena room).
void effect_bursts_seeds() {
  auto put = [](Bytes& b, uint64_t v, int n) {
    for (int i = 0; i < n; ++i) b.push_back(uint8_t(v >> (8 * i)));
  };
  std::vector<std::vector<fixture::EffectFrame>> lists(20, {{0, 3}, {0, 1, true}});
  const Bytes blob = fixture::effect_blob(lists);
  Bytes b;
  for (uint8_t bank = 0; bank < 5; ++bank) {
    put(b, 0, 1);
    put(b, bank, 1);
    put(b, blob.size(), 2);
    b.insert(b.end(), blob.begin(), blob.end());
  }
  const Bytes block = fixture::effect_description_block({{2, 0, 1}}, 2);
  put(b, 1, 1);
  put(b, block.size(), 2);
  b.insert(b.end(), block.begin(), block.end());
  auto burst = [&](uint32_t category, uint32_t packed, bool direction) {
    put(b, 2, 1);
    put(b, category, 4);
    put(b, packed, 4);
    for (int i = 0; i < 6; ++i) put(b, 16 * (i + 1), 2);
    put(b, direction ? 1 : 0, 1);
  };
  burst(0x80, 0x07000900, false);
  burst(2, 0x03010A10, false);
  burst(0x200, 0x02020010, true);
  put(b, 3, 1);
  for (int i = 0; i < 3; ++i) put(b, 1600, 2);
  put(b, 1, 1);
  put(b, 0, 1);
  put(b, 3, 1);
  for (int i = 0; i < 3; ++i) put(b, 0, 2);
  put(b, 0, 1);
  put(b, 5, 1);
  put(b, 800, 2);
  for (int i = 0; i < 80; ++i) put(b, 4, 1);
  put(b, 5, 1);
  put(b, 0xffff, 2);
  put(b, 5, 1);
  put(b, 400, 2);
  seed("effect_bursts", "banks-bursts-gate-pillar", b);
}

// fx03: operations of one byte each (0 a data chunk: bank, entry, u16 size, bytes; 1 a
// description block: u16 size, bytes; 2 a spawn: description index, category low and high bytes;
// 3 the pre-roll; 4 layer switch and event bit; 5 an update pass).
void fx03_seeds() {
  auto put = [](Bytes& b, uint64_t v, int n) {
    for (int i = 0; i < n; ++i) b.push_back(uint8_t(v >> (8 * i)));
  };
  auto set16 = [](Bytes& block, uint32_t record, uint32_t at, uint16_t v) {
    block[16 + 112 * record + at] = uint8_t(v);
    block[16 + 112 * record + at + 1] = uint8_t(v >> 8);
  };
  const Bytes blob =
      fixture::effect_blob({{{0, 20}, {1, 20}, {2, 20}, {0, 0}}, {{1, 9}, {0, 1, true}}, {{0, 0}}});
  std::vector<fixture::EffectDescriptionSpec> specs;
  for (uint8_t kind : {0, 1, 2, 4, 5, 3, 7}) {
    fixture::EffectDescriptionSpec d;
    d.bank = 1;
    d.kind = kind;
    d.flags = 0x3;
    specs.push_back(d);
  }
  Bytes block = fixture::effect_description_block(specs, 2);
  block[16 + 32] = 0;  // the sprite: lists 0-2, entries 1-9
  block[16 + 33] = 2;
  block[16 + 34] = 1;
  block[16 + 35] = 9;
  set16(block, 0, 36, 100);
  set16(block, 0, 46, 0x1108);
  set16(block, 0, 48, 100);
  set16(block, 0, 52, 5);
  set16(block, 1, 36, 50);  // the emitter: a burst of up to 4 every frame, fading children
  set16(block, 1, 46, 0x2001);
  set16(block, 1, 48, 30);
  set16(block, 1, 54, 0x1219);
  set16(block, 1, 56, 0x0040);
  set16(block, 1, 62, 0x1004);
  set16(block, 1, 64, 0x0008);
  set16(block, 1, 66, 0x2004);
  set16(block, 1, 68, 0x1801);
  set16(block, 2, 46, 0x1109);  // the quad
  set16(block, 2, 80, 60);
  set16(block, 3, 34, 0x1108);  // the spray: pool type 1, 64 particles
  set16(block, 3, 36, 20);
  block[16 + 112 * 3 + 56] = 1;
  block[16 + 112 * 3 + 57] = 1;
  set16(block, 3, 58, 0x2002);
  set16(block, 3, 60, 0x0030);
  set16(block, 3, 70, 0x0010);
  Bytes b;
  put(b, 0, 1);
  put(b, 1, 1);
  put(b, 0, 1);
  put(b, blob.size(), 2);
  b.insert(b.end(), blob.begin(), blob.end());
  Bytes padded = block;
  padded.resize((padded.size() + 15) & ~size_t(15));
  put(b, 1, 1);
  put(b, padded.size(), 2);
  b.insert(b.end(), padded.begin(), padded.end());
  Bytes spawns = b;
  put(b, 3, 1);
  for (int i = 0; i < 10; ++i) put(b, 5, 1);
  seed("fx03", "preroll-all-kinds", b);
  for (uint8_t i = 0; i < 7; ++i) {
    put(spawns, 2, 1);
    put(spawns, i, 1);
    put(spawns, i % 3, 1);
    put(spawns, 0, 1);
  }
  put(spawns, 4, 1);
  put(spawns, 0x0f, 1);
  put(spawns, 1, 1);
  for (int i = 0; i < 20; ++i) put(spawns, 5, 1);
  seed("fx03", "spawn-each-variant", spawns);
}

// Slot summaries: character (byte 14), points (16), hit points (20, 24), gauge (28, 30), gauge
// kind (32), item count and item (33, 34); the first byte picks the special layout.
Bytes hud_summary(uint8_t layout, uint8_t character, uint8_t kind) {
  Bytes b(49, 0);
  b[0] = layout;
  b[1 + 14] = character;
  const uint32_t words[3] = {123456, 1600, 400};
  std::memcpy(&b[1 + 16], words, sizeof words);
  const uint16_t gauge[2] = {1280, 900};
  std::memcpy(&b[1 + 28], gauge, sizeof gauge);
  b[1 + 32] = kind;
  b[1 + 33] = 255;
  b[1 + 34] = 252;
  return b;
}

void hud_summary_seeds() {
  seed("hud_summary", "character0", hud_summary(0, 0, 3));
  seed("hud_summary", "character4-cycle", hud_summary(1, 4, 12));
  seed("hud_summary", "character-out-of-range", hud_summary(0, 7, 3));
  seed("hud_summary", "kind-out-of-range", hud_summary(0, 2, 200));
}

void save_seeds() {
  fixture::SaveFileSpec spec;
  spec.header[0x23C] = 0x80;
  for (uint32_t n = 0; n < fixture::kSaveSlotCount; ++n) {
    spec.blocks[n] = Bytes(fixture::kSaveBlockSize);
    spec.blocks[n][13150] = uint8_t(n & 3);  // character
    spec.blocks[n][13176] = 1;               // difficulty
    spec.directory[48 * n] = uint8_t(n & 1);
  }
  const Bytes whole = fixture::save_file(spec);
  seed("save", "whole-file", prefixed({0}, whole));
  seed("save", "whole-file-raw", prefixed({1}, whole));
  Bytes cut = whole;
  cut.resize(fixture::kSaveDirectoryOffset + 100);
  seed("save", "cut-in-directory", prefixed({0}, cut));
  spec.blocks[0][13150] = 9;
  spec.header[0x206] = 8;
  seed("save", "values-out-of-range", prefixed({0}, fixture::save_file(spec)));
  seed("save", "title-a", prefixed({2}, fixture::title_a_file(0x3D)));
  seed("save", "title-a-short", prefixed({2}, fixture::title_a_file(0x3D, 63)));
  seed("save", "title-b", prefixed({3}, fixture::title_b_file(1, 0x129)));
}

// save_screens: byte 0 bit 0 seals the parts, bit 1 adds the previous save; byte 1 the slot moves;
// then "SAVE".
void save_screens_seeds() {
  fixture::SaveFileSpec spec;
  for (uint32_t n = 0; n < fixture::kSaveSlotCount; n += 3) {
    spec.blocks[n] = Bytes(fixture::kSaveBlockSize);
    spec.blocks[n][13120] = uint8_t(0x10 + n);  // area 0x210 + n
    spec.blocks[n][13121] = 2;
    spec.blocks[n][13150] = uint8_t(n & 3);  // character
    spec.blocks[n][13176] = 2;               // difficulty
    spec.directory[48 * n] = 1;
  }
  const Bytes whole = fixture::save_file(spec);
  seed("save_screens", "used-slots", prefixed({1, 0}, whole));
  seed("save_screens", "used-slots-move-two", prefixed({0, 2}, whole));
  Bytes header = whole;
  header[7] ^= 0x10;
  seed("save_screens", "damaged-header", prefixed({0, 1}, header));
  seed("save_screens", "damaged-header-with-previous", prefixed({2, 1}, header));
  Bytes garbage(fixture::kSaveFileSize);
  for (size_t i = 0; i < garbage.size(); ++i) garbage[i] = uint8_t(i * 131 + (i >> 7));
  seed("save_screens", "garbage", prefixed({0, 0}, garbage));
  seed("save_screens", "empty", prefixed({0, 0}, {}));
  Bytes cut = whole;
  cut.resize(fixture::save_slot_offset(4) + 10);
  seed("save_screens", "cut-in-slot-4", prefixed({1, 1}, cut));
  spec.blocks[3][13150] = 7;
  seed("save_screens", "character-out-of-range", prefixed({1, 1}, fixture::save_file(spec)));
}

void fx07_seeds() {
  // joints, part kind, carrier class, carrier kind, weapon type, points; then per spawn: op, row,
  // count, joint-and-mode, member, trail state, mask, effect flags, event reset.
  seed("fx07", "glow-row-0-hero", {24, 2, 0, 0, 1, 1, 0, 0, 0, 0, 5, 1, 1, 0, 0});
  seed("fx07", "trails-short-model", {3, 5, 2, 0, 0, 1, 1, 4, 3, 0x85, 0, 1, 3, 2, 1});
  seed("fx07", "glow-chain-below-zero", {2, 1, 2, 0, 0, 1, 0, 9, 0, 0, 0, 2, 1, 0, 0});
  // Part routines, emitters, script trails, rings and followers, with the flag bits set.
  seed("fx07", "gun-routines", {8, 2, 1, 0, 1, 1, 2,    0, 0, 0, 1, 1, 1, 0, 0x3f, 2,   0,
                                0, 0, 3, 1, 1, 0, 0x08, 2, 0, 0, 0, 6, 1, 1, 0,    0x08});
  seed("fx07", "emitters-and-rings", {4, 2, 0, 0, 1, 1, 4,    0,  0, 0, 1, 1, 1, 0, 0x10, 4, 0,
                                      0, 0, 5, 1, 1, 0, 0x05, 12, 0, 0, 0, 4, 1, 1, 0,    0});
  seed("fx07", "script-trails",
       {6, 5, 6, 64, 0, 1, 6,    45, 2, 0x07, 20, 1,    1,  0, 1, 9,    30,   3, 0, 12, 1,
        1, 0, 2, 11, 3, 0, 0x85, 9,  1, 1,    0,  0x20, 14, 1, 0, 0x83, 0x33, 1, 1, 0,  0});
}

// enemy_set: sub-group, event and area bytes, then a set chunk (one set of three entries over
// two groups, a respawn entry and a start and a respawn point; a second sub-group with another
// event's points).
void enemy_set_seeds() {
  using fixture::SetEntrySpec;
  using fixture::SetGroupSpec;
  using fixture::SetPointSpec;
  fixture::SetSpec a;
  a.budget = 3;
  a.live_cap = 4;
  a.entries = {SetEntrySpec{.id = 3, .kind = 2, .group = 1},
               SetEntrySpec{.id = 4, .kind = 7, .group = 1},
               SetEntrySpec{.id = 70, .kind = 14, .group = 2}};
  a.respawns = {SetEntrySpec{.id = 2, .kind = 2, .group = 1}};
  a.groups = {SetGroupSpec{0,
                           {SetPointSpec{.x = 100, .group = 1}, SetPointSpec{.x = 300, .group = 2},
                            SetPointSpec{.x = 500, .group = 1, .use = 1}}}};
  fixture::SetSpec b = a;
  b.groups.push_back(SetGroupSpec{1, {SetPointSpec{.z = -40, .yaw = 1024, .group = 1, .use = 0}}});
  const Bytes chunk = fixture::enemy_set_chunk({a, b});
  seed("enemy_set", "two-sub-groups", prefixed({0, 0, 0x05}, chunk));
  seed("enemy_set", "second-event-1", prefixed({1, 1, 0x05}, chunk));
  seed("enemy_set", "stage-b", prefixed({1, 0, 0x81}, chunk));
  Bytes cut = chunk;
  cut.resize(cut.size() - 7);
  seed("enemy_set", "truncated", prefixed({1, 0, 0x05}, cut));
}

// sb_lists: file byte, area low byte and stage, door, enemy set, then a placement list (two
// areas, a record per flag rule) or a point list.
void sb_lists_seeds() {
  using fixture::SbPlacementSpec;
  SbPlacementSpec plain;
  plain.door = 1;
  plain.weapon = 4;
  SbPlacementSpec flagged = plain;
  flagged.kind = 2;
  flagged.cond = 3;
  flagged.flag_a = 274;
  flagged.flag_b = 3001;
  const Bytes placements =
      fixture::sb_placement_file({{0x301, {plain, flagged}}, {0x205, {plain}}});
  seed("sb_lists", "placements", prefixed({0, 0x01, 0x03, 1, 0}, placements));
  seed("sb_lists", "second-area", prefixed({0, 0x05, 0x02, 1, 0}, placements));
  Bytes cut = placements;
  cut.resize(cut.size() - 30);
  seed("sb_lists", "truncated", prefixed({0, 0x05, 0x02, 1, 0}, cut));
  std::vector<fixture::SbPointSpec> points(3);
  seed("sb_lists", "points",
       prefixed({1, 0x01, 0x03, 0, 0}, fixture::sb_point_file({{0x301, points}})));
}

// act_records: the layout byte (the decoders' order: 0 motion, 2 full record, 16 flinch with a
// push, 21 the two side records, ...), then the block: a whole record, a short one, and a chain
// of two entries ended by 0xff.
void act_records_seeds() {
  seed("act_records", "full-record",
       {2, 0x05, 0x09, 0x03, 0x00, 0x0c, 0x00, 0x40, 0x00, 0x00, 0xff, 0x01, 0x00, 0x50, 0x00, 0x02,
        0x00});
  seed("act_records", "flinch-push-short", {16, 0x01, 0x02, 0x03, 0x00, 0x04, 0x00, 0x07, 0x02});
  seed("act_records", "side-records",
       {21, 0x01, 0x01, 0x03, 0x00, 0x05, 0x00, 0x02, 0x00, 0x08, 0x00, 0x00, 0x00});
  seed("act_records", "chain",
       {0,    0x01, 0x00, 0x03, 0x00, 0x20, 0x00, 0x02, 0x08, 0x05, 0x00, 0x02,
        0x00, 0x04, 0x00, 0x10, 0x00, 0x00, 0x04, 0xff, 0xff, 0xff, 0x00});
}

// zone_nav: the block's size (u24), eight points (i16 x, y, z), then runs {offset u24, length,
// bytes} of the block's non-zero bytes: two zones side by side joined through one exit each.
void zone_nav_seeds() {
  using fixture::NavZoneSpec;
  NavZoneSpec z0, z1;
  z0.lo[0] = 0, z0.hi[0] = 500, z0.hi[1] = 1000, z0.hi[2] = 1000;
  z1.lo[0] = 500, z1.hi[0] = 1000, z1.hi[1] = 1000, z1.hi[2] = 1000;
  z0.points = {{100, 0, 500}, {200, 0, 500}, {400, 0, 500}};
  z1.points = {{600, 0, 500}, {900, 0, 500}};
  z0.links = {{1, 2, 0}};
  z1.links = {{0, 0, 2}};
  const Bytes block = fixture::nav_block({z0, z1});
  Bytes in = {uint8_t(block.size()), uint8_t(block.size() >> 8), uint8_t(block.size() >> 16)};
  const int16_t points[8][3] = {{50, 0, 500}, {950, 300, 500}, {450, 0, 500}, {700, 0, 100},
                                {-200, 0, 0}, {100, 500, 900}, {600, 0, 500}, {2000, 0, 2000}};
  for (const auto& p : points)
    for (int16_t v : p) in.insert(in.end(), {uint8_t(v), uint8_t(uint16_t(v) >> 8)});
  Bytes runs;
  for (size_t i = 0; i < block.size();) {
    if (block[i] == 0) {
      ++i;
      continue;
    }
    size_t n = 0;
    while (i + n < block.size() && n < 255 && block[i + n] != 0) ++n;
    runs.insert(runs.end(), {uint8_t(i), uint8_t(i >> 8), uint8_t(i >> 16), uint8_t(n)});
    runs.insert(runs.end(), block.begin() + long(i), block.begin() + long(i + n));
    i += n;
  }
  Bytes whole = in;
  whole.insert(whole.end(), runs.begin(), runs.end());
  seed("zone_nav", "two-zones", whole);
  Bytes cut = in;
  cut[0] = uint8_t(block.size() - 16), cut[1] = uint8_t((block.size() - 16) >> 8);
  cut.insert(cut.end(), runs.begin(), runs.end());
  seed("zone_nav", "truncated", cut);
}

// svld: byte 0 even, a packed slot picture; odd, the variant byte, the cursor and a directory.
void svld_seeds() {
  const Bytes picture = fixture::noise_bytes(0x3000, 11);
  seed("svld", "picture-stored", prefixed({0}, fixture::packed_block(picture, '0')));
  seed("svld", "picture-packed", prefixed({0}, fixture::packed_block(Bytes(0x6000, 7), '2')));
  seed("svld", "picture-wider-than-buffer",
       prefixed({0}, fixture::packed_block(Bytes(0x12000, 0), '2')));
  Bytes directory(512);
  for (uint32_t n = 0; n < 10; ++n) {
    uint8_t* s = &directory[48 * n];
    s[0] = 1;
    s[1] = uint8_t(n % 4);        // difficulty
    s[2] = n == 3 ? 0x1a : 0x01;  // area 0x91A or 0x101
    s[3] = n == 3 ? 0x09 : 0x01;
    s[7] = 0x01;  // play time past the cap
    s[6] = 0x60;
    s[12] = uint8_t(n);      // save count
    s[14] = uint8_t(n % 5);  // character, 4 past the names
    s[35] = uint8_t(n);      // special start, past 3 from slot 4
  }
  seed("svld", "directory-load", prefixed({1, 0, 3}, directory));
  seed("svld", "directory-save", prefixed({1, 1, 9}, directory));
}

// map_data: byte 0 bit 0 from the maps page, bits 1-2 the player type; bytes 1-2 the current
// area; bytes 3-4 the player's height / 4; then the chunk.
void map_data_seeds() {
  map_test::Chunk c;
  c.areas = {map_test::square(0x205), map_test::square(0x203), map_test::square(0x3205 & 0xfff)};
  c.areas[1].offset[0] = 2000;
  c.pieces = {{0x203, 0, 0, 16, 16, 40, 60, 1, 0}, {0x3205, 16, 0, 16, 16, 80, 60, 3, 0}};
  seed("map_data", "three-areas", prefixed({1, 0x05, 0x02, 0xf4, 0x01}, map_test::build(c)));
  c.areas[2].edges[1] = {0, 4};
  seed("map_data", "edge-past-vertices", prefixed({0, 0x05, 0x02, 0, 0}, map_test::build(c)));
  map_test::Chunk full;
  for (uint16_t j = 0; j < 12; ++j) full.areas.push_back(map_test::square(uint16_t(0x500 + j)));
  full.pieces.assign(56, {0x505, 0, 0, 8, 8, 10, 10, 0, 0});
  seed("map_data", "twelve-areas-type3", prefixed({7, 0x55, 0x00, 0, 0}, map_test::build(full)));
}

// fx06: joints, class, kind, hit flags (4), kind flags (2), hp (2), yaw (2), eight drop counts,
// absorb joint, player kind, stock, hp (2), hp max (2), gauge max (2), gauge need (2), flags,
// difficulty, challenge; then per op: op, argument, frame bits bytes 2 and 3.
void fx06_seeds() {
  seed("fx06", "kind-0-death-bonus",
       {4, 2, 0, 2, 0,   0, 0,   0, 0,   100, 0, 0, 0, 1, 0, 0, 0, 3, 1, 0, 0,
        0, 0, 1, 0, 232, 3, 232, 3, 100, 0,   0, 0, 0, 0, 0, 0, 1, 0, 0, 0});
  seed("fx06", "past-the-tables",
       {2, 2, 60, 0, 0,  0, 0,   0, 0, 0, 0, 0, 0, 9, 9,   9, 9, 30, 30, 9, 9, 200,
        9, 9, 10, 0, 20, 0, 100, 0, 0, 0, 1, 9, 0, 4, 200, 0, 0, 1,  1,  0, 0});
  seed("fx06", "shedding-and-marks",
       {8, 2, 1, 0, 0, 0,   0, 0,    0, 50,  0,    0,  8, 0,  0, 0, 0, 0, 0,
        0, 0, 0, 1, 7, 100, 0, 200,  0, 100, 0,    50, 0, 1,  2, 0, 6, 1, 8,
        0, 6, 1, 8, 0, 10,  0, 0x10, 1, 7,   0x83, 0,  0, 11, 0, 0, 0});
}

void fx11_seeds() {
  // gauge need (2), flag bits (bit 0 the power state), player x and z; then per record: kind, x,
  // z and the 32 parameter bytes.
  auto rec = [](std::vector<uint8_t>& v, uint8_t kind, std::vector<uint8_t> params) {
    params.resize(32);
    v.push_back(kind);
    v.push_back(0);
    v.push_back(0);
    v.insert(v.end(), params.begin(), params.end());
  };
  std::vector<uint8_t> a{0, 0, 0, 0, 0};
  rec(a, 4, {});
  rec(a, 6, {});
  rec(a, 16, {0, 0, 0, 4, 20, 0, 0, 0, 40});
  rec(a, 17, {0, 0, 0, 1, 20, 0, 0, 0, 30, 0, 0, 0, 60});
  seed("fx11", "flame-smoke-swarm-flock", a);
  std::vector<uint8_t> b{0x40, 0x01, 0x09, 0, 0};
  rec(b, 7, {40, 0, 30, 0, 0, 0, 0, 0, 60, 0, 60});
  rec(b, 5, {0, 3, 1});
  rec(b, 16, {0, 0, 0, 8, 4, 0, 0, 0, 10, 0, 0, 0, 2});
  seed("fx11", "pool-shaft-flag-swarm", b);
  std::vector<uint8_t> c{0, 0, 0, 0, 0};
  rec(c, 0, {0xff, 3, 0, 0, 1, 0, 1, 0});  // a tall beacon shining down
  rec(c, 0, {0xff, 2, 0, 0, 0, 1, 2, 1});  // a wide one shining up
  // A dome flash: 32 columns, 4 rings, radius 500.
  rec(c, 12, {0, 0, 79, 31, 1, 2, 5, 2, 0, 0, 10, 0, 4,    0,
              0, 0, 0,  0,  0, 0, 0, 0, 0, 0, 0,  0, 0xfa, 0x43});
  seed("fx11", "beacons-dome", c);
}

// trigger_conditions: byte 0 bit 0 may act, bit 1 examines, bits 2-4 the first record's type;
// the yaw (u16); the player's x, y, z and movement x, z (floats); then the table of 44-byte
// conditions (entry 0 unused).
void put_f32(Bytes& b, float f) {
  uint8_t w[4];
  std::memcpy(w, &f, 4);
  b.insert(b.end(), w, w + 4);
}
Bytes trigger_head(uint8_t flags, int16_t yaw, std::array<float, 5> f) {
  Bytes b{flags, uint8_t(yaw), uint8_t(uint16_t(yaw) >> 8)};
  for (float v : f) put_f32(b, v);
  return b;
}
void trigger_condition(Bytes& b, uint8_t kind, int16_t angle, int16_t tolerance, float height,
                       std::array<float, 8> corners, uint8_t enabled = 1) {
  b.insert(b.end(), {enabled, kind, uint8_t(angle), uint8_t(uint16_t(angle) >> 8),
                     uint8_t(tolerance), uint8_t(uint16_t(tolerance) >> 8), 0, 0});
  put_f32(b, height);
  for (float c : corners) put_f32(b, c);
}
void trigger_conditions_seeds() {
  constexpr std::array<float, 8> kSquare{0, 0, 100, 0, 100, 100, 0, 100};
  Bytes every = trigger_head(3, 50, {50, 0, 50, 0, 1});
  trigger_condition(every, 0, 0, 0, 0, {}, 0);  // entry 0
  for (uint8_t kind = 0; kind <= 8; ++kind) trigger_condition(every, kind, 0, 100, 0, kSquare);
  trigger_condition(every, 1, 0, 0, 0, kSquare, 0);  // disabled
  seed("trigger_conditions", "every-kind-inside", every);
  // Regions whose centre is found without a slope or not at all, a facing test near a half turn.
  Bytes folded = trigger_head(1 | 4 << 2, 2000, {50, 10, 50, 1, 1});
  trigger_condition(folded, 0, 0, 0, 0, {}, 0);
  trigger_condition(folded, 5, 0, 0, 0, {0, 0, 100, 0, 0, 100, 100, 100});
  trigger_condition(folded, 5, 0, 0, 0, {50, 0, 50, 0, 50, 100, 50, 100});
  trigger_condition(folded, 3, 2048, 1024, 0, kSquare);
  trigger_condition(folded, 7, -2048, 1000, 10, kSquare);
  seed("trigger_conditions", "folded-regions-half-turn", folded);
  // Standing above the height limit, and a table whose last entry is cut short.
  Bytes high = trigger_head(2 | 6 << 2, 0, {50, 100, 50, 0, 0});
  trigger_condition(high, 0, 0, 0, 0, {}, 0);
  trigger_condition(high, 1, 0, 0, 0, kSquare);
  trigger_condition(high, 6, 0, 0, 99.9f, kSquare);
  high.resize(high.size() - 10);
  seed("trigger_conditions", "above-and-cut", high);
}

// background_list: byte 0 the pictures, byte 1 the selections (2 bits each, index + 1), byte 2
// the frames that hide; then the sizes of all pictures but the last (u16), then the pictures.
Bytes background_picture(uint32_t seed_value) {
  Bytes rows;
  for (uint32_t y = 0; y < 4; ++y) {
    rows.push_back(uint8_t(y % 5));
    for (uint32_t x = 0; x < 8 * 4; ++x) rows.push_back(uint8_t(x * 31 + y * 7 + seed_value));
  }
  return fixture::png_file(8, 4, 6, rows);
}
Bytes background_list(std::initializer_list<uint8_t> head, const std::vector<Bytes>& pictures) {
  Bytes b(head);
  for (size_t i = 0; i + 1 < pictures.size(); ++i) {
    b.push_back(uint8_t(pictures[i].size()));
    b.push_back(uint8_t(pictures[i].size() >> 8));
  }
  for (const Bytes& p : pictures) b.insert(b.end(), p.begin(), p.end());
  return b;
}
// effect_set: the chunk itself, one of each format version.
void effect_set_seeds() {
  using fixture::EffectModuleSpec;
  const Bytes current =
      fixture::effect_modules({{.kind = 1, .pass = 1},
                               {.kind = 13, .pass = 13, .priority = 1, .words = {{96, 0}}},
                               {.kind = 16, .pass = 14},
                               {.kind = 19, .pass = 14},
                               {.kind = 40, .pass = 30}});
  Bytes v128(16 * 1000, 0);
  for (uint32_t i = 0; i < 16; ++i) v128[8 + 1000 * i] = uint8_t(i);
  Bytes v129(16 * 976, 0);
  for (uint32_t i = 0; i < 4; ++i) {
    const Bytes r = fixture::effect_module({.kind = uint8_t(i == 3 ? 10 : 2 + i), .pass = 14});
    std::memcpy(v129.data() + 976 * i, r.data(), r.size());
  }
  seed("effect_set", "v128", fixture::effect_set(128, v128));
  seed("effect_set", "v129", fixture::effect_set(129, v129));
  seed("effect_set", "v130", fixture::effect_set(130, v129));
  seed("effect_set", "v131", fixture::effect_set(131, v129));
  seed("effect_set", "v132", fixture::effect_set(132, current));
  seed("effect_set", "v133", fixture::effect_set(133, current));
}

void background_list_seeds() {
  const Bytes a = background_picture(1), b = background_picture(2);
  // Pictures 0 and 1, no picture (-1), and one past the list; hidden in the third frame.
  seed("background_list", "two-selected",
       background_list({2, 1 | 2 << 2 | 0 << 4 | 3 << 6, 4}, {a, b}));
  seed("background_list", "full-list",
       background_list({4, 3 | 3 << 2 | 1 << 4 | 2 << 6, 0}, {a, b, a, b}));
  seed("background_list", "not-a-picture-and-empty",
       background_list({3, 1 | 2 << 2 | 3 << 4, 0}, {fixture::noise_bytes(300, 4), Bytes{}, a}));
}

// item_picture: the picture file's bytes, a packed texture set.
void item_picture_seeds() {
  using fixture::TexSpec;
  const Bytes set = fixture::texture_set({{TexSpec{6, 6, 19, 0, 1}}});
  seed("item_picture", "packed-set", fixture::packed_block(set, '2'));
  seed("item_picture", "packed-method-0", fixture::packed_block(set, '0'));
  seed("item_picture", "two-textures",
       fixture::packed_block(
           fixture::texture_set({{TexSpec{6, 5, 19, 0, 1}, TexSpec{5, 5, 20, 0, 1}}}), '2'));
  // Unpacked, it would not fit the room behind the packed bytes.
  seed("item_picture", "past-the-room", fixture::packed_block(Bytes(0xe000, 0), '2'));
  seed("item_picture", "not-packed", set);
}

// ending_pages: byte 0 bit 0 scrolling, bits 1-2 pages - 1, bit 3 fast; byte 1 the first chunk;
// byte 2 the chunks; byte 3 the skip's frame / 16 (255 never); then the sizes of all chunks but
// the last (u16), then the chunks.
void ending_pages_seeds() {
  using fixture::TexSpec;
  const Bytes page = fixture::texture_set({{TexSpec{4, 9, 19, 0, 1}}});
  const Bytes packed = fixture::packed_block(page, '2');
  auto run = [](std::initializer_list<uint8_t> head, const std::vector<Bytes>& chunks) {
    Bytes b(head);
    for (size_t i = 0; i + 1 < chunks.size(); ++i) {
      b.push_back(uint8_t(chunks[i].size()));
      b.push_back(uint8_t(chunks[i].size() >> 8));
    }
    for (const Bytes& c : chunks) b.insert(b.end(), c.begin(), c.end());
    return b;
  };
  seed("ending_pages", "two-pictures", run({1 << 1, 0, 2, 255}, {packed, page}));
  seed("ending_pages", "three-pages-fast",
       run({1 | 2 << 1 | 8, 0, 3, 255}, {packed, page, packed}));
  // A page that is no texture set, one the file did not bring, and the skip on the way.
  seed("ending_pages", "bad-missing-skip",
       run({1 | 3 << 1, 1, 3, 2}, {packed, fixture::noise_bytes(64, 5), packed}));
  seed("ending_pages", "pictures-skip", run({2 << 1, 1, 4, 20}, {page, packed, Bytes{}, packed}));
}

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: fuzz_seeds <folder>\n");
    return 2;
  }
  g_root = argv[1];
  link_seeds();
  emu_dma_seeds();
  settings_seeds();
  png_seeds();
  respatch_seeds();
  card_seeds();
  path_seeds();
  texture_seeds();
  texture_set_seeds();
  render_seeds();
  stream_seeds();
  camera_seeds();
  collision_world_seeds();
  event_seeds();
  light_seeds();
  zone_seeds();
  settle_seeds();
  sequence_seeds();
  model_seeds();
  ogg_seeds();
  movie_seeds();
  effect_seeds();
  motion_seeds();
  atex_seeds();
  effect_draw_seeds();
  fx12_seeds();
  text_seeds();
  sound_seeds();
  sound_chunk_seeds();
  fx05_seeds();
  effect_bursts_seeds();
  fx03_seeds();
  hud_summary_seeds();
  save_seeds();
  save_screens_seeds();
  fx07_seeds();
  enemy_set_seeds();
  sb_lists_seeds();
  act_records_seeds();
  zone_nav_seeds();
  svld_seeds();
  map_data_seeds();
  fx06_seeds();
  fx11_seeds();
  trigger_conditions_seeds();
  background_list_seeds();
  effect_set_seeds();
  item_picture_seeds();
  ending_pages_seeds();
  std::printf("fuzz_seeds: %d seeds in %s\n", g_count, g_root.c_str());
  return 0;
}
