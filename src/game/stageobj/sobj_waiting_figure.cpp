// The hidden figure (class-5 kind 0xf3) of areas 0x306 and 0x501: it shows itself, at half size
// on a fixed spot, to a player who has stood still inside a region of the area for more than 900
// frames, and a game flag keeps it shown. In 0x306 it then rises to its final height; in 0x501
// it raises a ground effect once, on screen, when character 1 held a certain item as it showed.
#include "class/c_model.h"
#include "class/c_model_ops.h"
#include "class/c_motion.h"
#include "game/effect/effect_services.h"
#include "game/flow/item_inventory.h"
#include "game/flow/progress.h"
#include "game/object/game_object.h"
#include "game/player/player_states.h"
#include "game/record/game_record.h"
#include "game/stage/area_state.h"
#include "game/stageobj/set_piece_kinds.h"
#include "game/stageobj/stage_kinds.h"
#include "sdk/vu0_math.h"

namespace {

constexpr int32_t kStillClass = 2;
constexpr int16_t kWaitFrames = 900;
constexpr float kRiseStep = 0.03f, kRisen = 1586.0f;
constexpr uint32_t kFlagItemHeld = 566, kFlagEffectRaised = 567;
constexpr int32_t kItemCharacter = 1, kItem = 404;
constexpr float kViewRadius = 25.0f;
constexpr uint8_t kGroundEffect = 0x80;
constexpr uint16_t kGroundEffectLife = 300;

enum : uint8_t { kStarting, kWaiting, kShown };

struct FigureSpot {
  uint16_t area;
  Vec4 position;
  AngleVec angles;
  Vec4 region[4];
  uint32_t shown_flag;
};
constexpr FigureSpot kSpots[2] = {
    {0x306,
     {2217.3f, 1424.0f, 2151.2f, 1.0f},
     {990, 1690, 40},
     {{1924.54f, 0, 2201.6f, 1},
      {2134.54f, 0, 2230.6f, 1},
      {2124.54f, 0, 2401.6f, 1},
      {1894.54f, 0, 2400.6f, 1}},
     564},
    {0x501,
     {5809.3f, 405.9f, 5516.9f, 1.0f},
     {970, 3076, 4086},
     {{6118.23f, 0, 5602.3f, 1},
      {6288.23f, 0, 5602.3f, 1},
      {6288.23f, 0, 5692.3f, 1},
      {6118.23f, 0, 5692.3f, 1}},
     565},
};
constexpr uint16_t kRisingArea = 0x306;

// The spot of the present area; null in any other area, where the figure stays as placed.
const FigureSpot* spot() {
  for (const FigureSpot& s : kSpots)
    if (s.area == g_AreaState.area) return &s;
  return nullptr;
}
SetPieceWork* work(GameObject* o) { return reinterpret_cast<SetPieceWork*>(o->extra_work.get()); }
void start_motion(GameObject* o, uint32_t motion) {
  if (MotionController* c = o->motion_links.motion_current.get())
    motion_ops(c).start(c, c->motion_bank[0], motion_code(motion), 0);
}

void figure_wait(GameObject* o, const FigureSpot& s, SetPieceWork* w) {
  if (o->state == kStarting) {
    o->state = kWaiting;
    w->timer0 = 0;
    return;
  }
  if (o->state != kWaiting) return;
  CharacterObject& player = game_player();
  if (pl_state_query(&player, 0) == kStillClass && point_in_quad_xz(s.region, player.position))
    ++w->timer0;
  else
    w->timer0 = 0;
  if (w->timer0 <= kWaitFrames) return;
  o->state = kShown;
  o->flags |= kObjVisible;
  w->timer0 = 0;
  game_flag_set(s.shown_flag);
  if (s.area == kRisingArea) {
    o->sub_state = 0;
    start_motion(o, 1);
  } else if (item_count(kItemCharacter, kItem) > 0) {
    game_flag_set(kFlagItemHeld);
  }
}

void figure_shown(GameObject* o, const FigureSpot& s) {
  if (s.area == kRisingArea) {
    if (o->sub_state != 0) return;
    if (o->position.y > kRisen) {
      o->sub_state = 1;
      start_motion(o, 0);
    } else {
      o->position.y += kRiseStep;
    }
    return;
  }
  if (!game_flag_test(kFlagItemHeld) || game_flag_test(kFlagEffectRaised)) return;
  const Vec4 sphere{o->position.x, o->position.y, o->position.z, kViewRadius};
  if (Vu0SphereNotInsideClipPlanes(sphere) != 0) return;
  fx06_spawn(o->position, kGroundEffect, kGroundEffectLife);
  game_flag_set(kFlagEffectRaised);
}

}  // namespace

void sobj5_f3_init(GameObject* o) {
  o->routine = kRoutineMain;
  o->flags |= kObjCameraTest;
  o->state = o->sub_state = 0;
  if (SetPieceWork* w = work(o)) w->timer0 = 0;
  if (Model* m = o->model.get()) {
    m->bound_centre = emu::to_addr(&m->root.row[3]);
    model_reset_light_colours(m);
  }
  sobj_bind_motion(o);
  start_motion(o, 0);
  const FigureSpot* s = spot();
  if (s == nullptr) return;
  o->position = s->position;
  o->angles = s->angles;
  o->scale = Vec4{0.5f, 0.5f, 0.5f, 1.0f};
  if (!game_flag_test(s->shown_flag)) return;
  o->flags |= kObjVisible;
  if (s->area == kRisingArea) {
    o->sub_state = 1;
    o->position.y = kRisen;
    start_motion(o, 0);
  }
}

void sobj5_f3_main(GameObject* o) {
  const FigureSpot* s = spot();
  SetPieceWork* w = work(o);
  if (s == nullptr || w == nullptr) return;
  if (game_flag_test(s->shown_flag))
    figure_shown(o, *s);
  else
    figure_wait(o, *s, w);
}

void sobj5_f3_run(GameObject* o) { sobj_kind_run(o, sobj5_f3_init, sobj5_f3_main); }
