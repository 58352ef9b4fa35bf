// Matrix products and vector transforms over a batch the size of a busy frame's vertex work.
#include <benchmark/benchmark.h>

#include <vector>

#include "sdk/vu0_math.h"

namespace {

constexpr int kCount = 10000;

std::vector<Vec4> make_vectors() {
  std::vector<Vec4> v(kCount);
  for (int i = 0; i < kCount; ++i) v[i] = {float(i % 97), float(i % 31) - 15.0f, float(i), 1.0f};
  return v;
}

Mat4 make_matrix() {
  Mat4 m;
  Vu0IdentityMatrix(m);
  Vu0RotateMatrixXYZ(m, m, Vec4{0.3f, 1.1f, -0.7f, 0.0f});
  Vu0TranslateMatrix(m, m, Vec4{10.0f, -4.0f, 250.0f, 0.0f});
  return m;
}

void BM_Vu0ApplyMatrix(benchmark::State& state) {
  const std::vector<Vec4> in = make_vectors();
  std::vector<Vec4> out(kCount);
  const Mat4 m = make_matrix();
  for (auto _ : state) {
    for (int i = 0; i < kCount; ++i) Vu0ApplyMatrix(out[i], m, in[i]);
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(BM_Vu0ApplyMatrix);

// Each vector becomes the translation of a matrix composed with a fixed one, as when joint
// matrices are chained.
void BM_Vu0MultiplyMatrix(benchmark::State& state) {
  const std::vector<Vec4> in = make_vectors();
  std::vector<Mat4> out(kCount);
  const Mat4 m = make_matrix();
  for (auto _ : state) {
    for (int i = 0; i < kCount; ++i) {
      Mat4 local = m;
      local.row[3] = in[i];
      Vu0MultiplyMatrix(out[i], m, local);
    }
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(BM_Vu0MultiplyMatrix);

}  // namespace
