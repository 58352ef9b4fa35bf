#include "emu/vertex/vertex_weld.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "emu/gs/vertex_manager.h"

namespace {

// Which 4-byte words of a vertex are compared exactly (packed bytes) rather than as floats.
struct WeldLayout {
  uint32_t words;
  uint32_t exact_word;
};
constexpr WeldLayout kScrLayout = {kVtxScrSize / 4, offsetof(VtxScrVertex, color) / 4};
constexpr WeldLayout kObjLayout = {kVtxObjSize / 4, offsetof(VtxObjVertex, blend_indices) / 4};

bool near_equal(const uint8_t* a, const uint8_t* b, const WeldLayout& layout) {
  for (uint32_t i = 0; i < layout.words; ++i) {
    if (i == layout.exact_word) {
      if (std::memcmp(a + 4 * i, b + 4 * i, 4) != 0) return false;
      continue;
    }
    float x, y;
    std::memcpy(&x, a + 4 * i, 4);
    std::memcpy(&y, b + 4 * i, 4);
    // Equal infinities weld; NaN never does.
    if (!(x == y || std::fabs(x - y) <= kVtxWeldEpsilon)) return false;
  }
  return true;
}

// Cells of the weld epsilon's size: two values within epsilon of each other lie in the same or
// in neighbouring cells. Beyond 2^30 the float spacing far exceeds epsilon, so only equal
// values weld there; such values (and non-finite ones) get a cell of their own bit pattern,
// apart from every ordinary cell. 0.0 and -0.0 share cell 0.
int64_t cell_of(float x) {
  if (std::isfinite(x) && std::fabs(x) < 1073741824.0f)
    return int64_t(std::floor(double(x) * 8388608.0));
  uint32_t bits;
  std::memcpy(&bits, &x, 4);
  return (int64_t(1) << 60) + bits;
}

struct Cell {
  int64_t x, y, z;
  bool operator==(const Cell&) const = default;
};

// Open-addressed map from a position cell to the first kept vertex in it; kept vertices of one
// cell chain through next.
class CellTable {
 public:
  explicit CellTable(uint32_t vertices) {
    uint32_t cap = 16;
    while (cap < 2 * vertices) cap <<= 1;
    keys_.resize(cap);
    heads_.assign(cap, -1);
    mask_ = cap - 1;
  }

  int32_t* head(const Cell& c, bool insert) {
    uint32_t i = hash(c) & mask_;
    while (heads_[i] != -1) {
      if (keys_[i] == c) return &heads_[i];
      i = (i + 1) & mask_;
    }
    if (!insert) return nullptr;
    keys_[i] = c;
    return &heads_[i];
  }

 private:
  static uint32_t hash(const Cell& c) {
    uint64_t h = uint64_t(c.x) * 0x9E3779B97F4A7C15ull;
    h ^= uint64_t(c.y) * 0xC2B2AE3D27D4EB4Full + (h >> 29);
    h ^= uint64_t(c.z) * 0x165667B19E3779F9ull + (h >> 32);
    return uint32_t(h ^ (h >> 31));
  }

  std::vector<Cell> keys_;
  std::vector<int32_t> heads_;
  uint32_t mask_;
};

Cell position_cell(const uint8_t* v) {
  float p[3];
  std::memcpy(p, v, 12);
  return {cell_of(p[0]), cell_of(p[1]), cell_of(p[2])};
}

// remap[i] := the first earlier kept vertex that vertex i welds to, or i itself.
void weld(const uint8_t* vertices, uint32_t size, uint32_t count, const WeldLayout& layout,
          std::vector<uint32_t>& remap) {
  CellTable table(count);
  std::vector<int32_t> next(count, -1);
  remap.resize(count);
  for (uint32_t i = 0; i < count; ++i) {
    const uint8_t* v = vertices + size_t(i) * size;
    const Cell c = position_cell(v);
    int64_t best = -1;
    for (int dx = -1; dx <= 1; ++dx)
      for (int dy = -1; dy <= 1; ++dy)
        for (int dz = -1; dz <= 1; ++dz) {
          const int32_t* h = table.head({c.x + dx, c.y + dy, c.z + dz}, false);
          for (int32_t k = h ? *h : -1; k != -1; k = next[k]) {
            if (best != -1 && k >= best) continue;
            if (near_equal(v, vertices + size_t(k) * size, layout)) best = k;
          }
        }
    if (best != -1) {
      remap[i] = uint32_t(best);
      continue;
    }
    remap[i] = i;
    // Chains stay in ascending order: a newer vertex goes to the end of its cell's chain.
    int32_t* h = table.head(c, true);
    if (*h == -1) {
      *h = int32_t(i);
    } else {
      int32_t k = *h;
      while (next[k] != -1) k = next[k];
      next[k] = int32_t(i);
    }
  }
}

// Triangle order for a small vertex cache (Sander, Nehab and Barczak's "Tipsify"): fan out of
// one vertex at a time, move to a neighbour still in the cache that has triangles left, else
// back to the most recent vertex with triangles left. Each triangle keeps its own corner order.
std::vector<uint32_t> cache_order(const std::vector<uint32_t>& tris, uint32_t vertex_count) {
  constexpr int64_t kCacheSize = 16;
  const uint32_t tri_count = uint32_t(tris.size() / 3);
  std::vector<uint32_t> live(vertex_count, 0);
  for (uint32_t v : tris) ++live[v];
  std::vector<uint32_t> start(vertex_count + 1, 0);
  for (uint32_t v = 0; v < vertex_count; ++v) start[v + 1] = start[v] + live[v];
  std::vector<uint32_t> adjacency(tris.size());
  {
    std::vector<uint32_t> fill(start.begin(), start.end() - 1);
    for (uint32_t i = 0; i < tris.size(); ++i) adjacency[fill[tris[i]]++] = i / 3;
  }
  std::vector<int64_t> stamp(vertex_count, 0);
  std::vector<uint8_t> emitted(tri_count, 0);
  std::vector<uint32_t> dead_ends;
  std::vector<uint32_t> candidates;
  std::vector<uint32_t> order;
  order.reserve(tri_count);
  int64_t time = kCacheSize + 1;
  uint32_t cursor = 0;
  int64_t fan = tri_count ? int64_t(tris[0]) : -1;
  while (fan >= 0) {
    candidates.clear();
    for (uint32_t a = start[fan]; a < start[fan + 1]; ++a) {
      const uint32_t t = adjacency[a];
      if (emitted[t]) continue;
      emitted[t] = 1;
      order.push_back(t);
      for (int k = 0; k < 3; ++k) {
        const uint32_t v = tris[3 * t + k];
        dead_ends.push_back(v);
        candidates.push_back(v);
        --live[v];
        if (time - stamp[v] > kCacheSize) stamp[v] = time++;
      }
    }
    int64_t best = -1, best_priority = -1;
    for (uint32_t v : candidates) {
      if (live[v] == 0) continue;
      int64_t priority = 0;
      if (time - stamp[v] + 2 * int64_t(live[v]) <= kCacheSize) priority = time - stamp[v];
      if (priority > best_priority) {
        best_priority = priority;
        best = v;
      }
    }
    if (best == -1) {
      while (!dead_ends.empty() && best == -1) {
        const uint32_t v = dead_ends.back();
        dead_ends.pop_back();
        if (live[v] > 0) best = v;
      }
      while (best == -1 && cursor < vertex_count) {
        if (live[cursor] > 0) best = cursor;
        ++cursor;
      }
    }
    fan = best;
  }
  return order;
}

}  // namespace

gpu::HResult VtxWeldDuplicates(uint32_t format, uint32_t vertex_size, uint8_t* vertices,
                               uint16_t* indices, uint32_t* triangle_count,
                               uint32_t* vertex_count) {
  const WeldLayout* layout = nullptr;
  if (format == kVtxFormatObj && vertex_size == kVtxObjSize) layout = &kObjLayout;
  if (format == kVtxFormatScr && vertex_size == kVtxScrSize) layout = &kScrLayout;
  if (!layout) return gpu::kInvalidCall;
  const uint32_t count = *vertex_count;
  const uint32_t index_count = 3 * *triangle_count;
  for (uint32_t i = 0; i < index_count; ++i)
    if (indices[i] >= count) return gpu::kInvalidCall;

  std::vector<uint32_t> remap;
  weld(vertices, vertex_size, count, *layout, remap);
  std::vector<uint32_t> tris(index_count);
  for (uint32_t i = 0; i < index_count; ++i) tris[i] = remap[indices[i]];
  const std::vector<uint32_t> order = cache_order(tris, count);

  // Kept vertices in the order the triangles first use them, then the unused ones.
  constexpr uint32_t kUnplaced = ~0u;
  std::vector<uint32_t> place(count, kUnplaced);
  std::vector<uint32_t> kept;
  kept.reserve(count);
  std::vector<uint16_t> out_indices(index_count);
  uint32_t w = 0;
  for (uint32_t t : order)
    for (int k = 0; k < 3; ++k) {
      const uint32_t v = tris[3 * t + k];
      if (place[v] == kUnplaced) {
        place[v] = uint32_t(kept.size());
        kept.push_back(v);
      }
      out_indices[w++] = uint16_t(place[v]);
    }
  for (uint32_t v = 0; v < count; ++v)
    if (remap[v] == v && place[v] == kUnplaced) {
      place[v] = uint32_t(kept.size());
      kept.push_back(v);
    }

  std::vector<uint8_t> out_vertices(kept.size() * size_t(vertex_size));
  for (size_t i = 0; i < kept.size(); ++i)
    std::memcpy(&out_vertices[i * vertex_size], vertices + size_t(kept[i]) * vertex_size,
                vertex_size);
  if (!out_vertices.empty()) std::memcpy(vertices, out_vertices.data(), out_vertices.size());
  if (index_count) std::memcpy(indices, out_indices.data(), index_count * 2);
  *vertex_count = uint32_t(kept.size());
  *triangle_count = uint32_t(order.size());

  if (format == kVtxFormatObj)
    VtxComputeTangents(reinterpret_cast<VtxObjVertex*>(vertices), indices, *vertex_count,
                       index_count);
  return gpu::kOk;
}

namespace {

struct Vec3 {
  float x, y, z;
};
Vec3 load(const float* p) { return {p[0], p[1], p[2]}; }
void store(float* p, Vec3 v) {
  p[0] = v.x;
  p[1] = v.y;
  p[2] = v.z;
}
Vec3 operator-(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vec3 operator*(float s, Vec3 a) { return {s * a.x, s * a.y, s * a.z}; }
Vec3 cross(Vec3 a, Vec3 b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
// A zero vector stays zero.
void normalize(float* p) {
  const Vec3 v = load(p);
  const float len = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
  if (len > 0.0f) store(p, (1.0f / len) * v);
}

}  // namespace

void VtxComputeTangents(VtxObjVertex* vertices, const uint16_t* indices, uint32_t vertex_count,
                        uint32_t index_count) {
  for (uint32_t i = 0; i < vertex_count; ++i) {
    store(vertices[i].tangent, {0, 0, 0});
    store(vertices[i].binormal, {0, 0, 0});
    store(vertices[i].frame_normal, {0, 0, 0});
  }
  // A triangle whose texture coordinates give no u-direction takes the previous triangle's.
  Vec3 t{0, 0, 0};
  for (uint32_t i = 0; i + 2 < index_count; i += 3) {
    VtxObjVertex& a = vertices[indices[i]];
    VtxObjVertex& b = vertices[indices[i + 1]];
    VtxObjVertex& c = vertices[indices[i + 2]];
    const float du_b = b.uv[0] - a.uv[0], dv_b = b.uv[1] - a.uv[1];
    const float du_c = c.uv[0] - a.uv[0], dv_c = c.uv[1] - a.uv[1];
    const float det = du_b * dv_c - du_c * dv_b;
    if (std::fabs(det) > 1e-6f) {
      const Vec3 pa = load(a.position);
      const Vec3 e_b = load(b.position) - pa, e_c = load(c.position) - pa;
      t = (-1.0f / det) * (dv_b * e_c - dv_c * e_b);
    }
    for (VtxObjVertex* v : {&a, &b, &c}) {
      Vec3 s = load(v->tangent);
      store(v->tangent, {s.x + t.x, s.y + t.y, s.z + t.z});
    }
  }
  for (uint32_t i = 0; i < vertex_count; ++i) {
    VtxObjVertex& v = vertices[i];
    const Vec3 n = load(v.normal);
    const Vec3 binormal = cross(n, load(v.tangent));
    store(v.frame_normal, n);
    store(v.binormal, binormal);
    store(v.tangent, cross(n, binormal));
    normalize(v.frame_normal);
    normalize(v.tangent);
    normalize(v.binormal);
  }
}
