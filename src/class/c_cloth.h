#pragma once
// Cloth: model parts whose vertices hang as a grid of nodes (capes, sashes, skirts, banners).
// At creation a part's flat layout is laid onto the grid; every frame a solver chosen by the
// owner's class, kind and area moves the nodes, and their positions and normals go into the
// vertex arrays of the frame buffer being built. The records live in console memory (objects
// and parts point at them with 32-bit words); every pointer field holds a console address.
#include <cstdint>

#include "sdk/vu0_types.h"

struct Model;

// One per object with cloth parts; its grids follow it in memory.
struct ClothSet {
  uint32_t model;  // the owner's Model
  uint8_t cls, kind, variant;
  uint8_t spare07;
  uint32_t params;  // ClothParamBlock, 0 = none (no sphere collision)
};
static_assert(sizeof(ClothSet) == 12);

// One per cloth part. Node n sits at column n % columns, row n / columns; row 0 is the layout's
// top edge (largest y). The solvers read the front arrays, write the back ones and exchange.
struct ClothGrid {
  uint32_t cloth_index;    // among the model's cloth parts, from 0 in part order
  uint32_t positions[2];   // front, back: columns x rows Vec4
  uint32_t velocities[2];  // front, back
  uint32_t normals[2];     // front, back: (x, y, z, 0)
  uint32_t part_index;
  uint32_t columns, rows;
  float spacing;  // cell width x 1.15: the solvers' base rest length
  uint32_t model;
  uint32_t state_a;       // 0 = to be initialised from the skinned mesh
  uint32_t state_b;       // 1 from creation until the first step outside an event
  uint32_t geometry;      // the part's strip pairs: strip 0's descriptor of frame buffer 0, 1
  uint32_t vertex_map;    // a node number a vertex
  uint32_t node_map;      // a vertex number a node
  uint32_t set;           // the owning ClothSet
  uint32_t vertex_count;  // entries of the vertex map
  uint32_t spare[4];
};
static_assert(sizeof(ClothGrid) == 92);

// A collision sphere of a ClothParamBlock (48 bytes): the block starts with 32-bit offsets from
// its own start; the spheres of cloth index i run from offset[i + 1] to offset[i + 2].
struct ClothSphere {
  uint8_t joint;
  uint8_t unused01[15];
  float centre[3];  // in the skin's bind space
  float radius;
  float world[4];  // written by the solvers each step: (centre, 1) x the joint's skinning matrix
};
static_assert(sizeof(ClothSphere) == 48);

// Part record flag that makes a part cloth, and the grid's state words.
inline constexpr uint32_t kClothPartRecordFlag = 0x2000;
inline constexpr uint32_t kClothStateBEventPlaying = 0x40000000;
inline constexpr uint32_t kClothStateBCameraCut = 0x10000000;
inline constexpr uint32_t kClothStateANoOutput = 0x20000;
inline constexpr int kClothInitialUpdates = 16;

// Bytes the grids of the model's cloth parts need after the ClothSet; 0 without cloth parts.
int32_t cloth_measure_parts(Model* model);
// Fills the set and lays a grid out from buffer (console address) for every cloth part with
// vertices; returns the end of the used buffer.
uint32_t cloth_setup(ClothSet* set, uint32_t buffer, Model* model, uint8_t cls, uint8_t kind,
                     uint8_t variant);
// Lays the grid of part index out from buffer; returns the end of the grid's memory.
uint32_t cloth_grid_init(ClothGrid* grid, uint32_t buffer, Model* model, uint32_t index);

// Per frame, before the model's draw: one simulation frame of every shown cloth part.
void cloth_write_all(ClothSet* set);
void cloth_write_vertices(ClothGrid* grid);
// Per frame, after the draw: the event settle, then the nodes into the part's arrays.
void cloth_emit_all(ClothSet* set);
void cloth_emit_part(ClothGrid* grid);
// Every grid to be re-initialised; full also re-initialises and steps at once.
void cloth_reset_all(ClothSet* set, int32_t full);
// Every grid counts as initialised: an event's start keeps the cloth as it hangs.
void cloth_mark_all_ready(ClothSet* set);
// The settled state of the running event's current frame, when the store has one.
void cloth_restore_settled(ClothGrid* grid);

// Global factors: the wind strength (1.0 at start and after each area's scene reset) and a
// second factor one solver reads.
void cloth_set_wind_strength(float x);
void cloth_set_wind_factor2(float x);
float cloth_wind_strength();
float cloth_wind_factor2();

// One step of the grid by the solver of its owner's class, kind, area and event.
void cloth_update(ClothGrid* grid);

// The solvers, in the order of their letters; none steps a grid of class 3's unlisted kinds.
enum class ClothSolver : uint8_t { None, A, B, C, D, E, F, G, H, I, J, K };
ClothSolver cloth_select_solver(uint8_t cls, uint8_t kind);
void cloth_solver_a(ClothGrid* grid);
void cloth_solver_b(ClothGrid* grid);
void cloth_solver_c(ClothGrid* grid);
void cloth_solver_d(ClothGrid* grid);
void cloth_solver_e(ClothGrid* grid);
void cloth_solver_f(ClothGrid* grid);
void cloth_solver_g(ClothGrid* grid);
void cloth_solver_h(ClothGrid* grid);
void cloth_solver_i(ClothGrid* grid);
void cloth_solver_j(ClothGrid* grid);
void cloth_solver_k(ClothGrid* grid);

// out = (vertex, 1) x (A c + B (1 - c)), c = (weight & 31) / 31, A the first joint's matrix.
void cloth_skin_blend(Vec4& out, const Vec4& vertex, const Mat4& a, const Mat4& b, uint16_t weight);
