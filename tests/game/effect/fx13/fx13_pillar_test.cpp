/*
 * Tests the pillar of light from its spawn through fade-in, shine and fade-out, and then the
 * packets its two draw routines write. The first frame sets the pillar up, chooses the draw
 * routine and makes 32 ring sprites that take their alpha from it. Whether bank 35 is registered
 * at the spawn decides between the plain and the textured form, so that has to be done first. The
 * drawing tests point the global packet cursor at a private arena, read the words back and restore
 * the cursor afterwards.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "../fx_family_fixture.h"
#include "base/calc.h"
#include "class/c_prim_list.h"
#include "game/effect/effect_services.h"
#include "game/effect/fx13_routines.h"

namespace {

using fxtest::FamilyTest;

// The two forms differ in the low byte of the id: 0x23 is 35, the bank that the textured one
// needs.
constexpr uint32_t kPlain = 0x00FF0000;
constexpr uint32_t kTextured = 0x00FF0023;
constexpr uint32_t kRing = 0x02FF0002;
constexpr float kRadius = 50;

class Pillar : public FamilyTest {
 protected:
  EffectInstance* spawn(uint8_t steps) {
    const Vec4 at{0, 0, 0, 1};
    EXPECT_EQ(fx14_spawn_custom(&at, steps, kRadius), 1);
    // The pillar is looked up by its update routine, as the spawn call does not return it. The
    // zero top byte keeps out ring sprites, whose ids start with 0x02.
    for (EffectInstance* e = g_EffectManager.active_head.get(); e; e = e->next.get())
      if (e->update == effect_routine_id(fx_pillar_main) && (e->id >> 24) == 0) return e;
    return nullptr;
  }
  // One frame as the system frame runs it: the scroll-layer list starts empty.
  void pillar_frame() {
    // The pillar links its rects again each frame, so without this reset those of earlier frames
    // would still be in the list.
    g_ScrollLayers = UvRectList{};
    frame();
  }
  static int rects() {
    int n = 0;
    for (UvRect* r = g_ScrollLayers.head.get(); r; r = r->link.get()) ++n;
    return n;
  }
};

TEST_F(Pillar, WithoutBank35DataUsesBank0DrawsPlainAndMakesNoRects) {
  EffectInstance* p = spawn(5);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->id, kPlain);
  EXPECT_EQ(p->category, 1u);
  pillar_frame();
  EXPECT_EQ(effect_routine(p->draw), &fx_pillar_draw);
  EXPECT_EQ(p->buffer, 0u);
  EXPECT_EQ(rects(), 0);
  EXPECT_EQ(count(kRing), 32u);
}

TEST_F(Pillar, WithBank35DataDrawsTexturedAndLinksBothRectsEveryFrame) {
  fxtest::register_bank(35);
  EffectInstance* p = spawn(5);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->id, kTextured);
  // The 130 frames take in set-up, the 120 of shining and the start of the fade-out, so the rects
  // are seen to be linked in all three.
  for (int f = 0; f < 130; ++f) {
    pillar_frame();
    ASSERT_EQ(rects(), 2) << "frame " << f;
  }
  EXPECT_EQ(effect_routine(p->draw), &fx_pillar_draw_textured);
  // The two rects lie side by side with the list head at the first, so r[1] reaches the second by
  // index and not through its link.
  const UvRect* r = g_ScrollLayers.head.get();
  EXPECT_EQ(r[0].y, 0);
  EXPECT_EQ(r[0].dv, 384);
  EXPECT_EQ(r[1].y, 72);
  EXPECT_EQ(r[1].dv, 256);
  EXPECT_EQ(r[1].w, 128);
  EXPECT_EQ(r[1].h, 56);
  EXPECT_EQ(r[0].texture_set, p->texture);
}

TEST_F(Pillar, FadesInShinesFor120FramesFadesOutAndTakesItsRingAlong) {
  EffectInstance* p = spawn(5);
  pillar_frame();  // set-up
  std::vector<int> alphas;
  for (int f = 0; f < 6; ++f) {
    pillar_frame();
    alphas.push_back(alpha(p));
  }
  // Five steps to 96 give 96 / 5 = 19 per frame. That makes 95 after five, and the sixth frame is
  // held at 96.
  EXPECT_EQ(alphas, (std::vector<int>{19, 38, 57, 76, 95, 96}));
  int frames = 7;
  while (count(kPlain) && frames < 400) {
    pillar_frame();
    ++frames;
  }
  // 1 set-up, 120 emitting, 32 fading by 3 from 96, the kill.
  EXPECT_EQ(frames, 1 + 120 + 32 + 1);
  EXPECT_EQ(count(kRing), 0u);
}

TEST_F(Pillar, RingSpritesStandOnTheCircleAndFollowThePillarsAlpha) {
  EffectInstance* p = spawn(5);
  // The pillar is moved before its first frame because the ring is placed around it during set-up.
  p->position = Vec4{100, 20, -50, 1};
  pillar_frame();
  const std::vector<EffectInstance*> ring = live(kRing);
  ASSERT_EQ(ring.size(), 32u);
  for (size_t i = 0; i < ring.size(); ++i) {
    // 32 sprites at steps of 128 share out 4096 angle units, starting from the pillar's own angle.
    const int32_t a = p->angle_y + 128 * int32_t(i);
    EXPECT_NEAR(ring[i]->position.x, 100 + calc_sin(a) * kRadius, 1e-3) << i;
    EXPECT_NEAR(ring[i]->position.z, -50 + calc_cos(a) * kRadius, 1e-3) << i;
    EXPECT_FLOAT_EQ(ring[i]->position.y, 20) << i;
  }
  for (int f = 0; f < 3; ++f) pillar_frame();
  EXPECT_EQ(alpha(p), 57);
  // A ring sprite shows a quarter of the pillar's alpha plus 8: 57 >> 2 is 14, so 22.
  EXPECT_EQ(alpha(ring[7]), (57 >> 2) + 8);
}

TEST_F(Pillar, AFadeInOfNoStepsCountsAsOne) {
  EffectInstance* p = spawn(0);
  pillar_frame();
  pillar_frame();
  // With one step the whole 96 arrives in the first frame after set-up.
  EXPECT_EQ(alpha(p), 96);
}

// The plain and textured cylinders, drawn into an arena of our own.
class PillarDraw : public Pillar {
 protected:
  static constexpr uint32_t kArenaBytes = 64 * 1024;
  void SetUp() override {
    Pillar::SetUp();
    arena = emu::to_addr(emu::console_static_bytes(kArenaBytes + 16, 16));
    // The fill marks bytes that were never written. The 16 extra bytes lie beyond the largest room
    // a test gives, to show writes past its end.
    std::memset(emu::to_ptr<uint8_t>(arena), 0xEE, kArenaBytes + 16);
    // The cursor and its end are shared with the rest of the program, so TearDown has to put them
    // back.
    saved_cursor = g_System.packet_cursor;
    saved_end = g_System.packet_end;
    prim_list_clear(&g_PrimLists[kPrimListMain]);
  }
  void TearDown() override {
    g_System.packet_cursor = saved_cursor;
    g_System.packet_end = saved_end;
    prim_list_clear(&g_PrimLists[kPrimListMain]);
  }
  EffectInstance* lit(bool textured) {
    if (textured) fxtest::register_bank(35);
    EffectInstance* p = spawn(5);
    // One set-up frame and six of fade-in bring the pillar to its full alpha of 96.
    for (int f = 0; f < 7; ++f) pillar_frame();
    return p;
  }
  void draw(EffectInstance* p, uint32_t room) {
    g_System.packet_cursor = arena;
    g_System.packet_end = arena + room;
    effect_routine(p->draw)(p);
  }
  static uint32_t word(uint32_t at) {
    uint32_t v;
    std::memcpy(&v, emu::to_ptr<uint8_t>(at), 4);
    return v;
  }
  uint32_t arena = 0, saved_cursor = 0, saved_end = 0;
};

TEST_F(PillarDraw, PlainCylinderIsSixBandsOfFourStrips) {
  EffectInstance* p = lit(false);
  ASSERT_EQ(alpha(p), 96);
  draw(p, kArenaBytes);
  // A record is a 16-byte head and 18 vertices of 16 bytes, 304 in all, and 6 bands of 4 strips
  // make 24 records. The vertices go by turns to the lower and upper ring, with the colour word 8
  // bytes in.
  constexpr uint32_t kRecord = 16 + 18 * 16;
  EXPECT_EQ(g_System.packet_cursor - arena, 24 * kRecord);
  EXPECT_EQ(word(arena + 4), 0x7000004Cu | 18u << 19 | 0x44u << 11);
  // Band 0: the base ring at the pillar's alpha, its upper ring at 5/6 of it.
  EXPECT_EQ(word(arena + 16 + 8), 0x00608080u | 96u << 24);
  EXPECT_EQ(word(arena + 32 + 8), 0x00608080u | 80u << 24);
  // Band 5's upper ring is clear.
  const uint32_t last = arena + 23 * kRecord;
  EXPECT_EQ(word(last + 32 + 8), 0x00608080u);
  // The lower ring of the last band has one sixth of the alpha: 96 / 6 = 16.
  EXPECT_EQ(word(last + 16 + 8), 0x00608080u | 16u << 24);
}

TEST_F(PillarDraw, TexturedCylinderDrawsEachBandTwice) {
  EffectInstance* p = lit(true);
  draw(p, kArenaBytes);
  constexpr uint32_t kRecord = 24 + 18 * 24;
  // Records start on 16-byte bounds, so the 456 bytes of a record take up 464.
  constexpr uint32_t kStride = (kRecord + 15) & ~15u;
  EXPECT_EQ(g_System.packet_cursor - arena, 48 * kStride);
  EXPECT_EQ(word(arena + 4), 0x7800005Cu | 36u << 19 | 0x44u << 11);
  EXPECT_EQ(word(arena + 16), p->texture.addr);
  // Alpha at 3/4: 72 on the base ring.
  EXPECT_EQ(word(arena + 24 + 8), 0x00608080u | 72u << 24);
  float q, t_upper;
  std::memcpy(&q, emu::to_ptr<uint8_t>(arena + 24 + 12), 4);
  float t_lower;
  std::memcpy(&t_lower, emu::to_ptr<uint8_t>(arena + 24 + 20), 4);
  std::memcpy(&t_upper, emu::to_ptr<uint8_t>(arena + 48 + 20), 4);
  // The texture coordinate is stored already multiplied by q, so the expected value is scaled by
  // the q read from the same vertex.
  EXPECT_FLOAT_EQ(t_lower, q * 0.4375f);
  EXPECT_FLOAT_EQ(t_upper, 0.0f);
}

TEST_F(PillarDraw, StopsAtTheFirstRecordThatDoesNotFit) {
  EffectInstance* p = lit(false);
  constexpr uint32_t kRecord = 16 + 18 * 16;
  // Two records take 608 bytes and leave 100, too few for a third of 304. The cursor stays at 608,
  // and the 16 bytes after the end of the room must keep their fill.
  draw(p, 2 * kRecord + 100);
  EXPECT_EQ(g_System.packet_cursor - arena, 2 * kRecord);
  for (uint32_t at = arena + 2 * kRecord + 100; at < arena + 2 * kRecord + 116; ++at)
    EXPECT_EQ(*emu::to_ptr<uint8_t>(at), 0xEE);
  draw(p, 0);
  EXPECT_EQ(g_System.packet_cursor, arena);
}

}  // namespace
