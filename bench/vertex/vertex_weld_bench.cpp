// Welding one chunk's worth of strip vertices: 20,000 vertices as a strip's conversion leaves
// them (each grid corner sent once per triangle that uses it), reported per vertex.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "emu/gs/vertex_manager.h"
#include "emu/vertex/vertex_weld.h"

namespace {

constexpr uint32_t kVertices = 20000;

template <typename Vertex>
void make_grid(std::vector<Vertex>& vertices, std::vector<uint16_t>& indices) {
  vertices.clear();
  indices.clear();
  auto corner = [&](int x, int y) {
    Vertex v{};
    v.position[0] = 0.125f * float(x);
    v.position[1] = 0.125f * float(y);
    v.position[2] = 0.001f * float((x * 7 + y * 3) % 11);
    v.normal[2] = 1.0f;
    v.uv[0] = float(x);
    v.uv[1] = float(y);
    vertices.push_back(v);
  };
  // Rows of 60 cells, two triangles of three fresh corners per cell.
  for (int cell = 0; vertices.size() + 6 <= kVertices; ++cell) {
    const int x = cell % 60, y = cell / 60;
    corner(x, y), corner(x + 1, y), corner(x, y + 1);
    corner(x + 1, y), corner(x + 1, y + 1), corner(x, y + 1);
  }
  while (vertices.size() < kVertices) corner(1000, int(vertices.size()));
  for (uint32_t i = 0; i + 5 < vertices.size(); i += 6)
    for (uint32_t k = 0; k < 6; ++k) indices.push_back(uint16_t(i + k));
}

template <typename Vertex>
void BM_WeldChunk(benchmark::State& state, uint32_t format) {
  std::vector<Vertex> source, work;
  std::vector<uint16_t> source_indices, indices;
  make_grid(source, source_indices);
  for (auto _ : state) {
    state.PauseTiming();
    work = source;
    indices = source_indices;
    uint32_t triangles = uint32_t(indices.size() / 3), count = uint32_t(work.size());
    state.ResumeTiming();
    VtxWeldDuplicates(format, sizeof(Vertex), reinterpret_cast<uint8_t*>(work.data()),
                      indices.data(), &triangles, &count);
    benchmark::DoNotOptimize(count);
  }
  // Time per vertex, printed with its unit (us, ns).
  state.counters["per_vertex"] =
      benchmark::Counter(double(state.iterations()) * kVertices,
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_WeldScrChunk(benchmark::State& state) { BM_WeldChunk<VtxScrVertex>(state, kVtxFormatScr); }
void BM_WeldObjChunk(benchmark::State& state) { BM_WeldChunk<VtxObjVertex>(state, kVtxFormatObj); }

}  // namespace

BENCHMARK(BM_WeldScrChunk)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WeldObjChunk)->Unit(benchmark::kMicrosecond);
