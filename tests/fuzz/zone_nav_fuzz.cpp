// libFuzzer target over navigation blocks (resource type 36). The block is built from the input
// and placed between two poisoned bands, so under AddressSanitizer any read outside it traps;
// it is registered as the resource manager hands it on, then enemies walk routes between the
// input's points, each step going to the way-point the route hands out.
//
// Input: the block's size (u24; at most 70000), eight points (x, y, z as i16), then runs
// {offset u24, length u8, bytes} written into the zero-filled block (runs past its end are cut).
#include <cstdint>
#include <cstring>

#include "emu/memory/console_memory.h"
#include "fuzz/fuzz_input.h"
#include "fuzz/fuzz_poison.h"
#include "game/enemy/core/enemy_set.h"
#include "game/enemy/core/zone_route.h"
#include "game/enemy/enemy_services.h"

namespace {

constexpr uint32_t kBlockArea = 0x01400000;  // the block ends near here
constexpr uint32_t kBlockMax = 70000;
constexpr uint32_t kPoison = 0x1000;
constexpr int kPoints = 8;
constexpr int kSteps = 8;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool first = true;
  static EnemyObject* walker = nullptr;
  static EnemyObject* target = nullptr;
  if (first) {
    emu::mem_clear_all();
    enemy_set_install();
    walker = emu::console_static<EnemyObject>(1);
    target = emu::console_static<EnemyObject>(1);
    first = false;
  }
  fuzz::Reader in{data, size};
  uint32_t bytes = uint32_t(in.take(3));
  if (bytes > kBlockMax) bytes = kBlockMax;
  bytes &= ~7u;  // the poisoned band behind it starts on a granule of the sanitizer
  Vec4 points[kPoints];
  for (Vec4& p : points) {
    const float x = float(int16_t(in.take(2))), y = float(int16_t(in.take(2)));
    p = Vec4{x, y, float(int16_t(in.take(2))), 1.0f};
  }
  const uint32_t block = (kBlockArea - bytes) & ~15u;
  const uint32_t end = block + bytes;
  uint8_t* b = emu::to_ptr<uint8_t>(block - kPoison);
  std::memset(b, 0, bytes + kPoison);
  b += kPoison;
  while (!in.empty()) {
    const uint32_t at = uint32_t(in.take(3));
    uint32_t n = uint32_t(in.take(1));
    for (uint32_t i = 0; i < n; ++i) {
      const uint8_t v = uint8_t(in.take(1));
      if (at + i < bytes) b[at + i] = v;
    }
  }
  fuzz::poison(block - kPoison, kPoison, true);
  fuzz::poison(end, kPoison, true);

  zone_nav_clear();
  zone_nav_register(bytes ? block : 0, bytes);
  for (int i = 0; i < kPoints; ++i) {
    walker->position = points[i];
    target->position = points[(i + 3) % kPoints];
    (void)zone_of_point(points[i]);
    for (int s = 0; s < kSteps; ++s) {
      const Vec4* p = zone_route_next(walker, target);
      if (p == nullptr || p == &target->position) break;
      walker->position = *p;
    }
  }
  zone_nav_clear();
  fuzz::poison(block - kPoison, kPoison, false);
  fuzz::poison(end, kPoison, false);
  return 0;
}
