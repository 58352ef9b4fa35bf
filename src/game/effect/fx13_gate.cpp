// The appearance gate: a quad that grows as a line, opens to its full width, makes its scan,
// stays open and fades out.
#include <cstdint>

#include "base/calc.h"
#include "class/c_model.h"
#include "game/effect/effect_frame_list.h"
#include "game/effect/effect_services.h"
#include "game/effect/fx13_common.h"
#include "game/effect/fx13_routines.h"
#include "game/effect/fx13_world.h"
#include "game/flow/heap.h"
#include "game/sound/sound_services.h"

namespace {

using namespace fx13;

// Drives a quad placed once, from the owner's position and angles at creation, so it does not
// follow the enemy afterwards. fx13_gate_init takes the corner buffer from the heap, and
// fx13_gate_step then walks the states, with fx13_gate_corners rewriting that buffer while the
// shape changes. When the quad reaches full width, make_scan hands its size, angle and place to a
// second effect that runs on its own counter.
constexpr uint32_t kCornerBytes = 4 * sizeof(Vec4);
constexpr uint8_t kDrawQuad = 6;
constexpr uint8_t kFadeStep = 6;
constexpr uint32_t kGateColour = 0xAB1A2817;
constexpr uint32_t kOpenSound = 0x0E00050F;
constexpr int32_t kLineFrames = 20;
constexpr int32_t kOpenFrames = 40;
constexpr int32_t kStayFrames = 60;
constexpr float kLineWidth = 0.01f;
constexpr uint16_t kShownQuad =
    kEffectVisible | kEffectFrameStep | kEffectHoldFirst | kEffectCornerQuad;
constexpr EffectId kScan = 0x000D0002;
constexpr int32_t kScanFrames = 110;

constexpr float kSx[4] = {-0.5f, 0.5f, -0.5f, 0.5f};
constexpr float kSy[4] = {0.0f, 0.0f, 1.0f, 1.0f};

// kLine has to stay 1: fx13_gate_step passes the state itself as the phase of fx13_gate_corners,
// where 1 picks the growing line.
enum GateState : uint8_t { kSound, kLine, kOpening, kOpen, kFade, kDead };

void make_scan(EffectInstance* gate) {
  const GateFields& g = fields<GateFields>(gate);
  EffectInstance* s = effect_create(kScan, gate->category);
  // A gate whose scan cannot be made shows itself without one.
  if (!s) return;
  GateFields& f = fields<GateFields>(s);
  s->owner = gate->owner;
  f.height = g.height;
  f.width = g.width;
  f.depth = g.depth;
  f.lying_flat = g.lying_flat;
  s->angle_y = gate->angle_y;
  s->flags |= kEffectVisible;
  f.counter = kScanFrames;
  // The two positions swap roles. The scan's position is the owner's and its prev_position the
  // gate's own, already moved by the depth, so the scan adds the full depth to the first only.
  s->position = gate->prev_position;
  s->prev_position = gate->position;
  fx13_scan_pool_create(s);
}

}  // namespace

void fx13_gate_init(EffectInstance* e) {
  void* corners = heap_alloc(game_heap(), kCornerBytes, 16);
  // Without the corner buffer the set-up stops here, with both kill flags replacing whatever flags
  // were set.
  if (!corners) {
    e->flags = kEffectKillBefore | kEffectKillAfter;
    return;
  }
  e->buffer = emu::to_addr(corners);
  GateFields& g = fields<GateFields>(e);
  e->draw_kind = kDrawQuad;
  g.fade_step = kFadeStep;
  e->colour = kGateColour;
  e->blend = 1;
  g.counter = 0;
  e->depth_bias = 0;
  effect_frame_list(e, 0);
  const Fx13Owner o = fx13_owner(e->owner.addr);
  e->angle_x = o.angle_x;
  e->angle_y = o.angle_y;
  // The depth moves the gate along the root joint's z axis, or along its y axis when lying flat.
  // Without a root matrix the offset is used unturned.
  const Vec4 local = g.lying_flat ? Vec4{0, g.depth, 0, 0} : Vec4{0, 0, g.depth, 0};
  const Mat4* root = model_world_matrix(o.model, 0);
  const Vec4 offset = root ? turn(*root, local) : local;
  e->prev_position = o.position;
  e->position = Vec4{o.position.x + offset.x, o.position.y + offset.y, o.position.z + offset.z,
                     o.position.w};
}

void fx13_gate_corners(EffectInstance* e, int32_t phase, int32_t frames) {
  const GateFields& g = fields<GateFields>(e);
  const bool flat = g.lying_flat != 0;
  Mat4 r;
  gate_rotation(e, flat, r);
  Vec4* corner = emu::to_ptr<Vec4>(e->buffer);
  const float counter = float(g.counter);
  for (int i = 0; i < 4; ++i) {
    float x, y;
    if (phase == 1) {
      // The line grows down from the top: with height 140 and 20 frames, counter 10 puts corners 0
      // and 1 at 140 and corners 2 and 3 at 140 - 10 * 7 = 70.
      x = g.width * kLineWidth * kSx[i];
      y = g.height - counter * (g.height / float(frames)) * kSy[i];
    } else {
      x = counter * (g.width / float(frames)) * kSx[i];
      y = kSy[i] * g.height;
    }
    // A flat gate is centred on its position. An upright one is instead lowered by a seventh of
    // its height, after the turn and so along the world's y axis.
    if (flat) y -= g.height * 0.5f;
    const Vec4 t = turn(r, Vec4{x, y, 0, 0});
    corner[i] = Vec4{e->position.x + t.x, e->position.y + t.y, e->position.z + t.z, 1.0f};
    if (!flat) corner[i].y -= g.height / 7.0f;
  }
}

void fx13_gate_step(EffectInstance* e) {
  if (owner_gone(e)) return;
  GateFields& g = fields<GateFields>(e);
  uint8_t& state = e->state[0];
  switch (state) {
    case kSound:
      se_request(kOpenSound, 0, &e->position, 0, 0, 0, 0);
      state = kLine;
      [[fallthrough]];
    case kLine:
      if (++g.counter == kLineFrames) {
        state = kOpening;
        g.counter = 0;
      }
      // On frame 20 the state is already kOpening and the counter 0, so this call takes the
      // opening branch with a width of 0.
      fx13_gate_corners(e, state, kLineFrames);
      // The quad is shown only after its corners have been written.
      e->flags |= kShownQuad;
      break;
    case kOpening:
      // The corners take this frame's width before the count starts again, so the gate stays at
      // its full width once open.
      ++g.counter;
      fx13_gate_corners(e, kOpening, kOpenFrames);
      if (g.counter == kOpenFrames) {
        state = kOpen;
        g.counter = 0;
        make_scan(e);
      }
      break;
    case kOpen:
      if (++g.counter == kStayFrames) state = kFade;
      break;
    case kFade: {
      const uint8_t a = alpha(e);
      // From the start alpha 0xAB = 171, 28 steps of 6 leave 3 and three steps of 1 reach 0. The
      // next update sets kDead and the one after kills the gate.
      if (a > g.fade_step)
        set_alpha(e, a - g.fade_step);
      else if (a > 0)
        set_alpha(e, a - 1);
      else
        state = kDead;
      break;
    }
    default:
      kill(e);
      break;
  }
}
