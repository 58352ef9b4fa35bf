// The post-effect module list: reset per area, kind defaults, find, ordering, and the effect-set
// chunk's conversions.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "base/rand.h"
#include "emu/memory/console_memory.h"
#include "fixtures/effect_set_builder.h"
#include "game/screenfx/screenfx_services.h"
#include "game/stage/area_state.h"
#include "game/stage/view.h"
#include "support/program_startup.h"

namespace {

// Drives the shared post-effect list through resets, adds, removals and loaded effect-set chunks,
// then reads the slots back. Every test starts from a reset in area 0x105, which leaves BASE in
// slot 0, EDGE ANTIALIASE in slot 1 and the next slot empty. Chunks are built in host memory,
// copied into console memory and handed to the loader by address and size. The list is program
// state that outlives a test, so expectations about slot positions depend on that reset having run
// first.
class ModuleList : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(test::program_startup().started);
    list = screfc_list();
    ASSERT_NE(list, nullptr);
    reset_in(0x105);
  }
  void reset_in(uint16_t area) {
    g_AreaState.area = area;
    screfc_reset();
  }
  // The loader takes a console address and not a host pointer, so the bytes are copied into
  // console memory first. The block is 16 bytes longer than the data.
  uint32_t place(const fixture::Bytes& bytes) {
    void* at = emu::console_static_bytes(uint32_t(bytes.size()) + 16, 16);
    std::memcpy(at, bytes.data(), bytes.size());
    return emu::to_addr(at);
  }
  // The size passed is the chunk's own, without the 16 extra bytes of the block, so a set that
  // claims more than it holds can be detected.
  void load(const fixture::Bytes& chunk) { screfc_load_set(place(chunk), uint32_t(chunk.size())); }
  ScreenEffectModule& slot(uint32_t i) { return list->slots[i]; }
  ScreenEffectList* list = nullptr;
};

// Areas 0x302 and 0x3ff share the high byte 3 and get no edge module, while 0x701, 0x711 and 0xa02
// are single areas. The neighbour 0xa03 has the module again, which shows that stage 0xa is not
// excluded as a whole.
TEST_F(ModuleList, ResetAddsBaseAndEdgeAntialiaseExceptInStageThreeAndThreeAreas) {
  struct Case {
    uint16_t area;
    bool edge;
  };
  for (const Case c :
       {Case{0x105, true}, Case{0x209, true}, Case{0x302, false}, Case{0x3ff, false},
        Case{0x701, false}, Case{0x711, false}, Case{0xa02, false}, Case{0xa03, true}}) {
    reset_in(c.area);
    EXPECT_EQ(slot(0).kind, kScreenEffectBase) << std::hex << c.area;
    EXPECT_EQ(slot(0).flags, 0x6c0) << std::hex << c.area;
    EXPECT_EQ(slot(1).kind, c.edge ? kScreenEffectEdgeAntialiase : 0) << std::hex << c.area;
    if (c.edge) {
      EXPECT_EQ(slot(1).at<uint32_t>(24), 0xa0000000u);
      EXPECT_EQ(slot(1).flags, kScreenEffectByCode);
      EXPECT_EQ(slot(1).pass, 14);
      EXPECT_EQ(slot(1).word_count, 14);
    }
    // Slot 2 is empty in both cases, so a reset never leaves more than the first two slots in use
    // here.
    EXPECT_EQ(slot(2).kind, 0);
  }
  EXPECT_EQ(list->lookup_table, 16u);
  EXPECT_EQ(list->glare_scissor_height, 223u);
  EXPECT_EQ(list->glare_scissor_width, 512u);
}

// One object goes through three inits with no clearing between them. The word count of 33 from the
// first kind must be gone by the last, where a kind without defaults has to show 0. Offsets given
// to at() and bytes() are in bytes.
TEST_F(ModuleList, KindDefaultsSetHeadAndParameters) {
  ScreenEffectModule m;
  screfc_module_init(&m, kScreenEffectGradationFog);
  EXPECT_EQ(m.pass, 13);
  EXPECT_EQ(m.priority, 32);
  EXPECT_EQ(m.enable, 1);
  EXPECT_EQ(m.flags, 0x20);
  EXPECT_EQ(m.word_count, 33);
  EXPECT_EQ(m.at<float>(20), 4000.0f);
  EXPECT_EQ(m.at<uint32_t>(24), 0x80ff4040u);
  EXPECT_EQ(m.bytes()[109], 0x30);
  EXPECT_EQ(m.at<uint32_t>(140), 2u);
  EXPECT_EQ(m.bytes()[108], 0);
  screfc_module_init(&m, kScreenEffectColorCorrection);
  EXPECT_EQ(m.at<uint16_t>(148), 0x8080);
  EXPECT_EQ(m.bytes()[104], 0x40);
  EXPECT_EQ(m.at<uint32_t>(24), 0x80ffffffu);
  // A kind without defaults keeps only kind and enable.
  screfc_module_init(&m, 25);
  EXPECT_EQ(m.kind, 25);
  EXPECT_EQ(m.enable, 1);
  EXPECT_EQ(m.pass, 0);
  EXPECT_EQ(m.word_count, 0);
}

// The expected point follows from the matrix by hand. With row vectors, view x = x - 10, view y =
// 30 - z and view z = y - 20, so the eye is at (10, 20, 30). A hundred units along +y from there
// is (10, 120, 30).
TEST_F(ModuleList, LightPositionIsAHundredUnitsInFrontOfTheCamera) {
  ViewObject* view = view_object();
  ASSERT_NE(view, nullptr);
  const Mat4 saved = view->matrices.world_to_view;
  Mat4 m{};
  m.row[0][0] = m.row[1][2] = 1.0f;  // view x = world x, view z = world y: looking along +y
  m.row[2][1] = -1.0f;
  m.row[3][0] = -10.0f, m.row[3][1] = 30.0f, m.row[3][2] = -20.0f, m.row[3][3] = 1.0f;
  view->matrices.world_to_view = m;
  ScreenEffectModule* glare = screfc_add_module(kScreenEffectLightGlare, 1);
  // The view belongs to the whole program, so its matrix goes back before the first assertion that
  // could leave the test early.
  view->matrices.world_to_view = saved;
  ASSERT_NE(glare, nullptr);
  const Vec4 p = glare->at<Vec4>(16);
  EXPECT_FLOAT_EQ(p.x, 10.0f);
  EXPECT_FLOAT_EQ(p.y, 120.0f);
  EXPECT_FLOAT_EQ(p.z, 30.0f);
  EXPECT_FLOAT_EQ(p.w, 1.0f);
}

// The numbers are drawn once to learn the sequence, then the same seed is set again so the module
// draws the same ones. It takes 32 for the sixteen pairs below and 10 for each of ten rings, 132
// in all. The next draw must therefore be r[132]; one draw more or less would shift every later
// random value.
TEST_F(ModuleList, LensFlareDrawsExactlyItsNumbersInOrder) {
  mt_seed(4321);
  std::vector<uint32_t> r(134);
  for (uint32_t& v : r) v = rand_int32();
  mt_seed(4321);
  ScreenEffectModule* flare = screfc_add_module(kScreenEffectLensFlare, 0);
  ASSERT_NE(flare, nullptr);
  EXPECT_EQ(rand_int32(), r[132]);
  const uint8_t* b = flare->bytes();
  for (uint32_t i = 0; i < 16; ++i) {
    // Each entry uses two numbers. The size is 0 to 31 before its floor of 16. A second low byte
    // of 200 stays 200, 100 becomes 25, and 30 becomes 7 and is raised to 10.
    const uint32_t size = (r[2 * i] & 0xff) >> 3, low = r[2 * i + 1] & 0xff;
    const uint32_t spread = low >= 192 ? low : low >> 2;
    EXPECT_EQ(b[60 + 4 * i], size < 16 ? 16 : size) << i;
    EXPECT_EQ(b[61 + 4 * i], 8 * i) << i;
    EXPECT_EQ(b[62 + 4 * i], i & 7) << i;
    EXPECT_EQ(b[63 + 4 * i], spread < 10 ? 10 : spread) << i;
    // The second table runs backwards: entry 0 sits at bytes 184 and 185, entry 15 at 124 and 125,
    // directly after the first table's end at 123. It repeats the sizes of the first table.
    EXPECT_EQ(b[185 - 4 * i], 255 - 8 * i) << i;
    EXPECT_EQ(b[184 - 4 * i], b[60 + 4 * i]) << i;
  }
  EXPECT_EQ(b[65], 8);
  EXPECT_EQ(b[66], 1);
  EXPECT_EQ(b[181], 247);
  // The last ring: numbers 122-131.
  const uint32_t* q = &r[122];
  // Three numbers form the low 24 bits, the last of them cut to 7 bits. The two middle words
  // repeat this value with a random top byte, while the outer two keep a top byte of 0.
  const uint32_t c = (q[0] & 255) << 16 | (q[1] & 255) << 8 | (q[2] & 127);
  const uint32_t at = 188 + 24 * 9;
  EXPECT_EQ(flare->at<uint32_t>(at), c);
  EXPECT_EQ(flare->at<uint32_t>(at + 4), c | (q[3] & 255) << 24);
  EXPECT_EQ(flare->at<uint32_t>(at + 8), c | (q[4] & 255) << 24);
  EXPECT_EQ(flare->at<uint32_t>(at + 12), c);
  EXPECT_EQ(b[at + 16], q[5] & 31);
  // The four bytes from at + 16 keep rising whatever is drawn: 0 to 0x1f, 0x80 to 0x9f, 0xa1 to
  // 0xc0, then 0xe0 to 0xff.
  EXPECT_EQ(b[at + 17], (q[6] & 31) + 0x80);
  EXPECT_EQ(b[at + 18], 0xc0 - (q[7] & 31));
  EXPECT_EQ(b[at + 19], 255 - (q[8] & 31));
  // The sum is compared before the choice is made, so low bits of 5 to 15 give 24 and 0 to 4 give
  // 6.
  EXPECT_EQ(b[at + 20], (q[9] & 15) + 6 > 10 ? 24 : 6);
  EXPECT_EQ(b[at + 21], 0);

  mt_seed(4321);
  ScreenEffectModule* mist = screfc_add_module(kScreenEffectProceduralMist, 0);
  ASSERT_NE(mist, nullptr);
  EXPECT_EQ(mist->at<uint32_t>(176), r[0]);
  // The mist module uses a single number, so the sequence goes on at r[1].
  EXPECT_EQ(rand_int32(), r[1]);
}

// The reset holds slots 0 and 1, so a and b land in slots 2 and 3. A search begins after the
// module passed in, or at the start of the list for null, which lets a caller walk all modules of
// one kind.
TEST_F(ModuleList, AddFindRemoveAndFullList) {
  ScreenEffectModule* a = screfc_add_module(kScreenEffectFocus, 0);
  ScreenEffectModule* b = screfc_add_module(kScreenEffectFocus, 0);
  ASSERT_TRUE(a && b);
  EXPECT_EQ(a->flags & kScreenEffectByCode, 0);
  EXPECT_EQ(screfc_find_module(kScreenEffectFocus, nullptr), a);
  EXPECT_EQ(screfc_find_module(kScreenEffectFocus, a), b);
  EXPECT_EQ(screfc_find_module(kScreenEffectFocus, b), nullptr);
  a->cache = 0x1234;
  screfc_remove_module(a);
  EXPECT_EQ(a->kind, 0);
  EXPECT_EQ(a->cache, 0u);
  EXPECT_EQ(screfc_find_module(kScreenEffectFocus, nullptr), b);
  // The loop ends only because an add to a full list returns null. With BASE, EDGE ANTIALIASE and
  // b still in place, 13 of the 16 slots take a WATER module.
  while (screfc_add_module(kScreenEffectWater, 1)) {
  }
  EXPECT_EQ(screfc_find_module(kScreenEffectWater, nullptr), a);  // the freed slot came first
  EXPECT_EQ(screfc_add_module(kScreenEffectWater, 1), nullptr);
}

TEST_F(ModuleList, ListingOrdersByPassThenPriority) {
  const struct {
    uint8_t kind, pass, priority;
  } made[] = {{2, 14, 9}, {3, 1, 200}, {4, 14, 1}, {5, 0, 7}, {6, 16, 0}, {7, 14, 5}};
  for (const auto& m : made) {
    ScreenEffectModule* p = screfc_add_module(m.kind, 0);
    ASSERT_NE(p, nullptr);
    // Pass and priority are written after the add, because adding fills in the kind's own
    // defaults. The listing must read the values as they stand when it is called.
    p->pass = m.pass;
    p->priority = m.priority;
  }
  ScreenEffectModule* out[16];
  const int32_t n = screfc_list_modules(out);
  ASSERT_EQ(n, 8);  // BASE and EDGE ANTIALIASE of the reset too
  std::vector<uint8_t> kinds;
  for (int32_t i = 0; i < n; ++i) kinds.push_back(out[i]->kind);
  // Keys: 5 (0,7), BASE (1,0), 3 (1,200), EDGE ANTIALIASE (14,0), 4 (14,1), 7, 2, 6.
  EXPECT_EQ(kinds, (std::vector<uint8_t>{5, 1, 3, 10, 4, 7, 2, 6}));
}

// The specs give no word counts, so the counts checked here are settled by the loader from the
// kind. Flags of 0x1 in the data give way to the program's 0x6c0 and 0x20, and the cache of an
// overwritten slot is dropped.
TEST_F(ModuleList, CurrentSetReplacesTheSlotsAndSettlesCounts) {
  slot(1).cache = 0x4444;
  load(fixture::effect_set(
      133, fixture::effect_modules({{.kind = 1, .pass = 1, .flags = 0x1},
                                    {.kind = 13, .pass = 13, .priority = 1, .flags = 0x800},
                                    {.kind = 17, .pass = 14, .flags = 0x1}})));
  EXPECT_EQ(slot(0).kind, kScreenEffectBase);
  EXPECT_EQ(slot(0).word_count, 13);
  EXPECT_EQ(slot(0).flags, 0x6c0);
  EXPECT_EQ(slot(1).kind, kScreenEffectLightGlare);
  EXPECT_EQ(slot(1).word_count, 27);
  EXPECT_EQ(slot(1).flags, 0x800);  // LIGHT GLARE keeps the data's flags
  EXPECT_EQ(slot(1).cache, 0u);
  EXPECT_EQ(slot(2).flags, 0x20);
  EXPECT_EQ(slot(2).word_count, 19);
  EXPECT_EQ(slot(3).kind, 0);
}

TEST_F(ModuleList, OlderFormatsAreConverted) {
  // Version 128: parameters only, 248 bytes a slot 1000 apart from offset 8.
  fixture::Bytes v128(16 * 1000, 0);
  for (uint32_t i = 0; i < 16; ++i) v128[8 + 1000 * i] = uint8_t(0x40 + i);
  // One used slot and one empty slot are switched off first, to show that this version turns on
  // all sixteen. It carries no kinds, so those of the reset stay.
  slot(1).enable = 0;
  slot(5).enable = 0;
  load(fixture::effect_set(128, v128));
  for (uint32_t i = 0; i < 16; ++i) {
    EXPECT_EQ(slot(i).enable, 1) << i;
    EXPECT_EQ(slot(i).params[0], 0x40 + i) << i;
  }
  EXPECT_EQ(slot(0).kind, kScreenEffectBase);
  EXPECT_EQ(slot(1).kind, kScreenEffectEdgeAntialiase);
  EXPECT_EQ(slot(5).kind, 0);

  // Versions 129-131: 976-byte records.
  auto records = [](std::initializer_list<fixture::EffectModuleSpec> specs) {
    fixture::Bytes data(16 * 976, 0);
    uint32_t i = 0;
    for (const auto& s : specs) {
      const fixture::Bytes r = fixture::effect_module(s);
      std::memcpy(data.data() + 976 * i++, r.data(), r.size());
    }
    return data;
  };
  load(fixture::effect_set(
      130, records({{.kind = 1}, {.kind = 10, .pass = 3, .words = {{24, 0x1234}}}})));
  EXPECT_EQ(slot(1).kind, kScreenEffectEdgeAntialiase);
  EXPECT_EQ(slot(1).pass, 14);  // its defaults again
  EXPECT_EQ(slot(1).at<uint32_t>(24), 0xa0000000u);

  // Word 96 of kind 13 is replaced by 16 only when it is 0, so the 7 in the second record
  // survives. Kind 2 has its words rewritten whatever they held.
  load(fixture::effect_set(131, records({{.kind = 13, .words = {{96, 0}}},
                                         {.kind = 13, .words = {{96, 7}}},
                                         {.kind = 2, .words = {{16, 9}, {20, 9}, {28, 9}}},
                                         {.kind = 10, .pass = 3}})));
  EXPECT_EQ(slot(0).at<uint32_t>(96), 16u);
  EXPECT_EQ(slot(1).at<uint32_t>(96), 7u);
  EXPECT_EQ(slot(2).at<uint32_t>(16), 1u);
  EXPECT_EQ(slot(2).at<uint32_t>(28), 0u);
  EXPECT_EQ(slot(2).bytes()[40], 0x80);
  EXPECT_EQ(slot(3).pass, 3);  // no EDGE ANTIALIASE step in 131

  load(fixture::effect_set(132, fixture::effect_modules({{.kind = 16}})));
  EXPECT_EQ(slot(0).at<uint32_t>(140), 0x80808080u);
  EXPECT_EQ(slot(0).at<uint16_t>(148), 0x8080);
}

// A refused set changes no slot but still drops the caches of the used ones. Slot 1 goes from
// 0x5001 to 0, while the empty slot 2 keeps 0x5002.
TEST_F(ModuleList, SetsTheProgramCannotTakeLeaveTheSlotsButTheirCaches) {
  ScreenEffectModule before[16];
  for (uint32_t i = 0; i < 16; ++i) slot(i).cache = 0x5000 + i;
  const fixture::Bytes full = fixture::effect_modules({{.kind = 9}});
  // Accepting one of these would show up in slot 0, which holds BASE: the full set would put kind
  // 9 there and the zero-filled ones would empty it.
  const std::vector<fixture::Bytes> refused = {
      fixture::effect_set(127, full),                               // below the first version
      fixture::effect_set(133, full, 8192 + 16),                    // past the chunk's end
      fixture::effect_set(133, fixture::Bytes(8704, 0)),            // over the slot array
      fixture::effect_set(129, fixture::Bytes(16 * 1024 + 16, 0)),  // over the scratch
      fixture::Bytes{133, 0, 0, 0, 16},                             // no full header
  };
  for (const fixture::Bytes& chunk : refused) {
    // Each refused load clears caches, so they are filled again before the snapshot is taken.
    for (uint32_t i = 0; i < 16; ++i) slot(i).cache = 0x5000 + i;
    std::memcpy(before, list->slots, sizeof before);
    load(chunk);
    for (uint32_t i = 0; i < 16; ++i) {
      if (before[i].kind != 0) before[i].cache = 0;
      EXPECT_EQ(std::memcmp(&before[i], &slot(i), sizeof before[i]), 0) << i;
    }
  }
}

// Such modules keep their slot and kind and only lose enable. The two modules of kind 9 differ in
// the pass alone: 30 is switched off, 16 is still accepted.
TEST_F(ModuleList, UnknownKindsAndPassesAreSwitchedOffInsideTheList) {
  load(fixture::effect_set(
      133, fixture::effect_modules(
               {{.kind = 40, .pass = 1}, {.kind = 9, .pass = 30}, {.kind = 9, .pass = 16}})));
  EXPECT_EQ(slot(0).kind, 40);
  EXPECT_EQ(slot(0).enable, 0);
  EXPECT_EQ(slot(0).word_count, 0);
  EXPECT_EQ(slot(1).enable, 0);
  EXPECT_EQ(slot(2).enable, 1);
  EXPECT_EQ(slot(2).word_count, 16);
}

}  // namespace
