#include "game/camera/camera_view.h"

#include "base/calc.h"
#include "class/c_system.h"
#include "game/camera/camera.h"
#include "game/camera/camera_quat.h"
#include "sdk/vu0_math.h"

namespace {

constexpr float kAspectX = 0.8f;
constexpr float kAspectY = 0.46666667f;
constexpr float kScreenCentre = 2048.0f;
constexpr float kNear = 16.0f;
constexpr float kNearClose = 2.0f;  // while state word 0 bit 0x10000 is set
constexpr uint32_t kStateNearClose = 0x10000;
constexpr float kFar = 655350.0f;
// Clip space is this many focal lengths wide at unit distance: a guard band around the screen.
constexpr float kGuardWidth = 2000.0f;
// The side planes pass through the screen edges: 320 * 0.8 = 256 and 240 * 0.46666667 = 112
// screen units from the centre.
constexpr float kPlaneX = 320.0f;
constexpr float kPlaneY = 240.0f;

Mat4 identity() {
  Mat4 m;
  Vu0IdentityMatrix(m);
  return m;
}

// Without a view object (console memory full) the build still has somewhere to write.
ViewMatrices* view_matrices() {
  ViewObject* view = view_object();
  if (view) return &view->matrices;
  static ViewMatrices fallback;
  return &fallback;
}

// "b applied after a": the product a x b.
void then(Mat4& out, const Mat4& a, const Mat4& b) { Vu0MultiplyMatrix(out, b, a); }

void build_view_to_screen(Mat4& m, const Camera* c) {
  Vu0ViewScreenMatrix(m, c->focal_length, kAspectX, kAspectY, kScreenCentre, kScreenCentre, 1.0f,
                      65535.0f, c->near_z, c->far_z);
  if (c->focal_length != 0.0f) return;
  // The flat projection: x and y scaled, the depth column as built.
  m.row[0].x = c->flat_scale * kAspectX;
  m.row[1].y = c->flat_scale * kAspectY;
  m.row[2].w = 1.0f;
  m.row[3].x = m.row[3].y = kScreenCentre;
  m.row[0].y = m.row[0].w = 0;
  m.row[1].x = m.row[1].w = 0;
  m.row[2].x = m.row[2].y = 0;
  m.row[3].w = 0;
}

void build_clip(Mat4& m, const Camera* c) {
  const float n = c->near_z, f = c->far_z;
  m = identity();
  // 2 near / (2 w) with w = near / focal * guard width.
  m.row[0].x = m.row[1].y = c->focal_length / kGuardWidth;
  m.row[2].z = (f + n) / (f - n);
  m.row[2].w = 1.0f;
  m.row[3].z = -2.0f * f * n / (f - n);
  m.row[3].w = 0;
}

void build_clip_to_screen(Mat4& m) {
  m = identity();
  // w * focal * aspect / near, with w = near / focal * guard width.
  m.row[0].x = kGuardWidth * kAspectX;
  m.row[1].y = kGuardWidth * kAspectY;
  m.row[2].z = -32767.0f;
  m.row[3] = Vec4{kScreenCentre, kScreenCentre, 32768.0f, 1.0f};
}

void build_side_planes(Mat4& m, float focal) {
  const Vec4 raw[4] = {{focal, 0, -kPlaneX, 0},
                       {-focal, 0, -kPlaneX, 0},
                       {0, focal, -kPlaneY, 0},
                       {0, -focal, -kPlaneY, 0}};
  m = Mat4{};
  for (int k = 0; k < 4; ++k) {
    Vec4 n = raw[k];
    Vu0NormalizeVector(n, raw[k]);
    m.row[0][k] = n.x;
    m.row[1][k] = n.y;
    m.row[2][k] = n.z;
  }
}

}  // namespace

ViewMatrices& cam_view_matrices() { return *view_matrices(); }

void cam_build_view(Camera* camera) {
  ViewMatrices& v = *view_matrices();
  Vec4 down = camera->down;
  if (camera->mode != 2) {
    Mat4 roll;
    quat_to_matrix(roll, cam_roll_quat());
    Vu0ApplyMatrix(down, roll, camera->down);
  }
  Vu0CameraMatrix(v.world_to_view, camera->eye, camera->direction, down);

  camera->near_z = (g_System.state_0 & kStateNearClose) ? kNearClose : kNear;
  camera->far_z = kFar;
  build_view_to_screen(v.view_to_screen, camera);
  then(v.world_to_screen, v.world_to_view, v.view_to_screen);
  Mat4 pixel = v.view_to_screen;
  pixel.row[2].x = 256.0f;
  pixel.row[2].y = 112.0f;
  then(v.world_to_pixel, v.world_to_view, pixel);

  Mat4 m;
  build_clip(m, camera);
  then(v.clip, v.world_to_view, m);
  build_clip_to_screen(v.clip_to_screen);
  build_side_planes(m, camera->focal_length);
  then(v.frustum, v.world_to_view, m);

  // The projections and sphere tests of the layers below read their copies.
  CameraScreenMatrix = v.world_to_screen;
  CameraClipMatrix = v.clip;
  CameraDepthRow = v.view_to_screen.row[2];
  Vu0ClipPlaneMatrix = v.frustum;
}
