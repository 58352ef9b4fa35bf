#include <gtest/gtest.h>

#include <utility>

#include "base/calc.h"
#include "class/c_model.h"
#include "class/c_model_ops_words.h"
#include "game/flow/progress.h"
#include "game/player/character_records.h"
#include "game/stageobj/room_characters.h"
#include "game/stageobj/stage_objects.h"
#include "stageobj_world.h"

namespace {

using sotest::StageObjWorld;

// A model of n zeroed parts (no strips) and one joint, its root matrix the identity.
Model* parts_model(uint32_t n) {
  auto* m = static_cast<Model*>(emu::console_static_bytes(sizeof(Model), 16));
  *m = Model{};
  m->part_count = uint16_t(n);
  m->parts = emu::to_addr(emu::console_static_bytes(n * sizeof(ModelPart), 16));
  for (uint32_t p = 0; p < n; ++p) *model_part(m, p) = ModelPart{};
  m->root = Mat4{};
  for (int r = 0; r < 4; ++r) (&m->root.row[r].x)[r] = 1.0f;
  return m;
}

bool shown(const Model* m, uint32_t p) { return !(model_part(m, p)->flags & kPartHidden); }

// Kind 30 without the third character's variant 1 shows part 6 or part 18 by game flag 295 and
// part 20 only while the third character's record holds a pending weapon level.
TEST_F(StageObjWorld, KindThirtyShowsItsPartsByFlagAndTheThirdCharactersPendingLevel) {
  struct Case {
    bool flag295;
    uint8_t level;
    bool part6, part18, part20;
  };
  const Case cases[] = {
      {false, 0, false, true, false},
      {true, 0, true, false, false},
      {false, 2, false, true, true},
      {true, 1, true, false, true},
  };
  for (const Case& c : cases) {
    GameObject* o = npc_create(npc_manager(), at(30, 0));
    ASSERT_NE(o, nullptr);
    o->model = parts_model(21);
    // Each part starts the other way round.
    const std::pair<uint32_t, bool> expect[] = {{6, c.part6}, {18, c.part18}, {20, c.part20}};
    for (const auto& [p, on] : expect) model_part(o->model.get(), p)->flags = on ? kPartHidden : 0;
    if (c.flag295)
      game_flag_set(295);
    else
      game_flag_clear(295);
    pl_char_record(2)->weapon_level = c.level;
    pl_char_record(1)->weapon_level = 3;  // the second character's record does not count
    npc_kind_setup(o);
    EXPECT_EQ(shown(o->model.get(), 6), c.part6) << c.flag295 << "/" << int(c.level);
    EXPECT_EQ(shown(o->model.get(), 18), c.part18) << c.flag295 << "/" << int(c.level);
    EXPECT_EQ(shown(o->model.get(), 20), c.part20) << c.flag295 << "/" << int(c.level);
  }
  game_flag_clear(295);
  pl_char_record(1)->weapon_level = 0;
  pl_char_record(2)->weapon_level = 0;
}

// Kind 34 blends parts 16-24 by the texture's alpha, clears their part flags and gives each its
// sort byte; the parts around them are left alone, and a model with fewer parts takes what it has
// and nothing behind its parts.
TEST_F(StageObjWorld, KindThirtyFourBlendsItsLayerPartsWithFallingSortBytes) {
  using model_ops::kAlphaWord;
  using model_ops::kIdWord;
  using model_ops::kPrimAbe;
  using model_ops::kPrimWord;
  const uint32_t sort[] = {112, 96, 80, 64, 48, 32, 24, 16, 8};
  constexpr uint32_t kLaid = 26;
  for (uint32_t parts : {kLaid, 20u}) {
    GameObject* o = npc_create(npc_manager(), at(34, 0));
    ASSERT_NE(o, nullptr);
    Model* m = parts_model(kLaid);
    m->part_count = uint16_t(parts);
    for (uint32_t p = 0; p < kLaid; ++p) {
      model_part(m, p)->flags = kPartHidden | 0x4;
      model_part(m, p)->material_packet[kIdWord] = 200;
    }
    o->model = m;
    npc_kind_setup(o);
    for (uint32_t p = 0; p < kLaid; ++p) {
      const ModelPart* part = model_part(m, p);
      if (p < 16 || p > 24 || p >= parts) {
        EXPECT_EQ(part->flags, kPartHidden | 0x4u) << p;
        EXPECT_EQ(part->material_packet[kIdWord], 200u) << p;
        continue;
      }
      EXPECT_EQ(part->flags, 0u) << p;
      EXPECT_EQ(part->material_packet[kIdWord], sort[p - 16]) << p;
      EXPECT_EQ(part->material_packet[kAlphaWord], 0x44u) << p;
      EXPECT_TRUE(part->material_packet[kPrimWord] & kPrimAbe) << p;
    }
  }
}

// The moving hazard (kind 0x84) faces its kept heading after its motion step; its scene piece
// (number 4) and other kinds keep their root matrix. Where the model stands is kept.
TEST_F(StageObjWorld, HazardFacesItsKeptHeadingExceptItsScenePiece) {
  obj_descriptor_install(5, nullptr);  // the program's own rows of the two kinds
  struct Case {
    uint8_t kind, number;
    bool turned;
  };
  const Case cases[] = {{0x84, 0, true}, {0x84, 3, true}, {0x84, 4, false}, {0x83, 0, false}};
  for (const Case& c : cases) {
    auto* a = static_cast<ActorObject*>(stage_obj_create(StageObjPlacement{5, c.kind, 0}));
    ASSERT_NE(a, nullptr);
    Model* m = parts_model(1);
    m->root.row[3] = Vec4{5.0f, 6.0f, 7.0f, 1.0f};
    a->model = m;
    a->number = c.number;
    a->routine = kRoutineMain;
    a->actor_flag_word = 0x3;
    a->heading = 1024;
    stage_obj_dispatch(a);
    Mat4 expected{};
    for (int r = 0; r < 4; ++r) (&expected.row[r].x)[r] = 1.0f;
    if (c.turned) calc_rot_matrix3_y(expected, 1024);
    for (int r = 0; r < 3; ++r) {
      EXPECT_NEAR(m->root.row[r].x, expected.row[r].x, 1e-6f)
          << int(c.kind) << "/" << int(c.number);
      EXPECT_NEAR(m->root.row[r].z, expected.row[r].z, 1e-6f)
          << int(c.kind) << "/" << int(c.number);
    }
    EXPECT_EQ(m->root.row[3].x, 5.0f);
    EXPECT_EQ(m->root.row[3].z, 7.0f);
  }
}

}  // namespace
