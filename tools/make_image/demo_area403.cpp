#include "demo_area403.h"

#include <array>
#include <cstring>

#include "demo_area.h"
#include "demo_area_bounds.h"
#include "demo_area_figure.h"
#include "demo_area_geometry.h"
#include "demo_area_kit.h"
#include "demo_area_stage.h"
#include "demo_pause.h"
#include "demo_sound.h"
#include "fixtures/camera_data_builder.h"
#include "fixtures/enemy_set_builder.h"
#include "fixtures/sb_list_builder.h"

namespace demo_area403 {
namespace {

using demo_area::accessory;
using demo_area::box;
using demo_area::chunk_id;
using demo_area::kJointType;
using demo_area::kNoParent;

constexpr uint32_t kStageTextureId = 13;
// The area's collision cells are 2048 units wide.
constexpr uint8_t kGridExponent = 11;
constexpr uint8_t kStageObject = 5, kStaticObject = 6;

std::vector<demo_area::Quad> quads() {
  return demo_area::flat_room(kRoomX0, kRoomX1, kRoomZ0, kRoomZ1, kFloorY);
}

// Recipe (ours): camera data (type 25) of one set with one path entry (zone value 1) across the
// room along -z, one section every 400 units; a section's eye stands 800 above the floor and 300
// behind its middle (+z, held 40 inside the near wall) and looks at the floor 400 ahead; eye and
// target follow the player's step aside from the path's middle wholly, as area 0x209's do.
fixture::Bytes camera_data() {
  constexpr uint8_t kEyeMixByA = 2, kTargetMixByB = 3, kLerp = 0;
  constexpr float kStep = 400, kEyeUp = 800, kEyeBack = 300, kLookAhead = 400, kWallGap = 40;
  const float mid = (kRoomX0 + kRoomX1) / 2;
  fixture::CamEntrySpec e;
  e.kind = 0;
  e.zone_value = 1;
  e.margin = 2000.0f;
  e.modes = {kEyeMixByA, kTargetMixByB, kLerp, kLerp};
  for (float z = kRoomZ1; z >= kRoomZ0 - 1; z -= kStep) {
    fixture::CamSectionSpec s;
    s.a = {kRoomX0, kFloorY, z, 0.9f};
    s.b = {kRoomX1, kFloorY, z, 1.0f};
    s.eye = {mid, kFloorY + kEyeUp, std::min(z + kEyeBack, kRoomZ1 - kWallGap)};
    s.target = {mid, kFloorY, z - kLookAhead};
    s.focal = 300.0f;
    e.sections.push_back(s);
  }
  fixture::CamSetSpec set;
  set.entries.push_back(e);
  return fixture::camera_data_chunk({set});
}

// Recipe: the enemy set (types 38, 45, 46): the area's script expects no enemy, so the set has
// no entry, no respawn and no point; the navigation block (type 36) one zone over the floor.
fixture::Bytes enemy_set() { return fixture::enemy_set_chunk({fixture::SetSpec{}}); }
fixture::Bytes navigation() {
  const float mid_x = (kRoomX0 + kRoomX1) / 2, mid_z = (kRoomZ0 + kRoomZ1) / 2;
  return fixture::nav_block({{{kRoomX0, kFloorY - 30, kRoomZ0},
                              {kRoomX1, kFloorY + 120, kRoomZ1},
                              {{mid_x, kFloorY, mid_z}},
                              {}}});
}

// Recipe of the trigger conditions (type 29): 44-byte records, entry 0 unused, one entry for each
// condition index the script's triggers name (1-18). The exits lead to areas the folder does not
// hold (0x402, 0x404) and the events, questions and messages have no made texts or blocks, so
// their regions lie along the walls and are switched off (enabled 0); entry 7, the script's save
// point, is the square of 240 round the save point, on, of kind 5: it holds when the player,
// inside, free and facing the post, presses the act button.
struct Condition {
  uint8_t enabled, kind;
  std::array<float, 4> rect;  // x0, z0, x1, z1
};
fixture::Bytes conditions() {
  constexpr float kSaveX = 7655, kSaveZ = 7914, kSaveHalf = 120;
  std::array<Condition, 19> c{};
  for (size_t i = 1; i < c.size(); ++i) {
    const float x = kRoomX0 + 100.0f * float(i);
    c[i] = {0, 1, {x, kRoomZ0 + 20, x + 80, kRoomZ0 + 100}};
  }
  c[7] = {1, 5, {kSaveX - kSaveHalf, kSaveZ - kSaveHalf, kSaveX + kSaveHalf, kSaveZ + kSaveHalf}};
  fixture::Bytes out;
  auto f32 = [&](float v) {
    uint8_t b[4];
    std::memcpy(b, &v, 4);
    out.insert(out.end(), b, b + 4);
  };
  for (const Condition& k : c) {
    out.insert(out.end(), {k.enabled, k.kind, 0, 0, 0, 0, 0, 0});
    f32(kFloorY);
    // Corners round the region so that its inside lies on the non-negative side of each edge.
    const auto [x0, z0, x1, z1] = k.rect;
    for (auto [x, z] : {std::pair{x0, z0}, std::pair{x1, z0}, std::pair{x1, z1}, std::pair{x0, z1}})
      f32(x), f32(z);
  }
  return out;
}

// Recipe (ours) of the placed objects' textures and models, under (class, kind, 0):
// - the chest (5, 0x14): a brown body on joint 0 and its lid on joint 1, hinged at the body's
//   back top edge, which the chest turns about x to open;
// - the lidded container (5, 0x5f): a small grey box and its lid on joint 1;
// - the save point (5, 0x56): a pale stone post of 60 x 150 x 60;
// - the other kinds the script places (5: 0x55, 0x7f, 0x4d, 0x4e, 0xe7; 6: 0x0c): plain blocks,
//   each a colour of its own, so each stands where the script puts it.
std::vector<fixture::Chunk> object_chunks() {
  std::vector<fixture::Chunk> out;
  auto add = [&](std::vector<fixture::Chunk> more) {
    for (fixture::Chunk& c : more) out.push_back(std::move(c));
  };
  const float w = kChestWidth / 2, d = kChestDepth / 2;
  add(accessory(chunk_id(kStageObject, 0x14, 0),
                {{kNoParent, kJointType, 0, 0, 0}, {0, kJointType, 0, kChestHeight, -d}},
                {{box(0, {-w, 0, -d}, {w, kChestHeight, d})},
                 {box(1, {-w, kChestHeight, -d}, {w, kChestHeight + 12, d})}},
                110, 70, 30));
  add(accessory(chunk_id(kStageObject, 0x5f, 0),
                {{kNoParent, kJointType, 0, 0, 0}, {0, kJointType, 0, 30, -20}},
                {{box(0, {-25, 0, -20}, {25, 30, 20})}, {box(1, {-25, 30, -20}, {25, 36, 20})}}, 90,
                90, 95));
  add(accessory(chunk_id(kStageObject, 0x56, 0), {{kNoParent, kJointType, 0, 0, 0}},
                {{box(0, {-30, 0, -30}, {30, 150, 30})}}, 180, 180, 200));
  struct Block {
    uint8_t cls, kind, r, g, b;
  };
  for (const Block& k :
       {Block{kStageObject, 0x55, 60, 90, 60}, Block{kStageObject, 0x7f, 90, 60, 60},
        Block{kStageObject, 0x4d, 60, 60, 90}, Block{kStageObject, 0x4e, 90, 90, 60},
        Block{kStageObject, 0xe7, 60, 90, 90}, Block{kStaticObject, 0x0c, 90, 60, 90}})
    add(accessory(chunk_id(k.cls, k.kind, 0), {{kNoParent, kJointType, 0, 0, 0}},
                  {{box(0, {-40, 0, -40}, {40, 80, 40})}}, k.r, k.g, k.b));
  return out;
}

// Recipe (ours) of a save screen's slot picture (Etc\svld_rNN.img): a packed block (LZSS) of a
// texture set of one 64 x 64 32-bit picture, a bordered square of its own colour.
fixture::Bytes slot_picture(uint8_t r, uint8_t g, uint8_t b) {
  constexpr uint8_t kPsmct32 = 0x00;
  fixture::TexSetSpec set;
  set.textures = {{6, 6, kPsmct32, 0, 0}};
  set.images = {demo_area::bordered(r, g, b)};
  return fixture::packed_block(fixture::texture_set(set));
}

}  // namespace

// Recipe of area 0x403's data file (Area\area403.ldt), a LINK container, in this order:
// - type 128, id 13: the stage's texture set (area 0x209's stone and brick);
// - type 24: the stage model of the level room; type 26: its light set (one zone over the room);
// - type 27: the room's collision data; type 25: its camera data;
// - type 36: the navigation block; types 45, 38 and 46: the (empty) enemy set;
// - type 29: the trigger conditions;
// - the sound settings and footstep bank, the pause menu's frame and the area's two text banks
//   (area 0x209's);
// - the placed objects' textures and models.
fixture::Bytes area_ldt() {
  std::vector<fixture::Chunk> chunks = {
      {.type = 128, .id = kStageTextureId, .bytes = demo_area::stage_textures()},
      {.type = 24, .id = 0, .bytes = demo_area::stage_model_of(quads(), kGridExponent)},
      {.type = 26,
       .id = 0,
       .bytes = demo_area::light_set_at((kRoomX0 + kRoomX1) / 2, kFloorY, (kRoomZ0 + kRoomZ1) / 2)},
      {.type = 27, .id = 0, .bytes = demo_area::collision_data_of(quads(), kGridExponent)},
      {.type = 25, .id = 0, .bytes = camera_data()},
      {.type = 36, .id = 0, .bytes = navigation()},
      {.type = 45, .id = 0, .bytes = enemy_set()},
      {.type = 38, .id = 0, .bytes = enemy_set()},
      {.type = 46, .id = 0, .bytes = enemy_set()},
      {.type = 29, .id = 0, .bytes = conditions()},
      demo_image::sound_settings_chunk(),
      demo_image::footstep_sound_chunk(),
      demo_image::pause_frame_chunk(),
      demo_image::area_main_bank_chunk(),
      demo_image::area_secondary_bank_chunk(),
  };
  for (fixture::Chunk& c : object_chunks()) chunks.push_back(std::move(c));
  return fixture::link_container(chunks);
}

std::vector<demo_image::File> files() {
  return {
      {"Area/area403.ldt", area_ldt()},
      // The area's event file (its script asks for it by number): no block of its own yet, as no
      // trigger of the made area starts an event.
      {"Event/event403.lev", fixture::link_container({})},
      // The files of the events' second actor and its weapon, which the area's event set-up
      // asks for while its events are still to be seen: no chunk, as no event plays.
      {"Sb/sb02.ldt", fixture::link_container({})},
      {"Weapon/wp2000.ldt", fixture::link_container({})},
      // The companions' placement list, which a load of a stage-4 area reads: no area has any.
      {"Area/areaset.dat", fixture::sb_placement_file({})},
      // The save screens' slot pictures its save point shows: 0, while the cursor is on an empty
      // slot, and 7, area 0x403's own.
      {"Etc/svld_r00.img", slot_picture(60, 60, 80)},
      {"Etc/svld_r07.img", slot_picture(80, 100, 60)},
  };
}

}  // namespace demo_area403
