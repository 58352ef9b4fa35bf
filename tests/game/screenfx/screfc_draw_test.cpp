// Post-effect drawing: the pass chains linked into the ordering table, the order of a pass, the
// recorded module packets and their releases, and the light glare's packet.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "base/calc.h"
#include "base/heap.h"
#include "class/c_pause.h"
#include "class/c_system.h"
#include "emu/gs/gs_registers.h"
#include "fixtures/effect_set_builder.h"
#include "game/flow/heap.h"
#include "game/screenfx/screenfx_services.h"
#include "game/stage/area_state.h"
#include "support/program_startup.h"

namespace {

// The bit that SetUp and TearDown clear in the pause source and that the pause test sets, so a
// test that leaves it set cannot pause the modules of the next one.
constexpr uint32_t kRestricted = 0x2000000;

struct Write {
  uint8_t reg;
  uint64_t value;
  bool operator==(const Write&) const = default;
};

// What one layer's chains send, in order: the A+D writes, the IMAGE uploads, the call targets
// and the tags met on the way.
struct Sent {
  // Holds the tags inside called blocks too, and last the layer's new tail, which walk adds after
  // its loop.
  std::vector<DmaTag> tags;
  std::vector<GifTag> gif;
  std::vector<Write> writes;
  std::vector<std::vector<uint32_t>> images;
  std::vector<uint32_t> calls;
  // Comparable with the count screfc_draw returns: a Cnt tag counts as itself plus its payload and
  // any other tag as one, so a Cnt of 82 quadwords and the end tag make 84.
  uint32_t units = 0;  // of the frame packet's chain, without the called blocks

  std::vector<Write> of(uint8_t reg) const {
    std::vector<Write> out;
    for (const Write& w : writes)
      if (w.reg == reg) out.push_back(w);
    return out;
  }
};

// Splits one Cnt payload into GIF tags and their data. Anything that is not IMAGE is read as
// packed A+D with one register per loop, so each loop is one quadword: the value in its low 8
// bytes and the register number in byte 8. A packed tag with more registers would be misread here.
void read_gif(const uint8_t* at, uint32_t qwords, Sent& s) {
  for (uint32_t q = 0; q < qwords;) {
    const GifTag tag = GifTag::load(at + 16 * q);
    s.gif.push_back(tag);
    ++q;
    if (tag.flg() == GifFlg::Image) {
      // An IMAGE loop is one quadword, or four words: nloop 64 gives the 256 entries of a lookup
      // table.
      std::vector<uint32_t> image(tag.nloop() * 4);
      std::memcpy(image.data(), at + 16 * q, image.size() * 4);
      s.images.push_back(image);
      q += tag.nloop();
      continue;
    }
    for (uint32_t i = 0; i < tag.nloop(); ++i, ++q) {
      Write w;
      std::memcpy(&w.value, at + 16 * q, 8);
      w.reg = at[16 * q + 8];
      s.writes.push_back(w);
    }
  }
}

// Follows the chain linked after `old_tail` up to the layer's new tail, into called blocks.
Sent walk(uint32_t old_tail, uint32_t new_tail) {
  Sent s;
  // The old tail is itself a tag, and its address field leads to the first tag linked after it.
  uint32_t at = emu::to_ptr<DmaTag>(old_tail)->addr();
  std::vector<uint32_t> returns;
  // The guard ends the walk on a chain that loops without reaching the new tail.
  for (int guard = 0; guard < 10000 && at != new_tail; ++guard) {
    const DmaTag tag = *emu::to_ptr<DmaTag>(at);
    s.tags.push_back(tag);
    // Tags met while a return address is pending belong to a called block and stay out of the
    // count. The Call tag itself is counted, because its return address is pushed only below.
    if (returns.empty()) s.units += tag.id() == DmaTagId::Cnt ? 1 + tag.qwc() : 1;
    switch (tag.id()) {
      case DmaTagId::Cnt:
        read_gif(emu::to_ptr<uint8_t>(at + 16), tag.qwc(), s);
        at += 16 * (1 + tag.qwc());
        break;
      case DmaTagId::Call:
        s.calls.push_back(tag.addr());
        // Execution resumes at the tag straight after the Call. The stack lets blocks nest, and a
        // Ret needs an earlier Call to have filled it.
        returns.push_back(at + 16);
        at = tag.addr();
        break;
      case DmaTagId::Ret:
        at = returns.back();
        returns.pop_back();
        break;
      default:
        ADD_FAILURE() << "tag " << int(tag.id());
        return s;
    }
  }
  s.tags.push_back(*emu::to_ptr<DmaTag>(new_tail));
  s.units += 1;
  return s;
}

// Reads the heap header lying directly before the block and takes a null prev link as the sign of
// a released block. The address must be one the heap handed out.
bool freed(uint32_t block) {
  return emu::to_ptr<HeapBlock>(block - sizeof(HeapBlock))->links.prev.get() == nullptr;
}

// Puts the global effect list, camera and switches into a known state for each test, and offers
// draw to run one frame and capture a layer. The heap is shared: it is laid only while its size is
// zero, so blocks allocated by one test can still be there in the next.
class Drawing : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(test::program_startup().started);
    list = screfc_list();
    ASSERT_NE(list, nullptr);
    heap = game_heap();
    ASSERT_NE(heap, nullptr);
    if (heap->size == 0) {
      // No area has been loaded: the heap is laid where the area load lays it.
      static uint8_t* buffer = static_cast<uint8_t*>(emu::console_static_bytes(kHeapBytes, 16));
      ASSERT_NE(buffer, nullptr);
      heap_init(heap, buffer, kHeapBytes);
    }
    saved_screen = CameraScreenMatrix;
    saved_clip = CameraClipMatrix;
    // A camera at the origin looking along +z: screen (256 + 256 x / z, 112 + 256 y / z) pixels,
    // depth 1000 / z, inside while |x| and |y| stay below 2 z.
    CameraScreenMatrix =
        Mat4{{{256, 0, 0, 0}, {0, 256, 0, 0}, {2048, 2048, 0, 1}, {0, 0, 1000, 0}}};
    // With w = 1 this gives clip coordinates (x, y, 0, 2z). At z = 1000 a light is inside up to
    // 2000 units off axis, and at a negative z the limit itself is negative, so nothing is inside.
    CameraClipMatrix = Mat4{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 0, 2}, {0, 0, 0, 0}}};
    // These three words hold the switches that stop drawing altogether, so a bit left over from
    // elsewhere would make every chain empty.
    sys_state_c() = 0;
    state_word_a() = 0;
    state_word_0() = 0;
    pause_source_clear(kPauseM, kRestricted);
    g_AreaState.area = 0x302;  // BASE only
    screfc_reset();
  }
  // The camera matrices and the pause source are globals that outlive the fixture, so they are put
  // back for whatever runs next in the same process.
  void TearDown() override {
    CameraScreenMatrix = saved_screen;
    CameraClipMatrix = saved_clip;
    pause_source_clear(kPauseM, kRestricted);
    state_word_0() = 0;
  }

  // One frame drawn with buffer index b: what layer `layer` received (nothing: no chain).
  int32_t draw(uint32_t b, uint32_t layer, Sent* out = nullptr) {
    // The buffer index has to be in place before the arena is selected and the ordering table
    // begun, since the frame is built for that buffer.
    g_System.buffer_index = uint8_t(b);
    sys_arena_select();
    ot_begin_frame(b);
    // Taken after ot_begin_frame, so a tail that differs later can only have been moved by
    // screfc_draw.
    uint32_t before[kScreenEffectPasses];
    for (uint32_t p = 0; p < kScreenEffectPasses; ++p) before[p] = g_System.ot_tail[p];
    const int32_t units = screfc_draw();
    linked = 0;
    for (uint32_t p = 0; p < kScreenEffectPasses; ++p)
      if (g_System.ot_tail[p] != before[p]) ++linked;
    if (out) {
      *out = Sent{};
      // If the layer's tail did not move, out stays empty, which lets a test check for no calls
      // without treating the missing chain as a special case.
      if (g_System.ot_tail[layer] != before[layer])
        *out = walk(before[layer], g_System.ot_tail[layer]);
    }
    return units;
  }

  // A LIGHT GLARE in the next free slot, its light at pixel (px, py) 1000 units away.
  ScreenEffectModule* glare(float px, float py, uint8_t priority = 1) {
    ScreenEffectModule* m = screfc_add_module(kScreenEffectLightGlare, 1);
    // No module could be added, so callers assert on the result before using it.
    if (!m) return nullptr;
    m->priority = priority;
    place(m, px, py, 1000.0f);
    return m;
  }
  // Inverts the fixture's projection. For pixel x 200 at z 1000, x is (200 - 256) * 1000 / 256 =
  // -218.75, and 256 + 256 * -218.75 / 1000 is 200 again. A negative z gives the same pixel, so
  // only the clip test can tell that such a light is behind the camera.
  static void place(ScreenEffectModule* m, float px, float py, float z) {
    m->put(16, Vec4{(px - 256.0f) * z / 256.0f, (py - 112.0f) * z / 256.0f, z, 1.0f});
  }
  // Goes through m->cache, which becomes 0 when the module loses its record. Tests that look at a
  // record after that keep the pointer from before.
  ScreenEffectCacheRecord* record(const ScreenEffectModule* m) {
    return screfc_record_of(m->cache);
  }

  static constexpr uint32_t kHeapBytes = 0x100000;
  ScreenEffectList* list = nullptr;
  HeapAllocator* heap = nullptr;
  Mat4 saved_screen, saved_clip;
  // Number of layers whose tail moved in the last draw.
  uint32_t linked = 0;
};

// The 82 quadwords are 3 GIF tags, 15 register writes and 64 quadwords of table. The Cnt tag and
// the end tag bring the total to 84.
TEST_F(Drawing, BaseAloneSendsOneChainIntoLayerOneEndingInTheRestoreBlockAndIdentityTable) {
  Sent s;
  const int32_t units = draw(0, 1, &s);
  ASSERT_EQ(linked, 1u);
  EXPECT_EQ(units, 84);
  EXPECT_EQ(s.units, 84u);
  ASSERT_EQ(s.tags.size(), 2u);
  EXPECT_EQ(s.tags[0].id(), DmaTagId::Cnt);
  EXPECT_EQ(s.tags[0].qwc(), 82u);
  EXPECT_EQ(s.tags[0].vif0(), 0u);
  // A VIF DIRECT code, whose count of quadwords passed to the GIF must equal the DMA tag's own
  // count.
  EXPECT_EQ(s.tags[0].vif1(), 0x50000000u | 82);
  EXPECT_EQ(s.tags[1].id(), DmaTagId::Next);  // the end tag, continued by the layer
  ASSERT_EQ(s.gif.size(), 3u);
  EXPECT_EQ(s.gif[0].flg(), GifFlg::Packed);
  EXPECT_EQ(s.gif[0].nreg_field(), 1u);
  EXPECT_EQ(s.gif[0].reg(0), gsreg::kAd);
  EXPECT_FALSE(s.gif[0].eop());
  EXPECT_EQ(s.gif[1].flg(), GifFlg::Image);
  EXPECT_EQ(s.gif[1].nloop(), 64u);
  EXPECT_TRUE(s.gif[2].eop());
  const std::vector<Write> want = {
      {gsreg::kXyoffset_2, uint64_t(0x7900) << 32 | 0x7000},
      {gsreg::kXyoffset_2, sys_draw_env_xyoffset()},
      {gsreg::kClamp_2, 0},
      {gsreg::kZbuf_2, 0x3a000058},
      {gsreg::kTest_2, 0x5020b},
      {gsreg::kFba_2, 0},
      {gsreg::kFrame_2, sys_draw_env_frame()},
      {gsreg::kScissor_2, uint64_t(223) << 48 | uint64_t(511) << 16},
      {gsreg::kColclamp, 1},
      {gsreg::kTex1_2, 0x61},
      {gsreg::kBitbltbuf, uint64_t(4) << 48 | uint64_t(16) << 32},
      {gsreg::kTrxpos, 0},
      {gsreg::kTrxreg, uint64_t(16) << 32 | 16},
      {gsreg::kTrxdir, 0},
      {gsreg::kTexflush, 0},
  };
  // Compares order as well as values. The transfer registers end the list with the 16 by 16
  // upload, which at 32 bits a texel is the 64 quadwords of the IMAGE tag.
  EXPECT_EQ(s.writes, want);
  // The lookup table's storage order trades entries 8-15 and 16-23 of every 32.
  ASSERT_EQ(s.images.size(), 1u);
  EXPECT_EQ(s.images[0][0], 0u);
  EXPECT_EQ(s.images[0][16], 8 * 0x01010101u);
  EXPECT_EQ(s.images[0][8], 16 * 0x01010101u);
  EXPECT_EQ(s.images[0][255], 0xffffffffu);
}

TEST_F(Drawing, EachOffSwitchDrawsAndLinksNothing) {
  struct Case {
    uint32_t* word;
    uint32_t bit;
  };
  for (const Case c : {Case{&sys_state_c(), 0x40000}, Case{&state_word_a(), 0x2},
                       Case{&state_word_0(), 0x20000}}) {
    *c.word |= c.bit;
    EXPECT_EQ(draw(0, 1), 0) << std::hex << c.bit;
    EXPECT_EQ(linked, 0u) << std::hex << c.bit;
    *c.word &= ~c.bit;
  }
  // Drawing works again once the bits are cleared, so the zeros above came from the switches and
  // not from an empty list.
  EXPECT_GT(draw(0, 1), 0);
  EXPECT_EQ(linked, 1u);
}

// Equal priorities do not always keep their slot order. For 1, 1, 0 the first entry is exchanged
// with the third, giving slots 2, 1, 0, where a stable sort would give 2, 0, 1. Replacing the sort
// with a stable one would therefore change the drawing order.
TEST_F(Drawing, APassIsPreparedAscendingByPriorityInTheExchangeOrder) {
  struct Case {
    std::vector<uint8_t> priorities;
    std::vector<uint32_t> slots;
  };
  for (const Case& c :
       {Case{{5, 3}, {1, 0}}, Case{{7, 7, 7}, {0, 1, 2}}, Case{{1, 1, 0}, {2, 1, 0}}}) {
    screfc_reset();
    // Frees the first slot after the reset, so the glares land in slots 0, 1, 2 and the expected
    // slot numbers match the order in which they were added.
    screfc_remove_module(&list->slots[0]);
    for (uint8_t p : c.priorities) ASSERT_NE(glare(256, 112, p), nullptr);
    Sent s;
    draw(0, 13, &s);
    std::vector<uint32_t> order;
    // A call target is the block recorded for the buffer being drawn, here buffer 0, so comparing
    // it with each record's block[0] tells which slot the call came from.
    for (uint32_t call : s.calls)
      for (uint32_t i = 0; i < c.priorities.size(); ++i)
        if (record(&list->slots[i]) && record(&list->slots[i])->block[0] == call)
          order.push_back(i);
    EXPECT_EQ(order, c.slots) << int(c.priorities[0]) << " " << int(c.priorities[1]);
  }
}

// Each module has one recorded block per buffer. A change in a counted word makes both stale, but
// a block is released only in a draw of its own buffer: the chain last built for buffer 1 still
// calls b1 while buffer 0 is being drawn.
TEST_F(Drawing, AChangedCountedWordQueuesBothBlocksEachFreedInTheNextDrawOfItsBuffer) {
  ScreenEffectModule* m = glare(200, 100);
  ASSERT_NE(m, nullptr);
  draw(0, 13);
  draw(1, 13);
  ScreenEffectCacheRecord* r = record(m);
  ASSERT_NE(r, nullptr);
  const uint32_t b0 = r->block[0], b1 = r->block[1];
  ASSERT_TRUE(b0 && b1);

  // The phase lies beyond the counted words: nothing is recorded again.
  m->put<float>(128, 2.5f);
  draw(0, 13);
  draw(1, 13);
  EXPECT_EQ(record(m), r);
  EXPECT_EQ(r->block[0], b0);
  EXPECT_EQ(r->block[1], b1);
  EXPECT_EQ(list->deferred_count[0] + list->deferred_count[1], 0u);

  m->put<float>(40, 90.0f);  // the size, a counted word
  draw(0, 13);
  EXPECT_TRUE(freed(b0));
  EXPECT_FALSE(freed(b1));
  ASSERT_EQ(list->deferred_count[1], 1u);
  EXPECT_EQ(list->deferred_free[1][0], b1);
  ASSERT_NE(record(m), nullptr);
  EXPECT_NE(record(m)->block[0], 0u);
  EXPECT_EQ(record(m)->block[1], 0u);
  draw(1, 13);
  EXPECT_TRUE(freed(b1));
  EXPECT_EQ(list->deferred_count[1], 0u);
  EXPECT_NE(record(m)->block[1], 0u);
}

TEST_F(Drawing, RemovingTheModuleOrLoadingASetQueuesItsBlocks) {
  const fixture::Bytes set = fixture::effect_set(133, fixture::effect_modules({{.kind = 1}}));
  // The set is copied into console memory because screfc_load_set takes a console address, not a
  // host pointer.
  auto* chunk = static_cast<uint8_t*>(emu::console_static_bytes(uint32_t(set.size()), 16));
  ASSERT_NE(chunk, nullptr);
  std::memcpy(chunk, set.data(), set.size());
  for (const bool by_load : {false, true}) {
    screfc_reset();
    ScreenEffectModule* m = glare(200, 100);
    ASSERT_NE(m, nullptr);
    draw(0, 13);
    draw(1, 13);
    // Kept because m->cache is 0 after the removal or load, while the emptied record must still be
    // inspected.
    ScreenEffectCacheRecord* r = record(m);
    ASSERT_NE(r, nullptr);
    const uint32_t b0 = r->block[0], b1 = r->block[1];
    if (by_load)
      screfc_load_set(emu::to_addr(chunk), uint32_t(set.size()));
    else
      screfc_remove_module(m);
    EXPECT_EQ(m->cache, 0u) << by_load;
    EXPECT_EQ(r->block[0] | r->block[1], 0u) << by_load;
    ASSERT_EQ(list->deferred_count[0], 1u) << by_load;
    ASSERT_EQ(list->deferred_count[1], 1u) << by_load;
    EXPECT_EQ(list->deferred_free[0][0], b0);
    EXPECT_EQ(list->deferred_free[1][0], b1);
    draw(0, 13);
    EXPECT_TRUE(freed(b0)) << by_load;
  }
}

TEST_F(Drawing, TheRestrictedUpdatePassPausesEveryModuleAndHoldsTheGlarePhase) {
  ScreenEffectModule* m = glare(200, 100);
  ASSERT_NE(m, nullptr);
  draw(0, 13);
  draw(1, 13);
  pause_source_set(kPauseM, kRestricted);
  const float phase = m->at<float>(128);
  draw(0, 13);
  // The flag is set on every slot, not just on the one holding the glare.
  for (const ScreenEffectModule& s : list->slots) EXPECT_TRUE(s.flags & kScreenEffectPaused);
  draw(1, 13);
  EXPECT_EQ(m->at<float>(128), phase);
  pause_source_clear(kPauseM, kRestricted);
  draw(0, 13);
  for (const ScreenEffectModule& s : list->slots) EXPECT_FALSE(s.flags & kScreenEffectPaused);
  // One unpaused draw advances the phase by 0.3, and the paused draws left nothing to catch up.
  EXPECT_FLOAT_EQ(m->at<float>(128), phase + 0.3f);
}

// Buffer 0's block is given up along with the failed one, leaving the module without a record. It
// goes to buffer 0's queue instead of straight back to the heap, and the module is simply not
// called this frame.
TEST_F(Drawing, AFailedBlockAllocationGivesUpTheOtherBuffersBlockAtOnce) {
  ScreenEffectModule* m = glare(200, 100);
  ASSERT_NE(m, nullptr);
  draw(0, 13);
  ScreenEffectCacheRecord* r = record(m);
  ASSERT_NE(r, nullptr);
  const uint32_t b0 = r->block[0];
  // Only the work buffer's room is left when buffer 1 records.
  void* hole = heap_alloc(heap, 81920, 16);
  ASSERT_NE(hole, nullptr);
  std::vector<void*> taken;
  // Fills the heap by taking the largest size that still succeeds and halving it after each
  // failure, until less than 16 bytes is asked for. The hole is freed afterwards, so it is the one
  // sizeable gap left.
  for (uint32_t n = heap_largest_free(heap); n >= 16;) {
    if (void* p = heap_alloc(heap, n, 16))
      taken.push_back(p);
    else
      n /= 2;
  }
  heap_free(heap, hole);
  Sent s;
  draw(1, 13, &s);
  for (void* p : taken) heap_free(heap, p);
  EXPECT_EQ(m->cache, 0u);
  EXPECT_EQ(r->block[0] | r->block[1], 0u);
  ASSERT_EQ(list->deferred_count[0], 1u);
  EXPECT_EQ(list->deferred_free[0][0], b0);
  EXPECT_TRUE(s.calls.empty());
  // The next frame records again.
  draw(0, 13, &s);
  ASSERT_NE(record(m), nullptr);
  EXPECT_EQ(s.calls.size(), 1u);
}

// The writes of the glare's fan: those after its triangle-fan PRIM.
std::vector<Write> fan_writes(const Sent& s) {
  std::vector<Write> out;
  bool in = false;
  for (const Write& w : s.writes) {
    // The low three bits of 0x35d are 5, a triangle fan. A later PRIM with another value ends the
    // capture.
    if (w.reg == gsreg::kPrim) in = w.value == 0x35d;
    if (in && w.reg == gsreg::kXyoffset_2) break;  // the pass's restore block
    if (in) out.push_back(w);
  }
  return out;
}

TEST_F(Drawing, ALightBehindTheCameraIsNotCalledUntilItIsInViewAgain) {
  ScreenEffectModule* m = glare(200, 100);
  ASSERT_NE(m, nullptr);
  // This still projects to pixel (200, 100), so the light has to be rejected by the clip test and
  // not by its screen position.
  place(m, 200, 100, -1000.0f);
  Sent s;
  // Both buffers are drawn, and buffer 0 twice, so neither a first recording nor a later frame may
  // call the block.
  for (uint32_t b : {0u, 1u, 0u}) {
    draw(b, 13, &s);
    EXPECT_TRUE(m->flags & kScreenEffectNoCall);
    EXPECT_TRUE(s.calls.empty());
  }
  place(m, 200, 100, 1000.0f);
  draw(1, 13, &s);
  EXPECT_FALSE(m->flags & kScreenEffectNoCall);
  EXPECT_EQ(s.calls.size(), 1u);
}

TEST_F(Drawing, TheFanCentresOnTheLightAndItsRimClosesOnItsFirstVertex) {
  ScreenEffectModule* m = glare(200, 100);
  ASSERT_NE(m, nullptr);
  Sent s;
  draw(0, 13, &s);
  ASSERT_EQ(s.calls.size(), 1u);
  // The patch count is the number of rim vertices plus 7, here 17 + 7. The rim count test below
  // keeps to the same relation.
  EXPECT_EQ(record(m)->patch_count, 24u);
  const std::vector<Write> fan = fan_writes(s);
  std::vector<GsXyz> rim;
  GsXyz centre;
  for (const Write& w : fan) {
    // XYZ3 places a vertex without starting a primitive, which sets the centre apart from the
    // rim's XYZ2 vertices.
    if (w.reg == gsreg::kXyz3) centre = GsXyz{w.value};
    if (w.reg == gsreg::kXyz2) rim.push_back(GsXyz{w.value});
  }
  // Coordinates are in sixteenths of a pixel from the drawing offset, so pixel 200 lies 3200 above
  // 0x7000.
  EXPECT_EQ(centre.x(), 0x7000u + 200 * 16);
  EXPECT_EQ(centre.y(), 0x7900u + 100 * 16);
  ASSERT_EQ(rim.size(), 17u);
  EXPECT_EQ(rim[16], rim[0]);
  // No wave: radius size / w = 0.1 of the screen's 512 x 256, the first vertex at 0.05 rad.
  EXPECT_NEAR(double(rim[0].x()) - centre.x(), 0.1 * 512 * 16 * 0.99875, 2.0);
  // 0.99875 and 0.049979 are the cosine and sine of 0.05. The offsets come to about 818 and 20.5
  // sixteenths, and the tolerance of 2 is an eighth of a pixel.
  EXPECT_NEAR(double(rim[0].y()) - centre.y(), 0.1 * 256 * 16 * 0.049979, 2.0);
  EXPECT_EQ(fan.front(), (Write{gsreg::kPrim, 0x35d}));
}

TEST_F(Drawing, TheBlendModeChoosesTheFanBlend) {
  ScreenEffectModule* m = glare(200, 100);
  ASSERT_NE(m, nullptr);
  struct Case {
    uint32_t mode;
    uint64_t alpha;
  };
  // Modes 0 and 7 share 0x48, which adds the source scaled by its alpha, so a value outside 1 to 3
  // falls back to additive blending.
  for (const Case c : {Case{1, 0x42}, Case{2, 0x44}, Case{3, 0x46}, Case{0, 0x48}, Case{7, 0x48}}) {
    m->put<uint32_t>(120, c.mode);
    Sent s;
    draw(0, 13, &s);
    const std::vector<Write> alpha = s.of(gsreg::kAlpha_2);
    ASSERT_EQ(alpha.size(), 1u) << c.mode;
    EXPECT_EQ(alpha[0].value, uint64_t(0x80) << 32 | c.alpha) << c.mode;
  }
}

TEST_F(Drawing, ATestBoxPastTheLeftEdgeKeepsItsWidthOnScreen) {
  // Pixel -20 is off screen but still inside the clip limits: its x is about -1078 against a limit
  // of 2000. The glare is therefore drawn, and its box has to be moved.
  ASSERT_NE(glare(-20, 100), nullptr);
  Sent s;
  draw(0, 13, &s);
  const std::vector<Write> xyz3 = s.of(gsreg::kXyz3), xyz2 = s.of(gsreg::kXyz2);
  const std::vector<Write> uvs = s.of(gsreg::kUv);
  ASSERT_GE(xyz3.size(), 2u);
  ASSERT_GE(uvs.size(), 2u);
  // The clear box, then the visibility box at the light's depth (1000 / 1000).
  EXPECT_EQ(xyz3[0].value, GsXyz{}.with_x(0x7000).with_y(0x7900 + 96 * 16).raw);
  EXPECT_EQ(xyz2[0].value, GsXyz{}.with_x(0x7100).with_y(0x7900 + 104 * 16).raw);
  EXPECT_EQ(xyz3[1].value, GsXyz{}.with_x(0x7000).with_y(0x7900 + 96 * 16).with_z(1).raw);
  // The texture coordinates equal the box's screen position in sixteenths, from (0, 96) to (16,
  // 104), so they have to move together with the box.
  EXPECT_EQ(uvs[0].value, uint64_t(96 * 16) << 16);
  EXPECT_EQ(uvs[1].value, uint64_t(104 * 16) << 16 | 256);
}

TEST_F(Drawing, TheRimCountIsKeptToWhatARecordHolds) {
  struct Case {
    int32_t n;
    uint32_t patches, rims;
  };
  // A count of 0 still gives two rim vertices, the second closing on the first, and 1000 is cut to
  // 497 vertices with 504 patches.
  for (const Case c : {Case{0, 9, 2}, Case{16, 24, 17}, Case{1000, 504, 497}}) {
    screfc_reset();
    ScreenEffectModule* m = glare(200, 100);
    ASSERT_NE(m, nullptr);
    m->put<int32_t>(92, c.n);
    Sent s;
    draw(0, 13, &s);
    ASSERT_NE(record(m), nullptr) << c.n;
    EXPECT_EQ(record(m)->patch_count, c.patches) << c.n;
    std::vector<Write> rim;
    for (const Write& w : fan_writes(s))
      if (w.reg == gsreg::kXyz2) rim.push_back(w);
    ASSERT_EQ(rim.size(), c.rims) << c.n;
    EXPECT_EQ(rim.back(), rim.front()) << c.n;
    // The record after this one must stay untouched, because patches written beyond the limit
    // would run into it.
    const ScreenEffectCacheRecord& next = list->cache[record(m) - list->cache + 1];
    EXPECT_EQ(next.block[0] | next.patch_count | next.patches[0], 0u) << c.n;
  }
}

TEST_F(Drawing, TheCurveCountIsKeptToItsSixteenPoints) {
  ScreenEffectModule* m = glare(200, 100);
  ASSERT_NE(m, nullptr);
  for (uint32_t i = 0; i < 16; ++i) {
    m->bytes()[52 + i] = 0x80;
    m->bytes()[68 + i] = uint8_t(10 * i);
  }
  // Read on, a 17th point would be key 0xff (the count's low byte) with value 0 (key 0).
  m->put<int32_t>(84, 0x1ff);
  Sent s;
  draw(0, 13, &s);
  ASSERT_EQ(s.images.size(), 2u);  // the curve inside the call, then the pass's identity
  uint32_t want[256];
  screfc_curve_table(want, m->bytes() + 52, m->bytes() + 68, 16);
  for (uint32_t i = 0; i < 256; ++i) {
    // Exchanges bits 3 and 4 of the index: entry 8 is stored at 16, entry 16 at 8, and entry 24
    // stays where it is.
    const uint32_t stored = (i & ~0x18u) | (i & 8) << 1 | (i & 16) >> 1;
    EXPECT_EQ(s.images[0][stored], want[i]) << i;
  }
  // The sixteenth key is 150, so entry 200 lies past the curve and is zero. A 17th point with key
  // 255 and value 0 would instead make each of its bytes about 67, from 128 * 55 / 105.
  EXPECT_EQ(want[200], 0u);
}

TEST(ScreenEffectSizes, Log2SizeIsTheGsSizeCode) {
  struct Case {
    uint32_t n, code;
  };
  // Sizes between powers of two round up, so 3 gives 2, and a size above 4096 gives 0.
  for (const Case c : {Case{1, 0}, Case{2, 1}, Case{3, 2}, Case{4096, 12}, Case{4097, 0}})
    EXPECT_EQ(screfc_log2_size(c.n), c.code) << c.n;
}

TEST(ScreenEffectCurve, InterpolatesBetweenKeysAndHoldsTheFirstValueBelowAFirstKey) {
  uint32_t table[256];
  const uint8_t values[] = {0, 0x80}, keys[] = {0, 0xff};
  screfc_curve_table(table, values, keys, 2);
  EXPECT_EQ(table[0], 0u);
  // 128 * 128 / 255 is just over 64, so each of the four bytes holds 0x40.
  EXPECT_EQ(table[128], 0x40404040u);
  EXPECT_EQ(table[255], 0x80808080u);

  const uint8_t late_values[] = {0x20, 0x60}, late_keys[] = {100, 200};
  screfc_curve_table(table, late_values, late_keys, 2);
  EXPECT_EQ(table[0], 0x20202020u);
  EXPECT_EQ(table[99], 0x20202020u);
  // Halfway between keys 100 and 200, and so halfway between 0x20 and 0x60.
  EXPECT_EQ(table[150], 0x40404040u);
  EXPECT_EQ(table[201], 0u);  // past the last key

  // A marker value: a curve of one point has no span to interpolate, and the call must leave the
  // table as it was.
  table[7] = 0x12345678;
  screfc_curve_table(table, values, keys, 1);
  EXPECT_EQ(table[7], 0x12345678u);
}

}  // namespace
