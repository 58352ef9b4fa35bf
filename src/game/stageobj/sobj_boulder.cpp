// The boulder a scene moves and flag 3075 shatters into pieces that bounce twice and fade.
#include <cmath>

#include "base/calc.h"
#include "class/c_model.h"
#include "class/c_model_ops.h"
#include "game/flow/progress.h"
#include "game/flow/state_words.h"
#include "game/object/collision_sphere.h"
#include "game/object/game_object.h"
#include "game/object/obj_angle.h"
#include "game/stageobj/model_parts.h"
#include "game/stageobj/shatter_kinds.h"
#include "game/stageobj/shatter_pieces.h"
#include "game/stageobj/stage_kinds.h"

namespace {

// Shows one of two whole forms of a boulder, and replaces it with flying pieces when a flag asks
// for it. While standing, it follows a few scene frames if an event runs and otherwise sits at a
// fixed place. Shattering then passes through launch, flight and fade, with the piece motion kept
// in the extra work. The gone flag is set as it shatters, so a later setup ends the object at
// once, and either end flag removes it from any state.
constexpr uint32_t kModelUnlit = 0x4;
constexpr uint32_t kFlagGone = 767, kFlagShatter = 3075, kFlagEndA = 3077, kFlagEndB = 3078;
constexpr uint32_t kSphereSolid = 0x44;
constexpr float kFloor = 500.0f, kLowPiece = 140.0f, kBounce = -0.25f;
constexpr uint8_t kBounces = 2, kFade = 128;
constexpr int32_t kSectorLow = 2700, kSectorHigh = 3500, kSectorMiddle = 3100;
constexpr uint32_t kBlendLow = 0x64;
enum : uint8_t { kStanding = 0, kShattered = 1, kFaded = 2 };
enum : uint8_t { kLaunch = 0, kFlight = 1, kFading = 2 };

// A place is applied on the one clock value equal to frame; between those frames the boulder stays
// where it is.
struct ScenePlace {
  uint16_t frame;
  Vec4 position;
  bool turns;
};
constexpr ScenePlace kScene[3] = {{1, {5715, 500, 5531, 1}, false},
                                  {221, {5995, 520, 5475, 1}, false},
                                  {381, {5715, 500, 5531, 1}, true}};
constexpr int16_t kSceneYaw = 3876;
constexpr Vec4 kPlayPlace{5986, 500, 5761, 1};

BoulderWork* work(GameObject* o) { return reinterpret_cast<BoulderWork*>(o->extra_work.get()); }

// Piece n uses part and joint 1 + n. Parts 0 and last are the whole forms, hence the minus 2, and
// the count is cut to the work's capacity and the joints present. Twelve parts with nine joints
// give at most 8.
uint32_t pieces_of(const GameObject* o) {
  const Model* m = o->model.get();
  if (m == nullptr || m->part_count < 3) return 0;
  uint32_t n = m->part_count - 2u;
  if (n > kBoulderPieces) n = kBoulderPieces;
  if (m->joint_count < 1 + n) n = m->joint_count > 1 ? m->joint_count - 1u : 0u;
  return n;
}
// Scene form (part 0), play form (the last part) and the pieces.
void forms(GameObject* o, bool scene, bool play, bool pieces) {
  Model* m = o->model.get();
  if (m == nullptr || m->part_count == 0) return;
  const uint32_t last = m->part_count - 1u;
  for (uint32_t p = 0; p < m->part_count; ++p)
    npc_part_show(m, p, p == 0 ? scene : p == last ? play : pieces);
}

void boulder_end(GameObject* o) {
  forms(o, false, false, false);
  game_flag_set(kFlagGone);
  sobj_end(o);
}

void boulder_init(GameObject* o) {
  sobj_standard_init(o);
  if (Model* m = o->model.get()) model_reset_light_colours(m);
  o->state = kStanding;
  sobj_model_flag(o, kModelUnlit, true);
  forms(o, true, false, false);
  // A boulder already gone ends before it gets a collision sphere.
  if (game_flag_test(kFlagGone)) {
    sobj_end(o);
    return;
  }
  Vec4 size{180.0f, 200.0f, 0.0f, 1.0f};
  const Vec4 offset{10.0f, 50.0f, 0.0f, 1.0f};
  collision_sphere_add(o, &size, nullptr, &offset);
  o->sphere_flags |= kSphereSolid;
}

void standing(GameObject* o) {
  if (state_word_a() & kSAEventRuns) {
    forms(o, true, false, false);
    const uint32_t frame = stage_obj_event_clock();
    for (const ScenePlace& p : kScene) {
      if (p.frame != frame) continue;
      o->position = p.position;
      if (p.turns) o->angles.y = kSceneYaw;
    }
  } else {
    forms(o, false, true, false);
    o->position = kPlayPlace;
  }
  // Tested after the boulder is placed, so the pieces are launched from this frame's position.
  if (!game_flag_test(kFlagShatter)) return;
  o->state = kShattered;
  o->sub_state = kLaunch;
  forms(o, false, false, true);
  game_flag_set(kFlagGone);
}

// A direction inside the sector the pieces must not fly into moves to its nearer edge.
int32_t out_of_sector(int32_t d) {
  if (d <= kSectorLow || d >= kSectorHigh) return d;
  // The mask lets through 0, 4, 16 or 20. A heading of 3000 therefore becomes 2680 to 2700, and
  // one of 3100 becomes 3500 to 3520.
  const int32_t r = int32_t(shatter_draw() & 0x14);
  return d < kSectorMiddle ? kSectorLow - r : kSectorHigh + r;
}

void launch(GameObject* o, BoulderWork* w) {
  Model* m = o->model.get();
  for (uint32_t n = 0; n < pieces_of(o); ++n) {
    ModelJoint* j = model_joint(m, 1 + n);
    // The release has to come first: the code below compares the joint's row 3 with the object's
    // world position.
    shatter_release(o, j);
    Vec4& at = j->local.row[3];
    const float dx = at.x - o->position.x, dz = at.z - o->position.z;
    int32_t d = angle_of_points(o->position.x, o->position.z, at.x, at.z) & 0xfff;
    const bool low = at.y - o->position.y < kLowPiece;
    // The masks give a few fixed steps: up to 6.0 sideways for low pieces and 10.0 for high ones.
    // Low pieces rise faster, at 6.1 to 7.1 against 5.1 or 5.9.
    const float s = float(shatter_draw() & (low ? 0x3c : 0x64)) * 0.1f;
    const float vy =
        low ? float(shatter_draw() & 0xa) * 0.1f + 6.1f : float(shatter_draw() & 0x8) * 0.1f + 5.1f;
    const int32_t moved = out_of_sector(d);
    // A redirected piece is also moved round the centre at the same distance, so it starts out on
    // the line it will fly along.
    if (moved != d) {
      d = moved;
      const float h = std::sqrt(dx * dx + dz * dz);
      at.x = o->position.x + calc_sin(d) * h;
      at.z = o->position.z + calc_cos(d) * h;
    }
    FallPiece& p = w->pieces[n];
    p.velocity[0] = calc_sin(d) * s;
    p.velocity[1] = vy;
    p.velocity[2] = calc_cos(d) * s;
    p.velocity[3] = 0.0f;
    // Gravity is -0.30 or -0.46 per piece, as the mask yields 0 or 16.
    p.gravity = -(float(shatter_draw() & 0x10) * 0.01f + 0.3f);
    int16_t sign = shatter_sign();
    p.spin[0] = int16_t(sign * int16_t((shatter_draw() & 0x10) + 20));
    sign = shatter_sign();
    p.spin[1] = int16_t(sign * int16_t((shatter_draw() & 0x18) + 26));
    sign = shatter_sign();
    p.spin[2] = int16_t(sign * int16_t((shatter_draw() & 0x18) + 20));
    p.state = 0;
  }
  o->sub_state = kFlight;
}

void flight(GameObject* o, BoulderWork* w) {
  Model* m = o->model.get();
  // With no pieces this stays true and the fade begins at once. Otherwise one piece short of two
  // landings keeps the flight going.
  bool landed = true;
  for (uint32_t n = 0; n < pieces_of(o); ++n) {
    FallPiece& p = w->pieces[n];
    if (p.state >= kBounces) continue;
    ModelJoint* j = model_joint(m, 1 + n);
    shatter_fly(j, p);
    // The floor is a fixed height, not a ground probe. A landing keeps a quarter of the fall
    // speed, so -8 becomes 2.
    if (j->local.row[3].y < kFloor) {
      j->local.row[3].y = kFloor;
      p.velocity[1] *= kBounce;
      ++p.state;
    }
    if (p.state < kBounces) landed = false;
  }
  if (!landed) return;
  o->sub_state = kFading;
  w->fade = kFade;
}

void fading(GameObject* o, BoulderWork* w) {
  // Tested before the decrement, so alpha runs from 128 to 1. The faded state then does nothing
  // until an end flag is set.
  if (w->fade == 0) {
    o->state = kFaded;
    return;
  }
  Model* m = o->model.get();
  for (uint32_t n = 0; n < pieces_of(o); ++n)
    model_part_set_alpha_blend(m, 1 + n, kBlendLow, w->fade);
  --w->fade;
}

void boulder_main(GameObject* o) {
  // The end flags come before the work check and the state steps, so they apply even in the middle
  // of a flight.
  if (game_flag_test(kFlagEndA) || game_flag_test(kFlagEndB)) {
    boulder_end(o);
    return;
  }
  BoulderWork* w = work(o);
  if (w == nullptr) return;
  if (o->state == kStanding) {
    standing(o);
  } else if (o->state == kShattered) {
    if (o->sub_state == kLaunch)
      launch(o, w);
    else if (o->sub_state == kFlight)
      flight(o, w);
    else
      fading(o, w);
  }
}

}  // namespace

void sobj6_5b_run(GameObject* o) { sobj_kind_run(o, boulder_init, boulder_main); }
