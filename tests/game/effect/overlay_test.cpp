/*
 * Checks how overlay presets fill entries of one array of scroll layers, how the frame's draw call
 * links those entries and places a buffer-capture record, and how joint selectors become world
 * positions. Effect data and textures are registered first, because a preset fills its layers only
 * when its key is found. The draw call reads two words of g_EffectManager: the mask of requested
 * presets decides what goes into g_ScrollLayers, and the condition bits decide which primitive
 * list gets the record. These are globals, so the first fixture resets them before each test; the
 * joint tests build their own object and model.
 */
#include "game/effect/overlay.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "base/rand.h"
#include "box_recorder.h"
#include "class/c_model.h"
#include "class/c_prim_list.h"
#include "class/c_system.h"
#include "class/c_vram.h"
#include "emu/dma/dma_channel.h"
#include "emu/gs/gs_registers.h"
#include "fixtures/effect_data_builder.h"
#include "fixtures/fixtures.h"
#include "game/effect/effect_services.h"
#include "game/effect/joint_position.h"
#include "game/object/game_object.h"
#include "program_startup.h"

namespace {

constexpr uint32_t kAreaTextures = 1;  // banks 8-63
constexpr uint32_t kSlotTextures = 9;  // bank 7

uint32_t place(const std::vector<uint8_t>& bytes) {
  void* at = emu::console_static_bytes(bytes.size(), 16);
  std::memcpy(at, bytes.data(), bytes.size());
  return emu::to_addr(at);
}

class Overlay : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(test::program_startup().started);
    effect_tables_reset();
    // The draw tests before these empty console memory, and the VRAM records with it.
    sys_vram_setup();
    vram_area_reset(kAreaTextures);
    vram_area_reset(kSlotTextures);
    sys_arena_select();
    ot_begin_frame(g_System.buffer_index);
    for (PrimList& l : g_PrimLists) prim_list_clear(&l);
    g_ScrollLayers = UvRectList{};
    g_EffectManager.conditions = 0;
    g_EffectManager.work.overlay_mask = 0;
    std::memset(static_cast<void*>(effect_overlay_layers()), 0, kOverlayLayers * sizeof(UvRect));
  }
  // Effect data of (bank, entry) with a texture set of its own; returns the texture.
  TextureRecord* reg(uint8_t bank, uint8_t entry) {
    fixture::TexSetSpec spec;
    spec.textures = {{4, 4}};
    const uint32_t set = place(fixture::texture_set(spec));
    const uint32_t area = bank == 7 ? kSlotTextures : kAreaTextures;
    // The set's key packs 0x0b in the low byte, the bank above it and the entry above that, so
    // bank 26 (0x1a), entry 3 registers as 0x31a0b.
    TextureRecord* t = vram_register_set(emu::to_ptr<uint8_t>(set), area,
                                         0x0b + bank * 0x100u + entry * 0x10000u, kVramLookUpOnly);
    // Without a texture of its own every layer would compare equal to every other.
    EXPECT_NE(t, nullptr) << int(bank) << " " << int(entry);
    const std::vector<uint8_t> blob = fixture::effect_blob({{{0, 1}}});
    effect_register_data(place(blob), bank, entry, uint32_t(blob.size()));
    return t;
  }
  static std::vector<uint32_t> linked_layers() {
    std::vector<uint32_t> v;
    const UvRect* first = effect_overlay_layers();
    // The cap of 20 ends the walk if the links ever form a ring, so such a list fails the
    // comparison instead of hanging the test.
    for (const UvRect* r = g_ScrollLayers.head.get(); r && v.size() < 20; r = r->link.get())
      v.push_back(uint32_t(r - first));
    return v;
  }
  UvRect& layer(uint32_t n) { return effect_overlay_layers()[n]; }
};

TEST_F(Overlay, RequestedPresetsLinkTheirLayersOnceAFrame) {
  TextureRecord* t7 = reg(7, 0);
  TextureRecord* t8 = reg(8, 0);
  TextureRecord* t48 = reg(48, 0);
  // Preset 2 is requested in the last case without being set up here; it shows layers 0 and 1,
  // which preset 0 has already filled.
  for (uint32_t p : {0u, 3u, 7u, 11u}) effect_overlay_setup(p);
  struct Case {
    uint32_t mask;
    std::vector<uint32_t> layers;
  };
  const Case cases[] = {
      {0, {}},
      {1u << 0, {0, 1}},
      // Presets 0 and 2 share layers 0 and 1; 3 and 7 share layer 2.
      {1u << 0 | 1u << 2 | 1u << 3 | 1u << 7 | 1u << 11, {0, 1, 2, 3, 6}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mask);
    // Starting from an empty list makes the result this call's work alone. In the last case the
    // shared layers 0, 1 and 2 must still appear once each: linking a node twice would overwrite
    // its only link and break the chain.
    g_ScrollLayers = UvRectList{};
    g_EffectManager.work.overlay_mask = c.mask;
    effect_overlay_draw();
    EXPECT_EQ(linked_layers(), c.layers);
  }
  EXPECT_EQ(layer(0).texture_set.get(), t7);
  EXPECT_EQ(layer(2).texture_set.get(), t48);  // preset 7 outranks preset 3
  EXPECT_EQ(layer(3).texture_set.get(), t8);
  EXPECT_EQ(g_ScrollLayers.tail.get(), &layer(6));
}

TEST_F(Overlay, PresetsAreSetUpByCharacter) {
  reg(7, 0);
  reg(8, 0);
  reg(26, 2);
  reg(26, 3);
  struct Case {
    int32_t object_class, kind, variant;
    std::vector<uint32_t> widths;  // of layers 0-7 afterwards
  };
  const Case cases[] = {
      {2, 0x1d, 9, {0, 0, 0, 0, 256, 256, 48, 48}}, {0, 0, 2, {0, 0, 0, 0, 0, 0, 0, 0}},
      {0, 0, 1, {64, 64, 0, 0, 0, 0, 0, 0}},        {0, 1, 8, {64, 64, 0, 0, 0, 0, 0, 0}},
      {1, 0, 3, {0, 0, 256, 256, 0, 0, 0, 0}},      {2, 0x1c, 9, {0, 0, 0, 0, 0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.object_class << " " << c.kind << " " << c.variant);
    std::memset(static_cast<void*>(effect_overlay_layers()), 0, kOverlayLayers * sizeof(UvRect));
    effect_overlay_for_character(c.object_class, c.kind, c.variant);
    // Width tells a filled layer from an untouched one. For class 2 the kind decides: 0x1d fills
    // layers 4 to 7, while 0x1c leaves all eight at 0.
    for (uint32_t n = 0; n < kOverlayLayers; ++n) EXPECT_EQ(layer(n).w, c.widths[n]) << n;
  }
  // Preset 6: layers 6 and 7 at u 160 and 208, 48 x 512.
  effect_overlay_for_character(2, 0x1d, 0);
  EXPECT_EQ(layer(6).x, 160);
  EXPECT_EQ(layer(7).x, 208);
  EXPECT_EQ(layer(7).h, 512);
}

// Each character's layers: the part of its effect texture they show and how they scroll.
TEST_F(Overlay, EachCharactersLayersShowTheirPartOfItsTextureAndScrollTheirWay) {
  TextureRecord* t7 = reg(7, 0);
  TextureRecord* t8 = reg(8, 0);
  TextureRecord* t26a = reg(26, 2);
  TextureRecord* t26b = reg(26, 3);
  struct Layer {
    uint32_t n;
    TextureRecord* texture;
    int32_t x, y, w, h, du, dv;
    bool operator==(const Layer&) const = default;
  };
  struct Case {
    int32_t object_class, kind, variant;
    std::vector<Layer> layers;  // every other layer is left alone
  };
  // Variant 3 takes an upper and a lower 256 x 256 half, at y 0 and 256, which scroll at different
  // rates, -2048 and -1536. The other variants of classes 0 and 1 listed here take two 64 x 512
  // strips that stand still, the second starting where the first ends, as in 128 + 64 = 192.
  const std::vector<Case> cases = {
      {0, 0, 1, {{0, t7, 128, 0, 64, 512, 0, 0}, {1, t7, 192, 0, 64, 512, 0, 0}}},
      {0, 0, 3, {{0, t7, 0, 0, 256, 256, 0, -2048}, {1, t7, 0, 256, 256, 256, 0, -1536}}},
      {0, 1, 8, {{0, t7, 0, 0, 64, 512, 0, 0}, {1, t7, 64, 0, 64, 512, 0, 0}}},
      {1, 0, 1, {{2, t8, 128, 0, 64, 512, 0, 0}, {3, t8, 192, 0, 64, 512, 0, 0}}},
      {1, 0, 3, {{2, t8, 0, 0, 256, 256, 0, -2048}, {3, t8, 0, 256, 256, 256, 0, -1536}}},
      {2,
       0x1d,
       5,
       {{4, t26a, 0, 0, 256, 256, 0, -2048},
        {5, t26a, 0, 256, 256, 256, 0, -1536},
        {6, t26b, 160, 0, 48, 512, 0, 0},
        {7, t26b, 208, 0, 48, 512, 0, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.object_class << " " << c.kind << " " << c.variant);
    std::memset(static_cast<void*>(effect_overlay_layers()), 0, kOverlayLayers * sizeof(UvRect));
    effect_overlay_for_character(c.object_class, c.kind, c.variant);
    // Marks the layers the case names; the rest must keep the null texture the memset gave them,
    // so a preset that spills into another character's layers is caught.
    std::vector<bool> set(kOverlayLayers, false);
    for (const Layer& l : c.layers) {
      set[l.n] = true;
      const UvRect& r = layer(l.n);
      const Layer seen{l.n, r.texture_set.get(), r.x, r.y, r.w, r.h, r.du, r.dv};
      EXPECT_TRUE(seen == l) << "layer " << l.n << ": x " << seen.x << " y " << seen.y << " w "
                             << seen.w << " h " << seen.h << " du " << seen.du << " dv " << seen.dv;
    }
    for (uint32_t n = 0; n < kOverlayLayers; ++n)
      if (!set[n]) EXPECT_EQ(layer(n).texture_set.get(), nullptr) << n;
  }
}

TEST_F(Overlay, UnregisteredKeysAndPresetsPastElevenSetNothingUp) {
  effect_overlay_setup(7);  // bank 48 is not registered
  reg(48, 0);
  // Registering bank 48 does not make up for the earlier call: the widths are still 0 when the
  // loop below checks both refused setups. Preset 8 is then the first to fill a layer.
  effect_overlay_setup(12);
  for (uint32_t n = 0; n < kOverlayLayers; ++n) EXPECT_EQ(layer(n).w, 0) << n;
  effect_overlay_setup(8);
  EXPECT_EQ(layer(3).y, 128);
  EXPECT_EQ(layer(3).du, 512);
  EXPECT_EQ(layer(3).dv, -256);
}

TEST_F(Overlay, RandomPresetsTakeANewVerticalScrollEveryFrame) {
  reg(26, 3);
  effect_overlay_setup(6);
  layer(6).u_accumulator = layer(7).u_accumulator = 77;
  uint32_t w = g_System.fast_random[0];
  int16_t expected[2];
  for (int16_t& dv : expected) {
    // Each layer takes two random steps, layer 6 before layer 7, replayed on a copy of the random
    // word. Bits 11 to 24 of the second step give the size, 0 to 16383, and a clear bit 8 in the
    // first makes it negative: a second value of 0x1800 gives 3 or -3.
    const uint32_t first = frand_step(w), second = frand_step(w);
    dv = int16_t((second >> 11) & 0x3fff);
    if (!(first & 0x100)) dv = int16_t(-dv);
  }
  g_EffectManager.work.overlay_mask = 1u << 6;
  effect_overlay_draw();
  EXPECT_EQ(g_System.fast_random[0], w);
  EXPECT_EQ(layer(6).dv, expected[0]);
  EXPECT_EQ(layer(7).dv, expected[1]);
  EXPECT_EQ(layer(6).u_accumulator, 0);
  EXPECT_EQ(layer(7).u_accumulator, 0);
}

// The record names a chain that copies the drawn buffer to block 512 and fills its alpha.
TEST_F(Overlay, CaptureBitsPlaceTheCaptureRecord) {
  struct Case {
    uint32_t bits;
    bool main_list, second_list;
  };
  const Case cases[] = {{0, false, false}, {1, true, false}, {2, false, true}, {3, true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bits);
    for (PrimList& l : g_PrimLists) prim_list_clear(&l);
    g_EffectManager.conditions = c.bits;
    effect_overlay_draw();
    const uint32_t* main_bucket = emu::to_ptr<uint32_t>(g_PrimLists[kPrimListMain].current) + 1023;
    const uint32_t* b_bucket = emu::to_ptr<uint32_t>(g_PrimLists[kPrimListB].current);
    // Only a non-zero word without the link flag is followed as a record address; the order of the
    // && terms keeps the test from reading through an empty or linked bucket.
    const bool in_main = (*main_bucket & kPrimLinkFlag) == 0 && *main_bucket != 0 &&
                         emu::to_ptr<uint32_t>(*main_bucket)[1] == 0x08080000u;
    // An empty bucket of this list holds the address of the next word, not zero, so it needs a
    // different test from the main list's.
    const bool in_b = *b_bucket != emu::to_addr(b_bucket + 1) &&
                      emu::to_ptr<uint32_t>(*b_bucket)[1] == 0x08080000u;
    EXPECT_EQ(in_main, c.main_list);
    EXPECT_EQ(in_b, c.second_list);
    if (!in_main) continue;
    const uint32_t* record = emu::to_ptr<uint32_t>(*main_bucket);
    const auto* packet = emu::to_ptr<uint64_t>(record[2]);
    // The first A+D write is BITBLTBUF: source block by the buffer index, destination 512.
    const GsBitbltbuf blt{packet[4]};
    EXPECT_EQ(packet[5], gsreg::kBitbltbuf);
    // The & binds tighter than ?:, so an odd buffer index expects block 256 and an even one block
    // 0.
    EXPECT_EQ(blt.sbp(), g_System.buffer_index & 1 ? 256u : 0u);
    EXPECT_EQ(blt.dbp(), 512u);
    const auto* end = emu::to_ptr<DmaTag>(record[3]);
    EXPECT_EQ(end->id(), DmaTagId::End);
    EXPECT_EQ(record[3], record[2] + 320);
  }
}

TEST_F(Overlay, NoArenaNoCapture) {
  // Leaves 256 bytes in the arena, fewer than the 320 that the capture packet takes before its end
  // tag. The draw must then drop the record as a whole and leave the bucket at 0, not link a
  // partial chain.
  g_System.packet_cursor = g_System.packet_end - 256;
  test::BoxRecorder boxes;
  g_EffectManager.conditions = 1;
  effect_overlay_draw();
  const uint32_t bucket = emu::to_ptr<uint32_t>(g_PrimLists[kPrimListMain].current)[1023];
  EXPECT_EQ(bucket, 0u);
}

// Joint j's world matrix: rows 0-2 scale by j + 1, translation (10 j, 20 j, 30 j).
class JointPosition : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(test::program_startup().started);
    object = emu::console_static<GameObject>(1);
    std::memset(static_cast<void*>(object), 0, sizeof *object);
    Model* m = emu::console_static<Model>(1);
    std::memset(static_cast<void*>(m), 0, sizeof *m);
    Mat4* world = emu::console_static<Mat4>(8);
    for (uint32_t j = 0; j < 8; ++j) {
      const float s = float(j + 1);
      world[j] =
          Mat4{{{s, 0, 0, 0}, {0, s, 0, 0}, {0, 0, s, 0}, {10.0f * j, 20.0f * j, 30.0f * j, 1}}};
    }
    m->joint_count = 8;
    m->world = emu::to_addr(world);
    object->model = m;
    object->position = Vec4{-1, -2, -3, 1};
    Vec4* offsets = emu::console_static<Vec4>(4);
    offsets[2] = Vec4{1, 2, 3, 1};
    object->effect_data[2] = emu::cptr<uint8_t>(emu::to_addr(offsets));
  }
  GameObject* object = nullptr;
};

TEST_F(JointPosition, SelectorsPickATranslationAnOffsetOrAMidpoint) {
  struct Case {
    uint16_t selector;
    Vec4 expected;
  };
  // The low byte names a joint. 0x8005 gives joint 5's translation; 0x0305 the midpoint of joints
  // 3 and 5, as (30 + 50) / 2 = 40; 0x4205 takes offset 2 through joint 5's matrix, whose scale is
  // 6, so x is 1 * 6 + 50 = 56. Joint 9 is past the count of 8.
  const Case cases[] = {
      {0x8005, {50, 100, 150, 1}},
      {0x0305, {40, 80, 120, 1}},
      {0x4205, {6 + 50, 12 + 100, 18 + 150, 1}},
      {0x8009, {-1, -2, -3, 1}},  // no joint 9: the object's position
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.selector);
    Vec4 out{9, 9, 9, 9};
    EXPECT_EQ(joint_world_position(object, c.selector, &out), &out);
    EXPECT_FLOAT_EQ(out.x, c.expected.x);
    EXPECT_FLOAT_EQ(out.y, c.expected.y);
    EXPECT_FLOAT_EQ(out.z, c.expected.z);
    EXPECT_FLOAT_EQ(out.w, 1.0f);
  }
}

TEST_F(JointPosition, JointListLengthsCountUpToTheEndByte) {
  EXPECT_EQ(model_joint_list_length(object, 0), 0u);  // no joint lists
  const uint8_t bytes[] = {3, 4, 0x40, 5, 0x80};
  auto* list = emu::console_static<uint8_t>(sizeof bytes);
  std::memcpy(list, bytes, sizeof bytes);
  auto* table = emu::console_static<uint32_t>(8);
  // Entry 1 starts three bytes in and so counts one joint; the others start at the first byte,
  // where four come before the end, since 0x80 ends a list and 0x40 does not. Entries 2 and 3 must
  // give 0 even though their addresses lead to that same list.
  for (uint32_t n = 0; n < 8; ++n) table[n] = emu::to_addr(list) + (n == 1 ? 3 : 0);
  object->effect_data[1] = emu::cptr<uint8_t>(emu::to_addr(table));
  const uint32_t expected[8] = {4, 1, 0, 0, 4, 4, 4, 4};
  for (uint32_t n = 0; n < 8; ++n) EXPECT_EQ(model_joint_list_length(object, n), expected[n]) << n;
}

}  // namespace
