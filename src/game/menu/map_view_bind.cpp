// Binding a map-data chunk to the menu (its counts, the model descriptors, the pieces in the
// menu's order and the map camera), the menu's camera copies, and the areas' states.
#include <cstring>

#include "class/c_motion_services.h"
#include "diag/dbg_output.h"
#include "emu/memory/console_memory.h"
#include "game/menu/ingame_menu.h"
#include "game/menu/map_view.h"
#include "game/sound/sound_manager.h"
#include "game/sound/sound_services.h"
#include "game/stage/area_state.h"

// Binds a map-data chunk to g_IngameMenu and answers which areas are known, visited or current.
// ingame_menu_bind_data lets map_data_check vet the chunk, then records counts and scale, sets the
// map camera, points the model descriptors into the chunk and copies the pieces into g_MapPieces.
// The camera copies and the scale live in the same menu record, and the player type and camera
// mode come through the installed MapViewWorld.
MapPiece g_MapPieces[kMapPieces];

namespace {

constexpr const char* kModule = "map_view_bind";

MapViewWorld g_world;

constexpr float kEyeHeight = 30000.0f;
constexpr uint16_t kRoll = 0x800;
constexpr uint16_t kFromMapsPage = 0x8000;
constexpr uint32_t kKnown = 0x10, kVisited = 0x20, kKnownOrVisited = 0xf0;

uint16_t u16_at(const uint8_t* p, uint32_t at) {
  uint16_t v;
  std::memcpy(&v, p + at, 2);
  return v;
}

// Looks straight along the y axis from 30000 to the origin; the mode is set last, once the fields
// are filled.
void map_camera(Camera* c, float scale) {
  c->eye = Vec4{0.0f, kEyeHeight, 0.0f, 1.0f};
  c->target = Vec4{0.0f, 0.0f, 0.0f, 1.0f};
  c->pitch = 0;
  c->yaw = 0;
  c->roll = kRoll;
  c->focal_length = 0.0f;  // the flat projection
  c->flat_scale = scale;
  g_world.cam_set_mode(c, 0);
}

// Only the address and counts are cleared; map_scale and the descriptors keep old values, so the
// counts decide what may be used.
void unbind(IngameMenu& m) {
  m.map_data = 0;
  m.map_area_count = m.map_piece_count = 0;
}

// The chunk's 18-byte record has another field order and no zero field, so it cannot be copied
// whole.
void copy_piece(MapPiece& to, const uint8_t* p) {
  to.area = u16_at(p, 0);
  to.u = int16_t(u16_at(p, 2));
  to.v = int16_t(u16_at(p, 4));
  to.width = u16_at(p, 6);
  to.height = u16_at(p, 8);
  to.x = u16_at(p, 10);
  to.y = int16_t(u16_at(p, 12));
  to.depth_slot = u16_at(p, 14);
  to.zero = 0;
  to.select = u16_at(p, 16);
}

// Remaps of the current area for player types 1 and 3.
int32_t remap_type3(int32_t a) {
  // Moves the middle digit up one place: 0x053 becomes 0x503 and 0x075 becomes 0x705, while 0x056
  // stays as it is.
  const int32_t hi = a & 0xff0, lo = a & 0xf;
  if (hi == 0x50 && (lo <= 5 || (lo >= 9 && lo <= 0xb))) return 0x500 | lo;
  if (hi == 0x70 && (lo <= 3 || lo == 5 || lo == 6)) return 0x700 | lo;
  return a;
}

}  // namespace

void map_view_world_install(const MapViewWorld& world) { g_world = world; }
const MapViewWorld& map_view_world() { return g_world; }

void ingame_menu_bind_data(uint32_t data, uint32_t size) {
  IngameMenu& m = g_IngameMenu;
  MapDataCounts counts{};
  if (!map_data_check(data, size, &counts)) {
    // The map's artwork still shows, without pieces or models.
    DbgReportOnce(kModule, __LINE__);
    unbind(m);
    return;
  }
  const uint8_t* p = emu::to_ptr<const uint8_t>(data);
  m.map_data = data;
  m.map_area_count = counts.areas;
  m.map_piece_count = counts.pieces;
  m.map_scale = counts.scale;
  map_camera(cam_game_camera(), m.map_scale);
  if (m.item & kFromMapsPage)
    for (uint32_t j = 0; j < counts.areas; ++j)
      bgm_area_flags(u16_at(p, kMapCodesAt + 2 * j), kKnown, 1);
  for (uint32_t j = 0; j < counts.areas; ++j) {
    const uint32_t at = kMapModelsAt + j * kMapModelBytes;
    IngameMapModels& d = m.map_models[j];
    for (int k = 0; k < 4; ++k) d.counts[k] = u16_at(p, at + 2 * uint32_t(k));
    // Addresses run on from the 8-byte header: counts 10, 4 and 2 put the tables at 8, 128, 160
    // and 176. They point into the chunk, which must stay in place while bound.
    d.models[0] = data + at + 8;
    d.models[1] = d.models[0] + 12 * d.counts[0];
    d.models[2] = d.models[1] + 8 * d.counts[1];
    d.models[3] = d.models[2] + 8 * d.counts[2];
  }
  for (uint32_t i = 0; i < counts.pieces; ++i)
    copy_piece(g_MapPieces[i], p + kMapPiecesAt + i * kMapPieceBytes);
}

// Mode 0 has to come before mode 1, and before binding, which overwrites the game camera; other
// values do nothing.
void ingame_menu_camera(int32_t mode) {
  IngameMenu& m = g_IngameMenu;
  if (mode == 0)
    m.saved_camera = *cam_game_camera();
  else if (mode == 1)
    *cam_game_camera() = m.saved_camera;
  else if (mode == 2)
    map_camera(cam_game_camera(), m.map_scale);
}

int32_t map_current_area() {
  const int32_t a = g_AreaState.area & 0xfff;
  const int32_t type = map_view_world().player_type();
  if (type == 1 && a == 0x91a) return 0x91c;
  if (type == 3) return remap_type3(a);
  return a;
}

bool map_area_is_current(int32_t area, int32_t current) {
  if (area == current) return true;
  // 0x805 and 0x80c link both ways, but 0x400 counts as current from 0x410 and not the reverse.
  switch (current) {
    case 0x410:
      return area == 0x400;
    case 0x413:
      return area == 0x403;
    case 0x805:
      return area == 0x80c;
    case 0x80c:
      return area == 0x805;
    default:
      return false;
  }
}

bool map_area_known(int32_t area) { return bgm_area_flag_byte(uint16_t(area)) & kKnownOrVisited; }

// Face state: 0 not known, 1 known, 2 visited, 3 current.
int32_t map_area_state(int32_t area, int32_t current) {
  // The order ranks the answers: current wins over the flags, and a byte of 0x30 gives 2, not 1.
  if (map_area_is_current(area, current)) return 3;
  const uint32_t f = bgm_area_flag_byte(uint16_t(area));
  if (f & kVisited) return 2;
  if (f & kKnown) return 1;
  return 0;
}
