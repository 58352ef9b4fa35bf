// The made area's enemies: one foot soldier on the platform that keeps coming back, the zones it
// finds its way through, and its file; and the armoured giant's place on the platform.
#include "demo_area_enemy.h"

#include "demo_area.h"
#include "demo_area_figure.h"
#include "demo_area_hero.h"
#include "fixtures/enemy_set_builder.h"

namespace demo_area {
namespace {

constexpr uint8_t kSoldierKind = 0x00;
constexpr uint8_t kEnemyClass = 2, kPartClass = 4;
constexpr uint8_t kBladeKind = 0xa0, kBladeSub = 0;  // the part every soldier carries
constexpr uint8_t kStartPoint = 255, kPlainRespawnPoint = 1;
// Event-word bits: the frames the soldier may turn toward its target on, and the blade's strike.
constexpr uint32_t kKeySteer = 0x20000000u, kKeyStrike = 0x80000000u;
constexpr uint32_t kBlowAimFrames = 24;  // a blow turns toward the target until its arm is up

// ---- motions of the soldier's bank 0

// The walk: a 32-frame loop, the root moving kSoldierWalkSpeed a frame, steering on every frame.
fixture::Bytes soldier_walk() {
  return motion(32,
                {pendulum(9, 32, 0.45f), pendulum(12, 32, 0.45f, true), pendulum(5, 32, 0.3f, true),
                 pendulum(7, 32, 0.3f)},
                std::vector<uint32_t>(32, kKeySteer), kSoldierWalkSpeed);
}

// A blow: kSoldierBlowFrames frames, the right arm raised by frame 20 and brought down by 34;
// it turns toward its target while the arm rises, and the frames of the stroke carry the attack
// window the blade strikes in. Each blow steps in kSoldierBlowStep a frame, so that a soldier
// whose far choice is a combo still closes on its target.
fixture::Bytes soldier_blow() {
  std::vector<uint32_t> events(kSoldierBlowFrames, 0);
  for (uint32_t f = 0; f < kBlowAimFrames; ++f) events[f] = kKeySteer;
  for (uint32_t f = kSoldierStrikeFirst; f <= kSoldierStrikeLast; ++f) events[f] = kKeyStrike;
  return motion(
      uint16_t(kSoldierBlowFrames),
      {{5, {{{{0, 0.0f}, {20, -2.4f}, {34, 0.9f}, {uint16_t(kSoldierBlowFrames), 0.0f}}, {}, {}}}},
       {2, {{{}, {{0, 0.0f}, {20, -0.4f}, {34, 0.4f}, {uint16_t(kSoldierBlowFrames), 0.0f}}, {}}}}},
      events, kSoldierBlowStep);
}

// A flinch: 24 frames, the chest thrown back and recovering.
fixture::Bytes soldier_flinch() {
  return motion(24, {{1, {{{{0, 0.0f}, {4, -0.5f}, {24, 0.0f}}, {}, {}}}}});
}

// A fall: kSoldierFallFrames frames, the figure tipping over backwards about its hips by frame
// 30 and lying still after.
fixture::Bytes soldier_fall() {
  return motion(uint16_t(kSoldierFallFrames), {{0, {{{{0, 0.0f}, {30, -1.5f}}, {}, {}}}}});
}

// A get-up or any short reaction: 30 frames of the idle.
fixture::Bytes soldier_short() {
  return motion(30, {{2, {{{{0, 0.0f}, {15, 0.1f}, {30, 0.0f}}, {}, {}}}}});
}

fixture::Bytes soldier_motions() {
  std::vector<std::pair<uint32_t, fixture::Bytes>> own;
  for (uint32_t m = 32; m <= 35; ++m) own.push_back({m, soldier_walk()});
  for (uint32_t m = 0x50; m <= 0x5f; ++m) own.push_back({m, soldier_blow()});
  for (uint32_t m = 0x80; m <= 0x83; ++m) own.push_back({m, soldier_flinch()});
  for (uint32_t m : {0x88u, 0xb8u, 0xb9u}) own.push_back({m, soldier_fall()});
  for (uint32_t m : {0x8au, 0x8bu, 0x8du, 0xadu, 0xaeu, 0xafu, 0xc0u, 0xc1u, 0xcdu})
    own.push_back({m, soldier_short()});
  return bank(kSoldierMotions, own);
}

// ---- figure

// Recipe: the hero's skeleton in a heavier build: a broad trunk and head block, thick limbs,
// the trunk and head on texture 0 (rust red), the limbs on texture 1 (iron grey).
fixture::Bytes soldier_model() {
  fixture::ModelChunkSpec spec;
  spec.joints = skeleton(kHeroJoints);
  std::vector<fixture::ModelStripSpec> pieces = {block(0, {0, 0, 0}, {18, 10, 11}),
                                                 limb(1, 3, 16),
                                                 block(4, {0, 6, 0}, {10, 10, 10}),
                                                 limb(5, 6, 6),
                                                 limb(6, 17, 5),
                                                 limb(7, 8, 6),
                                                 limb(8, 22, 5),
                                                 limb(9, 10, 7),
                                                 limb(10, 11, 6),
                                                 limb(12, 13, 7),
                                                 limb(13, 14, 6),
                                                 block(11, {0, 2, 4}, {6, 3, 10}),
                                                 block(14, {0, 2, 4}, {6, 3, 10})};
  spec.parts.clear();
  for (size_t i = 0; i < pieces.size(); ++i) {
    fixture::ModelPartSpec part;
    pieces[i].texture = i < 3 ? 0 : 1;
    part.strips = {pieces[i]};
    spec.parts.push_back(part);
  }
  return fixture::model_chunk(spec);
}

fixture::Bytes soldier_textures() {
  fixture::TexSetSpec set;
  set.textures = {{6, 6, kPsmct32, 0, 0}, {6, 6, kPsmct32, 0, 0}};
  set.images = {bordered(90, 35, 25), bordered(60, 62, 66)};
  return fixture::texture_set(set);
}

}  // namespace

// Recipe of the enemy set (chunk types 38, 45 and 46: one per difficulty, the same set in each):
// sub-group 0 only. Its entries: a soldier (kind 0) with defeat id kSoldierDefeatId in group 0
// of event 1 (after the opening event), and the armoured giant (kind 0x17, kGiantSpawnMode) in
// group 1 of the same event; its one respawn entry lets one soldier of group 0 live at a time, with
// no budget limit (255) and a live cap of two enemies (the giant and one soldier). Event 0's point
// group: the start point on the platform behind the front face's right half, facing the near
// wall (yaw 0), then a respawn point beside it that needs neither test, then the giant's start
// point.
fixture::Bytes enemy_set() {
  // The area's event number when its file loads (0) and once its opening event has ended (1),
  // which is when the player meets the soldier: the points are taken at the load, the entries
  // when the event's end places the set.
  constexpr uint8_t kAtLoad = 0, kAfterOpening = 1;
  fixture::SetSpec set;
  set.budget = 255;
  set.live_cap = 2;
  set.entries = {
      {.id = kSoldierDefeatId, .kind = kSoldierKind, .event = kAfterOpening},
      {.kind = kGiantKind, .spawn_mode = kGiantSpawnMode, .group = 1, .event = kAfterOpening}};
  set.respawns = {{.id = 1, .kind = kSoldierKind, .event = kAfterOpening}};
  set.groups = {{.event = kAtLoad,
                 .points = {{.x = int32_t(kSoldierStartX),
                             .y = int32_t(kPlatformY),
                             .z = int32_t(kSoldierStartZ),
                             .yaw = 0,
                             .group = 0,
                             .use = kStartPoint},
                            {.x = int32_t(kSoldierStartX) - 300,
                             .y = int32_t(kPlatformY),
                             .z = int32_t(kSoldierStartZ),
                             .yaw = 0,
                             .group = 0,
                             .use = kPlainRespawnPoint},
                            {.x = int32_t(kGiantStartX),
                             .y = int32_t(kPlatformY),
                             .z = int32_t(kGiantStartZ),
                             .yaw = 0,
                             .group = 1,
                             .use = kStartPoint}}}};
  return fixture::enemy_set_chunk({set});
}

// Recipe of the navigation block (chunk type 36): zone 0 the platform, zone 1 the ramp, zone 2
// the floor, in that order (the ramp's box lies inside the floor's, so it comes first). The
// platform's way-points lead from the start point to the ramp's top, the ramp's down it, the
// floor's from the ramp's foot to the floor in front of the front face's right half; each link
// joins the last way-point of one zone to the first of the next, and back.
fixture::Bytes navigation() {
  const float top = kPlatformY, floor = kFloorY;
  const float mid = (kRampX0 + kRampX1) / 2;
  fixture::NavZoneSpec platform{{kRoomX0, top - 40, kRoomZ0},
                                {kRoomX1, top + 260, kPlatformZ1},
                                {{kSoldierStartX, top, kSoldierStartZ},
                                 {kSoldierStartX - 400, top, kSoldierStartZ + 250},
                                 {mid, top, kPlatformZ1 - 250},
                                 {mid, top, kPlatformZ1 - 40}},
                                {{1, 3, 0}}};
  fixture::NavZoneSpec ramp{{kRampX0, floor - 30, kPlatformZ1},
                            {kRampX1, top + 60, kRampZ1},
                            {{mid, top, kPlatformZ1 + 50},
                             {mid, (top + floor) / 2, (kPlatformZ1 + kRampZ1) / 2},
                             {mid, floor, kRampZ1 - 50}},
                            {{0, 0, 3}, {2, 2, 0}}};
  fixture::NavZoneSpec ground{{kRoomX0, floor - 30, kPlatformZ1},
                              {kRoomX1, floor + 120, kRoomZ1},
                              {{mid, floor, kRampZ1 + 100},
                               {kSoldierStartX - 200, floor, kRampZ1 - 100},
                               {kSoldierStartX, floor, kPlatformZ1 + 300}},
                              {{1, 0, 2}}};
  return fixture::nav_block({platform, ramp, ground});
}

// Recipe of the soldier's file (Enemy\em00.ldt), every chunk of the soldier under id (class 2,
// kind 0, variant 0): type 128 its two textures, 132 its figure, 133 its bank 0; and the blade
// part it carries under id (class 4, kind 0xa0, sub 0): the weapon's texture and blade model.
fixture::Bytes soldier_ldt() {
  const uint32_t id = chunk_id(kEnemyClass, kSoldierKind, 0);
  const uint32_t blade = chunk_id(kPartClass, kBladeKind, kBladeSub);
  return fixture::link_container({
      {.type = 128, .id = id, .bytes = soldier_textures()},
      {.type = 132, .id = id, .bytes = soldier_model()},
      {.type = 133, .id = id, .bytes = soldier_motions()},
      {.type = 128, .id = blade, .bytes = weapon_texture()},
      {.type = 132, .id = blade, .bytes = weapon_model()},
  });
}

}  // namespace demo_area
