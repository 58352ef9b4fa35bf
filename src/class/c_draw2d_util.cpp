/*
 * Supplies preset point-light flashes, bit arrays numbered from the top bit, block copies, a Y
 * rotation and an integer cubic spline. The helpers keep no state of their own between calls. The
 * spline needs two steps in order: calc_spline_slopes fills the slopes for a set of keys, then
 * calc_spline_eval reads both arrays for each value.
 */
#include "class/c_draw2d_util.h"

#include <cstring>
#include <vector>

#include "base/calc.h"
#include "class/c_screen_services.h"
#include "diag/dbg_output.h"
#include "sdk/vu0_math.h"

namespace {
constexpr const char* kModule = "class\\c_draw2d";
constexpr int kLineSplineDivisor = 305;

struct Flash {
  uint32_t colour;
  float range, intensity;
  uint32_t frames;
};
constexpr Flash kFlashes[8] = {
    {0x50503000, 200, 1.0f, 1},   {0x80141920, 350, 4.0f, 8},  {0x80101820, 100, 3.0f, 2},
    {0x800a0d10, 900, 20.0f, 40}, {0x80141d20, 500, 5.0f, 10}, {0x80141d20, 380, 4.5f, 10},
    {0x80101820, 80, 3.0f, 2},    {0x80101820, 100, 3.5f, 3},
};

// n = 33 gives 0x40000000, for use on word 1; the remainder keeps the shift below 32.
uint32_t mask(uint32_t n) { return 0x80000000u >> (n % 32); }

// 32-bit wrapping arithmetic, as the slopes are kept.
int32_t mul(int32_t a, int32_t b) { return int32_t(uint32_t(a) * uint32_t(b)); }
int32_t add(int32_t a, int32_t b) { return int32_t(uint32_t(a) + uint32_t(b)); }
int32_t sub(int32_t a, int32_t b) { return int32_t(uint32_t(a) - uint32_t(b)); }
int32_t quot(int32_t a, int32_t b) {
  // A divisor of 0 can arise from the keys; its quotient is taken as 0, not a crash.
  if (b == 0) {
    DbgReportErrorAndBreak(kModule, kLineSplineDivisor);
    return 0;
  }
  // The true quotient, 2^31, does not fit in 32 bits and the division would be undefined, so the
  // wrapped value is returned.
  if (a == INT32_MIN && b == -1) return a;
  return a / b;
}
}  // namespace

int32_t light_flash_preset(uint32_t type, const Vec4* position) {
  if (type > 7 || !position) return 0;
  const Flash& f = kFlashes[type];
  light_point_add(position->x, position->y, position->z, f.colour, f.range, f.intensity, f.frames,
                  128);
  return 1;
}

void bits_set(uint32_t* array, uint32_t n) { array[n / 32] |= mask(n); }
void bits_clear(uint32_t* array, uint32_t n) { array[n / 32] &= ~mask(n); }
void bits_toggle(uint32_t* array, uint32_t n) { array[n / 32] ^= mask(n); }
uint32_t bits_test(const uint32_t* array, uint32_t n) { return array[n / 32] & mask(n); }

void mem_copy_words(void* destination, const void* source, uint32_t n) {
  std::memmove(destination, source, size_t(n) * 4);
}
void mem_copy_qwords(void* destination, const void* source, uint32_t n) {
  std::memmove(destination, source, size_t(n) * 16);
}

void calc_rotate_vec_y(Vec4& out, const Vec4& v, int32_t angle) {
  Mat4 m;
  calc_rot_matrix_y(m, angle);
  Vu0ApplyMatrix(out, m, v);
}

void calc_spline_slopes(int32_t* s, const int16_t* k, int32_t n) {
  if (!s || !k || n < 1) return;
  std::vector<int32_t> d(size_t(n) + 1), l(size_t(n) + 1);
  // Setting the low bit keeps a difference nonzero even for equal keys: a step of 3 gives 769, a
  // step of 0 gives 1.
  for (int32_t i = 0; i <= n; ++i) d[i] = (sub(k[i + 1], k[i]) << 8) | 1;
  s[0] = 0;
  s[1] = sub(d[1 <= n ? 1 : 0], d[0]);
  s[n + 1] = 0;
  l[0] = 1024;
  for (int32_t i = 1; i <= n; ++i) l[i] = d[i];
  for (int32_t j = 1; j <= n - 1; ++j) {
    // From l[0] = 1024, r is 64 and l[1] becomes 960; then r is 68 and l[2] becomes 956.
    int32_t r = quot(65536, l[j - 1]);
    s[j + 1] = sub(sub(d[j + 1], mul(s[j], r) >> 8), d[j]);
    l[j] = 1024 - r;
  }
  s[n] = sub(s[n], s[n + 1]);
  // Runs downward because each slope needs the finished one above it.
  for (int32_t j = n; j >= 1; --j) s[j] = quot(sub(s[j], s[j + 1]) << 4, l[j - 1]) << 4;
}

int32_t calc_spline_eval(const int32_t* s, const int16_t* k, int32_t i, int32_t t) {
  int32_t a = s[i], b = s[i + 1];
  int32_t e = mul(add(mul(sub(b, a), t) >> 8, mul(3, a)) >> 4, t) >> 4;
  int32_t dk = sub(k[i + 1], k[i]);
  // At t = 0 the result is k[i]. With zero slopes and dk = 10, inner is 2560, and t = 256 adds 160
  // * 256 >> 12 = 10, reaching k[i + 1].
  int32_t inner = sub(add(e, mul(2, sub(dk << 7, a))), b);
  return add(k[i], mul(inner >> 4, t) >> 12);
}
