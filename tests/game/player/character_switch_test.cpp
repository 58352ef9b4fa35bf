#include <gtest/gtest.h>

#include <vector>

#include "box_recorder.h"
#include "class/c_cloth.h"
#include "switch_world.h"

namespace {

using switchtest::SwitchWorld;

uint32_t model_addr(GameObject* o) { return emu::to_addr(o->model.get()); }

TEST_F(SwitchWorld, Type4TakesItsOwnWeaponWithoutSlotAndLeavesItBehind) {
  start(0);
  ASSERT_EQ(pl_char_record(0)->weapon_kind, 13);
  ASSERT_EQ(pl_character_switch(player, 4, 16), 1);
  pl_weapon_change_apply(player);
  EXPECT_EQ(player->kind, 4);
  EXPECT_EQ(block()->weapon_kind, 57);
  EXPECT_EQ(block()->weapon_level, 0);
  EXPECT_EQ(block()->equip_slot, 255);

  ASSERT_EQ(pl_character_switch(player, 0, 16), 1);
  pl_weapon_change_apply(player);
  EXPECT_EQ(player->kind, 0);
  EXPECT_EQ(block()->weapon_kind, 0);
  EXPECT_EQ(pl_char_record(0)->equip_slot, 0);
}

TEST_F(SwitchWorld, SuccessiveLoadsAlternateTheTwoModelBuffers) {
  start(0);
  const uint32_t a = pl_model_buffer(0), b = pl_model_buffer(1);
  ASSERT_NE(a, 0u);
  EXPECT_EQ(b, a + kPlModelBufferBytes);
  EXPECT_EQ(model_addr(player), a);
  ASSERT_EQ(pl_character_switch(player, 1, 16), 1);
  EXPECT_EQ(model_addr(player), b);
  ASSERT_EQ(pl_character_switch(player, 2, 16), 1);
  EXPECT_EQ(model_addr(player), a);
  // The position and angles survive the rebuild.
  player->position = Vec4{5.0f, 6.0f, 7.0f, 1.0f};
  player->angles.y = 1234;
  ASSERT_EQ(pl_character_switch(player, 3, 16), 1);
  EXPECT_EQ(model_addr(player), b);
  EXPECT_FLOAT_EQ(player->position.x, 5.0f);
  EXPECT_EQ(player->angles.y, 1234);
  EXPECT_EQ(player->sub, pl_char_record(3)->variant);
}

TEST_F(SwitchWorld, ASwitchWithoutTheCharactersModelFailsAndKeepsThePlayer) {
  start(0);
  switchtest::g_models.erase(2);
  EXPECT_EQ(pl_character_switch(player, 2, 16), 0);
  EXPECT_EQ(pl_character_switch(player, 9, 16), 0);
}

// Type 1 played after type 0: its model is in buffer 1, and the next load targets buffer 0,
// right in front of it.
class ModelBufferTest : public SwitchWorld {
 protected:
  void SetUp() override {
    SwitchWorld::SetUp();
    start(0);
    ASSERT_EQ(pl_character_switch(player, 1, 16), 1);
    target = pl_model_buffer_next();
    ASSERT_EQ(target, pl_model_buffer(0));
    current = player->model.get();
    ASSERT_EQ(emu::to_addr(current), pl_model_buffer(1));
  }
  // Type 2's load with this model fails with one report and leaves the player's model and the
  // buffer that the next load uses as they were.
  void expect_refused(const fixture::Bytes& model) {
    switchtest::g_models[2] = model;
    test::BoxRecorder boxes;
    EXPECT_EQ(pl_character_switch(player, 2, 16), 0);
    EXPECT_EQ(boxes.count(), 1u);
    EXPECT_EQ(player->model.get(), current);
    // The failed load does not use up its buffer: the next one still builds there.
    EXPECT_EQ(pl_model_buffer_next(), target);
  }
  uint32_t target = 0;
  Model* current = nullptr;
};

TEST_F(ModelBufferTest, AnOversizedModelFailsBeforeAnythingIsWritten) {
  const fixture::Bytes big = switchtest::parts_model(300);
  {
    const uint32_t chunk = switchtest::place(big);
    ASSERT_GT(model_buffer_size(chunk), kPlModelBufferBytes);
  }
  auto* bytes = emu::to_ptr<uint8_t>(target);
  for (uint32_t i = 0; i < kPlModelBufferBytes; ++i) bytes[i] = uint8_t(i * 7 + 1);
  const std::vector<uint8_t> before(bytes, bytes + 2 * kPlModelBufferBytes);
  expect_refused(big);
  EXPECT_TRUE(std::equal(before.begin(), before.end(), bytes)) << "a buffer byte was written";
}

TEST_F(ModelBufferTest, AClothTooLargeForTheBufferFailsOnceTheModelIsMeasured) {
  // A small model whose one cloth part spans a 41 x 41 grid: about 160 KB of grid, which only
  // the built model's measure shows.
  fixture::ModelChunkSpec spec;
  spec.parts.assign(40, fixture::ModelPartSpec{});
  fixture::ModelPartSpec cloth;
  fixture::ModelStripSpec strip;
  strip.positions = {0, 0, 0, 5, 0, 0, 0, 5, 0, 200, 200, 0};
  strip.morph_targets = 1;
  cloth.strips = {strip};
  cloth.flags = kClothPartRecordFlag;
  spec.parts.push_back(cloth);
  const fixture::Bytes model = fixture::model_chunk(spec);
  {
    const uint32_t chunk = switchtest::place(model);
    ASSERT_LT(model_buffer_size(chunk), kPlModelBufferBytes / 2) << "the model alone fits";
  }
  auto* other = emu::to_ptr<uint8_t>(pl_model_buffer(1));
  const std::vector<uint8_t> before(other, other + kPlModelBufferBytes);
  expect_refused(model);
  EXPECT_TRUE(std::equal(before.begin(), before.end(), other)) << "the current model was written";
}

}  // namespace
