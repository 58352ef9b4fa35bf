// What the program's own start-up leaves for the game: micro-program symbols that every model
// chain names, a descriptor row for every kind of the object classes, objects of the part and
// stage-object classes that can be made, and the bindings of the joint aiming, the physics scene
// and the sequence registry. Nothing here installs a table.
#include <gtest/gtest.h>

#include <initializer_list>

#include "class/c_asset.h"
#include "class/c_model.h"
#include "class/c_physics_scene.h"
#include "class/c_sequence.h"
#include "emu/memory/console_memory.h"
#include "emu/vif/vif1.h"
#include "game/flow/state_words.h"
#include "game/loader/loader.h"
#include "game/menu/game_settings.h"
#include "game/menu/save_load.h"
#include "game/object/game_object.h"
#include "game/object/obj_look_at.h"
#include "game/object/object_descriptor.h"
#include "game/object/object_manager.h"
#include "game/part/part.h"
#include "game/player/character_records.h"
#include "game/record/game_record.h"
#include "game/resource/c_resource.h"
#include "game/stage/area_state.h"
#include "game/stageobj/stage_objects.h"
#include "game/state/game_state.h"
#include "program_startup.h"

namespace {

constexpr uint32_t kCallTag = 0x50000000;
// The model chunk of Etc\init.ldt: chunk id 3, resident (asset key 1).
constexpr uint8_t kInitModelKeys[4] = {3, 0, 0, 1};

class StartupTables : public testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(test::program_startup().started); }

  // The resident start-up data, loaded again as the system initialisation loads it (the game's
  // initialisation has emptied the asset sets since); the model chunk's address.
  static uint32_t init_model() {
    res_load_resident();
    return asset_find_data(kInitModelKeys[0], kInitModelKeys[1], kInitModelKeys[2],
                           kInitModelKeys[3]);
  }
  // The game's own passes until it stands in its first area: the area load makes the work heap
  // that objects are made on.
  static bool run_to_first_area() {
    for (int pass = 0; pass < 400 && game_record().state != kGameStateInArea; ++pass) {
      game_state_pass();
      for (int i = 0; i < 64 && (loader_busy() || loader_prefetch_busy()); ++i) loader_service();
    }
    return game_record().state == kGameStateInArea;
  }
  // A stage object (the pick-up) with the start-up data's model as its asset set.
  static GameObject* stage_object() {
    constexpr uint8_t kStageKind = 0x58;
    const uint32_t chunk = init_model();
    if (chunk == 0) return nullptr;
    const StageObjArea area = stage_obj_area(5, kStageKind);
    asset_register(chunk, 132, 5, kStageKind, 0, 0, uint8_t(area.asset_key));
    return stage_obj_create(StageObjPlacement{5, kStageKind, 0});
  }
};

TEST_F(StartupTables, ModelsAndTheirPartChainsNameMicroPrograms) {
  const uint32_t table = model_program_table();
  ASSERT_NE(table, 0u);
  for (uint32_t v = 0; v < kModelVariantCount; ++v) {
    const uint32_t symbol = emu::to_ptr<uint32_t>(table)[v];
    ASSERT_NE(symbol, 0u) << "variant " << v;
    EXPECT_EQ(emu::to_ptr<uint32_t>(symbol)[0], kCallTag) << "variant " << v;
  }

  const uint32_t chunk = init_model();
  ASSERT_NE(chunk, 0u);
  Model* model = emu::console_static<Model>(1);
  const uint32_t buffer = emu::to_addr(emu::console_static_bytes(model_buffer_size(chunk), 16));
  ASSERT_NE(model, nullptr);
  ASSERT_NE(buffer, 0u);
  model_init(model, chunk, nullptr, buffer, 0);
  ASSERT_GT(model->part_count, 0u);
  ModelPart* part = model_part(model, 0);
  for (uint32_t b = 0; b < 2; ++b) {
    model_part_apply_variant(model, part, b);
    const uint32_t* slot = emu::to_ptr<uint32_t>(part->chain[b].program_slot);
    const uint32_t* symbol =
        emu::to_ptr<uint32_t>(EmuMicroProgramSymbol(kModelVariantProgram[part->variant]));
    ASSERT_NE(symbol, nullptr);
    EXPECT_EQ(slot[0], kCallTag) << "buffer " << b;
    EXPECT_EQ(slot[1], symbol[1]) << "buffer " << b;
    EXPECT_NE(slot[1], 0u) << "buffer " << b;
  }
}

struct KindRange {
  uint8_t first, last;
};

// Every kind the classes' tables name has a row of its own class, with the class's work size.
TEST_F(StartupTables, EveryKindOfTheClassTablesHasADescriptorRow) {
  struct Case {
    uint8_t cls;
    std::initializer_list<KindRange> kinds;
  };
  const Case cases[] = {
      {1, {{0x00, 0x08}}},
      {2, {{0x00, 0x32}}},
      {3, {{0x00, 0x08}, {0x0a, 0x15}, {0x17, 0x17}, {0x1a, 0x24}}},
      // The player-side parts, and the other kinds with code of their own (enemies' and room
      // characters' parts), whose rows are in the shared table.
      {4,
       {{0x00, 0x40},
        {0x70, 0x7e},
        {0x80, 0x83},
        {0x90, 0x90},
        {0xb8, 0xba},
        {0xc6, 0xc6},
        {0xf2, 0xf8},
        {0xff, 0xff}}},
      // The hit shell's own kind, kinds with their own routine sets, shared sets, static props,
      // the enemy code's and the challenge scripts' kinds.
      {5,
       {{0x00, 0x00},
        {0x14, 0x18},
        {0x2c, 0x2c},
        {0x44, 0x48},
        {0x58, 0x58},
        {0x88, 0x90},
        {0xa3, 0xae},
        {0xb0, 0xb6},
        {0xd7, 0xd7},
        {0xed, 0xed},
        {0xef, 0xf0},
        {0xf3, 0xf3}}},
      {6,
       {{0x00, 0x0d},
        {0x1b, 0x1b},
        {0x22, 0x22},
        {0x2e, 0x2e},
        {0x3f, 0x3f},
        {0x53, 0x5c},
        {0x6a, 0x87},
        {0xa6, 0xa6},
        {0xb9, 0xb9},
        {0xfd, 0xfd}}},
      {7, {{0x00, 0x02}}},
  };
  for (const Case& c : cases) {
    for (const KindRange& r : c.kinds) {
      for (uint32_t k = r.first; k <= r.last; ++k) {
        const ObjectDescriptor* d = obj_descriptor_find(c.cls, uint8_t(k));
        ASSERT_NE(d, nullptr) << "class " << int(c.cls) << " kind 0x" << std::hex << k;
        EXPECT_EQ(d->cls, c.cls);
        EXPECT_EQ(d->kind, k);
        EXPECT_EQ(d->work_size, obj_work_size(c.cls)) << "class " << int(c.cls) << " kind " << k;
      }
    }
  }
  // Rows the class tables fix by number.
  EXPECT_EQ(obj_descriptor_find(4, 0x08)->hit_volumes, 8);
  EXPECT_EQ(obj_descriptor_find(4, 0x90)->hit_volumes, 10);
  EXPECT_GE(obj_descriptor_find(4, 0x90)->extra_size, 7216u);
  EXPECT_EQ(obj_descriptor_find(4, 0xc6)->hit_volumes, 16);
  EXPECT_EQ(obj_descriptor_find(4, 0xf7)->motion_kind, 1);
}

TEST_F(StartupTables, PartsAndStageObjectsAreMade) {
  ASSERT_TRUE(run_to_first_area());
  constexpr uint8_t kPartKind = 0x05;  // a player-side part without code of its own
  PartObject* part = part_create(&game_player(), kPartKind, 0, 1, 0, 0, 0);
  ASSERT_NE(part, nullptr);
  EXPECT_EQ(part->class_id, 4);
  EXPECT_EQ(part->owner.get(), &game_player());

  GameObject* stage = stage_object();
  ASSERT_NE(stage, nullptr);
  EXPECT_EQ(stage->class_id, 5);
  EXPECT_NE(stage->model.get(), nullptr);
}

TEST_F(StartupTables, TheObjectStepAimsJoints) {
  ASSERT_TRUE(run_to_first_area());
  GameObject* o = stage_object();
  ASSERT_NE(o, nullptr);
  ASSERT_NE(o->model.get(), nullptr);
  obj_look_at_set(o, 0, 0, Vec4{1000.0f, 0.0f, 0.0f, 1.0f});
  ASSERT_EQ(o->look_at.first_frame, 1);
  obj_snapshot();
  obj_update_all();
  // The step's update has taken the aim's first frame.
  EXPECT_EQ(o->look_at.first_frame, 0);
}

TEST_F(StartupTables, ThePhysicsSceneSeesTheGame) {
  EXPECT_EQ(scene_area_code(), g_AreaState.area);
  EXPECT_NE(scene_area_code(), 0);
}

TEST_F(StartupTables, ResidentSequencesAreKept) {
  ASSERT_TRUE(run_to_first_area());
  uint8_t* data = static_cast<uint8_t*>(emu::console_static_bytes(16, 16));
  ASSERT_NE(data, nullptr);
  data[0] = 'S', data[1] = 'S', data[2] = 'Q';
  // A non-zero first key byte: resident data, whose node comes from the game heap.
  seqreg_add_sequence(emu::to_addr(data), 1, 2, 3);
  EXPECT_EQ(seqreg_find_ssq(1, 2, 3), emu::to_addr(data));
}

TEST_F(StartupTables, ALoadedGameStartsAsItsRecordsCharacter) {
  constexpr int32_t kType = 1;
  constexpr uint8_t kVariant = 2;
  CharacterRecord* r = pl_char_record(kType);
  ASSERT_NE(r, nullptr);
  r->variant = kVariant;
  g_SaveLoad.loaded.character = kType;
  g_Settings.start_kind = 1;
  game_main_start();
  game_state_pass();
  EXPECT_EQ(game_player().kind, kType);
  EXPECT_EQ(game_player().sub, kVariant);
}

}  // namespace
