// The map view over the started program: map-data chunks built in code are registered as the
// type-8 dispatch hands them over, then the view's passes are drawn into a fresh frame and the
// records of bucket 1 of the depth-sorted list are read back.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "base/calc.h"
#include "class/c_motion_services.h"
#include "class/c_prim_list.h"
#include "game/menu/map_view.h"
#include "game/sound/sound_manager.h"
#include "game/stage/area_state.h"
#include "ingame_world.h"
#include "map_chunk.h"

namespace {

using map_test::Chunk;
using map_test::square;

constexpr uint32_t kLine = 11, kTriangle = 19, kQuad = 20, kArrow = 17, kSprite = 8;

uint32_t w32(const uint8_t* p, uint32_t at) {
  uint32_t v;
  std::memcpy(&v, p + at, 4);
  return v;
}
int32_t gs_x(uint64_t xyz) { return int16_t(xyz & 0xffff); }
int32_t gs_y(uint64_t xyz) { return int16_t((xyz >> 16) & 0xffff); }
uint64_t w64(const uint8_t* p, uint32_t at) { return uint64_t(w32(p, at + 4)) << 32 | w32(p, at); }

class MapView : public ingame_test::IngameWorld {
 protected:
  void SetUp() override {
    IngameWorld::SetUp();
    std::memset(sound_manager().flag_block, 0, kBgmFlagBlockBytes);
    g_AreaState.area = 0;
    g_IngameMenu.item = 0;
    g_IngameMenu.map_blink = 0;
    begin_frame();
  }
  void TearDown() override {
    std::memset(sound_manager().flag_block, 0, kBgmFlagBlockBytes);
    g_AreaState.area = 0;
    ingame_menu_bind_data(0, 0);
    IngameWorld::TearDown();
  }

  static void begin_frame() {
    sys_arena_select();
    prim_list_clear(&g_PrimLists[kPrimListMain]);
  }

  // The chunk copied into console memory and registered as the dispatch does.
  static uint32_t bind(const std::vector<uint8_t>& bytes, uint16_t item = 0) {
    static uint8_t* at = nullptr;
    static uint32_t generation = 0;
    constexpr uint32_t kRoom = kMapCodesAt + 0x100;
    if (!at || generation != emu::console_static_generation()) {
      at = static_cast<uint8_t*>(emu::console_static_bytes(kRoom, 16));
      generation = emu::console_static_generation();
    }
    EXPECT_LE(bytes.size(), kRoom);
    std::memcpy(at, bytes.data(), bytes.size());
    g_IngameMenu.item = item;
    ingame_menu_bind_data(emu::to_addr(at), uint32_t(bytes.size()));
    return emu::to_addr(at);
  }

  // Records of bucket 1 of the depth-sorted list of one kind, in drawing order.
  static std::vector<const uint8_t*> records(uint32_t kind) {
    const PrimList& l = g_PrimLists[kPrimListMain];
    std::vector<const uint8_t*> out;
    uint32_t link = emu::to_ptr<uint32_t>(l.current)[1];
    const uint32_t next_bucket = l.current + 8;
    while (link && link != next_bucket) {
      const auto* r = emu::to_ptr<uint8_t>(link);
      if (prim_kind(w32(r, 4)) == kind) out.push_back(r);
      link = w32(r, 0) & 0x7fffffff;
    }
    return out;
  }
  static std::vector<uint32_t> face_colours() {
    std::vector<uint32_t> out;
    for (const uint8_t* r : records(kTriangle)) out.push_back(w32(r, 8));
    for (const uint8_t* r : records(kQuad)) out.push_back(w32(r, 16));
    return out;
  }
  static void know(uint16_t area, uint32_t bits = 0x10) { bgm_area_flags_set(area, bits, 1); }
  static uint32_t flags(uint16_t area) { return bgm_area_flag_byte(area) & 0xff; }
};

struct Refusal {
  const char* what;
  void (*spoil)(Chunk& c, std::vector<uint8_t>& bytes);
};

// Each fault of a chunk is refused: nothing of it is bound, the view keeps its artwork only.
TEST_F(MapView, RefusesUnsoundChunks) {
  const Refusal cases[] = {
      {"shorter than its area codes",
       [](Chunk&, std::vector<uint8_t>& b) { b.resize(b.size() - 1); }},
      {"area count not finite",
       [](Chunk&, std::vector<uint8_t>& b) { map_test::putf(b, 12, NAN); }},
      {"area count 13",
       [](Chunk&, std::vector<uint8_t>& b) {
         map_test::putf(b, 12, 13.0f);
         b.resize(kMapCodesAt + 26);
       }},
      {"area count negative",
       [](Chunk&, std::vector<uint8_t>& b) { map_test::putf(b, 12, -1.0f); }},
      {"piece count not finite",
       [](Chunk&, std::vector<uint8_t>& b) { map_test::putf(b, 28, INFINITY); }},
      {"piece count negative",
       [](Chunk&, std::vector<uint8_t>& b) { map_test::putf(b, 28, -2.0f); }},
      {"model past its 6400 bytes",
       [](Chunk&, std::vector<uint8_t>& b) {
         map_test::put16(b, kMapModelsAt + 0x1900 + 6, 1599);
       }},
      {"edge index at the vertex count",
       [](Chunk&, std::vector<uint8_t>& b) {
         // Area 1's first edge, behind 4 vertices, 2 triangles and 1 quad.
         map_test::put16(b, kMapModelsAt + 0x1900 + 8 + 48 + 24, 4);
       }},
      {"triangle index past the vertices",
       [](Chunk&, std::vector<uint8_t>& b) {
         map_test::put16(b, kMapModelsAt + 8 + 48 + 2, 0xffff);
       }},
  };
  for (const Refusal& r : cases) {
    SCOPED_TRACE(r.what);
    Chunk c;
    c.areas = {square(0x203), square(0x205)};
    c.pieces = {{0x203, 0, 0, 8, 8, 10, 10, 0, 0}};
    std::vector<uint8_t> bytes = map_test::build(c);
    bind(bytes);
    ASSERT_EQ(g_IngameMenu.map_area_count, 2);  // the sound chunk binds
    r.spoil(c, bytes);
    bind(bytes, 0x8000);
    EXPECT_EQ(g_IngameMenu.map_data, 0u);
    EXPECT_EQ(g_IngameMenu.map_area_count, 0);
    EXPECT_EQ(g_IngameMenu.map_piece_count, 0);
    EXPECT_EQ(flags(0x203), 0u);  // a refused chunk marks nothing known
    begin_frame();
    map_model_draw();
    EXPECT_TRUE(records(kLine).empty());
    EXPECT_TRUE(face_colours().empty());
  }
}

TEST_F(MapView, PieceCountAboveTheCapacityCountsAsAllPieces) {
  Chunk c;
  c.areas = {square(0x203)};
  c.piece_count = 70.5f;
  bind(map_test::build(c));
  EXPECT_EQ(g_IngameMenu.map_piece_count, kMapPieces);
  EXPECT_EQ(g_IngameMenu.map_area_count, 1);
}

TEST_F(MapView, OnlyTheMapsPageMarksTheAreasKnown) {
  Chunk c;
  c.areas = {square(0x203), square(0x205)};
  bind(map_test::build(c));  // opened with L2: the plain kind
  EXPECT_EQ(flags(0x203), 0u);
  EXPECT_EQ(flags(0x205), 0u);
  bind(map_test::build(c), 0x8000 | 177);
  EXPECT_EQ(flags(0x203), 0x10u);
  EXPECT_EQ(flags(0x205), 0x10u);
}

TEST_F(MapView, BindingSetsTheFlatMapCamera) {
  Chunk c;
  c.areas = {square(0x203)};
  c.scale = 0.125f;
  bind(map_test::build(c));
  const Camera& cam = *cam_game_camera();
  EXPECT_EQ(cam.eye.y, 30000.0f);
  EXPECT_EQ(cam.roll, 0x800);
  EXPECT_EQ(cam.focal_length, 0.0f);
  EXPECT_EQ(cam.flat_scale, 0.125f);
}

TEST_F(MapView, TwoAreaPieceNeedsBothAreas) {
  Chunk c;
  c.areas = {square(0x203), square(0x205)};
  c.pieces = {{0x3205, 16, 32, 40, 20, 100, 50, 2, 7}};
  bind(map_test::build(c));
  g_IngameMenu.viewer_texture = nullptr;
  auto drawn = [&] {
    begin_frame();
    map_pieces_draw(0x1230, g_IngameMenu.map_piece_count, g_MapPieces, 0x80808080);
    return records(kSprite);
  };
  know(0x205);
  EXPECT_TRUE(drawn().empty());
  know(0x203, 0x20);
  const auto sprites = drawn();
  ASSERT_EQ(sprites.size(), 1u);
  EXPECT_EQ(w32(sprites[0], 16), 0x1230u);
  EXPECT_EQ(w32(sprites[0], 36), 0xffe0u);  // depth slot 2
  EXPECT_EQ(w32(sprites[0], 24), (16u * 16) | (32u * 16) << 16);
}

TEST_F(MapView, PlayerType3NeverDrawsPieces13And14And28) {
  Chunk c;
  c.areas = {square(0x203)};
  c.pieces.assign(30, {0x203, 0, 0, 8, 8, 10, 10, 0, 0});
  bind(map_test::build(c));
  know(0x203);
  game_player().kind = 3;
  begin_frame();
  map_pieces_draw(0x1230, g_IngameMenu.map_piece_count, g_MapPieces, 0x80808080);
  EXPECT_EQ(records(kSprite).size(), 27u);
  game_player().kind = 0;
}

TEST_F(MapView, FacesByStateAndTheLinkedCurrentArea) {
  Chunk c;
  c.areas = {square(0x400), square(0x401), square(0x402), square(0x403)};
  bind(map_test::build(c));
  know(0x401);
  know(0x402, 0x20);
  g_AreaState.area = 0x410;  // linked to 0x400, never marked visited
  begin_frame();
  map_model_draw();
  // Three faces per area, areas drawn in order (a bucket draws its last record first).
  std::vector<uint32_t> colours = face_colours();
  ASSERT_EQ(colours.size(), 12u);
  auto count = [&](uint32_t colour) { return std::count(colours.begin(), colours.end(), colour); };
  EXPECT_EQ(count(0x806070ff), 3);
  EXPECT_EQ(count(0x80445866), 3);
  EXPECT_EQ(count(0x8088b0cc), 3);
  EXPECT_EQ(count(0u), 3);
  // Edges: coloured for the known and visited areas only, whatever the current one is.
  std::vector<uint32_t> edges;
  for (const uint8_t* r : records(kLine)) edges.push_back(w32(r, 8));
  ASSERT_EQ(edges.size(), 16u);
  EXPECT_EQ(std::count(edges.begin(), edges.end(), 0xa0283838u), 8);
}

// The areas drawn as the current one: the area itself, both areas of a two-way pair and the
// first-floor area of a one-way link; no neighbour of them.
TEST_F(MapView, LinkedAreasShowAsTheCurrentOne) {
  const struct {
    int32_t area, current;
    bool shown_current;
  } cases[] = {{0x401, 0x401, true},  {0x400, 0x410, true},  {0x410, 0x400, false},
               {0x403, 0x413, true},  {0x413, 0x403, false}, {0x80c, 0x805, true},
               {0x805, 0x80c, true},  {0x80d, 0x805, false}, {0x804, 0x80c, false},
               {0x400, 0x413, false}, {0x805, 0x805, true}};
  for (const auto& c : cases)
    EXPECT_EQ(map_area_state(c.area, c.current) == 3, c.shown_current)
        << std::hex << c.area << " " << c.current;
}

TEST_F(MapView, AVertexOutsideTheClipRemovesOnlyWhatUsesIt) {
  Chunk c;
  map_test::AreaModel a = square(0x203);
  a.vertices[3] = {500, 40000, 500, 1};  // behind the eye; used by a triangle, the quad, two edges
  c.areas = {a};
  bind(map_test::build(c));
  begin_frame();
  map_model_draw();
  EXPECT_EQ(records(kLine).size(), 2u);
  EXPECT_EQ(records(kTriangle).size(), 1u);
  EXPECT_EQ(records(kQuad).size(), 0u);
}

TEST_F(MapView, PlayerType1DrawsTheMarkerIn91C) {
  Chunk c;
  c.areas = {square(0x91a), square(0x91c)};
  bind(map_test::build(c));
  g_AreaState.area = 0x91a;
  game_player().kind = 1;
  game_player().position = {0, 200, 0, 1};
  EXPECT_EQ(map_current_area(), 0x91c);
  begin_frame();
  map_model_draw();
  EXPECT_EQ(records(kArrow).size(), 1u);
  const std::vector<uint32_t> colours = face_colours();
  EXPECT_EQ(std::count(colours.begin(), colours.end(), 0x806070ffu), 3);
  game_player().kind = 0;
}

// The arrow's first corner, and the point the marker was projected from.
struct Marker {
  IVec4 corner0, expected;
};

TEST_F(MapView, MarkerMovesOntoTheDrawingOfThePlayersLevel) {
  struct Case {
    float y, dx;
  };
  for (const Case& k : {Case{2000, 1150}, Case{3000, 2850}}) {
    SCOPED_TRACE(k.y);
    Chunk c;
    map_test::AreaModel a = square(0x205);
    a.offset[0] = 100;
    c.areas = {a};
    bind(map_test::build(c));
    g_AreaState.area = 0x205;
    game_player().position = {40, k.y, -30, 1};
    game_player().angles.y = 0;
    begin_frame();
    map_model_draw();
    const auto arrows = records(kArrow);
    ASSERT_EQ(arrows.size(), 1u);
    IVec4 s;
    ASSERT_EQ(calc_trans_pers_q(s, Vec4{40 + 100 + k.dx, k.y, -30, 1}, nullptr), 1);
    // Corner (-6, 24): 6 pixels left, 24 half-lines down.
    EXPECT_EQ(gs_x(w64(arrows[0], 32)), int16_t(s.x - 96));
    EXPECT_EQ(gs_y(w64(arrows[0], 32)), int16_t(s.y + 192));
    EXPECT_EQ(w64(arrows[0], 32) >> 32, 0xfff1u);
  }
}

// A row holds from its lower bound up to, not at, its upper one, on its own axis: y, or z for
// 0x805; 0x80C's drawing lies far along x and turned, at any height.
TEST_F(MapView, TheMarkersDrawingIsTheRowWhoseBandHoldsThePlayer) {
  const struct {
    int32_t area;
    Vec4 player;
    float dx, dz;
    int16_t angle;
  } cases[] = {
      {0x205, {0, 2316, 0, 1}, 2000, 0, 0},    {0x205, {0, 2315.5f, 0, 1}, 1150, 0, 0},
      {0x205, {0, 1771, 0, 1}, 0, 0, 0},       {0x805, {0, 0, 9000, 1}, 8000, 0, 3068},
      {0x805, {0, 9500, 8999, 1}, 0, 0, 3068}, {0x80c, {0, 5, 0, 1}, 20000, 0, 3068},
      {0x80c, {0, -1, 0, 1}, 0, 0, 3068},      {0x91a, {0, 398, 0, 1}, -1800, 0, 0},
      {0x91a, {0, 397, 0, 1}, 2900, 500, 0},   {0x123, {0, 500, 0, 1}, 0, 0, 0},
  };
  for (const auto& c : cases) {
    const MapMarkerPlace p = map_marker_place(c.area, c.player);
    EXPECT_EQ(p.dx, c.dx) << std::hex << c.area << " at " << c.player.y << "/" << c.player.z;
    EXPECT_EQ(p.dz, c.dz) << std::hex << c.area << " at " << c.player.y << "/" << c.player.z;
    EXPECT_EQ(p.angle, c.angle) << std::hex << c.area;
  }
}

TEST_F(MapView, AngleOffsetTurnsTheArrowAndThePosition) {
  Chunk c;
  c.areas = {square(0x505)};
  bind(map_test::build(c));
  g_AreaState.area = 0x505;
  game_player().position = {300, 10, 200, 1};
  game_player().angles.y = 0;
  begin_frame();
  map_model_draw();
  const auto arrows = records(kArrow);
  ASSERT_EQ(arrows.size(), 1u);
  IVec4 s;
  // Turned half a turn about Y: (x, z) becomes (-x, -z).
  ASSERT_EQ(calc_trans_pers_q(s, Vec4{-300, 10, -200, 1}, nullptr), 1);
  // Corner (-6, 24) turned half a turn is (6, -24).
  EXPECT_NEAR(gs_x(w64(arrows[0], 32)), int16_t(s.x + 96), 1);
  EXPECT_NEAR(gs_y(w64(arrows[0], 32)), int16_t(s.y - 192), 1);
}

TEST_F(MapView, MarkerBlinks) {
  Chunk c;
  c.areas = {square(0x203)};
  bind(map_test::build(c));
  g_AreaState.area = 0x203;
  game_player().position = {0, 0, 0, 1};
  g_IngameMenu.map_blink = 33;  // advances to 34 first
  begin_frame();
  map_model_draw();
  const auto arrows = records(kArrow);
  ASSERT_EQ(arrows.size(), 1u);
  EXPECT_EQ(w32(arrows[0], 8), uint32_t(12 + 32) << 24 | 0x808080u);
}

// Every row of the marker table at the bottom of its band and just under its top (well inside
// when open): the marker goes onto that row's drawing, turned by the area's angle.
TEST_F(MapView, EveryMarkerRowHoldsFromItsBottomUpToItsTop) {
  constexpr float kOpen = 99999;
  struct Row {
    int32_t area;
    int axis;  // 0 y, 1 z
    int16_t angle;
    float dx, dz, upper, lower;
  };
  const Row rows[] = {
      {0x205, 0, 0, 1150, 0, 2316, 1772},      {0x205, 0, 0, 2000, 0, 2860, 2316},
      {0x205, 0, 0, 2850, 0, 3404, 2860},      {0x205, 0, 0, 3700, 0, kOpen, 3404},
      {0x302, 0, 0, -1400, 1680, kOpen, 2950}, {0x307, 0, 0, 0, -1352, kOpen, 600},
      {0x500, 0, 0, 250, -800, kOpen, 710},    {0x502, 0, 0, 400, -800, kOpen, 345},
      {0x505, 0, 2048, 0, 0, kOpen, 0},        {0x506, 0, 0, 1000, 0, kOpen, 1450},
      {0x507, 0, 0, 0, -600, 500, 0},          {0x50a, 0, 0, -500, -500, kOpen, 0},
      {0x50b, 0, 2048, 0, 0, kOpen, 0},        {0x700, 0, 0, 2000, 2000, kOpen, 900},
      {0x704, 0, 0, 1300, 0, kOpen, 850},      {0x714, 0, 0, 1300, 0, kOpen, 850},
      {0x710, 0, 0, 2000, 1000, kOpen, 900},   {0x805, 1, 3068, 8000, 0, kOpen, 9000},
      {0x80c, 0, 3068, 20000, 0, kOpen, 0},    {0x91a, 0, 0, -1800, 0, kOpen, 398},
      {0x91a, 0, 0, 2900, 500, 398, 100},      {0x91c, 0, 0, 4700, 500, 398, 100},
      {0xc01, 0, 0, 0, -1200, kOpen, 1330},    {0xc04, 0, 0, 200, 200, 1900, 1700},
      {0xd03, 0, 0, 0, 0, 0, 0},               {0xd04, 0, 0, 1100, 0, 3445, 2600},
      {0xd04, 0, 0, 2600, -350, 4294, 3445},   {0xd04, 0, 0, 3800, -700, kOpen, 4294},
      {0xd07, 0, 0, 1100, 0, 1300, 920},       {0xd07, 0, 0, 3100, 0, kOpen, 1300},
      {0xd08, 0, 0, -170, 1550, 4100, 0},      {0xd08, 0, 0, 0, 0, 4768, 4100},
      {0xd08, 0, 0, 1245, -50, 5673, 4768},    {0xd08, 0, 0, 2450, -250, 6394, 5673},
      {0xd08, 0, 0, 3250, -600, kOpen, 6394},  {0xd09, 0, 0, -1517.86f, 0, kOpen, 740},
  };
  for (const Row& r : rows) {
    const auto place = [&](float v) {
      return map_marker_place(r.area, r.axis == 1 ? Vec4{0, 0, v, 1} : Vec4{0, v, 0, 1});
    };
    if (r.lower == r.upper) continue;  // an empty band (0xD03's) holds nowhere
    const float top = r.upper == kOpen ? r.lower + 1000 : r.upper - 0.5f;
    for (const float v : {r.lower, top}) {
      const MapMarkerPlace p = place(v);
      EXPECT_EQ(p.dx, r.dx) << std::hex << r.area << std::dec << " at " << v;
      EXPECT_EQ(p.dz, r.dz) << std::hex << r.area << std::dec << " at " << v;
      EXPECT_EQ(p.angle, r.angle) << std::hex << r.area;
    }
    // At the top of a band that no other row of the area continues, the area's own drawing.
    const bool continued = std::any_of(std::begin(rows), std::end(rows), [&](const Row& o) {
      return o.area == r.area && o.lower == r.upper;
    });
    if (r.upper != kOpen && !continued) {
      const MapMarkerPlace p = place(r.upper);
      EXPECT_EQ(p.dx, 0.0f) << std::hex << r.area;
      EXPECT_EQ(p.dz, 0.0f) << std::hex << r.area;
    }
  }
}

}  // namespace
