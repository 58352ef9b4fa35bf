// Laying a cloth part's flat layout (its first morph target) onto a grid, and the grids' memory.
#include <cmath>
#include <cstring>

#include "class/c_cloth.h"
#include "class/c_cloth_ops.h"
#include "class/c_model.h"
#include "class/c_model_ops.h"
#include "class/c_sequence.h"
#include "class/c_system.h"
#include "diag/dbg_output.h"
#include "emu/memory/console_memory.h"

namespace {

constexpr float kNoCell = 16777216.0f;  // 2^24: no vertex further than kMinCell from the edge
constexpr float kMinCell = 4.0f;
constexpr float kSpacingFactor = 1.15f;
constexpr uint32_t kGridRecordBytes = sizeof(ClothGrid);
constexpr uint32_t kNodeArrays = 6;

template <typename T>
T* at(uint32_t addr) {
  return emu::to_ptr<T>(addr);
}

bool is_cloth(const ModelPart* part) {
  return (model_part_record(part)->flags & kClothPartRecordFlag) != 0;
}

// Strip 0's descriptor of the current frame buffer: the part's geometry.
const StripDescriptor* current_geometry(const ModelPart* part) {
  if (part->strip_count == 0 || part->strip_pairs == 0) return nullptr;
  return model_strip(part, 0, g_System.buffer_index & 1);
}

void set_first_weight(ModelPart* part, float w) {
  if (part->morph_count != 0 && part->morph_weights != 0) at<float>(part->morph_weights)[0] = w;
}

// Whole-number part of a value that may be out of range or not a number: 0 then.
int32_t trunc_int(float x) {
  if (!(std::fabs(x) < 2147483520.0f)) return 0;
  return int32_t(x);
}

struct Layout {
  uint32_t vertices = 0;
  uint32_t columns = 0, rows = 0;
  float x_min = 0, y_min = 0;
  float cell_w = kNoCell, cell_h = kNoCell;
};

// The grid size of the geometry now in the current frame buffer.
Layout measure(const StripDescriptor* d) {
  Layout l;
  l.vertices = d->vertex_count;
  if (l.vertices == 0 || d->positions == 0) return l;
  const float* p = at<const float>(d->positions);
  float x_max = p[0], y_max = p[1];
  l.x_min = p[0];
  l.y_min = p[1];
  for (uint32_t i = 1; i < l.vertices; ++i) {
    l.x_min = std::fmin(l.x_min, p[3 * i]);
    x_max = std::fmax(x_max, p[3 * i]);
    l.y_min = std::fmin(l.y_min, p[3 * i + 1]);
    y_max = std::fmax(y_max, p[3 * i + 1]);
  }
  for (uint32_t i = 0; i < l.vertices; ++i) {
    const float dx = std::fabs(p[3 * i] - l.x_min), dy = std::fabs(p[3 * i + 1] - l.y_min);
    if (dx > kMinCell && dx < l.cell_w) l.cell_w = dx;
    if (dy > kMinCell && dy < l.cell_h) l.cell_h = dy;
  }
  l.columns = uint32_t(trunc_int(std::fabs(x_max - l.x_min) / l.cell_w + 0.5f)) + 1;
  l.rows = uint32_t(trunc_int(std::fabs(y_max - l.y_min) / l.cell_h + 0.5f)) + 1;
  // Positions far apart for their cell size (damaged data) ask for a grid no memory holds, whose
  // size would also wrap the 32-bit sizes below: such a part gets no grid, as one without
  // vertices.
  if (uint64_t(l.columns) * l.rows * 16 * kNodeArrays + 4ull * l.vertices > emu::kMainSize)
    l.vertices = 0;
  return l;
}

// The part's layout with its first morph weight at 1, measured; the weight goes back to 0.
template <typename F>
void with_flat_layout(Model* model, uint32_t index, F use) {
  ModelPart* part = model_part(model, index);
  set_first_weight(part, 1.0f);
  model_apply_morph(model, int32_t(index));
  if (const StripDescriptor* d = current_geometry(part)) use(part, d);
  set_first_weight(part, 0.0f);
  model_apply_morph(model, int32_t(index));
}

uint64_t grid_bytes(uint64_t size, uint32_t n, uint32_t m) {
  return ((size + kGridRecordBytes + 4ull * n + 4ull * m + 15) & ~uint64_t(15)) +
         kNodeArrays * 16ull * m;
}

}  // namespace

int32_t cloth_measure_parts(Model* model) {
  uint64_t size = 0;
  for (uint32_t i = 0; i < model->part_count; ++i) {
    if (!is_cloth(model_part(model, i))) continue;
    with_flat_layout(model, i, [&](ModelPart*, const StripDescriptor* d) {
      const Layout l = measure(d);
      if (l.vertices != 0) size = grid_bytes(size, l.vertices, l.columns * l.rows);
    });
  }
  // A model whose grids together could not be held gets none: the caller then sets none up.
  return size <= emu::kMainSize ? int32_t(size) : 0;
}

uint32_t cloth_grid_init(ClothGrid* grid, uint32_t buffer, Model* model, uint32_t index) {
  uint32_t end = buffer;
  with_flat_layout(model, index, [&](ModelPart* part, const StripDescriptor* d) {
    const Layout l = measure(d);
    if (l.vertices == 0) return;
    const uint32_t m = l.columns * l.rows;
    std::memset(grid, 0, sizeof *grid);
    grid->part_index = index;
    grid->columns = l.columns;
    grid->rows = l.rows;
    grid->spacing = l.cell_w * kSpacingFactor;
    grid->model = emu::to_addr(model);
    grid->geometry = part->strip_pairs;
    grid->vertex_count = l.vertices;
    grid->vertex_map = emu::to_addr(grid) + kGridRecordBytes;
    grid->node_map = grid->vertex_map + 4 * l.vertices;
    uint32_t* vmap = at<uint32_t>(grid->vertex_map);
    uint32_t* nmap = at<uint32_t>(grid->node_map);
    // Nodes no vertex falls on name vertex 0, whatever the memory held before.
    std::memset(nmap, 0, 4 * m);
    const float* p = at<const float>(d->positions);
    for (uint32_t i = 0; i < l.vertices; ++i) {
      const int32_t half_w = trunc_int(p[3 * i] - l.x_min + l.cell_w / 2.0f);
      const int32_t half_h = trunc_int(p[3 * i + 1] - l.y_min + l.cell_h / 2.0f);
      uint32_t column = uint32_t(trunc_int(float(half_w) / l.cell_w));
      const uint32_t r = uint32_t(trunc_int(float(half_h) / l.cell_h));
      if (column >= l.columns) column = l.columns - 1;
      const uint32_t row = r < l.rows ? l.rows - 1 - r : 0;
      const uint32_t node = column + l.columns * row;
      vmap[i] = node;
      nmap[node] = i;
    }
    uint32_t arrays = (grid->node_map + 4 * m + 15) & ~15u;
    uint32_t* slots[kNodeArrays] = {&grid->positions[0], &grid->velocities[0], &grid->normals[0],
                                    &grid->positions[1], &grid->velocities[1], &grid->normals[1]};
    for (uint32_t k = 0; k < kNodeArrays; ++k) {
      *slots[k] = arrays;
      arrays += 16 * m;
    }
    std::memset(at<uint8_t>(grid->normals[0]), 0, 16 * m);
    std::memset(at<uint8_t>(grid->normals[1]), 0, 16 * m);
    grid->state_a = 0;
    grid->state_b = 1;
    end = arrays;
  });
  return end;
}

uint32_t cloth_setup(ClothSet* set, uint32_t buffer, Model* model, uint8_t cls, uint8_t kind,
                     uint8_t variant) {
  *set = ClothSet{};
  set->model = emu::to_addr(model);
  set->cls = cls;
  set->kind = kind;
  set->variant = variant;
  uint32_t cloth_index = 0;
  for (uint32_t i = 0; i < model->part_count; ++i) {
    ModelPart* part = model_part(model, i);
    if (!is_cloth(part)) continue;
    ClothGrid* grid = at<ClothGrid>(buffer);
    const uint32_t end = cloth_grid_init(grid, buffer, model, i);
    if (end == buffer) continue;  // no vertices: no grid
    grid->cloth_index = cloth_index++;
    grid->set = emu::to_addr(set);
    part->cloth_grid = buffer;
    buffer = end;
  }
  set->params = seqreg_find_param(cls, kind);
  return buffer;
}
