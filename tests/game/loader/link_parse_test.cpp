/*
 * Feeds LINK containers built in memory to the streaming parser and checks what reaches its
 * callbacks. For an entry the parser asks alloc for a destination, writes the raw or unpacked
 * bytes there and then calls reg; a finished container ends with one more reg call whose
 * destination is 0. The callbacks are plain functions, so they log into the Recorder that g_rec
 * points to, which the fixture sets for each test. Files are cut into pieces at awkward places,
 * because the result must not depend on where a piece ends.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "box_recorder.h"
#include "emu/memory/console_memory.h"
#include "fixtures/fixtures.h"
#include "game/loader/link_file.h"
#include "game/loader/lzss.h"

namespace {

using fixture::Bytes;

// Entries go to a bump arena in console main memory.
constexpr uint32_t kArena = 0x01000000;
// Lies 1 MiB below the arena, so unpack tables and entry data stay apart.
constexpr uint32_t kTableArea = 0x00F00000;

struct Call {
  uint32_t destination;
  uint8_t type;
  uint32_t size;
};

// Log of the callbacks' calls. tables_live goes up on each table allocation and down on each free,
// so 0 at the end means that none leaked.
struct Recorder {
  uint32_t next = kArena;
  std::vector<uint32_t> results;  // allocation results to hand out in order (else the arena)
  std::vector<Call> allocs;
  std::vector<Call> regs;
  int tables_live = 0;
};
Recorder* g_rec = nullptr;

uint32_t alloc_cb(uint32_t size, ResourceChunkHeader* h) {
  g_rec->allocs.push_back({0, h->type, size});
  size_t i = g_rec->allocs.size() - 1;
  // A scripted result is matched to the call by its index, and 1 means take the arena after all.
  // With a results list of {0}, the first call gets 0 and later ones get arena addresses.
  if (i < g_rec->results.size() && g_rec->results[i] != 1) return g_rec->results[i];
  uint32_t at = g_rec->next;
  // Rounds up to 16 bytes: a 100-byte entry moves the arena on by 112.
  g_rec->next += (size + 15) & ~15u;
  return at;
}
int32_t reg_cb(uint32_t dest, ResourceChunkHeader* h) {
  // The header may be null, as the final call has no entry to describe; type and size are then
  // logged as 0.
  g_rec->regs.push_back({dest, h ? h->type : uint8_t(0), h ? h->size : 0});
  return dest != 0;
}
void* table_alloc(uint32_t) {
  ++g_rec->tables_live;
  // Hands out the same area each time, so it serves one live table at a time.
  return emu::to_ptr(kTableArea);
}
void table_free(void* p) {
  EXPECT_EQ(p, emu::to_ptr(kTableArea));
  --g_rec->tables_live;
}

class LinkParse : public testing::Test {
 protected:
  void SetUp() override {
    emu::mem_clear_all();
    g_rec = &rec;
    cb.alloc = alloc_cb;
    cb.reg = reg_cb;
    cb.table_alloc = table_alloc;
    cb.table_free = table_free;
  }
  void TearDown() override { g_rec = nullptr; }

  // Feeds the file in pieces of the given lengths (the last one takes the rest).
  LinkResult feed(const Bytes& file, std::vector<uint32_t> cuts) {
    link_parse_start(s, uint32_t(file.size()));
    uint32_t at = 0;
    cuts.push_back(uint32_t(file.size()));
    for (uint32_t c : cuts) {
      // A cut is limited to what is left, so a 6000-byte file with cuts 1000 and 3333 arrives as
      // 1000, 3333 and 1667. Once the file is used up, further pieces have length 0, and the
      // parser has to accept them.
      uint32_t n = std::min<uint32_t>(c, uint32_t(file.size()) - at);
      LinkResult r = link_parse_piece(s, file.data() + at, n, cb);
      if (r != LinkResult::Ok) return r;
      at += n;
    }
    return LinkResult::Ok;
  }
  Bytes at(uint32_t addr, uint32_t n) {
    const uint8_t* p = emu::to_ptr(addr);
    return Bytes(p, p + n);
  }

  Recorder rec;
  LinkCallbacks cb;
  LinkStream s;
};

TEST_F(LinkParse, RawAndPackedEntriesInUnevenPiecesMatchWholeBlockUnpack) {
  Bytes raw = fixture::noise_bytes(3000, 1);
  Bytes text = fixture::compressible_bytes(9000, 2);
  Bytes text2 = fixture::compressible_bytes(2500, 3);
  Bytes packed = fixture::packed_block(text, '0');
  Bytes packed2 = fixture::packed_block(text2, '2');
  Bytes file = fixture::link_container(
      {{.type = 10, .bytes = raw}, {.type = 11, .bytes = packed}, {.type = 12, .bytes = packed2}});
  // Each whole block as the one-shot unpack gives it.
  Bytes want1(text.size()), want2(text2.size());
  ASSERT_EQ(lzss_unpack_block(packed.data(), want1.data()), int32_t(text.size()));
  ASSERT_EQ(lzss_unpack_block(packed2.data(), want2.data()), int32_t(text2.size()));

  // The headers take 16 + 3 * 16 = 64 bytes and the raw entry runs on to 3064, so the cut at 1000
  // falls inside its data.
  ASSERT_EQ(feed(file, {1000, 3333}), LinkResult::Ok);
  ASSERT_EQ(rec.regs.size(), 4u);
  EXPECT_EQ(rec.allocs[1].size, text.size());  // the unpacked length
  EXPECT_EQ(at(rec.regs[0].destination, uint32_t(raw.size())), raw);
  EXPECT_EQ(rec.regs[1].size, text.size());
  EXPECT_EQ(at(rec.regs[1].destination, uint32_t(text.size())), want1);
  EXPECT_EQ(at(rec.regs[2].destination, uint32_t(text2.size())), want2);
  EXPECT_EQ(rec.regs[3].destination, 0u);
  EXPECT_EQ(rec.tables_live, 0);
}

TEST_F(LinkParse, EmptyContainerGivesOnlyTheFinalCall) {
  ASSERT_EQ(feed(fixture::link_container({}), {}), LinkResult::Ok);
  EXPECT_TRUE(rec.allocs.empty());
  ASSERT_EQ(rec.regs.size(), 1u);
  EXPECT_EQ(rec.regs[0].destination, 0u);
}

TEST_F(LinkParse, SkipBitEntriesAreReadPast) {
  Bytes a = fixture::noise_bytes(100, 4), b = fixture::noise_bytes(200, 5);
  Bytes c = fixture::packed_block(fixture::compressible_bytes(500, 6));
  Bytes file = fixture::link_container(
      {{.type = 1, .bytes = a}, {.type = 2, .bytes = c}, {.type = 3, .bytes = b}});
  // The first result is the skip bit alone, the second the skip bit with an address, and the third
  // takes the arena.
  rec.results = {kLoaderSkipBit, kLoaderSkipBit | 0x00200000, 1};
  ASSERT_EQ(feed(file, {50}), LinkResult::Ok);
  // Entry 1 is not registered; entry 2 is, with bit 31 included; entry 3 arrives intact.
  ASSERT_EQ(rec.regs.size(), 3u);
  EXPECT_EQ(rec.regs[0].destination, kLoaderSkipBit | 0x00200000);
  EXPECT_EQ(rec.regs[0].type, 2);
  EXPECT_EQ(at(0x00200000, 16), Bytes(16, 0));  // nothing written there
  EXPECT_EQ(rec.regs[1].type, 3);
  EXPECT_EQ(at(rec.regs[1].destination, 200), b);
}

TEST_F(LinkParse, MethodOneBlockIsCopiedUnchanged) {
  Bytes block = fixture::packed_block(fixture::compressible_bytes(300, 7), '1');
  ASSERT_EQ(feed(fixture::link_container({{.type = 5, .bytes = block}}), {}), LinkResult::Ok);
  ASSERT_EQ(rec.regs.size(), 2u);
  // The registered size is that of the stored block, its own header included, not the unpacked
  // length.
  EXPECT_EQ(rec.regs[0].size, block.size());
  EXPECT_EQ(at(rec.regs[0].destination, uint32_t(block.size())), block);
}

// Cuts inside a packed block's header and inside a header table longer than the first piece.
TEST_F(LinkParse, HeadersCutByPieceBoundariesAreGathered) {
  std::vector<fixture::Chunk> chunks;
  std::vector<Bytes> plain;
  // The container header and 255 entry headers take 16 + 255 * 16 = 4096 bytes, twice the largest
  // piece below. Odd entries are packed and even ones raw, so both paths meet the cuts.
  for (int i = 0; i < 255; ++i) {
    plain.push_back(fixture::compressible_bytes(40 + i, 100 + i));
    chunks.push_back(
        {.type = uint8_t(i), .bytes = i % 2 ? fixture::packed_block(plain.back()) : plain.back()});
  }
  Bytes file = fixture::link_container(chunks);
  // 9 is shorter than a single 16-byte header, so even one header has to be gathered from several
  // pieces.
  for (uint32_t piece : {9u, 16u, 2048u, 333u}) {
    rec = Recorder{};
    std::vector<uint32_t> cuts(file.size() / piece + 1, piece);
    ASSERT_EQ(feed(file, cuts), LinkResult::Ok) << piece;
    ASSERT_EQ(rec.regs.size(), 256u) << piece;
    for (int i = 0; i < 255; ++i)
      ASSERT_EQ(at(rec.regs[i].destination, uint32_t(plain[i].size())), plain[i])
          << "piece " << piece << " entry " << i;
  }
}

TEST_F(LinkParse, NotLinkAndNullAllocationAreFatalResults) {
  Bytes file = fixture::link_container({{.type = 1, .bytes = Bytes(10, 1)}});
  file[0] = 'X';
  EXPECT_EQ(feed(file, {}), LinkResult::NotLink);
  file[0] = 'L';
  // The first feed stops at the magic, before any allocation, so this 0 still goes to the first
  // call of the second feed.
  rec.results = {0};
  EXPECT_EQ(feed(file, {}), LinkResult::AllocNull);
}

TEST_F(LinkParse, CountsAndSizesPastTheFileEndCleanly) {
  struct Case {
    const char* name;
    Bytes file;
  };
  Bytes big = fixture::link_container({{.type = 1, .bytes = Bytes(100, 1)}});
  Bytes short_table = big;
  short_table[4] = 200;  // 200 headers in a 132-byte file
  Bytes long_entry = big;
  long_entry[16] = 0xFF;  // size 0x1FF in a file with 100 data bytes
  Bytes wild = fixture::link_container({{.type = 2, .bytes = fixture::packed_block(Bytes(64, 9))}});
  // Data starts at 32, after the container header and one entry header. The block's unpacked
  // length is at 8 in it, low byte first, so this sets the top byte and claims at least 0x7F000000
  // bytes.
  wild[32 + 8 + 3] = 0x7F;  // an unpacked length no stream of this size can give
  const Case cases[] = {{"table", short_table}, {"entry", long_entry}, {"unpacked length", wild}};
  for (const Case& c : cases) {
    rec = Recorder{};
    // Damage of this kind is not a fatal result: the parser returns Ok, ends in Done and leaves
    // its reason in cut_short.
    EXPECT_EQ(feed(c.file, {}), LinkResult::Ok) << c.name;
    EXPECT_TRUE(rec.allocs.empty()) << c.name;
    EXPECT_TRUE(rec.regs.empty()) << c.name;
    EXPECT_EQ(rec.tables_live, 0) << c.name;
    EXPECT_EQ(s.phase, LinkPhase::Done) << c.name;
    // The loader reports it with the file's name.
    EXPECT_NE(s.cut_short, nullptr) << c.name;
  }
}

TEST_F(LinkParse, AbortClosesAnOpenContainerOnce) {
  Bytes file = fixture::link_container({{.type = 1, .bytes = Bytes(5000, 1)}});
  link_parse_start(s, uint32_t(file.size()));
  // Of the 2048 bytes 32 are headers, so 2016 of the entry's 5000 have arrived and the container
  // is still open.
  ASSERT_EQ(link_parse_piece(s, file.data(), 2048, cb), LinkResult::Ok);
  // True means that an open container was closed; the second call finds none. An aborted container
  // gets no final reg call.
  EXPECT_TRUE(link_parse_abort(s, cb));
  EXPECT_FALSE(link_parse_abort(s, cb));
  EXPECT_EQ(rec.tables_live, 0);
  EXPECT_TRUE(rec.regs.empty());
  EXPECT_NE(s.cut_short, nullptr);
}

}  // namespace
