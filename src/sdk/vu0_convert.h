#pragma once
// Float to 32-bit integer truncation toward zero, the one way every maths routine converts.
// As on the console's conversion instructions, NaN and values outside the 32-bit range give
// 0x80000000 (a plain cast would be undefined there); callers rely on that value being
// negative, for instance a projection with w = 0 yields a negative depth and fails its test.
#include <cstdint>

inline constexpr int32_t kVu0IntInvalid = INT32_MIN;  // 0x80000000

inline int32_t Vu0TruncToInt(float x) {
  // -2^31 is a float; the next float above 2^31 - 1 is 2^31.
  if (!(x >= -2147483648.0f && x < 2147483648.0f)) return kVu0IntInvalid;
  return int32_t(x);
}

inline int32_t Vu0TruncToInt(double x) {
  if (!(x > -2147483649.0 && x < 2147483648.0)) return kVu0IntInvalid;
  return int32_t(x);
}

inline int32_t Vu0TruncToInt(long double x) {
  if (!(x > -2147483649.0L && x < 2147483648.0L)) return kVu0IntInvalid;
  return int32_t(x);
}
