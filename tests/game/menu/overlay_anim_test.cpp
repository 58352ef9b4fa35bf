/*
 * Tests the pool of overlay sprites, in which emitters create short-lived particles and each
 * sprite sits on either the active or the free list, linked by index. Each test registers made
 * effect data in banks 1 to 3 and then calls overlay_reset, which starts six emitters and runs the
 * warm-up steps. The order matters, because the warm-up already plays the registered frame lists.
 * How long bank 3's list lasts decides what the reset leaves: a few particles, a full pool or
 * emitters alone. Drawing is checked by reading the sprite records back from the overlay list. The
 * pool, its random state and the lists are global, so each test sets them up anew.
 */
#include "game/menu/overlay_anim.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "base/rand.h"
#include "box_recorder.h"
#include "class/c_prim_list.h"
#include "class/c_system.h"
#include "class/c_system_hooks.h"
#include "diag/dbg_output.h"
#include "emu/memory/console_memory.h"
#include "fixtures/effect_data_builder.h"
#include "game/effect/effect_services.h"
#include "program_startup.h"

namespace {

using fixture::EffectFrame;
using fixture::EffectImage;

// Eight frame lists, so that blob words 7 and 9 name lists 5 and 7: list 0 has the nine
// records the three emitters start on (record 4 x emitter), lists 5 and 7 their own.
std::vector<uint8_t> blob(const std::vector<EffectFrame>& list7, uint32_t lists = 8) {
  std::vector<std::vector<EffectFrame>> l(lists);
  for (int i = 0; i < 9; ++i) l[0].push_back({0, 3});
  l[0].push_back({0, 0});
  for (uint32_t i = 1; i < lists; ++i) l[i] = {{0, 4}, {0, 0}};
  // With fewer than eight lists the argument is dropped, and word 9 of the blob then names no
  // list.
  if (lists > 7) l[7] = list7;
  return fixture::effect_blob(l, {EffectImage{-3, -5, 32, 48, 64, 96}});
}

// A particle on this list does not end by itself, so the warm-up fills the whole pool.
const std::vector<EffectFrame> kForever = {{0, 200}, {0, 1, true}};  // loops for ever
// Two records of two updates each. A particle starts on either one, so it lives four updates or
// two.
const std::vector<EffectFrame> kShort = {{0, 2}, {0, 2}, {0, 0}};

class OverlayAnim : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(test::program_startup().started);
    effect_tables_reset();
    DbgReportOnceForgetAll();
    sys_arena_select();
    ot_begin_frame(g_System.buffer_index);
    prim_list_clear(&g_PrimLists[kPrimListOverlay]);
  }
  // Effect data is registered by console address, so the bytes are copied into console memory,
  // where they outlive the temporary vector.
  void reg(uint8_t bank, const std::vector<uint8_t>& bytes) {
    void* at = emu::console_static_bytes(bytes.size(), 16);
    std::memcpy(at, bytes.data(), bytes.size());
    effect_register_data(emu::to_addr(at), bank, 0, uint32_t(bytes.size()));
  }
  // Only bank 3, which the particles use, takes the caller's list.
  void reg_all(const std::vector<EffectFrame>& particle_list, uint32_t particle_lists = 8) {
    reg(1, blob(kShort));
    reg(2, blob(kShort));
    reg(3, blob(particle_list, particle_lists));
  }
  static std::vector<int16_t> active() {
    std::vector<int16_t> v;
    for (int16_t i = g_OverlayPool.active_head; i != kOverlayNone;
         i = g_OverlayPool.sprites[i].next)
      v.push_back(i);
    return v;
  }
  // The sprite records in bucket 7 of the 2D list, newest first.
  static std::vector<const uint8_t*> drawn() {
    std::vector<const uint8_t*> v;
    const PrimList& l = g_PrimLists[kPrimListOverlay];
    uint32_t link = emu::to_ptr<uint32_t>(l.current)[7];
    const uint32_t end = l.current + 4 * l.count;
    // The flag bit is masked off before the link is compared. The chain ends at 0 or at a link
    // back into the bucket table, which is the start of the next bucket.
    while ((link &= ~kPrimLinkFlag) != 0 && !(link >= l.current && link < end)) {
      v.push_back(emu::to_ptr<uint8_t>(link));
      link = *emu::to_ptr<uint32_t>(link);
    }
    return v;
  }
};

TEST_F(OverlayAnim, TheResetStartsSixEmittersAndRunsItsWarmUpSteps) {
  EXPECT_EQ(sys_game_hooks().overlay_frame, &overlay_frame);
  reg_all(kShort);
  overlay_reset();
  EXPECT_EQ(g_OverlayPool.step_angle, 4064);
  const std::vector<int16_t> a = active();
  ASSERT_GE(a.size(), 6u);
  for (int i = 0; i < 6; ++i) {
    const OverlaySprite& s = g_OverlayPool.sprites[a[i]];
    EXPECT_EQ(s.update_kind, kOverlayEmitter);
    // The emitters come first in the active list, in pairs: indices 0, 0, 1, 1, 2, 2 with variants
    // 0 and 1 in turn.
    EXPECT_EQ(s.emitter_index, i / 2);
    EXPECT_EQ(s.variant, i % 2);
  }
  // The rest are the particles of the last few steps (they live two or four updates here).
  EXPECT_GE(a.size(), 6u + 6u * 2u);
  // With the line above this allows 18 to 30 sprites: six emitters and the particles of the last
  // two to four steps, six a step.
  EXPECT_LE(a.size(), 6u + 6u * 4u);
  for (size_t i = 6; i < a.size(); ++i)
    EXPECT_EQ(g_OverlayPool.sprites[a[i]].update_kind, kOverlayParticle);
}

TEST_F(OverlayAnim, AFullPoolMakesNoFurtherParticles) {
  reg_all(kForever);
  overlay_reset();
  EXPECT_EQ(active().size(), size_t(kOverlaySprites));
  EXPECT_EQ(g_OverlayPool.free_head, kOverlayNone);
  EXPECT_EQ(overlay_create(3, 0), nullptr);
  // The emitters still run on a full pool; their failed creations must leave the lists as they
  // are.
  overlay_step_all();
  EXPECT_EQ(active().size(), size_t(kOverlaySprites));
}

TEST_F(OverlayAnim, FreedSpritesAreReusedFirstFreedFirst) {
  reg_all(kShort);
  overlay_reset();
  while (OverlaySprite* s = overlay_create(3, 0)) s->update_kind = kOverlayParticle;
  const std::vector<int16_t> a = active();
  // Neither rising nor falling, so taking the lowest index first or the last freed first would
  // both fail below.
  const int16_t order[] = {a[40], a[7], a[100]};
  for (int16_t i : order) overlay_free(&g_OverlayPool.sprites[i]);
  for (int16_t i : order) {
    OverlaySprite* s = overlay_create(3, 0);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->index, i);
    // A reused sprite joins the end of the active list, whatever its index.
    EXPECT_EQ(active().back(), i);
  }
  // Three were freed and three taken, so the pool is full again.
  EXPECT_EQ(overlay_create(3, 0), nullptr);
}

// A particle's first update takes its random steps in order: record, scale, flip, drifts.
TEST_F(OverlayAnim, AParticleStartsFromFiveRandomStepsInOrder) {
  reg_all(kForever);
  overlay_reset();
  // The looping list has filled the pool, so one sprite is freed to make room for the one under
  // test.
  overlay_free(&g_OverlayPool.sprites[active().back()]);
  OverlaySprite* s = overlay_create(3, 0);
  ASSERT_NE(s, nullptr);
  s->update_kind = kOverlayParticle;
  s->x = 100;
  s->y = 200;
  // A copy of the pool's random state. frand_step advances it, and the five values below are drawn
  // one after another, as the update must draw them.
  uint32_t w = g_OverlayPool.random;
  const uint32_t r0 = frand_step(w), r1 = frand_step(w), r2 = frand_step(w), r3 = frand_step(w),
                 r4 = frand_step(w);
  EXPECT_EQ(overlay_particle_update(s), 1);
  // Equal states mean that the update took exactly five steps; one more or less would shift the
  // numbers of each later particle.
  EXPECT_EQ(g_OverlayPool.random, w);
  // Word 9 (byte 36) gives the start of list 7 counted in 32-bit words, hence the factor 4.
  const uint8_t* list7 = s->data.get() + 4 * *reinterpret_cast<const uint32_t*>(s->data.get() + 36);
  // One random bit picks record 0 or 1 of the list; a record is four bytes.
  EXPECT_EQ(s->frame.get(), list7 + 4 * ((r0 >> 8) & 1));
  EXPECT_FLOAT_EQ(s->scale, 0.3f + 0.04f * FastRandTable[(r1 >> 11) & 63]);
  EXPECT_EQ(s->flip, (r2 >> 8) & 1);
  EXPECT_EQ(s->drift_x_index, (r3 >> 14) & 63);
  EXPECT_EQ(s->drift_y_index, (r4 >> 17) & 63);
  EXPECT_EQ(s->colour >> 24, 16u);
  // The first update already moves the sprite. X drifts to either side around the table value 0.5,
  // while Y loses a fixed 0.2 besides its random part.
  EXPECT_FLOAT_EQ(s->x, 100 + (FastRandTable[s->drift_x_index] - 0.5f) * 0.05f);
  EXPECT_FLOAT_EQ(s->y, 200 - 0.2f - FastRandTable[s->drift_y_index] * 0.2f);
}

// Image: anchor (-3, -5), texels from (32, 48) of size 64 x 96 (1/16 texel units).
TEST_F(OverlayAnim, SpritesMirrorTheirTextureCornersAroundTheSameAnchor) {
  reg_all(kShort);
  overlay_reset();
  overlay_free(&g_OverlayPool.sprites[active().back()]);
  OverlaySprite* s = overlay_create(3, 0);
  ASSERT_NE(s, nullptr);
  s->scale = 2.5f;
  s->x = 100.25f;
  s->y = 50.5f;
  s->colour = 0x40112233;
  struct Case {
    uint8_t flip;
    uint32_t uv0, uv1;
  };
  // Bit 0 of flip swaps the U corners and bit 1 the V corners. The far corner is start plus size,
  // 32 + 64 = 96 and 48 + 96 = 144, and the place on screen stays the same in each case.
  const Case cases[] = {
      {0, 32 | 48u << 16, 96 | 144u << 16},
      {1, 96 | 48u << 16, 32 | 144u << 16},
      {2, 32 | 144u << 16, 96 | 48u << 16},
      {3, 96 | 144u << 16, 32 | 48u << 16},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.flip));
    s->flip = c.flip;
    overlay_draw_sprite(s);
    const std::vector<const uint8_t*> d = drawn();
    ASSERT_FALSE(d.empty());
    // Records are linked newest first, so the front one belongs to this case although the earlier
    // cases' records are still in the bucket.
    const auto* w = reinterpret_cast<const uint32_t*>(d.front());
    EXPECT_EQ(w[1], prim_control(8, 5, 0x48, 0x156));
    EXPECT_EQ(w[2], 0x40112233u);
    EXPECT_EQ(w[4], s->texture);
    EXPECT_EQ(w[6], c.uv0);
    EXPECT_EQ(w[7], c.uv1);
    // X = 0x7000 + trunc((-3 x 2.5 + 100.25) x 16), Y = 0x7900 + trunc((-5 x 2.5 + 50.5) x 8).
    EXPECT_EQ(w[8], uint32_t(0x7000 + 1484) | uint32_t(0x7900 + 304) << 16);
    EXPECT_EQ(w[9], 0xFFFFu);
    // 4 x 2.5 and 6 x 2.5 whole pixels, in 12.4.
    EXPECT_EQ(w[10], 10u * 16 | (15u * 16) << 16);
  }
}

TEST_F(OverlayAnim, AFullArenaDrawsNothing) {
  reg_all(kShort);
  overlay_reset();
  // Leaves 32 bytes, less than one sprite record, whose words run at least up to word 10.
  g_System.packet_cursor = g_System.packet_end - 32;
  test::BoxRecorder boxes;
  overlay_draw_all();
  EXPECT_TRUE(drawn().empty());
  EXPECT_LE(g_System.packet_cursor, g_System.packet_end);
}

// Bank 3's blob has three frame lists: word 9 lies past it (or names nothing in it).
TEST_F(OverlayAnim, AParticleWhoseFrameListLiesOutsideItsBlobEndsAtItsFirstUpdate) {
  test::BoxRecorder boxes;
  reg_all(kForever, 3);
  overlay_reset();
  // Only the six emitters are left: each particle made in the warm-up ended at its first update.
  EXPECT_EQ(active().size(), 6u);
  // Many particles met the bad list, but the report is given once.
  EXPECT_EQ(boxes.reports("overlay_anim", 1), 1u);
}

TEST_F(OverlayAnim, EmittersCycleTheirColoursFromTheirOwnPhase) {
  // Entries 0, 1, 2, 32 and 63 of each emitter's 64-colour cycle; the entries between are only
  // checked for smooth steps.
  const uint32_t given[3][5] = {{0x52C0C8, 0x50BEC4, 0x4EBDC1, 0x50B17B, 0x50BEC5},
                                {0xB89458, 0xB79057, 0xB68D56, 0x8F524C, 0xB69257},
                                {0x612EB7, 0x602CB6, 0x5F2AB6, 0x552B9C, 0x602DB6}};
  for (int t = 0; t < 3; ++t) {
    const auto& c = OverlayColourCycles[t];
    EXPECT_EQ(c[0], given[t][0]);
    EXPECT_EQ(c[1], given[t][1]);
    EXPECT_EQ(c[2], given[t][2]);
    EXPECT_EQ(c[32], given[t][3]);
    EXPECT_EQ(c[63], given[t][4]);
    // Between the given entries each channel moves by at most its whole step over the span.
    for (int i = 3; i < 63; ++i)
      for (int n = 0; n < 24; n += 8) {
        // Each colour channel is compared on its own, since a difference of the whole words would
        // mix carries between channels.
        const int d = int((c[i] >> n) & 0xff) - int((c[i - 1] >> n) & 0xff);
        EXPECT_LE(d < 0 ? -d : d, 3) << t << " " << i;
      }
  }
  reg_all(kShort);
  overlay_reset();
  // 170 warm-up steps from phases 0, 21 and 42: phase 170 + 64k - 1 of the cycle was shown last.
  for (int i = 0; i < 6; ++i) {
    const OverlaySprite& s = g_OverlayPool.sprites[active()[i]];
    // Emitter 1 starts at 21: 21 + 169 = 190, and 190 & 63 = 62. Emitters 0 and 2 end at 41 and
    // 19.
    const int phase = (s.emitter_index * 64 / 3 + 170 - 1) & 63;
    EXPECT_EQ(s.colour & 0xFFFFFF, OverlayColourCycles[s.emitter_index][phase]);
    EXPECT_EQ(s.colour >> 24, s.variant == 0 ? 64u : 48u);
  }
}

}  // namespace
