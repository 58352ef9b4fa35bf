#pragma once
// The part world with the start-up's part services and a holder's twin blade made in its hand.
#include "part_world.h"

namespace parttest {

class TwinBladeWorld : public PartWorld {
 protected:
  void SetUp() override {
    PartWorld::SetUp();
    part_world_install(startup_world);
    motion_of(player);
  }
  // The blade in the holder's hand through its first frame.
  PartObject* blade(GameObject* holder) {
    holder->model = posed_model(19);
    PartObject* p = part_create(holder, 0x28, 0, 9, 3, 0, 0);
    EXPECT_NE(p, nullptr);
    if (p == nullptr) return nullptr;
    p->model = posed_model(4);
    part_dispatch(p);
    return p;
  }
};

}  // namespace parttest
