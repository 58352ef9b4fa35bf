// The per-frame flow of an object's cloth: simulation before the draw, the event settle and the
// output after it, resets, and the global wind factors.
#include <cstring>

#include "class/c_cloth.h"
#include "class/c_cloth_ops.h"
#include "class/c_model.h"
#include "class/c_pchain.h"
#include "class/c_settle.h"
#include "class/c_system.h"
#include "class/c_system_hooks.h"
#include "diag/dbg_output.h"
#include "emu/memory/console_memory.h"

using namespace cloth;

namespace {

constexpr uint32_t kModelHidden = 0x1;

float g_wind_strength = 1.0f;
float g_wind_factor2 = 1.0f;

template <typename T>
T* at(uint32_t addr) {
  return emu::to_ptr<T>(addr);
}

// The freeze-word bit that stops the cloth of a class.
uint32_t freeze_bit(uint8_t cls) {
  // Classes 5 and 6 share one bit, and classes above 6 fall under the default bit.
  switch (cls) {
    case 0:
      return 0x08000000;
    case 1:
      return 0x00400000;
    case 2:
      return 0x04000000;
    case 3:
      return 0x00800000;
    case 4:
      return 0x00100000;
    case 5:
    case 6:
      return 0x00200000;
    default:
      return 0x02000000;
  }
}

// Calls f(grid) for every cloth part of the set's model that is not hidden.
template <typename F>
void for_each_shown(ClothSet* set, F f) {
  if (set == nullptr || set->model == 0) return;
  Model* model = at<Model>(set->model);
  for (uint32_t i = 0; i < model->part_count; ++i) {
    ModelPart* part = model_part(model, i);
    // A zero cloth_grid means the part has no grid to step or draw.
    if (part->cloth_grid == 0 || (part->flags & kPartHidden)) continue;
    f(at<ClothGrid>(part->cloth_grid));
  }
}

// Unlike for_each_shown, this also visits hidden parts, so a reset or ready mark reaches cloth
// that is shown again later.
template <typename F>
void for_each_grid(ClothSet* set, F f) {
  if (set == nullptr || set->model == 0) return;
  Model* model = at<Model>(set->model);
  for (uint32_t i = 0; i < model->part_count; ++i) {
    ModelPart* part = model_part(model, i);
    if (part->cloth_grid != 0) f(at<ClothGrid>(part->cloth_grid));
  }
}

// Places the nodes on the skinned mesh at rest, then runs 16 solver steps so the cloth hangs
// before its first regular step.
void initialise(ClothGrid* grid) {
  View v = view_of(grid);
  const uint32_t* vmap = at<const uint32_t>(grid->vertex_map);
  const uint32_t nodes = grid->columns * grid->rows;
  for (uint32_t i = 0; i < grid->vertex_count; ++i) {
    const uint32_t node = vmap[i];
    if (node >= nodes) continue;
    // Front and back get the same start because the solvers exchange them. Where several vertices
    // share a node, the last one in vertex order sets its position.
    v.P[node] = v.bP[node] = skinned(v, i);
    v.V[node] = v.bV[node] = Vec4{};
  }
  node_normals(v, v.N, v.P, v.N);
  std::memcpy(v.bN, v.N, 16 * nodes);
  grid->state_a = 1;
  for (int k = 0; k < kClothInitialUpdates; ++k) cloth_update(grid);
  grid->state_b = 0;
  grid->state_a = 1;
}

}  // namespace

void cloth_set_wind_strength(float x) { g_wind_strength = x; }
void cloth_set_wind_factor2(float x) { g_wind_factor2 = x; }
float cloth_wind_strength() { return g_wind_strength; }
float cloth_wind_factor2() { return g_wind_factor2; }

void cloth_write_vertices(ClothGrid* grid) {
  // A new grid has state_b = 1, so while an event plays its initialisation waits; the first call
  // outside an event clears the word and lets it run.
  if (!(g_System.state_b & kClothStateBEventPlaying)) grid->state_b = 0;
  if (grid->state_a == 0 && grid->state_b == 0) initialise(grid);
  const ClothSet* set = at<const ClothSet>(grid->set);
  // The freeze bit holds back just this regular step. An initialisation above still runs its 16
  // steps, so an unfrozen grid takes 17 in that frame.
  if (!(g_System.freeze[0] & freeze_bit(set->cls))) cloth_update(grid);
}

void cloth_write_all(ClothSet* set) {
  // The set is tested here as well as in for_each_shown, since the next line already reads the
  // model's flags.
  if (set == nullptr || set->model == 0) return;
  if (at<Model>(set->model)->flags & kModelHidden) return;
  for_each_shown(set, cloth_write_vertices);
}

void cloth_emit_part(ClothGrid* grid) {
  const uint32_t settle = kClothStateBCameraCut | kClothStateBEventPlaying;
  // Both bits must be set, a camera cut within a playing event. The restore comes before the
  // output test, so the nodes take the settled state even in a frame that writes no vertices.
  if ((g_System.state_b & settle) == settle) cloth_restore_settled(grid);
  if ((g_System.state_a & kClothStateANoOutput) || sys_skip_draw()) return;
  const uint32_t* pairs = at<const uint32_t>(grid->geometry);
  // The vertex count comes from frame buffer 0's descriptor, while the output goes to the arrays
  // of the buffer now being built.
  const StripDescriptor* first = at<const StripDescriptor>(pairs[0]);
  StripDescriptor* out = at<StripDescriptor>(pairs[g_System.buffer_index & 1]);
  uint32_t n = first->vertex_count;
  // The vertex map has grid->vertex_count entries; a larger count would read past its end, so it
  // is reported and cut down.
  if (n > grid->vertex_count) {
    DbgReportOnce(kModule, kLineBadGeometry);
    n = grid->vertex_count;
  }
  const uint32_t* vmap = at<const uint32_t>(grid->vertex_map);
  const Vec4* p = at<const Vec4>(grid->positions[0]);
  const Vec4* nrm = at<const Vec4>(grid->normals[0]);
  float* pos = at<float>(out->positions);
  float* normals = at<float>(out->normals);
  // Vertices that share a node get the same position and normal. The arrays hold three packed
  // floats a vertex, without the node's w: vertex 2 fills floats 6 to 8.
  for (uint32_t i = 0; i < n; ++i) {
    const uint32_t node = vmap[i];
    pos[3 * i] = p[node].x;
    pos[3 * i + 1] = p[node].y;
    pos[3 * i + 2] = p[node].z;
    normals[3 * i] = nrm[node].x;
    normals[3 * i + 1] = nrm[node].y;
    normals[3 * i + 2] = nrm[node].z;
  }
}

void cloth_emit_all(ClothSet* set) { for_each_shown(set, cloth_emit_part); }

void cloth_reset_all(ClothSet* set, int32_t full) {
  for_each_grid(set, [full](ClothGrid* grid) {
    // Without full, clearing state_a merely requests initialisation, which the next
    // cloth_write_vertices call for the grid carries out once state_b is 0.
    grid->state_a = 0;
    if (full) {
      // Clearing state_b lets the call below initialise at once, even while an event is playing.
      grid->state_b = 0;
      cloth_write_vertices(grid);
    }
  });
}

void cloth_mark_all_ready(ClothSet* set) {
  // With state_a at 1, cloth_write_vertices skips initialise, so positions and velocities carry on
  // from their present values.
  for_each_grid(set, [](ClothGrid* grid) { grid->state_a = 1; });
}

void cloth_restore_settled(ClothGrid* grid) {
  const ClothSet* set = at<const ClothSet>(grid->set);
  const uint8_t cls = set->cls, kind = set->kind;
  const uint8_t group = cls == 0 && kind == 4 ? kSettleDefault : pchain_settle_group(cls, kind);
  // The player-side costumes share their settled states.
  const bool any_variant =
      cls == 0 || (cls == 1 && kind == 7) || (cls == 3 && (kind == 28 || kind == 29));
  // The payload holds all positions, then all velocities. A grid of 8 columns and 10 rows has 80
  // nodes, so 1280 bytes each: 2560 are asked for and the velocities start at byte 1280.
  const uint32_t bytes = grid->columns * grid->rows * uint32_t(sizeof(Vec4));
  const uint32_t at_payload =
      settle_find(group, kSettleClothState, cls, kind, any_variant ? -1 : set->variant,
                  uint8_t(grid->cloth_index), 2 * bytes);
  // Without a stored state the grid keeps what the solver last produced.
  if (at_payload == 0) return;
  const uint8_t* src = at<const uint8_t>(at_payload);
  // Front and back both take the settled values, so the next step starts from them whichever array
  // it reads.
  std::memcpy(at<uint8_t>(grid->positions[0]), src, bytes);
  std::memcpy(at<uint8_t>(grid->positions[1]), src, bytes);
  std::memcpy(at<uint8_t>(grid->velocities[0]), src + bytes, bytes);
  std::memcpy(at<uint8_t>(grid->velocities[1]), src + bytes, bytes);
}
