// Area 0x111, the summoner's arena. The script keeps the arena alive around the fight: a
// colour-correction fade, a turning part group, stage lights that follow the summoner and its
// strands, switched by the event.
#include <cmath>
#include <cstring>
#include <iterator>
#include <numbers>

#include "base/calc.h"
#include "class/c_pause.h"
#include "class/c_trail.h"
#include "game/area/area_scripts.h"
#include "game/area/ascr_110.h"
#include "game/area/ascr_111.h"
#include "game/area/ascr_controllers.h"
#include "game/area/ascr_file_list.h"
#include "game/area/ascr_helpers.h"
#include "game/area/ascr_setup.h"
#include "game/effect/effect_services.h"
#include "game/flow/progress.h"
#include "game/flow/state_words.h"
#include "game/loader/loader.h"
#include "game/object/game_object.h"
#include "game/object/object_manager.h"
#include "game/part/part.h"
#include "game/resource/c_resource.h"
#include "game/sound/sound_manager.h"
#include "game/sound/sound_services.h"
#include "game/stage/area_state.h"
#include "game/stage/scene.h"
#include "game/stage/stage_model.h"

namespace {

// Keeps the arena in motion around the summoner. At each step after set-up a counter advances,
// unless the world is frozen, and from it come the angle of stage group 0 and the pulse of the
// lights placed under the enemy. The lights are edited in a console copy of their table, so set-up
// writes the original values back, clears the counter and resets the fade before a new visit.
// Event state switches the strands and a mode bit, while the controllers spawn effects and request
// the next area's files.
constexpr AreaEntryPoint kEntries[] = {{11800, 10434, 11800, 2280, 0}};
constexpr AreaObjectRecord kObjects[] = {{-1, 0, 0, 0, 0, 0, {}, 0, 0, 0, 0}};

// The arena's lights: two projected glows under the summoner (their projectors 32 behind it)
// and the end of the list. Item 0's field of view breathes with the fade level; item 1's alpha
// dims as the summoner rises.
constexpr SceneEffectItem light(float fov, uint32_t colour) {
  SceneEffectItem s{};
  s.type = 2;
  s.pos[0] = 11800;
  s.pos[1] = 10900;
  s.pos[2] = 11800;
  s.target[0] = 11800;
  s.target[1] = 10434;
  s.target[2] = 11800;
  s.fov = fov;
  s.colour = colour;
  return s;
}
// The top colour byte is the alpha; 0x20 is 32, the same as the upper limit applied when the
// lights follow the summoner.
constexpr SceneEffectItem kItems[] = {light(0.6f, 0x20806040), light(0.9f, 0x20a08060), {}};
constexpr uint32_t kScaledItem = 0, kDimmedItem = 1;

AreaFileList g_prefetch({"Area\\area102b.ldt", "Enemy\\em1c.ldt", "Npc\\npc0b.ldt",
                         "Event\\event102.lev", "Area\\ivuset.dat"});
AreaFileList g_event_file({"Event\\event111.lev"});
constexpr AreaExitHookTable kCallbacks = {{kAscr111Prefetch0}};

constexpr ControllerDescriptor kControllerList[] = {
    {kCtlE111aEffect, "E111A_EFFECT_CONTROL"},
    {kCtlE111aUnknown, "UNKNOWN"},
    {kCtlE111aNextArea, "E111A_NEXT_AREA_READ"},
    {},
};
static_assert(ascr_controller_count(kControllerList) == 3);

constexpr TriggerRecord kTriggers[] = {
    {0, {0, 0}, 0, 0, kAccept111E111a},
    {1, {0x102, 0}, 0, 0, kAccept111Flag371},
    {13, {0, 0}, 0, 1, 0},
    {-1, {}, 0, 0, 0},
};

constexpr uint32_t kFlagE111aSeen = 378, kFlagArenaEntered = 136, kFlagWayBack = 371;
constexpr uint32_t kWorldFrozen = 0x2000000;
constexpr uint32_t kModeArena = 0x2;
constexpr uint8_t kSummonerClass = 2, kSummonerKind = 0x1d;
constexpr uint16_t kStrandsFrame = 1080;
// This is 2 pi / 8192, one full turn for each wrap of the 13 counter bits used.
constexpr float kCentre = 11800.0f, kTurnPerStep = 0.00076699f;
constexpr float kFloorY = 10440.0f;

uint32_t g_counter = 0;

// Gives the writable console copy, not the constant table; null when there is no copy.
SceneEffectItem* items() {
  const uint32_t addr = ascr_console_table(kItems);
  return addr ? emu::to_ptr<SceneEffectItem>(addr) : nullptr;
}

bool event_runs() { return state_word_a() & kSAEventRuns; }

void follow_summoner(const GameObject* enemy) {
  SceneEffectItem* it = items();
  if (!it) return;
  const float x = enemy->position.x, z = enemy->position.z;
  for (uint32_t i = 0; i < 2; ++i) {
    it[i].pos[0] = x;
    it[i].pos[2] = z - 32.0f;
    it[i].target[0] = x;
    it[i].target[2] = z;
  }
  const int32_t c = int32_t(g_counter);
  // The two sines run at different rates and add at most 0.1 either way, so at fade level 1 the
  // field of view swings between 0.9 and 1.1. It replaces the table's 0.6 and closes to 0 with the
  // level.
  it[kScaledItem].fov = (1.0f + 0.05f * (calc_sin(c * 350 + 1024) + calc_sin(c * 512))) *
                        ascr_color_correction_level();
  // At height 10440 the alpha is 32, at 10500 it is 17, and from 10568 up it is 0. The clamp has
  // to precede the conversion below, because a negative float has no defined unsigned value.
  float alpha = 32.0f - (enemy->position.y - kFloorY) * 0.25f;
  alpha = alpha < 0 ? 0 : alpha > 32 ? 32 : alpha;
  it[kDimmedItem].colour = (it[kDimmedItem].colour & 0x00ffffffu) | uint32_t(alpha) << 24;
}

void strands_by_event_frame() {
  // Frame 1079 still has the strands off; they come on at 1080.
  if (progress().event_frame < kStrandsFrame) {
    strands_off();
    strands_set_scale(0.0f);
  } else {
    strands_on();
    strands_set_scale(0.25f);
  }
}

}  // namespace

uint32_t ascr_111_counter() { return g_counter; }

Mat4 ascr_111_turn_matrix(uint32_t counter) {
  // Counter 0 gives -pi, 4096 gives about 0, and 8192 is back at -pi. Masking first keeps the
  // float exact however long the fight lasts.
  const float angle = float(counter & 0x1fff) * kTurnPerStep - std::numbers::pi_v<float>;
  return ascr_turn_about(kCentre, kCentre, angle);
}

void ascr_111_turn_group(uint32_t counter) {
  if (StageModel* stage = scr_slot_model(0))
    scr_group_set_param(stage, 0, ascr_111_turn_matrix(counter));
}

// The event's own controller asks for the same list, so both ways out of the arena prefetch the
// same files.
void ascr_111_prefetch_0() { loader_next_area_read(g_prefetch.ids()); }

void ascr_111_main() {
  if (g_AreaState.step != 0) {
    // A frozen world stops the counter and the fade; the group is still set below, but to an
    // unchanged angle.
    if (!(state_word_b() & kWorldFrozen)) {
      ++g_counter;
      ascr_111_fade_apply();
    }
    ascr_111_turn_group(g_counter);
    // Looked up anew on each call, so no pointer to a removed enemy is kept. Without one the
    // lights stay where they last were.
    const GameObject* enemy = obj_find(kSummonerClass, kSummonerKind, 0);
    if (enemy) follow_summoner(enemy);
    if (enemy && event_runs()) strands_by_event_frame();
    // The bit is rewritten on each call, so it clears by itself on the first call after the event
    // stops.
    if (event_runs())
      state_word_a() |= kModeArena;
    else
      state_word_a() &= ~kModeArena;
    return;
  }
  ascr_setup_begin();
  // An earlier visit has moved and recoloured the copy, so it is restored before the stage
  // receives it.
  if (SceneEffectItem* it = items()) std::memcpy(it, kItems, sizeof(kItems));
  scrfx_set_stage_data(ascr_console_table(kItems), 0, 0);
  ascr_place_player(kEntries);
  area_spawn_objects(kObjects);
  ascr_set_exit_hooks(kCallbacks);
  ascr_install_controllers(kControllerList);
  g_counter = 0;
  ascr_111_fade_reset();
  ascr_color_correction_level_set(1.0f);
}

void ascr_111_triggers() {
  if (!game_flag_test(kFlagE111aSeen)) {
    progress().mask_a |= 0x1;
    res_request_by_kind(2, 29, nullptr);
  }
  res_request_file(g_event_file.ids()[0]);
  ascr_register_triggers(kTriggers);
}

int32_t ascr_111_accept_e111a() {
  if (game_flag_test(kFlagE111aSeen)) return 0;
  // Accepting has a side effect: flag 136 is set here. Flag 378 is not, so the event remains
  // acceptable until something else sets that one.
  game_flag_set(kFlagArenaEntered);
  return 1;
}

int32_t ascr_111_accept_flag371() { return game_flag_test(kFlagWayBack); }

// ---- Controllers.

namespace {
constexpr uint32_t kEventEffects = 2;
constexpr uint8_t kBladePart = 0x98;
constexpr uint32_t kParticlesId = 0x00ff011a, kFloorId = 0x01ff0002;
constexpr uint16_t kParticleFrames = 1077, kFloorFrames = 599;

void frames_at_0(EffectInstance* e, uint16_t frames) { std::memcpy(e->parameters, &frames, 2); }
}  // namespace

void E111A_EFFECT_CONTROL(ControllerState* state) {
  constexpr uint8_t kSkipped = 3;
  if (state->step != 0 || progress().script_status == kSkipped || progress().event_frame < 2)
    return;
  // Set before the lookups, so a missing actor or part is not tried again on later frames.
  state->step = 1;
  GameObject* actor = emu::to_ptr<GameObject>(progress().actor_slots[1]);
  PartObject* part = actor ? part_find(actor, kBladePart, kPartKeyAny) : nullptr;
  // Without the blade part neither effect is made, although the second one is attached to the
  // actor alone.
  if (!part) return;
  if (EffectInstance* e = effect_create(kParticlesId, kEventEffects)) {
    e->owner = actor;
    e->owner2 = part;
    // The frame count goes in the first two bytes of the parameters: 1077 frames here and 599 for
    // the floor effect.
    frames_at_0(e, kParticleFrames);
    e->update = effect_routine_id(ascr_111_effect_update);
  }
  if (EffectInstance* e = effect_create(kFloorId, kEventEffects)) {
    e->owner = actor;
    frames_at_0(e, kFloorFrames);
    e->update = effect_routine_id(ascr_111_effect_update);
  }
}

void E111A_UNKNOWN(ControllerState*) {
  if (progress().event_frame != 1) return;
  se_set_flag30();
  bgm_request(0x100, 0, 87);
}

void E111A_NEXT_AREA_READ(ControllerState* state) {
  ascr_next_area_read_control(state, 5, g_prefetch.ids());
}
