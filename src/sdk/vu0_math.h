#pragma once
// The vector-unit maths library of the console, on 4-lane single precision. Arguments keep the
// library's order, result first; every output may be one of the inputs. Angles are radians
// here (the 12-bit angle builders live in base/calc.h).
#include <cstdint>

#include "sdk/vu0_types.h"

// The four view clip planes, held column-wise: lane k of row0..row3 are plane k's (a, b, c, d),
// and a point's plane value a x + b y + c z + d is positive beyond the plane. The camera writes
// it every frame.
extern Mat4 Vu0ClipPlaneMatrix;

// Square root of |x|; every vector length in the game goes through it.
float Vu0SqrtAbs(float x);
// value bounded below by low, then above by high, truncated toward zero.
int32_t Vu0ClampToInt(float value, float low, float high);

// Vectors.
// out = v.x row0 + v.y row1 + v.z row2 + v.w row3.
void Vu0ApplyMatrix(Vec4& out, const Mat4& m, const Vec4& v);
// out.xyz = v.xyz / |v.xyz|, out.w = 0; out is left as it was when the length is not above 0.
void Vu0NormalizeVector(Vec4& out, const Vec4& v);
// out.xyz = v.xyz * s; out.w untouched.
void Vu0ScaleVector3(Vec4& out, const Vec4& v, float s);
// out.xyz = from (1 - t) + to t; out.w = 1.
void Vu0LerpPoint(Vec4& out, const Vec4& to, const Vec4& from, float t);
void Vu0CopyVector3(Vec4& out, const Vec4& v);
// out = (x, y, z, 1).
void Vu0SetPoint(Vec4& out, float x, float y, float z);
// Each lane: lo when lo > lane, else hi when hi < lane, else the lane.
void Vu0ClampVector(Vec4& out, const Vec4& v, float lo, float hi);
// Four truncations toward zero.
void Vu0FloatToIntVector(IVec4& out, const Vec4& v);
void Vu0CopyShort4(int16_t* out, const int16_t* in);

// Matrices.
void Vu0IdentityMatrix(Mat4& out);
void Vu0CopyMatrix(Mat4& out, const Mat4& m);
void Vu0SetMatrixRows(Mat4& out, const Vec4& r0, const Vec4& r1, const Vec4& r2, const Vec4& r3);
// out.row[i] = Vu0ApplyMatrix(a, b.row[i]): the product b x a, which applies b first, then a.
void Vu0MultiplyMatrix(Mat4& out, const Mat4& a, const Mat4& b);
void Vu0TransposeMatrix(Mat4& out, const Mat4& m);
// Inverse of a rotation-plus-translation matrix: the transposed 3x3 part, row 3 = -(t x R').
void Vu0InvertRigidMatrix(Mat4& out, const Mat4& m);
// m with v added to row 3 (all four lanes).
void Vu0TranslateMatrix(Mat4& out, const Mat4& m, const Vec4& v);
// out = m x R, R the basic rotation about the axis.
void Vu0RotateMatrixX(Mat4& out, const Mat4& m, float radians);
void Vu0RotateMatrixY(Mat4& out, const Mat4& m, float radians);
void Vu0RotateMatrixZ(Mat4& out, const Mat4& m, float radians);
// About Z by r.z, then Y by r.y, then X by r.x.
void Vu0RotateMatrixXYZ(Mat4& out, const Mat4& m, const Vec4& r);
// World to view for a camera at position looking along direction; a zero-length right or
// forward axis keeps the identity row in its place.
void Vu0CameraMatrix(Mat4& out, const Vec4& position, const Vec4& direction, const Vec4& up);
// View to screen: maps view depth nearz to zmax and farz to zmin after the divide by w.
void Vu0ViewScreenMatrix(Mat4& out, float scrz, float ax, float ay, float cx, float cy, float zmin,
                         float zmax, float nearz, float farz);
// Screen x, y in 12.4; with flag non-zero z and w as plain integers, else also times 16.
void Vu0ProjectToScreen(IVec4& out, const Mat4& m, const Vec4& p, int32_t flag);

// Clip-plane tests against Vu0ClipPlaneMatrix; p.w is the radius where a sphere is meant.
// 1 when the sphere lies wholly beyond one of the planes.
int32_t Vu0SphereOutsideClipPlanes(const Vec4& p);
// 1 when the sphere is not wholly inside all four planes.
int32_t Vu0SphereNotInsideClipPlanes(const Vec4& p);
// 1 when the point lies beyond one of the planes by more than margin.
int32_t Vu0PointOutsideClipPlanes(const Vec4& p, float margin);
