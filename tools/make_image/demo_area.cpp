#include "demo_area.h"

#include <cstring>

#include "demo_area_bounds.h"
#include "demo_area_em17.h"
#include "demo_area_enemy.h"
#include "demo_area_fx.h"
#include "demo_area_hero.h"
#include "demo_area_kit.h"
#include "demo_area_stage.h"
#include "demo_event.h"
#include "demo_pause.h"
#include "demo_sound.h"
#include "fixtures/effect_set_builder.h"

namespace demo_area {
namespace {

constexpr uint32_t kStageTextureId = 13;
constexpr uint8_t kWeaponClass = 4, kWeaponLevel = 2;

uint32_t bits(float f) {
  uint32_t v;
  std::memcpy(&v, &f, 4);
  return v;
}

// The area's post-effects, in the current format (version 133): BASE in slot 0 and one LIGHT
// GLARE in slot 1 (pass 13, priority 1), white at half alpha, a fan of 16 rim points of size 100
// and a 16-pixel test box; a plain two-point curve. Its light (ours) floats 220 units above the
// floor, 440 ahead of the player's entry point and a little to its right, where the camera
// that follows the new game's start looks down on it: in the upper half of the picture.
fixture::Bytes effect_set() {
  const fixture::EffectModuleSpec base{.kind = 1, .pass = 1, .flags = 0x6c0};
  const fixture::EffectModuleSpec glare{.kind = 13,
                                        .pass = 13,
                                        .priority = 1,
                                        .words = {{16, bits(5880.0f)},
                                                  {20, bits(1100.0f)},
                                                  {24, bits(7200.0f)},
                                                  {28, bits(1.0f)},
                                                  {32, 0x80ffffff},
                                                  {40, bits(100.0f)},
                                                  {52, 0x8000},
                                                  {68, 0xff00},
                                                  {84, 2},
                                                  {92, 16},
                                                  {96, 16},
                                                  {104, bits(0.3f)},
                                                  {108, bits(0.1f)},
                                                  {112, bits(0.2f)},
                                                  {116, bits(1.0f)}}};
  return fixture::effect_set(133, fixture::effect_modules({base, glare}));
}

}  // namespace

// Recipe of area 0x209's data file (Area\area209.ldt), a LINK container whose chunks go, in this
// order, to their owners:
// - type 128, id 13: the stage's texture set (VRAM area 1, where the stage model looks first);
// - type 24: the stage model, built into stage slot 0 against that set;
// - type 26: the light set; type 27: the collision data; type 25: the camera data;
// - type 36: the navigation zones; types 45, 38 and 46: the enemy set (one per difficulty);
// - type 43: the effect set (BASE and one LIGHT GLARE module);
// - type 47: the area's sound settings, whose distance curves the footsteps follow;
// - type 159: the footstep bank (a dynamic bank, dropped at the next area's reset);
// - type 128, id 14, and types 30 and 40: the pause menu's frame and the area's texts
//   (demo_pause.h);
// - types 128 and 132 under id (5, 0, 0): the hit shell's texture and model (demo_area_kit.h);
// - types 128 and 132 under id (6, 0x14, 0): the road's static prop's (demo_area_kit.h);
// - types 128 and 132 under id (5, 0x2a, 0): the hero's hand prop's (demo_area_kit.h).
fixture::Bytes area_ldt() {
  std::vector<fixture::Chunk> chunks = {
      {.type = 128, .id = kStageTextureId, .bytes = stage_textures()},
      {.type = 24, .id = 0, .bytes = stage_model()},
      {.type = 26, .id = 0, .bytes = light_set()},
      {.type = 27, .id = 0, .bytes = collision_data()},
      {.type = 25, .id = 0, .bytes = camera_data()},
      {.type = 36, .id = 0, .bytes = navigation()},
      {.type = 45, .id = 0, .bytes = enemy_set()},
      {.type = 38, .id = 0, .bytes = enemy_set()},
      {.type = 46, .id = 0, .bytes = enemy_set()},
      {.type = 43, .id = 0, .bytes = effect_set()},
      demo_image::sound_settings_chunk(),
      demo_image::footstep_sound_chunk(),
      demo_image::pause_frame_chunk(),
      demo_image::area_main_bank_chunk(),
      demo_image::area_secondary_bank_chunk(),
  };
  for (fixture::Chunk& c : hit_shell_chunks()) chunks.push_back(std::move(c));
  for (fixture::Chunk& c : road_prop_chunks()) chunks.push_back(std::move(c));
  for (fixture::Chunk& c : hand_prop_chunks()) chunks.push_back(std::move(c));
  return fixture::link_container(chunks);
}

// Recipe of the hero's file for character type 0, variant 0 (Pld\pl0000.ldt), loaded into the
// player's load area (asset key 2, VRAM area 8), every chunk under id (class 0, type 0,
// variant 0), which is also the key the model load looks its texture up by:
// - type 128: the hero's two textures;
// - type 132: the figure's model; type 133: motion bank 0;
// - the textures and models of the hero's accessories, under their own ids (demo_area_kit.h).
fixture::Bytes hero_ldt() {
  const uint32_t id = chunk_id(0, 0, 0);
  std::vector<fixture::Chunk> chunks = {
      {.type = 128, .id = id, .bytes = hero_textures()},
      {.type = 132, .id = id, .bytes = hero_model()},
      {.type = 133, .id = id, .bytes = hero_motions()},
  };
  for (fixture::Chunk& c : hero_kit_chunks()) chunks.push_back(std::move(c));
  return fixture::link_container(chunks);
}

// Recipe of a weapon's file at level 2 (Weapon\wp0d02.ldt and its two neighbours), loaded into
// the kinds' load area (asset key 3, VRAM area 9) whenever the hero takes the weapon up:
// - type 128, id (0x0b, 7, 0): the player's effect look's texture (demo_area_fx.h), in VRAM
//   area 9, where the effect data of bank 7 looks its texture up; before the effect data, which
//   looks it up as it registers;
// - type 130, bank 7, entry 0: the player's effect look, which the struck bursts and the
//   weapons' effects of the hero draw from;
// - under id (class 4, kind, level 2): type 128 its texture; type 132 its model; type 133 its
//   motion bank.
fixture::Bytes weapon_ldt(uint8_t kind) {
  const uint32_t id = chunk_id(kWeaponClass, kind, kWeaponLevel);
  return fixture::link_container({
      {.type = 128, .id = chunk_id(kFxTextureKind, kFxBank, kFxEntry), .bytes = fx_textures()},
      {.type = 130, .id = chunk_id(0, kFxBank, kFxEntry), .bytes = fx_data()},
      {.type = 128, .id = id, .bytes = weapon_texture()},
      {.type = 132, .id = id, .bytes = weapon_model()},
      {.type = 133, .id = id, .bytes = weapon_motions()},
  });
}

std::vector<demo_image::File> files() {
  return {
      {"Area/area209.ldt", area_ldt()},
      {"Pld/pl0000.ldt", hero_ldt()},
      // The hero's costume file, loaded after its model: no costume chunk, so the hero keeps the
      // textures of its own file.
      {"Pld/kt0000.ldt", fixture::link_container({})},
      // The area's event file, which its script requests: the opening event (demo_event.h).
      {"Event/event209.lev", event_lev()},
      {"Weapon/wp0d02.ldt", weapon_ldt(13)},
      {"Weapon/wp0e02.ldt", weapon_ldt(14)},
      {"Weapon/wp0f02.ldt", weapon_ldt(15)},
      {"Enemy/em00.ldt", soldier_ldt()},
      {"Enemy/em17.ldt", em17_ldt()},
  };
}

}  // namespace demo_area
