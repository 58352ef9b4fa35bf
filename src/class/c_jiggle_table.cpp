// The built-in jiggle tables, by object class and kind.
#include "class/c_jiggle.h"
#include "class/c_system.h"

#include <iterator>

namespace {

constexpr uint8_t kClassEnemy = 2;

// rec(A, B, k, L, d, window 1, window 2, joint, driver): axes with w = 1, windows as start,
// width, largest step.
constexpr JiggleTableRecord rec(Vec4 a, Vec4 b, float k, float l, float d, FrameAimZone w1,
                                FrameAimZone w2, int8_t joint, int8_t driver) {
  // The windows swap places here: window 2 goes to zones[1] and window 1 to zones[2], while
  // zones[0] and the kept angles start at zero. The first row of kTable1 thus puts {-256, 512,
  // 100} in zones[1] and {-100, 1024, 100} in zones[2].
  return JiggleTableRecord{a, b, k, l, d, {{}, w2, w1}, {}, joint, driver, {}};
}

constexpr Vec4 kDown{0, -1, 0, 1};
constexpr Vec4 kLeft{-1, 0, 0, 1};
constexpr Vec4 kRight{1, 0, 0, 1};
constexpr Vec4 kFore{0, 0, 1, 1};

constexpr JiggleTableRecord kTable1[] = {
    rec(kDown, kLeft, 0.98f, 30, 0.98f, {-100, 1024, 100}, {-256, 512, 100}, 23, 1),
    rec(kDown, kLeft, 0.98f, 30, 0.98f, {-1024, 2048, 500}, {-512, 512, 100}, 24, 1),
    rec(kDown, kLeft, 0.98f, 30, 0.98f, {-100, 1024, 100}, {-256, 512, 100}, 25, 5),
    rec(kDown, kRight, 0.98f, 300, 0.98f, {-1024, 2048, 500}, {-512, 512, 100}, 26, 5),
};

// Stepped freely, so driver joint 1 poses nothing here, yet the update still skips a record whose
// model lacks it. With d at 0.2 a point keeps a fifth of its velocity each frame.
constexpr JiggleTableRecord kTable2[] = {
    rec(kDown, kLeft, 0.98f, 10, 0.2f, {-256, 1280, 1000}, {-16, 32, 100}, 28, 1),
    rec(kDown, kLeft, 0.98f, 10, 0.2f, {-256, 1280, 1000}, {-16, 32, 100}, 29, 1),
};

// The pull is 10 k, so rows with k = 0.05 get 0.5 a frame against 9.8 for k = 0.98. Joint 41 needs
// a model of at least 42 joints; on a smaller one that record stays still.
constexpr JiggleTableRecord kTable3[] = {
    rec(kFore, kRight, 0.6f, 30, 1, {-560, 1200, 100}, {0, 0, 100}, 36, 1),
    rec(kFore, kRight, 0.6f, 30, 1, {-560, 1200, 100}, {0, 0, 100}, 37, 1),
    rec({-0.91f, -0.87f, -0.34f, 1}, {0.51f, 0.26f, -0.37f, 1}, 0.05f, 5, 0.98f, {-600, 1000, 1000},
        {-30, 60, 100}, 38, 1),
    rec(kDown, kRight, 0.25f, 30, 0.98f, {-200, 600, 500}, {0, 60, 100}, 39, 1),
    rec({0.91f, -0.87f, -0.37f, 1}, {0.74f, -0.37f, 0.87f, 1}, 0.05f, 5, 0.98f, {-600, 1000, 1000},
        {-30, 60, 100}, 40, 1),
    rec(kDown, kRight, 0.25f, 30, 0.98f, {-200, 600, 500}, {0, 60, 100}, 41, 1),
    rec({-0.68f, -0.59f, -0.43f, 1}, {0.38f, 0.21f, -0.9f, 1}, 0.05f, 5, 0.98f, {-720, 1000, 1000},
        {-30, 60, 100}, 32, 1),
    rec({-0.23f, -0.82f, -0.52f, 1}, {-0.92f, 0.35f, -0.14f, 1}, 0.98f, 30, 0.98f,
        {-220, 440, 1000}, {-120, 0, 100}, 33, 1),
    rec({0.64f, -0.67f, -0.39f, 1}, {0.31f, -0.23f, 0.92f, 1}, 0.05f, 5, 0.98f, {-720, 1000, 1000},
        {-30, 60, 100}, 34, 1),
    rec({0.23f, -0.82f, -0.52f, 1}, {0.92f, 0.35f, -0.14f, 1}, 0.98f, 30, 0.98f, {-220, 440, 1000},
        {-120, 0, 100}, 35, 1),
};

// The freeze-word bit that pauses a class's logic; 0 for classes never paused so.
uint32_t logic_pause_bit(uint8_t cls) {
  switch (cls) {
    case 0:
      return 0x8000000;
    case 1:
      return 0x400000;
    case 2:
      return 0x4000000;
    default:
      return 0;
  }
}

}  // namespace

int32_t jiggle_table(uint8_t cls, uint8_t kind, const JiggleTableRecord** table, uint32_t* count) {
  const JiggleTableRecord* t = nullptr;
  uint32_t n = 0;
  int32_t mode = kJiggleFree;
  if (cls == kClassEnemy) {
    if (kind == 0x06 || kind == 0x2d) {
      t = kTable1;
      n = std::size(kTable1);
      // Makes jiggle_update work out a driver pose for each record before stepping it.
      mode = kJiggleDriven;
    } else if (kind == 0x0d) {
      t = kTable2;
      n = std::size(kTable2);
    } else if (kind == 0x17 || kind == 0x18) {
      t = kTable3;
      n = std::size(kTable3);
    }
  }
  // Both outputs are filled before the pause test, because jiggle_buffer_size and jiggle_setup
  // ignore the mode and need the true count even while the class is paused.
  if (table) *table = t;
  if (count) *count = n;
  // A class without a pause bit gives a mask of 0, so this test fails and its mode stands.
  if (g_System.freeze[0] & logic_pause_bit(cls)) return kJiggleNone;
  return mode;
}
