#pragma once
// The chain-weapon character locked on a grapple point of its own making: the point's block,
// type record and hold record in console memory, the point at the origin's height 0 with the
// player below it, and frames of state 18 stepped with the previous position kept as the
// player's main routine keeps it.
#include <new>

#include "game/player/pl01_grab.h"
#include "game/player/pl01_grapple_point.h"
#include "game/player/player_lockon.h"
#include "game/player/player_states.h"
#include "pl01_world.h"

namespace grabtest {

struct PointSpec {
  uint32_t type = 0;
  Vec4 position{0.0f, 300.0f, 0.0f, 1.0f};
  Vec4 far{400.0f, 0.0f, 0.0f, 1.0f};
  float apex = 300.0f;
  Vec4 hold{0.0f, 100.0f, 0.0f, 1.0f};
  float hold_height = 300.0f;
  uint16_t frames = 10;
  float top = 200.0f;
  uint8_t ready = 1;
};

class GrabWorld : public pl01test::Pl01World {
 protected:
  void SetUp() override {
    Pl01World::SetUp();
    if (HasFatalFailure()) return;
    player->position = Vec4{0.0f, 0.0f, 0.0f, 1.0f};
    player->prev_position = player->position;
    player->angles.y = 0;
  }

  // A grapple point as described, locked; nullptr when it could not be made.
  GameObject* point(const PointSpec& p) {
    GameObject* o = add_target(kGrappleClass, kGrappleKind, p.position, 0x20000000);
    if (o == nullptr) return nullptr;
    auto* work = emu::console_static<GrappleWork>(1);
    auto* type = emu::console_static<GrappleType>(1);
    auto* hold = emu::console_static<GrappleHold>(1);
    if (!work || !type || !hold) return nullptr;
    *hold = GrappleHold{{p.hold.x, p.hold.y, p.hold.z}, p.hold_height, p.frames, {}, p.top};
    *type = GrappleType{p.type, {}, {p.far.x, p.far.y, p.far.z}, p.apex, hold};
    *work = GrappleWork{};
    work->type = type;
    work->ready = p.ready;
    o->extra_work = emu::cptr<uint8_t>(emu::to_addr(work));
    if (!pl_lockon_set(player, o, -1)) return nullptr;
    work_ = work;
    return o;
  }

  // State 18 with the hold kind and point type, as the action state's step writes it.
  void enter(uint8_t kind, uint8_t type) {
    b->grab_kind = kind;
    b->grab_sub_kind = type;
    pl_state_word_set(player, uint32_t(kind) << 8 | 18);
  }

  // One frame of state 18's step.
  int32_t step() {
    player->prev_position = player->position;
    return pl01_st18_step(player);
  }

  GrappleWork* work_ = nullptr;
};

}  // namespace grabtest
