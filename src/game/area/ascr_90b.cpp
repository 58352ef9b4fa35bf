// Area 0x90B: an event room. Its event raises the castle (part group 1 of the first stage model)
// in stages and attaches the chain weapon to six points that then rise with it; the edge
// smoothing is off over the event's middle part.
#include <cstring>

#include "game/area/area_scripts.h"
#include "game/area/ascr_setup.h"
#include "game/area/ascr_stage9.h"
#include "game/flow/progress.h"
#include "game/menu/hud.h"
#include "game/menu/menu_services.h"
#include "game/player/character_records.h"
#include "game/player/weapon_part.h"
#include "game/record/game_record.h"
#include "game/resource/c_resource.h"
#include "game/screenfx/screenfx_services.h"
#include "game/stage/area_state.h"
#include "game/stage/stage_model.h"

namespace {

// Prepares the event room and drives what moves during its event, timed by progress().event_frame.
// The set-up installs two controllers: one shifts the castle group, the other copies the chain's
// points to console memory, attaches the chain and raises the points. After the set-up,
// ascr_90b_main does nothing but switch the edge smoothing.
constexpr uint32_t kFlagE90baSeen = 359, kFlagLeave = 3072;
constexpr int32_t kEventFile = 904;
constexpr int32_t kEdgeSmoothing = 10;

constexpr AreaEntryPoint kEntries[] = {{3850, 500, 2750, 0}};
constexpr AreaObjectRecord kNoObjects[] = {{-1}};
constexpr TriggerRecord kTriggers[] = {
    {1, {0x90a, 1}, 0, 1, 0},
    {0, {0, 0}, 0, 0, kAccept90bE90ba},
    {1, {0x108, 4}, 0, 0, kAccept90bFlag3072Set},
    {-1},
};
constexpr ControllerDescriptor kControllerList[] = {
    {kCtl90baCastle, "E90BA_BRELOK_CASTLE_CONTROL"},
    {kCtl90baBren, "E90BA_BREN_CONTROL"},
    {},
};

}  // namespace

void ascr_90b_edge_switch() {
  // The unsigned 16-bit subtraction turns two bounds into one test: frames 465 to 719 give 0 to
  // 254 and switch the module off, while frame 464 wraps to 65535 and frame 720 gives 255, so both
  // leave it on.
  if (ScreenEffectModule* m = screfc_find_module(kEdgeSmoothing, nullptr))
    m->enable = uint16_t(progress().event_frame - 465) > 254 ? 1 : 0;
}

void ascr_90b_main() {
  if (g_AreaState.step != 0) {
    ascr_90b_edge_switch();
    return;
  }
  ascr_setup_begin();
  ascr_place_player(kEntries);
  area_spawn_objects(kNoObjects);
  ascr_install_controllers(kControllerList);
}

void ascr_90b_event_setup() {
  if (!game_flag_test(kFlagE90baSeen)) {
    progress().mask_a |= 0x1;
    res_request_by_kind(3, 0xb, nullptr);
    res_request_by_kind(2, 0x1a, nullptr);
  }
  res_request_file(kEventFile);
  ascr_register_triggers(kTriggers);
}

// Has effects beyond its answer, so call it only to accept the event. The refill comes first
// because the HUD is then initialised from the same player.
int32_t ascr_90b_accept_e90ba() {
  if (game_flag_test(kFlagE90baSeen)) return 0;
  g_AreaState.emset = 0;
  pl_refill(&game_player());
  hud_init_from_player(&hud_state());
  return 1;
}
int32_t ascr_90b_accept_flag3072_set() { return game_flag_test(kFlagLeave); }

// ---- The controllers.

namespace {

constexpr uint32_t kCastleGroup = 1;
constexpr Mat4 kIdentity = {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};
Mat4 g_castle;

void castle_set(float y) {
  g_castle = kIdentity;
  g_castle.row[3].y = y;
  if (StageModel* m = scr_slot_model(0)) scr_group_set_param(m, kCastleGroup, g_castle);
}
// Adds to the matrix the model holds now, not to g_castle, so nothing changes when the model or
// its group parameters are absent.
void castle_rise(float dy) {
  StageModel* m = scr_slot_model(0);
  const Mat4* now = m ? scr_group_params(m, kCastleGroup) : nullptr;
  if (!now) return;
  g_castle = *now;
  g_castle.row[3].y += dy;
  scr_group_set_param(m, kCastleGroup, g_castle);
}

constexpr uint32_t kChainPoints = 6;
constexpr Vec4 kStoredPoints[kChainPoints] = {
    {3102, 990.5f, 3042, 1}, {3097, 985.5f, 3052, 1}, {3092, 980.5f, 3067, 1},
    {3097, 960.5f, 3072, 1}, {3105, 980.5f, 3087, 1}, {3095, 990.5f, 3092, 1},
};
constexpr Vec4 kNoPoints[kChainPoints] = {};
// The working copy in console memory, where the chain reads its points; the stored points stay
// as they are so that every play of the event starts from them.
Vec4* chain_points() {
  const uint32_t at = ascr_console_table(kNoPoints);
  return at ? emu::to_ptr<Vec4>(at) : nullptr;
}
constexpr WeaponMotionEvent kWeaponEvents[] = {
    {1, 1299, 210.0f, 6, 0},
    {3, 1301, 0.6f, 15, 0},
    {},
};

}  // namespace

const Vec4* ascr_90b_stored_points() { return kStoredPoints; }
const Vec4* ascr_90b_chain_points() { return chain_points(); }

// With one call per frame, the height starts at -10 in frame 950 and 145 rises of 0.372414, the
// first in that same frame through the fall-through, take it to about 44. Frame 1095 restarts it
// at -57, and 139 rises of 0.55 bring it to 19.45, held from frame 1235 to 1324. Frame 1325 sets
// 0, and 84 rises of 0.18 reach 15.12 before frame 1410 ends the controller.
void E90BA_BRELOK_CASTLE_CONTROL(ControllerState* state) {
  const uint16_t frame = progress().event_frame;
  switch (state->step) {
    case 0:
      if (frame < 950) return;
      state->step = 1;
      castle_set(-10);
      [[fallthrough]];
    case 1:
      if (frame < 1095) {
        castle_rise(0.372414f);
        return;
      }
      state->step = 2;
      castle_set(-57);
      return;
    case 2:
      if (frame < 1235) {
        castle_rise(0.55f);
      } else if (frame >= 1325) {
        state->step = 3;
        castle_set(0);
      }
      return;
    case 3:
      if (frame < 1410)
        castle_rise(0.18f);
      else
        state->active = 0;
      return;
    default:
      return;
  }
}

void E90BA_BREN_CONTROL(ControllerState*) {
  CharacterObject& player = game_player();
  const uint16_t frame = progress().event_frame;
  Vec4* points = chain_points();
  // The copy must come before the attach, or the chain would be handed whatever an earlier play
  // left in the points. This is the same frame in which the castle is set to 0.
  if (points && frame == 1325) {
    std::memcpy(points, kStoredPoints, sizeof(kStoredPoints));
    pl_weapon_chain_attach(&player, points, kChainPoints);
  }
  // The step equals that of the castle's last rise. The heights add up in console memory, so
  // chain_points has to give the same place in each frame.
  if (points && frame >= 1354)
    for (uint32_t i = 0; i < kChainPoints; ++i) points[i].y += 0.18f;
  pl_weapon_motion_events(&player, kWeaponEvents, frame);
}
