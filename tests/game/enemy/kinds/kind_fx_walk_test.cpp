// Golden traces of the flame sweep and walk over every kind that lays a hit-effect block: the
// sweep lights the points of the kind's first list by height, the walk its outward list group by
// group, so each step's new flames (place and size) show the kind's points, its joint offsets and
// the order of its lists. A change to one of those tables shows as the line of its kind.
#include <algorithm>
#include <cmath>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "base/rand.h"
#include "class/c_system.h"
#include "game/effect/effect_core.h"
#include "game/effect/effect_services.h"
#include "game/effect/fx09_fields.h"
#include "kind_fx_walks.h"
#include "kinds_fixture.h"

namespace kindtest {
namespace {

constexpr uint8_t kFamily = 9, kFlameKind = 2, kSweepRow = 0, kWalkRow = 3;
constexpr uint16_t kLongLife = 400;  // no flame ends during the walk

// A flame's place (tenths) and size as it was made.
struct Flame {
  long x, y, z;
  int size;
  bool operator<(const Flame& o) const {
    return std::tie(x, y, z, size) < std::tie(o.x, o.y, o.z, o.size);
  }
};

class KindFxWalk : public KindWorld {
 protected:
  void SetUp() override {
    KindWorld::SetUp();
    area_effects({0, 3, 5}, 1024);
  }
  static std::vector<EffectInstance*> flames() {
    std::vector<EffectInstance*> out;
    for (EffectInstance* f = g_EffectManager.active_head.get(); f; f = f->next.get())
      if (((f->id >> 16) & 0xff) == kFamily && (f->id >> 24) == kFlameKind) out.push_back(f);
    return out;
  }
  static bool lighting() {
    for (EffectInstance* f = g_EffectManager.active_head.get(); f; f = f->next.get())
      if (((f->id >> 16) & 0xff) == kFamily && (f->id >> 24) <= fx09::kWalk) return true;
    return false;
  }
  // "kind/row: step=(x,y,z)size ..." for the flames each step adds; empty without a block.
  std::string walk_of(uint8_t kind, uint8_t row) {
    mt_seed(7);
    g_System.fast_random[0] = g_System.fast_random[1] = 0x2545f491;
    EnemyObject* e = spawn(kind, 0, 1000.0f);
    if (e == nullptr || e->effect_data[1].addr == 0) return {};
    std::ostringstream s;
    s << std::hex << int(kind) << std::dec << "/" << int(row) << ":";
    if (fx09_spawn_joint_a(e, row, kLongLife) != 1) return s.str() + " not made";
    std::set<EffectInstance*> seen;
    for (int step = 0; step < 64 && lighting(); ++step) {
      effect_update_all(0);
      std::vector<Flame> added;
      for (EffectInstance* f : flames())
        if (seen.insert(f).second)
          added.push_back(Flame{std::lround(f->position.x * 10.0f),
                                std::lround(f->position.y * 10.0f),
                                std::lround(f->position.z * 10.0f), fx09::JointFields{f}.size()});
      std::sort(added.begin(), added.end());
      s << " " << step << "=";
      for (const Flame& f : added) s << "(" << f.x << "," << f.y << "," << f.z << ")" << f.size;
    }
    enemy_remove(e);
    frame(2);
    effect_pool_build(1024);
    return s.str();
  }
};

TEST_F(KindFxWalk, EachKindsFlameSweepAndWalkLightItsPointsAsItsTraceHolds) {
  std::string all;
  for (uint32_t kind = 0; kind < 0x40; ++kind) {
    // em2a's points turn offset vectors 0-12 by joint 0, and it lays only the first: the others
    // read whatever the static region holds after it.
    if (kind == 0x2a) continue;
    for (uint8_t row : {kSweepRow, kWalkRow}) {
      const std::string line = walk_of(uint8_t(kind), row);
      if (!line.empty()) all += line + "\n";
    }
  }
  EXPECT_EQ(all, kKindFxWalks);
}

}  // namespace
}  // namespace kindtest
