#pragma once
// The game's maths module: 12-bit angles through a fixed sine table, rotation builders,
// distances, headings, cubic curves and projections to GS screen coordinates. The general
// products and inverses are the vector-unit maths of sdk/vu0_math.h.
#include <cstdint>

#include "sdk/vu0_types.h"

// 4096 units to a full turn; angles are always used masked with kAngleMask.
inline constexpr int32_t kAngleUnits = 4096;
inline constexpr int32_t kAngleMask = 0xfff;
inline constexpr int32_t kAngleQuarter = 1024;
inline constexpr int32_t kAngleHalf = 2048;
// Radians to angle units, a little below 4096 / 2 pi; applied in extended precision and
// truncated toward zero, so a quarter turn gives 1023.
inline constexpr long double kRadiansToAngle = 651.89862060546875L;

extern const float SineTable[kAngleUnits];

inline float calc_sin(int32_t angle) { return SineTable[angle & kAngleMask]; }
inline float calc_cos(int32_t angle) { return SineTable[(angle + kAngleQuarter) & kAngleMask]; }

// Three 16-bit angles, in this order (often the first three of four 16-bit words).
struct AngleVec {
  int16_t x = 0, y = 0, z = 0;
};

// The camera's matrices that the projections read; the camera keeps them up to date.
extern Mat4 CameraScreenMatrix;  // world to GS screen, row 3 the translation
extern Mat4 CameraClipMatrix;    // world to clip space
extern Vec4 CameraDepthRow;      // row 2 of the view-to-screen matrix

// Lengths and distances, on x, y, z.
float calc_vec_length(const Vec4& v);
float calc_vec_magnitude(const Vec4& v);
float calc_vec_distance(const Vec4& p, const Vec4& q);
float calc_point_distance(const Vec4& p, const Vec4& q);
// Squared distance in extended precision, no square root.
float calc_vec_distance_sq(const Vec4& p, const Vec4& q);

// Rotation builders. A matrix that applies A, then B is A x B (row vectors). The three-row
// builders write rows 0-2 (each with w = 0) and leave row 3 as it was.
void calc_rot_matrix_x(Mat4& out, int32_t angle);
void calc_rot_matrix_y(Mat4& out, int32_t angle);
void calc_rot_matrix_z(Mat4& out, int32_t angle);
void calc_rot_matrix3_x(Mat4& out, int32_t angle);
void calc_rot_matrix3_y(Mat4& out, int32_t angle);
void calc_rot_matrix3_z(Mat4& out, int32_t angle);
// Applies X, then Y.
void calc_rot_matrix_xy(Mat4& out, int32_t x_angle, int32_t y_angle);
// Applies X, then Y, then Z.
void calc_rot_matrix_xyz(Mat4& out, const AngleVec& a);
void calc_rot_matrix3_xyz(Mat4& out, const AngleVec& a);
// Applies Z, then Y, then X.
void calc_rot_matrix_zyx(Mat4& out, const AngleVec& a);
// Applies Z, then X, then Y.
void calc_rot_matrix_zxy(Mat4& out, const AngleVec& a);
// Applies Y, then Z, then X.
void calc_rot_matrix_yzx(Mat4& out, const AngleVec& a);
// Rows 0-2 of the inverse of the rotation that applies X, then Z, then Y.
void calc_rot_matrix3_xzy_inv(Mat4& out, const AngleVec& a);
// out = m x R: the rotation is applied after m.
void calc_rotate_matrix_y(Mat4& out, const Mat4& m, int32_t angle);
void calc_rotate_matrix_z(Mat4& out, const Mat4& m, int32_t angle);
// Identity rotated about X, then Y, then Z by the radians in r.x, r.y, r.z.
void calc_rot_matrix_xyz_rad(Mat4& out, const Vec4& r);

// Headings. The step that turns heading toward the direction from p to q on x/z by the
// shorter way, at most max units.
int16_t calc_turn_toward_point(const Vec4& p, const Vec4& q, int32_t heading, int32_t max);
int16_t calc_turn_toward_xz(int32_t heading, int32_t max, float px, float pz, float qx, float qz);
// Radians to a 12-bit angle as the camera code converts them: truncated in single precision, so
// a half turn (float pi) is exactly 2048. Any float converts; one that is not finite gives 0.
uint16_t angle12(float radians);
// Pitch (low 16 bits) and yaw (high 16 bits) of a direction, each masked to 12 bits.
uint32_t calc_vec_to_angles(const Vec4& v);
// The rotation that turns unit vector a onto unit vector b; identity when b = -a exactly.
void calc_matrix_vec_to_vec(Mat4& out, const Vec4& a, const Vec4& b);

// Cubic through points[0..3] at t = 0, 1, 2, 3: out[n] holds coefficient a_n in x, y, z.
void calc_cubic_coeffs(Vec4* out, const Vec4* points);
// The cubic at t = 3x (x = 0 gives the first point, x = 1 the last); out.w = 1.
void calc_cubic_eval(Vec4& out, const Vec4* coefficients, float x);

// Projections to GS screen coordinates through CameraScreenMatrix; q, when not null, receives
// the reciprocal of w. A negative integer depth fails every test.
// 1 when the depth is not negative and the point lies inside CameraClipMatrix's clip volume.
int32_t calc_trans_pers_q(IVec4& out, const Vec4& p, float* q);
// As calc_trans_pers_q with x and y not divided by w.
int32_t calc_trans_pers_flat(IVec4& out, const Vec4& p, float* q);
// Reciprocal estimate with one refinement step; the depth is offset by k times
// CameraDepthRow. 1 when neither the given clip volume nor the depth range is left.
int32_t calc_trans_pers_clip(IVec4& out, const Vec4& p, const Mat4& clip, float* q, int32_t k);
// As calc_trans_pers_clip with the depth always divided by its own w and no clip test;
// out.w = 0. 1 when the depth is in range.
int32_t calc_trans_pers_zoff(IVec4& out, const Vec4& p, float* q, int32_t k);
// v = p x m; screen x, y in 12.4; with *flag non-zero z and w as plain integers, else also
// times 16; *flag receives 1 / v.w. Returns out.w.
int32_t calc_project_point(IVec4& out, const Mat4& m, const Vec4& p, float* flag);
