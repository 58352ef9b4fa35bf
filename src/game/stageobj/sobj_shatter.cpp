// The cracking panel that shatters into flying pieces, and the sign whose texture rectangle
// plays its frames once.
#include <cstring>

#include "base/calc.h"
#include "base/heap.h"
#include "base/rand.h"
#include "class/c_model.h"
#include "class/c_model_ops.h"
#include "class/c_system.h"
#include "class/c_vram.h"
#include "game/effect/ascr_shared.h"
#include "game/flow/heap.h"
#include "game/flow/progress.h"
#include "game/menu/scroll_layer.h"
#include "game/object/game_object.h"
#include "game/sound/sound_services.h"
#include "game/stageobj/model_parts.h"
#include "game/stageobj/shatter_kinds.h"
#include "game/stageobj/shatter_pieces.h"
#include "game/stageobj/stage_kinds.h"

namespace {

constexpr uint32_t kModelUnlit = 0x4;

template <typename W>
W* work(GameObject* o) {
  return reinterpret_cast<W*>(o->extra_work.get());
}
void show_part(Model* m, uint32_t p, bool shown) {
  // The range check lets callers name fixed part numbers even when the model has fewer parts or is
  // missing.
  if (m != nullptr && p < m->part_count) npc_part_show(m, p, shown);
}
void lit_init(GameObject* o) {
  sobj_standard_init(o);
  if (Model* m = o->model.get()) model_reset_light_colours(m);
  o->state = 0;
  sobj_model_flag(o, kModelUnlit, true);
}

// ---- The cracking panel (0x31) ----

constexpr uint32_t kFlagCrack = 513, kFlagShatter = 529;
constexpr uint32_t kPacketBytes = 256;
constexpr uint8_t kCrackDelay = 30, kStepFrames = 2, kLastStep = 8;
// The crack pictures form a grid of three by three, and this is the distance from one to the next
// in the units model_part_scroll_uv takes.
constexpr uint32_t kCell = 1360;
constexpr uint32_t kShatterSound = 0x3106;
constexpr float kFallenBelow = 1000.0f;
enum : uint8_t { kWaiting = 0, kCracking = 1, kCracked = 2, kShattering = 3, kDone = 4 };

uint32_t pieces_of(const GameObject* o) {
  const Model* m = o->model.get();
  if (m == nullptr || m->part_count <= kPanelParts) return 0;
  // Pieces are the parts after the panel's own, and piece n uses joint 1 + n, so joint 0 is not a
  // piece.
  uint32_t n = m->part_count - kPanelParts;
  if (n > kPanelPieces) n = kPanelPieces;
  // Never more pieces than joints to carry them: with 5 joints, a count of 8 is cut to 4.
  if (m->joint_count < 1 + n) n = m->joint_count > 1 ? m->joint_count - 1u : 0u;
  return n;
}

// Each panel part's own packets, so its texture can move without moving the shared ones.
void own_packets(GameObject* o, PanelWork* w) {
  Model* m = o->model.get();
  if (m == nullptr) return;
  for (uint32_t p = 0; p < kPanelParts && p < m->part_count; ++p) {
    void* buffer = heap_alloc(game_heap(), kPacketBytes, 16);
    // A failed allocation leaves the part's bit clear, and show_step then passes over it, so the
    // shared packets are not scrolled.
    if (buffer == nullptr) continue;
    model_part_rebuild(m, p, emu::to_addr(buffer));
    w->own_packets |= uint8_t(1u << p);
  }
}
void show_step(GameObject* o, const PanelWork* w, uint32_t step) {
  Model* m = o->model.get();
  // Steps run along a row and then down: step 5 is column 2, row 1, giving 2720 and 1360, and step
  // 8 gives 2720 for both.
  const uint32_t du = kCell * (step % 3), dv = kCell * (step / 3);
  for (uint32_t p = 0; p < kPanelParts; ++p) {
    // This also guards the model pointer, since own_packets sets bits only when there is a model.
    if (!(w->own_packets & (1u << p))) continue;
    model_part_scroll_uv(m, p, du, dv, 0);
    model_part_scroll_uv(m, p, du, dv, 1);
  }
}
void panel_parts(GameObject* o, bool panel_shown) {
  Model* m = o->model.get();
  if (m == nullptr) return;
  for (uint32_t p = 0; p < m->part_count; ++p) show_part(m, p, (p < kPanelParts) == panel_shown);
}

void panel_init(GameObject* o) {
  lit_init(o);
  PanelWork* w = work<PanelWork>(o);
  if (w == nullptr) return;
  w->timer = 0;
  panel_parts(o, true);
  // The shatter flag counts only if the crack flag is set as well; without the crack flag the
  // panel starts whole.
  if (!game_flag_test(kFlagCrack)) return;
  if (game_flag_test(kFlagShatter)) {
    o->state = kDone;
    panel_parts(o, false);
    return;
  }
  o->state = kCracked;
  // Must come before show_step, which scrolls only parts that have packets of their own.
  own_packets(o, w);
  show_step(o, w, kLastStep);
}

void panel_launch(GameObject* o, PanelWork* w) {
  Model* m = o->model.get();
  for (uint32_t n = 0; n < pieces_of(o); ++n) {
    se_request(kShatterSound, 0, &o->position, 0, 0, 0, 0);
    ModelJoint* j = model_joint(m, 1 + n);
    // Moves the joint to world space first, because the velocities chosen below are in world
    // directions.
    shatter_release(o, j);
    FallPiece& p = w->pieces[n];
    // The masks pick bits, not ranges: 0x28 allows 0, 8, 32 or 40 and 0x9 allows 0, 1, 8 or 9.
    // Sideways speed is thus -2, -1.2, 1.2 or 2, upward speed 2.1 to 3, and forward speed 2 to 6.
    const float r1 = float(shatter_draw() & 0x28), r2 = float(shatter_draw() & 0x9),
                r3 = float(shatter_draw() & 0x28);
    const Vec4 v{r1 * 0.1f - 2.0f, r2 * 0.1f + 2.1f, r3 * 0.1f + 2.0f, 0.0f};
    Vec4 turned{};
    ascr_vec_rot_y(turned, v, o->angles.y);
    p.velocity[0] = turned.x;
    // Turning about y leaves the height alone, so the unturned value serves.
    p.velocity[1] = v.y;
    p.velocity[2] = turned.z;
    p.velocity[3] = 0.0f;
    // One random bit, 0 or 16, gives a pull of either -0.2 or -0.36 a frame.
    p.gravity = -(float(shatter_draw() & 0x10) * 0.01f + 0.2f);
    int16_t s = shatter_sign();
    // The size is 4 or 20 here; the next axis gets 10, 18, 26 or 34 and the last 4, 12, 20 or 28,
    // each with a random sign.
    p.spin[0] = int16_t(s * int16_t((shatter_draw() & 0x10) + 4));
    s = shatter_sign();
    p.spin[1] = int16_t(s * int16_t((shatter_draw() & 0x18) + 10));
    s = shatter_sign();
    p.spin[2] = int16_t(s * int16_t((shatter_draw() & 0x18) + 4));
    p.state = 0;
  }
  // Makes panel_main call panel_flight from the next frame on, so the launch happens once.
  o->sub_state = 1;
}

void panel_flight(GameObject* o, PanelWork* w) {
  Model* m = o->model.get();
  const uint32_t n = pieces_of(o);
  // Stays true when there are no pieces, so such a panel is done on its first flight frame.
  bool all_fallen = true;
  for (uint32_t i = 0; i < n; ++i) {
    FallPiece& p = w->pieces[i];
    if (p.state != 0) continue;
    ModelJoint* j = model_joint(m, 1 + i);
    shatter_fly(j, p);
    // The limit is a fixed world height, not a distance from the panel. A piece below it is hidden
    // and marked, and is not moved again.
    if (j->local.row[3].y < kFallenBelow) {
      p.state = 1;
      show_part(m, kPanelParts + i, false);
    } else {
      all_fallen = false;
    }
  }
  if (!all_fallen) return;
  o->sub_state = 0;
  o->state = kDone;
}

void panel_main(GameObject* o) {
  PanelWork* w = work<PanelWork>(o);
  if (w == nullptr) return;
  switch (o->state) {
    case kWaiting:
      if (!game_flag_test(kFlagCrack)) break;
      o->state = kCracking;
      o->sub_state = 0;
      w->timer = kCrackDelay;
      own_packets(o, w);
      break;
    case kCracking:
      // The delay of 30 runs out first. Each step then sets the timer to 2, so a new crack picture
      // appears every third frame up to step 8.
      if (w->timer != 0) {
        --w->timer;
      } else if (o->sub_state < kLastStep) {
        ++o->sub_state;
        w->timer = kStepFrames;
        show_step(o, w, o->sub_state);
      } else {
        o->state = kCracked;
      }
      break;
    case kCracked:
      if (!game_flag_test(kFlagShatter)) break;
      o->state = kShattering;
      o->sub_state = 0;
      // The whole panel is swapped for its pieces one frame before they are launched.
      panel_parts(o, false);
      break;
    case kShattering:
      if (o->sub_state == 0)
        panel_launch(o, w);
      else
        panel_flight(o, w);
      break;
    default:
      break;
  }
}

// ---- The texture-animated sign (0x32) ----

struct SignRow {
  uint16_t time;
  uint16_t u, v;
};
constexpr uint16_t kRowEnd = 0x8000;
// Six frames of width 85 fill the first row and three more the second. The last entry only carries
// the end mark and repeats the coordinates before it.
constexpr SignRow kSignRows[10] = {{4, 0, 0},     {4, 85, 0},        {4, 170, 0}, {4, 255, 0},
                                   {4, 340, 0},   {4, 425, 0},       {4, 0, 128}, {4, 85, 128},
                                   {4, 170, 128}, {0x8004, 170, 128}};
constexpr uint16_t kSignW = 85, kSignH = 128;
constexpr uint32_t kSignTextureArea = 1, kSignTexture = 0x3206;
constexpr uint32_t kFlagSignShown = 3074, kFlagSignDone = 3072;
constexpr uint32_t kSignStartFrame = 141;
enum : uint8_t { kSignWaiting = 0, kSignPlaying = 1, kSignOver = 4 };

void sign_row(SignWork* w, uint32_t row) {
  // The rectangle is missing if its allocation failed; the sign then keeps its timing but shows no
  // change.
  if (UvRect* r = w->rect.get()) {
    r->x = kSignRows[row].u;
    r->y = kSignRows[row].v;
  }
}
void sign_link(SignWork* w) {
  if (UvRect* r = w->rect.get()) ascr_uv_rect_link(&g_ScrollLayers, r);
}

void sign_init(GameObject* o) {
  lit_init(o);
  Model* m = o->model.get();
  show_part(m, 0, true);
  for (uint32_t p = 1; p < 6; ++p) show_part(m, p, false);
  SignWork* w = work<SignWork>(o);
  if (w == nullptr) return;
  auto* r = static_cast<UvRect*>(heap_alloc(game_heap(), sizeof(UvRect), 16));
  w->rect = r;
  if (r == nullptr) return;
  // A scroll rect that does not move: the kind moves its origin itself.
  uv_rect_init(r, vram_find_texture(kSignTextureArea, kSignTexture), 0, 0, kSignW, kSignH, 0, 0);
}

void sign_main(GameObject* o) {
  SignWork* w = work<SignWork>(o);
  if (w == nullptr) return;
  switch (o->state) {
    case kSignWaiting:
      sign_row(w, 0);
      sign_link(w);
      if (!game_flag_test(kFlagSignShown)) break;
      if (game_flag_test(kFlagSignDone)) {
        o->state = kSignOver;
        // Row 8 is the last picture playback shows, so a finished sign looks the same after a
        // reload.
        sign_row(w, 8);
      } else if (stage_obj_event_clock() > kSignStartFrame) {
        o->state = kSignPlaying;
        w->frame_time = kSignRows[0].time;
        w->frame_index = 0;
      }
      break;
    case kSignPlaying:
      // A time of 4 is counted down over four frames and the fifth changes the picture, so each
      // lasts five frames and the nine take 45.
      if (w->frame_time != 0) {
        --w->frame_time;
      } else {
        ++w->frame_index;
        const SignRow& row = kSignRows[w->frame_index < 10 ? w->frame_index : 9];
        // The end mark is tested before the row is used, so its marked time is not loaded into the
        // counter.
        if (row.time & kRowEnd) {
          o->state = kSignOver;
          break;
        }
        sign_row(w, w->frame_index);
        w->frame_time = row.time;
      }
      sign_link(w);
      break;
    default:
      break;
  }
}

}  // namespace

// Every call advances the shared generator, so adding, dropping or reordering draws changes all
// values drawn later.
uint32_t shatter_draw() { return frand_step(g_System.fast_random[0]) >> 8; }
int16_t shatter_sign() {
  // This result is thrown away, yet it still advances the generator: one sign costs two draws.
  shatter_draw();
  return (shatter_draw() & 1) ? 1 : -1;
}

void shatter_release(GameObject* o, ModelJoint* j) {
  // Replaces the low byte of the flags and keeps the high one; with the parent cleared on the next
  // line, the joint's local matrix stands alone in world space.
  j->flags = uint16_t((j->flags & 0xff00) | kJointFromAngles);
  j->parent_matrix = 0;
  Vec4 local = j->local.row[3];
  local.w = 1.0f;
  Vec4 world{};
  // Only the yaw turns the offset, although all three of the object's angles are copied to the
  // joint below.
  ascr_vec_rot_y(world, local, o->angles.y);
  j->local.row[3] =
      Vec4{world.x + o->position.x, local.y + o->position.y, world.z + o->position.z, 1.0f};
  j->angles[0] = o->angles.x;
  j->angles[1] = o->angles.y;
  j->angles[2] = o->angles.z;
}
void shatter_fly(ModelJoint* j, FallPiece& p) {
  Vec4& t = j->local.row[3];
  t.x += p.velocity[0];
  t.y += p.velocity[1];
  t.z += p.velocity[2];
  // Added after the move, so the first frame uses the full launch speed: 2.1 with a pull of -0.2
  // climbs 2.1, then 1.9.
  p.velocity[1] += p.gravity;
  // The mask also wraps negative results: angle 0 with spin -4 becomes 4092.
  for (int a = 0; a < 3; ++a) j->angles[a] = int16_t((j->angles[a] + p.spin[a]) & 0xfff);
  calc_rot_matrix3_xyz(j->local, AngleVec{j->angles[0], j->angles[1], j->angles[2]});
}

void sobj6_31_run(GameObject* o) { sobj_kind_run(o, panel_init, panel_main); }
void sobj6_32_run(GameObject* o) { sobj_kind_run(o, sign_init, sign_main); }
