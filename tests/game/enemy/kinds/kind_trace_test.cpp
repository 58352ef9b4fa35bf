// Golden traces of whole kinds: each kind made in the kinds' world with the player at a few
// distances, run for 240 frames with a blow from the player at frame 120, its state, track-0
// motion, busy flag and hit points written on every frame they change and its place every 40
// frames. A change to a kind's tables (motions, speeds, reaches, timers) or to a branch of its
// plan shows as the line of its case.
#include <cmath>
#include <sstream>
#include <string>

#include "base/rand.h"
#include "class/c_system.h"
#include "game/enemy/kinds/em03.h"
#include "game/enemy/kinds/em15.h"
#include "game/enemy/kinds/em25.h"
#include "game/enemy/kinds/em27.h"
#include "game/enemy/kinds/em29.h"
#include "game/enemy/kinds/em34.h"
#include "kind_traces.h"
#include "kinds_fixture.h"

namespace {

using kindtest::KindWorld;

class KindTrace : public KindWorld {
 protected:
  void SetUp() override {
    KindWorld::SetUp();
    // The archer's arrow is built with its model, as its area data provides.
    ASSERT_TRUE(class_model(4, kEm29ArrowPart, chain_spec(1)));
  }
  std::string trace_of(uint8_t kind, float ahead) {
    mt_seed(7);
    g_System.fast_random[0] = g_System.fast_random[1] = 0x2545f491;
    std::ostringstream s;
    s << std::hex << int(kind) << std::dec << "@" << ahead << ":";
    EnemyObject* e = spawn(kind, 0, ahead);
    if (e == nullptr) return s.str() + " none";
    std::string last;
    for (int f = 0; f < 240 && listed(e); ++f) {
      if (f == 120) hit_from_player(e, 10, 1);
      run();
      if (!listed(e)) break;
      std::ostringstream now;
      now << std::hex
          << (uint32_t(e->state) | uint32_t(e->sub_state) << 8 | uint32_t(e->parameter) << 16)
          << "/" << motion_of(e) << std::dec << "/" << int(e->busy) << "/" << e->hp;
      if (now.str() != last) s << " " << f << "=" << now.str();
      last = now.str();
      if (f % 40 == 39)
        s << " (" << std::lround(e->position.x) << "," << std::lround(e->position.y) << ","
          << std::lround(e->position.z) << ")";
    }
    destroy_class(2);
    destroy_class(4);
    return s.str();
  }
  static void destroy_class(uint8_t cls) {
    std::vector<GameObject*> all;
    for (GameObject* o = obj_first(cls); o; o = obj_next()) all.push_back(o);
    for (GameObject* o : all) obj_destroy(o);
    obj_remove_marked_all();
  }
};

TEST_F(KindTrace, EachKindRunsAsItsTraceHolds) {
  std::string all;
  for (uint8_t kind : {kEm03Kind, kEm16Kind, kEm25Kind, kEm27Kind, kEm29Kind, kEm34Kind})
    for (float ahead : {1200.0f, 400.0f, 120.0f}) all += trace_of(kind, ahead) + "\n";
  EXPECT_EQ(all, kKindTraces);
}

}  // namespace
