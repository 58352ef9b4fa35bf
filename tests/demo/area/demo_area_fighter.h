#pragma once
// The scripted player of the fight tests: the lock-on button held, an attack press every
// kAttackEvery frames, the guard held while the foe swings (and no attack while guarding). A foe
// that does not come to the player by itself is walked up to, the lock let go, while it is
// farther than kReach; the lock is taken again on coming within it. A foe's blows can be timed
// as the game times them, from the strike bit of its motion's event words ahead.
#include <cmath>
#include <string>
#include <vector>

#include "class/c_motion.h"
#include "class/c_motion_data.h"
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

// While the enemy is in its attack state: the frames until its current motion reaches a frame
// whose event word has the strike bit its weapon part strikes on (0 while it strikes); -1 in
// another state or when no strike comes within `horizon`.
inline int frames_to_strike(EnemyObject* e, uint8_t attack_state, int horizon) {
  constexpr uint32_t kStrike = 0x80000000u;
  MotionController* c = e->motion_links.motion_current.get();
  if (e->state != attack_state || c == nullptr) return -1;
  uint32_t events = c->events;
  int32_t at = int32_t(c->frame);
  if (c->kind == 1) {
    auto* layers = static_cast<MotionControllerLayers*>(c);
    const MotionLayer* track = motion_track_layer(layers, 0);
    if (track == nullptr) return -1;
    events = track->events, at = motion_get_frame(layers, 0);
  }
  for (int k = 0; k <= horizon; ++k)
    if (motion_event_at(events, at + k) & kStrike) return k;
  return -1;
}

class DemoAreaFighter : public DemoAreaChildren {
 protected:
  static constexpr int kAttackEvery = 20;
  // The running case again as one child per seed 1..seeds (the seed in `variable`), four at a
  // time: how many children passed, and each one's line that begins "seed ".
  struct SeededFights {
    int wins = 0;
    std::string report;
  };
  SeededFights fight_seeds(const char* variable, int seeds) {
    std::vector<Env> envs;
    for (int seed = 1; seed <= seeds; ++seed) envs.push_back({{variable, std::to_string(seed)}});
    SeededFights out;
    for (const program_run::Result& r : run_children(envs, 4, 900)) {
      EXPECT_TRUE(r.started);
      EXPECT_FALSE(r.timed_out || r.signalled) << r.err;
      out.wins += r.exit_code == 0;
      const size_t at = r.out.find("seed ");
      out.report += at == std::string::npos ? "(no result)\n"
                                            : r.out.substr(at, r.out.find('\n', at) - at + 1);
    }
    return out;
  }
  static constexpr float kReach = 220;
  void lock_on() {
    key(locked_ = true, input::dik::kLControl);
    fight_frame_ = 0;
    guarding_ = false;
  }
  // One frame of the fight: the keys for it, then the frame. With hold_attack no new attack is
  // pressed.
  void fight_frame(bool foe_swinging, const GameObject* walk_up_to = nullptr,
                   bool hold_attack = false) {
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
    key(!guarding_ && !hold_attack && fight_frame_ % kAttackEvery == 0, input::dik::kJ);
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
