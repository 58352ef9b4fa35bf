#pragma once
// The scripted player of the fight tests: the lock-on button held, an attack press every
// kAttackEvery frames, the guard held while the foe swings (and no attack while guarding). A foe
// that does not come to the player by itself is walked up to, the lock let go, while it is
// farther than kReach; the lock is taken again on coming within it.
#include <cmath>

#include "demo_area_children.h"
#include "game/enemy/core/enemy_object.h"
#include "game/object/object_manager.h"

namespace demo_area_test {

// The first live enemy of a kind in the enemies' object list.
inline EnemyObject* first_enemy(uint8_t kind) {
  for (ObjectNode* n = obj_manager()->head[obj_list_of(2)].get(); n; n = n->next.get())
    if (!n->removed && n->object->kind == kind) return enemy_of(n->object.get());
  return nullptr;
}

class DemoAreaFighter : public DemoAreaChildren {
 protected:
  static constexpr int kAttackEvery = 20;
  static constexpr float kReach = 220;
  void lock_on() {
    key(locked_ = true, input::dik::kLControl);
    fight_frame_ = 0;
    guarding_ = false;
  }
  // One frame of the fight: the keys for it, then the frame.
  void fight_frame(bool foe_swinging, const GameObject* walk_up_to = nullptr) {
    const Vec4 p = position();
    if (walk_up_to != nullptr &&
        std::hypot(walk_up_to->position.x - p.x, walk_up_to->position.z - p.z) > kReach &&
        arrows_.toward(p, walk_up_to->position.x, walk_up_to->position.z, 0)) {
      key(false, input::dik::kJ);
      if (guarding_) key(guarding_ = false, input::dik::kI);
      if (locked_) key(locked_ = false, input::dik::kLControl);
      ++fight_frame_;
      frame();
      return;
    }
    arrows_.let_go();
    if (!locked_) key(locked_ = true, input::dik::kLControl);
    if (foe_swinging != guarding_) key(guarding_ = foe_swinging, input::dik::kI);
    key(!guarding_ && fight_frame_ % kAttackEvery == 0, input::dik::kJ);
    ++fight_frame_;
    frame();
  }
  void let_go() {
    arrows_.let_go();
    key(false, input::dik::kJ);
    if (guarding_) key(guarding_ = false, input::dik::kI);
    if (locked_) key(locked_ = false, input::dik::kLControl);
  }

 private:
  int fight_frame_ = 0;
  bool guarding_ = false, locked_ = false;
  Arrows arrows_;
};

}  // namespace demo_area_test
