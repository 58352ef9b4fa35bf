#pragma once
// What the struck effects hand to the finisher: a spy over the effect world the start-up
// installed, which records each call (the struck object and the companion flag) and restores the
// world when it goes.
#include <vector>

#include "game/effect2/effect2_world.h"

namespace test {

struct FinisherCall {
  GameObject* struck;
  uint8_t flag;
};

class FinisherSpy {
 public:
  FinisherSpy() : saved_(effect2_world()) {
    calls().clear();
    Effect2World spy = saved_;
    spy.finisher_part = [](GameObject* struck, uint8_t flag) -> GameObject* {
      calls().push_back({struck, flag});
      return nullptr;
    };
    effect2_world_install(spy);
  }
  ~FinisherSpy() { effect2_world_install(saved_); }
  FinisherSpy(const FinisherSpy&) = delete;
  FinisherSpy& operator=(const FinisherSpy&) = delete;

  // What the start-up installed.
  const Effect2World& installed() const { return saved_; }
  static std::vector<FinisherCall>& calls() {
    static std::vector<FinisherCall> c;
    return c;
  }

 private:
  Effect2World saved_;
};

}  // namespace test
