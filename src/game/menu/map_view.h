#pragma once
// The in-game menu's map view: the map-data chunk a map's picture file brings (area offsets,
// area models, overlay pieces, area codes), the flat-projection camera it configures, and the
// view's two drawing passes over the map's artwork: the overlay pieces of the areas the player
// knows, and a wire-and-face model per area coloured by its state with the player's marker.
#include <cstdint>

#include "sdk/vu0_types.h"

struct Camera;

inline constexpr int32_t kMapAreas = 12, kMapPieces = 56;
inline constexpr uint32_t kMapModelBytes = 0x1900;
inline constexpr uint32_t kMapModelsAt = 0xc0, kMapPiecesAt = 0x12cc0, kMapCodesAt = 0x130b0;
inline constexpr uint32_t kMapPieceBytes = 18;

// A piece as the menu keeps it: the chunk's fields in the order the drawing reads them.
struct MapPiece {
  uint16_t area;  // top nibble nonzero: two areas, (code & 0xf00) | (code >> 12) and code & 0xfff
  uint16_t depth_slot;
  uint16_t x;
  int16_t y;
  int16_t u;
  int16_t v;
  uint16_t width;
  uint16_t height;
  uint16_t zero;
  uint16_t select;
};
static_assert(sizeof(MapPiece) == 20);
extern MapPiece g_MapPieces[kMapPieces];

// What the view needs of the game above the menu layer; the program's start-up installs it.
struct MapViewWorld {
  void (*cam_set_mode)(Camera* camera, uint32_t mode) = [](Camera*, uint32_t) {};
  Vec4 (*player_position)() = [] { return Vec4{0, 0, 0, 1}; };
  int32_t (*player_yaw)() = [] { return 0; };
  int32_t (*player_type)() = [] { return 0; };
};
void map_view_world_install(const MapViewWorld& world);
const MapViewWorld& map_view_world();

// The counts of a chunk that passed every check.
struct MapDataCounts {
  uint8_t areas;
  uint8_t pieces;
  float scale;
};
// Checks a map-data chunk of `size` bytes: its size against the area codes it declares, finite
// counts in range, each area model within its 6400 bytes and every index below its vertex
// count. False for a chunk that must not be used.
bool map_data_check(uint32_t data, uint32_t size, MapDataCounts* counts);

// The current area as the map tables know it (the player type's remaps), and whether an area
// counts as current (the current area or its linked one).
int32_t map_current_area();
bool map_area_is_current(int32_t area, int32_t current);
// Known or visited: any of the flag byte's bits 0x10-0x80.
bool map_area_known(int32_t area);
// 0 not known, 1 known, 2 visited, 3 current (or linked to it).
int32_t map_area_state(int32_t area, int32_t current);

// Registration of resource chunk type 8; the resource manager passes the chunk's size.
void ingame_menu_bind_data(uint32_t data, uint32_t size);
void map_pieces_draw(uint32_t texture, int32_t count, const MapPiece* pieces, uint32_t colour);
void map_model_draw();
// 0 saves the game camera into the menu, 1 puts it back, 2 sets the map camera.
void ingame_menu_camera(int32_t mode);
// The marker's offset in the current area: the rows of the fixed table that match the player.
struct MapMarkerPlace {
  float dx, dz;
  int32_t angle;
};
MapMarkerPlace map_marker_place(int32_t area, const Vec4& player);
