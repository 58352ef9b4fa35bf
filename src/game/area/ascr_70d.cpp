// Area 0x70D: the room of the two pulsing planes, whose far edges swing and whose light fades in
// and out with the frame counter while the directional glow turns.
#include <algorithm>
#include <cstring>
#include <iterator>

#include "base/calc.h"
#include "class/c_system.h"
#include "game/area/area_scripts.h"
#include "game/area/ascr_controllers.h"
#include "game/area/ascr_model_parts.h"
#include "game/area/ascr_setup.h"
#include "game/area/ascr_stage0.h"
#include "game/area/ascr_stage3b.h"
#include "game/area/ascr_stage7.h"
#include "game/flow/progress.h"
#include "game/loader/loader.h"
#include "game/resource/c_resource.h"
#include "game/screenfx/screenfx_services.h"
#include "game/stage/area_state.h"
#include "game/stage/scene.h"

namespace {

constexpr uint32_t kFlagSeen = 344, kFlagExit = 3072;
constexpr int32_t kEventFile = 440;
constexpr uint8_t kGlowKind = 7, kGlowTag = 0x1f;
constexpr uint32_t kGlowAngle = 16;  // the glow's direction word
constexpr float kPlaneZ = 2080.0f, kPlaneSwing = 256.0f, kPlaneAlpha = 64.0f;
constexpr uint32_t kPartFlag = 0x40;

constexpr AreaEntryPoint kEntries[] = {{12550, 1000, 9200, 2048}};
constexpr AreaObjectRecord kNoObjects[] = {{-1}};
constexpr TriggerRecord kTriggers[] = {
    {0, {0, 0}, 0, 1, kAccept70dE70da},
    {1, {0x711, 0}, 0, 2, kAccept70dExit711},
    {-1},
};
constexpr ControllerDescriptor kControllerList[] = {
    {kCtlE70daNextArea, "E70DA_NEXT_AREA_READ"},
    {},
};
// The two planes: projected textures between two corners (ours but for the second corner's z and
// the colour's alpha, which the script writes every frame).
SceneEffectItem plane(float x) {
  SceneEffectItem p{};
  p.type = kSceneItemProjected;
  p.pos[0] = x;
  p.pos[1] = 1400;
  p.pos[2] = 1800;
  p.target[0] = x;
  p.target[1] = 1000;
  p.target[2] = kPlaneZ;
  p.fov = 1.0f;
  p.colour = 0x00808080;
  return p;
}
const SceneEffectItem kItems[] = {plane(12300), plane(12800), SceneEffectItem{}};
constexpr int32_t kNextArea[] = {917, 1226, 918, -1};

bool flag(uint32_t n) { return game_flag_test(n); }

void glow_turn() {
  for (ScreenEffectModule* m = screfc_find_module(kGlowKind, nullptr); m;
       m = screfc_find_module(kGlowKind, m)) {
    // Several modules can share the kind; just the first one with this priority is turned.
    if (m->priority != kGlowTag) continue;
    // Steps of 2 go round in 180 frames: frame 100 gives 200 and frame 190 gives 20. The word is
    // stored as an integer, not as a float.
    const uint32_t angle = g_System.frame_count * 2 % 360;
    std::memcpy(m->bytes() + kGlowAngle, &angle, sizeof angle);
    return;
  }
}

}  // namespace

void ascr_70d_planes_pulse(SceneEffectItem* items, uint32_t frame_counter) {
  // 128 units a frame go round the 4096-unit circle in 32 frames. Frame 0 gives z 2080 and alpha
  // 64; frame 8 gives z 2336 and alpha 0; frame 16 is back at 2080 with the light still out,
  // because max cuts off the negative half of the wave.
  const int32_t a = int16_t(uint16_t(frame_counter * 128));
  const float z = kPlaneZ + kPlaneSwing * calc_sin(a & 0xfff);
  const uint32_t alpha = uint32_t(kPlaneAlpha * std::max(0.0f, calc_sin((a + 0x400) & 0xfff)));
  for (uint32_t i = 0; i < 2; ++i) {
    items[i].target[2] = z;
    // The low 24 bits keep the plane's colour; alpha, at most 64, goes into the top byte.
    items[i].colour = (items[i].colour & 0x00ffffffu) | (alpha & 0xffu) << 24;
  }
}

void ascr_70d_main() {
  // The pulse writes to the same console-side table that the set-up hands to the screen effects,
  // not to a private list. A zero address just leaves the planes still.
  auto* items = emu::to_ptr<SceneEffectItem>(ascr_console_table(kItems));
  if (g_AreaState.step != 0) {
    glow_turn();
    if (items) ascr_70d_planes_pulse(items, g_System.frame_count);
    return;
  }
  ascr_setup_begin();
  scrfx_set_stage_data(ascr_console_table(kItems), 0,
                       ascr_stage_filter_index(ascr_303_stage_callback));
  ascr_place_player(kEntries);
  area_spawn_objects(kNoObjects);
  ascr_install_controllers(kControllerList);
}

void ascr_70d_event_setup() {
  // Until this flag is set the event gets its mask bit here, and ascr_70d_accept_e70da accepts it
  // by the same test.
  if (!flag(kFlagSeen)) {
    progress().mask_a |= 0x1;
    res_request_by_kind(3, 11, nullptr);
  }
  res_request_file(kEventFile);
  ascr_register_triggers(kTriggers);
}

int32_t ascr_70d_accept_e70da() {
  if (flag(kFlagSeen)) return 0;
  // Accepting has a side effect: the stage part's flag is changed here, so this must not be called
  // as a mere query.
  ascr_stage_part_flag(0, 0, kPartFlag);
  return 1;
}
// ascr_70c_accept_exit70d tests the same flag number for the way into this area.
int32_t ascr_70d_accept_exit711() { return flag(kFlagExit); }

void E70DA_NEXT_AREA_READ(ControllerState* state) {
  ascr_next_area_read_control(state, 1, kNextArea);
}
