/*
 * Tests texture animation from a chunk in console memory to the DMA chain that uploads its images.
 * A test builds a chunk, places it and loads it into a slot; loading registers the texture set in
 * VRAM and sends the palette, and each step then appends one upload chain to the packet arena and
 * moves the slot on by its frame delay. Slots, VRAM area, pause source and arena are global state,
 * so the fixture resets them before a test runs. Damaged chunks must leave neither a texture nor a
 * used slot behind.
 */
#include "game/effect/anim_texture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "box_recorder.h"
#include "class/c_pause.h"
#include "class/c_system.h"
#include "class/c_system_hooks.h"
#include "class/c_vram.h"
#include "emu/dma/dma_channel.h"
#include "emu/gif/gif.h"
#include "emu/gs/gs_registers.h"
#include "emu/kernel/emu_kernel.h"
#include "fixtures/atex_builder.h"
#include "fixtures/fixtures.h"
#include "game/loader/link_file.h"
#include "game/resource/c_resource.h"
#include "program_startup.h"

namespace {

using fixture::Bytes;

constexpr uint32_t kArea = 1;
constexpr int kLineBadChunk = 1;

// memcpy reads the word at any byte offset, aligned or not; the caller keeps at + 4 within the
// chunk.
uint32_t get32(const Bytes& b, size_t at) {
  uint32_t v;
  std::memcpy(&v, b.data() + at, 4);
  return v;
}
void put32(Bytes& b, size_t at, uint32_t v) { std::memcpy(b.data() + at, &v, 4); }

Bytes atex_chunk(uint32_t delay, uint32_t frames) { return fixture::atex_chunk(delay, frames); }

// The copy lies on a 16-byte boundary because the upload's DMA tag refers to the image data in
// place; the returned console address is the base for the expected image addresses.
uint32_t place(const Bytes& bytes) {
  void* at = emu::console_static_bytes(bytes.size(), 16);
  std::memcpy(at, bytes.data(), bytes.size());
  return emu::to_addr(at);
}

class AnimTexture : public ::testing::Test {
 protected:
  void SetUp() override {
    // A failed startup ends SetUp here, and the test body is then skipped too.
    ASSERT_TRUE(test::program_startup().started);
    anim_texture_reset();
    vram_area_reset(kArea);
    pause_source_clear(kPauseM, ~0u);
    // The tests measure uploads by the packet cursor and look for them in layer 14, so an arena
    // must be selected and the current buffer's ordering table begun before the first step.
    sys_arena_select();
    ot_begin_frame(g_System.buffer_index);
  }
  // Ends the freeze that FrozenEffectsNeitherUploadNorAdvance sets, which would otherwise outlast
  // its test.
  void TearDown() override { pause_source_clear(kPauseM, ~0u); }

  // Loads a chunk under its own set id; returns its address.
  uint32_t load(const Bytes& chunk, int32_t expect = 1) {
    const uint32_t at = place(chunk);
    EXPECT_EQ(anim_texture_load(at, uint32_t(chunk.size()), next_id_, kArea, 0), expect);
    // The id moves on even after a refused load, so a test that wants to look up the refused
    // texture must read next_id_ before calling load.
    ++next_id_;
    return at;
  }
  // The image address the next step's upload chain refers to, or 0 when none was built.
  uint32_t step_upload() {
    const uint32_t cursor = (g_System.packet_cursor + 15) & ~15u;
    anim_texture_step();
    // The chain starts at the rounded cursor. When nothing is built, an unaligned cursor stays
    // below it, for example 0x1004 against 0x1010, so smaller counts as no upload just as equal
    // does.
    if (g_System.packet_cursor == cursor || g_System.packet_cursor < cursor) return 0;
    // The second tag lies behind the first tag's 16 bytes and 96 bytes of transfer set-up, hence
    // 112.
    return emu::to_ptr<DmaTag>(cursor + 112)->addr();
  }
  uint32_t next_id_ = 0x7100;
};

TEST_F(AnimTexture, ImagesAdvanceAfterEachUploadByTheFrameDelay) {
  struct Case {
    uint32_t delay;
    std::vector<uint32_t> shown;
  };
  // One entry per step. An image is uploaded before the slot advances, so image 0 shows once;
  // later images show for three steps at delay 0 and for six at delay 5. The last 0 of the first
  // row is the wrap after four frames.
  const Case cases[] = {
      {0, {0, 1, 1, 1, 2, 2, 2, 3, 3, 3, 0}},
      {5, {0, 1, 1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 2, 3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.delay);
    anim_texture_reset();
    const Bytes chunk = atex_chunk(c.delay, 4);
    const uint32_t at = load(chunk);
    // The word at 16 is the offset of the frame table, whose words are image offsets from the
    // chunk's start; the sum is cut to 28 address bits.
    for (uint32_t image : c.shown)
      EXPECT_EQ(step_upload(), (at + get32(chunk, get32(chunk, 16) + 4 * image)) & 0x0fffffff);
  }
}

TEST_F(AnimTexture, UploadChainIsLinkedIntoLayer14) {
  const Bytes chunk = atex_chunk(0, 2);
  const uint32_t at = load(chunk);
  const TextureRecord& r = g_AnimTextureSlots[0].texture_records.get()[0];
  const GsTex0 t{r.tex0};
  const uint32_t cursor = (g_System.packet_cursor + 15) & ~15u;
  anim_texture_step();
  // The chain is 36 words, or 144 bytes: a tag with six quadwords of set-up, a tag that refers to
  // the image, and a closing tag at byte 128.
  ASSERT_EQ(g_System.packet_cursor, cursor + 144);
  const auto* w = emu::to_ptr<uint32_t>(cursor);
  // A cnt tag covering the six quadwords behind it; w[3] is the VIF DIRECT code that passes the
  // same six to the GIF.
  EXPECT_EQ(w[0], 0x10000006u);
  EXPECT_EQ(w[1], 0u);
  EXPECT_EQ(w[2], 0u);
  EXPECT_EQ(w[3], 0x50000006u);
  EmuLoadImage expected{};
  ASSERT_NE(EmuSetLoadImage(&expected, t.tbp0(), t.tbw(), t.psm(), 0, 0, 16, 16), 0);
  EXPECT_EQ(std::memcmp(w + 4, &expected, sizeof expected), 0);
  const uint32_t qwc = expected.image_nloop();
  // A ref tag sends the image from the chunk itself, so the chunk has to stay in memory while its
  // slot is in use.
  EXPECT_EQ(w[28], 0x30000000u | qwc);
  EXPECT_EQ(w[29], at + get32(chunk, get32(chunk, 16)));
  EXPECT_EQ(w[30], 0u);
  EXPECT_EQ(w[31], 0x50000000u | qwc);
  EXPECT_EQ(w[32] >> 28 == 7 || w[32] >> 28 == 2, true);  // end, or next once linked on
  EXPECT_EQ(g_System.ot_tail[14], cursor + 128);
  // The layer's chain reaches the upload's first tag.
  const DmaTag* head = &ot_table(g_System.buffer_index)[14];
  bool reached = false;
  // The limit of 64 links ends the walk even if the chain loops; a tag that is neither next nor
  // cnt ends it early.
  for (int i = 0; i < 64 && !reached; ++i) {
    reached = head->addr() == cursor;
    if (head->id() != DmaTagId::Next && head->id() != DmaTagId::Cnt) break;
    head = emu::to_ptr<DmaTag>(head->addr());
  }
  EXPECT_TRUE(reached);
}

// The set's 8-bit texture names a CLUT block; the palette goes there as a 16 x 16 image at once.
TEST_F(AnimTexture, LoadingUploadsThePaletteToTheTexturesClutBase) {
  // With the registers cleared first, the values read below can come only from this load; no step
  // is run.
  EmuGsRegisters() = GsRegisterFile{};
  load(atex_chunk(0, 2));
  const GsTex0 t{g_AnimTextureSlots[0].texture_records.get()[0].tex0};
  // A cleared register also reads 0, so a zero CLUT base would make the comparison below prove
  // nothing.
  ASSERT_NE(t.cbp(), 0u);
  const GsRegisterFile& gs = EmuGsRegisters();
  EXPECT_EQ(gs.bitbltbuf.dbp(), t.cbp());
  EXPECT_EQ(gs.bitbltbuf.dbw(), 1u);
  EXPECT_EQ(gs.bitbltbuf.dpsm(), t.cpsm());
  EXPECT_EQ(gs.trxreg.rrw(), 16u);
  EXPECT_EQ(gs.trxreg.rrh(), 16u);
}

TEST_F(AnimTexture, AFourthChunkIsRefusedAndAResetFreesTheSlots) {
  // Three loads take all the slots; the fourth must return 0 and register no texture.
  for (int i = 0; i < 3; ++i) load(atex_chunk(0, 2));
  const uint32_t id = next_id_;
  load(atex_chunk(0, 2), 0);
  EXPECT_EQ(vram_find_texture(kArea, id), nullptr);
  anim_texture_reset();
  const Bytes chunk = atex_chunk(0, 2);
  const uint32_t at = load(chunk);
  EXPECT_TRUE(g_AnimTextureSlots[0].in_use);
  EXPECT_FALSE(g_AnimTextureSlots[1].in_use);
  EXPECT_EQ(g_AnimTextureSlots[0].frame_table.addr, at + get32(chunk, 16));
}

TEST_F(AnimTexture, FrozenEffectsNeitherUploadNorAdvance) {
  load(atex_chunk(0, 4));
  pause_source_set(kPauseM, 0x2000000);
  const uint32_t cursor = g_System.packet_cursor;
  anim_texture_step();
  // A direct upload is refused as well, so the freeze does not depend on going through the step.
  EXPECT_EQ(anim_texture_upload(0), 0);
  EXPECT_EQ(g_System.packet_cursor, cursor);
  EXPECT_EQ(g_AnimTextureSlots[0].current_frame, 0u);
  EXPECT_EQ(g_AnimTextureSlots[0].delay_counter, 0u);
}

TEST_F(AnimTexture, AFullArenaSkipsTheUploadButAdvances) {
  load(atex_chunk(0, 4));
  // Leaves 128 bytes, 16 fewer than the 144 of a chain. The frame still advances from 0 to 1, so
  // the animation keeps its timing when an upload is dropped.
  g_System.packet_cursor = g_System.packet_end - 128;
  const uint32_t cursor = g_System.packet_cursor;
  test::BoxRecorder boxes;
  anim_texture_step();
  EXPECT_EQ(g_System.packet_cursor, cursor);
  EXPECT_EQ(g_AnimTextureSlots[0].current_frame, 1u);
  EXPECT_EQ(anim_texture_upload(0), 0);
}

// Each damaged chunk is refused with one report; nothing is registered and no slot taken.
TEST_F(AnimTexture, ChunksReachingOutsideThemselvesAreRefused) {
  const Bytes good = atex_chunk(0, 3);
  const uint32_t table = get32(good, 16);
  const uint32_t set = 32, palette_word = set + 32;
  struct Case {
    const char* what;
    void (*damage)(Bytes&, uint32_t table, uint32_t palette_word);
    uint8_t texture = 0;
  };
  // Each case breaks one field of a chunk that is otherwise good. The frame count 2^30 is chosen
  // so that its table size, 4 x 2^30, wraps to 0 in 32 bits. The last case leaves the bytes alone
  // and asks for texture 1 instead.
  const Case cases[] = {
      {"not ATEX", [](Bytes& b, uint32_t, uint32_t) { put32(b, 0, 0x58455442); }},
      {"no frames", [](Bytes& b, uint32_t, uint32_t) { put32(b, 12, 0); }},
      {"frame table past the end",
       [](Bytes& b, uint32_t, uint32_t) { put32(b, 16, uint32_t(b.size()) - 8); }},
      {"frame count past the table", [](Bytes& b, uint32_t, uint32_t) { put32(b, 12, 1u << 30); }},
      {"image past the end",
       [](Bytes& b, uint32_t t, uint32_t) { put32(b, t + 8, uint32_t(b.size()) - 16); }},
      {"palette past the end",
       [](Bytes& b, uint32_t, uint32_t p) { put32(b, p, uint32_t(b.size()) - 64); }},
      {"set entries past the end", [](Bytes& b, uint32_t, uint32_t) { b[32 + 11] = 200; }},
      {"texture 2^40 wide", [](Bytes& b, uint32_t, uint32_t) { b[32 + 16 + 8] = 40; }},
      {"cut short", [](Bytes& b, uint32_t, uint32_t) { b.resize(60); }},
      {"texture beyond the set", [](Bytes&, uint32_t, uint32_t) {}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Bytes chunk = good;
    c.damage(chunk, table, palette_word);
    const uint32_t at = place(chunk);
    test::BoxRecorder boxes;
    EXPECT_EQ(anim_texture_load(at, uint32_t(chunk.size()), next_id_, kArea, c.texture), 0);
    EXPECT_EQ(boxes.reports("anim_texture", kLineBadChunk), 1u);
    EXPECT_EQ(vram_find_texture(kArea, next_id_), nullptr);
    EXPECT_FALSE(g_AnimTextureSlots[0].in_use);
    ++next_id_;
  }
}

TEST_F(AnimTexture, TheChunkDispatchPassesTheChunkSizeAndTheFrameStepsTheSlots) {
  // The frame loop reaches the step through this hook, so the pointer is compared directly.
  EXPECT_EQ(sys_game_hooks().anim_texture_step, &anim_texture_step);
  const Bytes chunk = atex_chunk(0, 2);
  ResourceChunkHeader h{};
  h.type = 193;
  h.id[0] = 0x33;
  h.param = kArea;
  // Cut off inside the last image: refused by the size the dispatch passes.
  h.size = uint32_t(chunk.size()) - 16;
  res_register_chunk(place(chunk), &h, 4);
  EXPECT_FALSE(g_AnimTextureSlots[0].in_use);
  h.size = uint32_t(chunk.size());
  res_register_chunk(place(chunk), &h, 4);
  EXPECT_TRUE(g_AnimTextureSlots[0].in_use);
}

}  // namespace
