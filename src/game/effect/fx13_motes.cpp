// The em28 appearance motes: an emitter at the enemy's root joint that throws off two growing,
// darkening motes a frame for 61 frames.
#include <cstdint>

#include "class/c_model.h"
#include "emu/memory/console_memory.h"
#include "game/effect/effect_frame_list.h"
#include "game/effect/effect_services.h"
#include "game/effect/fx13_common.h"
#include "game/effect/fx13_routines.h"
#include "game/effect/fx13_world.h"

namespace {

using namespace fx13;

// Runs an emitter and the motes it throws off through one update routine, which tells them apart
// by kind. The emitter only gives a mote its owner, place and base scale; the mote finishes its
// own set-up on its first update, then drifts, slows and follows a colour ramp. That ramp is
// shared by the motes and is built again when the generation of the console memory changes.
constexpr EffectId kMote = 0x01FF0003;
constexpr int32_t kLastSpawn = 60;
constexpr uint32_t kMoteColour = 0x7F7F7F7F;
constexpr uint8_t kCycleFlags = 0x71;  // delay 1, 32 entries, running
constexpr uint8_t kCycleStep = 2;
constexpr uint32_t kRampSize = 32;
constexpr uint32_t kRgb = 0x00ffffff;

constexpr uint32_t kRamp[kRampSize] = {
    0x5C5B51, 0x504F45, 0x44433A, 0x3A3931, 0x38372F, 0x36352D, 0x34322B, 0x32302A,
    0x302E28, 0x2E2C26, 0x2C2A24, 0x2A2822, 0x282620, 0x26241F, 0x24221D, 0x23201C,
    0x211E1A, 0x201D19, 0x1E1B17, 0x1D1916, 0x1B1814, 0x1A1613, 0x181411, 0x16120F,
    0x14100E, 0x120E0C, 0x100C0A, 0x0E0A09, 0x0C0807, 0x0A0605, 0x080404, 0x060202};

uint32_t* g_ramp = nullptr;
uint32_t g_ramp_generation = 0;

// The top byte stays, so a mote keeps its alpha of 0x7F while the ramp darkens it.
void set_rgb(EffectInstance* e, uint32_t rgb) { e->colour = (e->colour & ~kRgb) | (rgb & kRgb); }

}  // namespace

const uint32_t* fx13_mote_ramp() {
  // A pointer from an earlier generation is not reused, and a failed allocation is tried again on
  // the next call.
  if (!g_ramp || g_ramp_generation != emu::console_static_generation()) {
    g_ramp = emu::console_static<uint32_t>(kRampSize);
    g_ramp_generation = emu::console_static_generation();
    if (g_ramp)
      for (uint32_t i = 0; i < kRampSize; ++i) g_ramp[i] = kRamp[i];
  }
  return g_ramp;
}

void fx13_motes_emit(EffectInstance* e) {
  if (owner_gone(e)) return;
  MoteFields& f = fields<MoteFields>(e);
  const Fx13Owner o = fx13_owner(e->owner.addr);
  const Mat4* root = model_world_matrix(o.model, 0);
  const Vec4 at = root ? root->row[3] : o.position;
  for (int i = 0; i < 2; ++i) {
    EffectInstance* m = effect_create(kMote, e->category);
    if (!m) continue;
    m->owner = e->owner;
    // Later motes start larger: the base is 0 at count 0 and 3 * 60 = 180 at the last count.
    // fx13_mote_init adds to it.
    m->scale = uint16_t(3 * f.spawn_counter);
    m->position = at;
    m->prev_position = at;
    m->update = effect_routine_id(fx13_motes_main);
  }
  // The count goes up even when a mote could not be made, so the emitter still ends on time.
  if (++f.spawn_counter > kLastSpawn) kill(e);
}

void fx13_mote_init(EffectInstance* e) {
  e->flags |= kEffectVisible | kEffectFrameStep | kEffectHoldFirst;
  e->colour = kMoteColour;
  e->draw_kind = 0;
  e->blend = 0;
  e->palette = 0;
  const uint32_t w = rand_r();
  // Both masks cut the same draw, so its low seven bits count twice: 0x80 adds 128, 0xFF adds 255
  // + 127 = 382.
  e->scale = uint16_t(e->scale + (w & 0xFF) + (w & 0x7F));
  e->rotation = uint16_t(rand_r() & 1);
  e->depth_bias = -20;
  // Drawn in its own statement, because C++ leaves the order of two draws inside one argument list
  // open.
  const uint32_t list = 6 + (rand_r() & 1);
  effect_frame_list(e, list, rand_r() & 3);
  e->position.x += (rand_f() - 0.5f) * 60.0f;
  e->position.y += (rand_f() - 0.5f) * 40.0f;
  e->position.z += (rand_f() - 0.5f) * 60.0f;
  e->velocity.x = (rand_f() - 0.5f) * 2.0f;
  e->velocity.y = 2.0f * rand_f();
  e->velocity.z = (rand_f() - 0.5f) * 2.0f;
  e->velocity.w = 0.0f;
  // A constant brake of a twentieth of the start velocity: a rise of 2.0 loses 0.1 per update and
  // is 0 after 20 moves. A mote that lived longer would turn back.
  e->acceleration =
      Vec4{-0.05f * e->velocity.x, -0.05f * e->velocity.y, -0.05f * e->velocity.z, 0.0f};
  ColorCycle& c = fields<MoteFields>(e).cycle;
  c.flags = kCycleFlags;
  c.step = kCycleStep;
  c.countdown = 1;
  c.index = 0;
  c.table = const_cast<uint32_t*>(fx13_mote_ramp());
  // Without the ramp the mote starts in the plain grey of kMoteColour.
  if (c.table) set_rgb(e, c.table.get()[0]);
}

void fx13_mote_step(EffectInstance* e) {
  if (owner_gone(e)) return;
  if (e->state[0] == 0) {
    fx13_mote_init(e);
    e->state[0] = 1;
  } else {
    Vec4& p = e->position;
    p.x += e->velocity.x;
    p.y += e->velocity.y;
    p.z += e->velocity.z;
    Vec4& v = e->velocity;
    v.x += e->acceleration.x;
    v.y += e->acceleration.y;
    v.z += e->acceleration.z;
    ColorCycle& c = fields<MoteFields>(e).cycle;
    if (c.flags & kColorCycleRunning) set_rgb(e, ascr_color_cycle_step(&c));
  }
  e->scale = uint16_t(e->scale + 2 * (rand_r() & 0x1F));
}
