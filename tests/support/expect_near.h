#pragma once
// Vectors and matrices compared lane by lane within a tolerance.
#include <gtest/gtest.h>

#include "sdk/vu0_types.h"

namespace test {

inline void expect_vec_near(const Vec4& a, const Vec4& b, float tol = 1e-5f) {
  EXPECT_NEAR(a.x, b.x, tol);
  EXPECT_NEAR(a.y, b.y, tol);
  EXPECT_NEAR(a.z, b.z, tol);
  EXPECT_NEAR(a.w, b.w, tol);
}

// The first `rows` rows only: 3 leaves out the translation.
inline void expect_rows_near(const Mat4& a, const Mat4& b, int rows, float tol = 1e-5f) {
  for (int i = 0; i < rows; ++i) {
    SCOPED_TRACE(i);
    expect_vec_near(a.row[i], b.row[i], tol);
  }
}

inline void expect_mat_near(const Mat4& a, const Mat4& b, float tol = 1e-5f) {
  expect_rows_near(a, b, 4, tol);
}

}  // namespace test
