// Area 0x90C: the brazier hall. Each brazier is a controller instance that lights its fires,
// smoke and sound when its game flag becomes set and puts them out (a puff of smoke, the fires
// closing, the sound stopped) when it is cleared. Once flag 545 is set the braziers burn for good
// and no longer follow their flags.
#include <iterator>

#include "class/c_model_ops.h"
#include "class/c_pause.h"
#include "game/area/area_scripts.h"
#include "game/area/ascr_desc_recipe.h"
#include "game/area/ascr_model_parts.h"
#include "game/area/ascr_setup.h"
#include "game/area/ascr_stage7.h"
#include "game/area/ascr_stage9.h"
#include "game/camera/camera_controller.h"
#include "game/effect/effect_core.h"
#include "game/effect/effect_families.h"
#include "game/effect/effect_placed_list.h"
#include "game/effect/effect_services.h"
#include "game/effect/fx03_described.h"
#include "game/flow/progress.h"
#include "game/flow/state_words.h"
#include "game/player/player_services.h"
#include "game/record/callback_list.h"
#include "game/record/game_record.h"
#include "game/resource/c_resource.h"
#include "game/sound/sound_services.h"
#include "game/stage/area_state.h"
#include "game/stage/light.h"
#include "game/stage/stage_model.h"

namespace {

// Sets up the hall and runs its five braziers as effects that share one update routine,
// ascr_90c_brazier_update, which picks the behaviour from the top byte of the effect's id. A
// controller creates the fires and smoke when its flag becomes set; those then watch the same flag
// themselves and end without being told. The brazier's index travels in state[3] of each such
// effect. With flag 545 set, plain effects and sound keepers take the controllers' place. Later
// frames also drive the room's lights and the stage group that depends on the camera zone.
constexpr uint32_t kFlagForGood = 545, kFlagBraziersLit = 1489, kFlagQuestion = 1575;
constexpr uint32_t kFlagT90caOpen = 3081, kFlagSeen3084 = 3084;
constexpr int32_t kEventFile = 892;
constexpr int32_t kRain = 0x90c2;
constexpr float kHeight = 964.39f;

// Ties together what belongs to one brazier: the game flag it follows, its sound, its place on the
// floor plan and the number of its light. Heights are not here: sprites take theirs from the
// descriptions, controllers and keepers use kHeight.
struct Brazier {
  uint32_t flag;
  uint32_t sound;
  float x, z;
  uint32_t light;
};
constexpr Brazier kBraziers[5] = {
    {3075, 0xe805, 1834.02f, 2850.65f, 4},    {3076, 0x100e805, 2206.22f, 2850.65f, 3},
    {3077, 0x200e805, 1834.02f, 2149.74f, 5}, {3078, 0x300e805, 2206.22f, 2149.74f, 6},
    {3080, 0x600e805, 1440.84f, 2500, 2},
};
// The lights are handled from the hall's far brazier on.
constexpr uint32_t kLightOrder[5] = {4, 0, 1, 2, 3};
constexpr uint32_t kStartSound = 0x700e805;

constexpr AreaEntryPoint kEntries[] = {{1332, 835, 2841, 1024}, {1332, 835, 2148, 1024}};
// Positions and keys are ours.
constexpr AreaObjectRecord kObjects[] = {
    {0, 5, 0x14, 0, 0, 1, {}, 0, 1500, 835, 2900}, {0, 5, 0x14, 0, 1, 1, {}, 0, 1500, 835, 2100},
    {0, 5, 0xe8, 0, 0, 1, {}, 0, 1834, 835, 2850}, {0, 5, 0xe8, 0, 1, 1, {}, 0, 2206, 835, 2850},
    {0, 5, 0xe8, 0, 2, 1, {}, 0, 1834, 835, 2150}, {0, 5, 0xe8, 0, 3, 1, {}, 0, 2206, 835, 2150},
    {0, 5, 0xe8, 0, 4, 1, {}, 0, 1440, 835, 2500}, {0, 6, 0x95, 0, 0, 1, {}, 0, 2300, 835, 2500},
    {0, 5, 0xe2, 0, 0, 1, {}, 0, 1700, 835, 2500}, {-1},
};
// Regions are ours where none is given.
constexpr TriggerRecord kTriggers[] = {
    {1, {0x906, 2}, 0, 1, 0},
    {1, {0x907, 4}, 0, 2, 0},
    {2, {0x103, 0xffff}, 0, 11, 0},
    {5, {0, 0}, 0, 0, kAccept90cT90ca},
    {2, {0, 1}, 0, 4, kAccept90cMsg0},
    {2, {5, 1}, 0, 5, 0},
    {2, {5, 1}, 0, 6, 0},
    {2, {1, 1}, 0, 7, kAccept90cDark0},
    {2, {5, 1}, 0, 7, kAccept90cLit0},
    {2, {1, 1}, 0, 8, kAccept90cDark1},
    {2, {5, 1}, 0, 8, kAccept90cLit1},
    {2, {1, 1}, 0, 9, kAccept90cDark2},
    {2, {5, 1}, 0, 9, kAccept90cLit2},
    {2, {1, 1}, 0, 10, kAccept90cDark3},
    {2, {5, 1}, 0, 10, kAccept90cLit3},
    {19, {uint16_t(kFlagSeen3084), 0}, 0, 12, kAccept90cFlag3084Once},
    {13, {0, 0}, 0, 13, 0},
    {13, {1, 0}, 0, 14, 0},
    {-1},
};
constexpr AreaExitHookTable kCallbacks = {{kAscr90cPrefetch0, kAscr90cPrefetch1}};
constexpr TriggerView kView = {{2058.96f, 1062.43f, 2557.02f}, 4026, 889, 0, {}, 430.3f};
constexpr PlacedEffectRecord kPlaced[] = {{0x070b0001, 2305, 950, 2500, {}}, {0xff, 0, 0, 0, {}}};
constexpr AreaAmbientSound kSounds[] = {
    {0x400e805, 0, true, {1763.17f, 965.39f, 2315.03f}, 99991},
    {0x500e805, 1, true, {1763.17f, 965.39f, 2685.02f}, 99991},
};
// Prefetch lists are ours.
constexpr int32_t kTo906a[] = {895, 406, 481, -1};
constexpr int32_t kTo906b[] = {895, 907, 406, 481, -1};
constexpr int32_t kTo907a[] = {955, 406, 481, -1};
constexpr int32_t kTo907b[] = {955, 908, 406, 481, -1};

// The brazier descriptions (ours): fire sprite, fading glow and smoke emitter, then the smoke
// puff, of braziers 0-3 (0-3) and of the larger brazier 4 (4-7).
using desc_recipe::Row;
// Gives a height but leaves x and z at 0, so one description can serve several braziers;
// place_at_brazier fills in those two and must leave y alone.
constexpr Row fire(uint8_t entry, uint8_t kind, uint8_t list, uint8_t alpha, float y) {
  return Row{0x20, entry, kind, list, 0x800, 1, 0, alpha, 0, y, 0};
}
constexpr Row kFireRows[] = {
    fire(8, 0, 1, 96, 980),  fire(8, 0, 2, 64, 985),  fire(8, 1, 3, 48, 1000),
    fire(8, 1, 4, 64, 990),  fire(9, 0, 1, 112, 985), fire(9, 0, 2, 72, 990),
    fire(9, 1, 3, 56, 1010), fire(9, 1, 4, 72, 995),
};
constexpr auto kFires = desc_recipe::describe_all(kFireRows);

int32_t g_thunder;
int8_t g_last_zone = -1;

bool flag(uint32_t n) { return game_flag_test(n); }
// Returns null when the table has no console address, so callers test the result. The index is not
// checked and must stay below 8, the number of rows.
const EffectDescription* description(uint32_t n) {
  const uint32_t at = ascr_console_table(kFires.d);
  return at ? emu::to_ptr<const EffectDescription>(at) + n : nullptr;
}
uint8_t& brazier_of(EffectInstance* e) { return e->state[3]; }
// The remainder keeps the index inside the table; light and put_out index it directly and rely on
// braziers_set_up having stored 0 to 4.
const Brazier& brazier(const EffectInstance* e) { return kBraziers[e->state[3] % 5]; }
bool burning(const EffectInstance* e) { return flag(brazier(e).flag); }
// The effect's own address identifies the sound's owner, so the stop in put_out must come from the
// same controller that made the request.
int32_t owner_param(const EffectInstance* e) { return int32_t(emu::to_addr(e)); }

void place_at_brazier(EffectInstance* e, const Brazier& b) {
  e->position.x = b.x;
  e->position.z = b.z;
}

}  // namespace

int32_t& ascr_90c_thunder() { return g_thunder; }
uint32_t ascr_90c_brazier_flag(uint32_t n) { return kBraziers[n % 5].flag; }
uint32_t ascr_90c_brazier_sound(uint32_t n) { return kBraziers[n % 5].sound; }
uint8_t ascr_90c_brazier_of(const EffectInstance* e) { return e->state[3]; }

void ascr_90c_prefetch_0() { ascr_prefetch_by_set({nullptr, kTo906a, kTo906b, nullptr}); }
void ascr_90c_prefetch_1() { ascr_prefetch_by_set({nullptr, kTo907a, kTo907b, nullptr}); }

// ---- The braziers.

namespace {

// The fire's frame cursor on the last record of its list, held for that record's time.
void frames_to_close(EffectInstance* e) {
  // Gives up unless the record found by the low 16 bits of the id is the data the sprite is
  // playing, since the bounds below are taken from that record.
  const EffectDataRecord* r = effect_data_find(uint16_t(e->id));
  if (!r || r->data != e->data || !e->frame) return;
  const uint32_t start = r->data.addr, end = start + r->words * 4;
  constexpr uint32_t kRecord = sizeof(EffectFrameRecord);
  uint32_t at = e->frame.addr;
  if (at < start || at + kRecord > end) return;
  // Steps on only while a whole further record fits, and stops before one with no duration or with
  // the loop flag. If record 4 carries that flag, a cursor on record 1 ends on record 3.
  while (at + 2 * kRecord <= end) {
    const auto* next = emu::to_ptr<const EffectFrameRecord>(at + kRecord);
    if (next->duration == 0 || (next->flags & kFrameLoop)) break;
    at += kRecord;
  }
  e->frame = emu::cptr<EffectFrameRecord>(at);
  e->frames_left = e->frame->duration;
}

// The alpha a fading sprite starts from: a colour-animated one's description alpha until its
// animation has stepped.
uint8_t fade_start_alpha(EffectInstance* e) {
  const fx03::SpriteWork& w = fx03::work<fx03::SpriteWork>(e);
  if (w.cycle.table && w.cycle.step == 0)
    if (const EffectDescription* d = fx03::desc_of(w.desc)) return uint8_t(d->colour >> 24);
  return fx03::alpha(e);
}

constexpr uint8_t kFadeFrames = 20;

// state[2] goes from 0 to 1 once, so the cursor is moved a single time. A closing fire does not
// look at its flag again; relighting creates new sprites.
void fire_sprite(EffectInstance* e) {
  fx03_sprite_step(e);
  if (e->state[2] == 0 && !burning(e)) {
    frames_to_close(e);
    e->state[2] = 1;
  }
}

// state[0] keeps the starting alpha and state[1] the frames left. The first fading frame already
// counts down: a start of 64 gives 64 * 19 / 20 = 60, then 32 with ten frames left, and the
// twentieth sets 0 and kills the sprite. The alpha is set after the sprite step so that it holds
// for the frame.
void fading_sprite(EffectInstance* e) {
  fx03_sprite_step(e);
  if (e->state[2] == 0) {
    if (burning(e)) return;
    e->state[2] = 1;
    e->state[0] = fade_start_alpha(e);
    e->state[1] = kFadeFrames;
  }
  --e->state[1];
  fx03::set_alpha(e, uint32_t(e->state[0]) * e->state[1] / kFadeFrames);
  if (e->state[1] == 0) fx03::kill(e);
}

void smoke_emitter(EffectInstance* e) {
  fx03_emitter_step(e);
  if (!burning(e)) fx03::kill(e);
}

void light(EffectInstance* c) {
  const uint32_t n = brazier_of(c);
  const Brazier& b = kBraziers[n];
  for (uint32_t k = 0; k < 3; ++k) {
    const EffectDescription* d = description(n == 4 ? 4 + k : k);
    if (!d) break;
    // The top byte k later selects fire, fading glow or smoke in the update routine. Bank 0x20 and
    // entry 9 with k = 2 give 0x02ff0920.
    EffectInstance* e =
        effect_create(d->bank | uint32_t(d->entry) << 8 | 0xff0000 | k << 24, c->category);
    // A failed creation costs just this one part; the others and the sound still go ahead.
    if (!e) continue;
    e->update = effect_routine_id(ascr_90c_brazier_update);
    if (k < 2)
      fx03_init_sprite(e, d);
    else
      fx03_init_emitter(e, d);
    brazier_of(e) = uint8_t(n);
    place_at_brazier(e, b);
  }
  se_request(b.sound, owner_param(c), &c->position, 0, 0, 0, 0);
}

// Adds the puff and stops the sound, but leaves the fires and smoke alone, as they see the cleared
// flag in their own updates.
void put_out(EffectInstance* c) {
  const uint32_t n = brazier_of(c);
  const Brazier& b = kBraziers[n];
  if (const EffectDescription* d = description(n == 4 ? 7 : 3))
    if (EffectInstance* puff = fx03_spawn_from_desc(d, 0)) {
      puff->category = c->category;
      place_at_brazier(puff, b);
    }
  se_stop(b.sound, owner_param(c));
}

// state[0] is 0 before the first update, 1 while out and 2 while burning. A brazier whose flag is
// set at the first update is lit without kStartSound, which is kept for a change from out to
// burning. The position is set before light is called, because light passes it on with the sound
// request.
void controller(EffectInstance* c) {
  const Brazier& b = brazier(c);
  switch (c->state[0]) {
    case 0:
      c->flags = 0;
      c->position = Vec4{b.x, kHeight, b.z, 1.0f};
      if (burning(c)) {
        light(c);
        c->state[0] = 2;
      } else {
        c->state[0] = 1;
      }
      break;
    case 1:
      if (!burning(c)) break;
      light(c);
      se_request(kStartSound, owner_param(c), &c->position, 0, 0, 0, 0);
      c->state[0] = 2;
      break;
    case 2:
      if (burning(c)) break;
      put_out(c);
      c->state[0] = 1;
      break;
    default:
      break;
  }
  if (burning(c)) se_request(b.sound, owner_param(c), &c->position, 4, 0, 0, 0);
}

// Stands in for a controller once the braziers burn for good: it never reads the flag, requests
// the sound with flags 0 the first time and with 4 in each later update, as a controller does
// while burning.
void sound_keeper(EffectInstance* e) {
  const Brazier& b = brazier(e);
  uint32_t flags = 4;
  if (e->state[0] == 0) {
    e->flags = 0;
    e->state[0] = 1;
    flags = 0;
  }
  se_request(b.sound, owner_param(e), &e->position, flags, 0, 0, 0);
}

void braziers_set_up() {
  const auto routine = effect_routine_id(ascr_90c_brazier_update);
  if (!flag(kFlagForGood)) {
    for (uint8_t n = 0; n < 5; ++n)
      if (EffectInstance* e = effect_create(kAscr90cBrazierId, 1)) {
        e->update = routine;
        brazier_of(e) = n;
      }
    g_EffectManager.placed_effects = 1;
    return;
  }
  // These sprites come from fx03_spawn_from_desc and are not given this file's update routine, so
  // a cleared flag does not end them. Descriptions 3 and 7, the puffs, are not used here.
  for (uint8_t n = 0; n < 5; ++n) {
    const Brazier& b = kBraziers[n];
    for (uint32_t k = 0; k < 3; ++k)
      if (const EffectDescription* d = description(n == 4 ? 4 + k : k))
        if (EffectInstance* e = fx03_spawn_from_desc(d, 1)) place_at_brazier(e, b);
    if (EffectInstance* e = effect_create(kAscr90cKeeperId, 1)) {
      e->update = routine;
      brazier_of(e) = n;
      e->position = Vec4{b.x, kHeight, b.z, 1.0f};
    }
  }
}

}  // namespace

void ascr_90c_brazier_update(EffectInstance* e) {
  switch (e->id >> 24) {
    case 0:
      fire_sprite(e);
      return;
    case 1:
      fading_sprite(e);
      return;
    case 2:
      smoke_emitter(e);
      return;
    case 3:
      controller(e);
      return;
    case 4:
      sound_keeper(e);
      return;
    default:
      return;
  }
}

// Shows group 1 of stage model 0 in any zone but 1, and acts only on a change. During an event it
// returns before storing the zone, so a change made meanwhile is applied by the first call
// afterwards.
void ascr_90c_zone_groups() {
  if (state_word_a() & kSAEventRuns) return;
  const int8_t zone = int8_t(cam_current_zone(&game_record().camera_controller));
  if (zone == g_last_zone) return;
  ascr_stage_model_group_show(0, 1, zone != 1);
  g_last_zone = zone;
}

void ascr_90c_main() {
  if (g_AreaState.step != 0) {
    // The lights are written in each frame after the set-up and follow the flags whether or not
    // flag 545 is set.
    for (uint32_t n : kLightOrder) {
      const uint8_t on = flag(kBraziers[n].flag) ? 1 : 0;
      light_set_param(2, kBraziers[n].light, on);
      light_set_param(5, kBraziers[n].light, on);
    }
    callback_list_add(&game_record().callbacks, callback_code(ascr_90c_zone_groups));
    ascr_ambient_keep(kSounds, std::size(kSounds));
    ascr_rain_room_frame(g_thunder, kRain);
    if ((state_word_a() & kSAEventRuns) && progress().event_frame == 2)
      pl_physics_reset(&game_player(), 1);
    return;
  }
  ascr_setup_begin();
  ascr_set_exit_hooks(kCallbacks);
  ascr_place_player(kEntries);
  area_spawn_objects(kObjects);
  ascr_set_view(kView);
  // Sets the flags of braziers 0 to 3 before their controllers exist, so these begin as burning
  // and do not play the start sound. Brazier 4 keeps its own flag as it is.
  if (!flag(kFlagForGood) && flag(kFlagBraziersLit))
    for (uint32_t n = 0; n < 4; ++n) game_flag_set(kBraziers[n].flag);
  braziers_set_up();
  effect_spawn_list(kPlaced);
  ascr_ambient_start(kSounds, std::size(kSounds));
  ascr_rain_start(kRain);
  ascr_thunder_draw(g_thunder);
  // Forgets the last zone so that the next zone callback applies the group again after a new
  // set-up.
  g_last_zone = -1;
}

void ascr_90c_event_setup() {
  if (!flag(kFlagForGood)) progress().mask_b |= 0x1;
  res_request_file(kEventFile);
  ascr_register_triggers(kTriggers);
}

int32_t ascr_90c_accept_t90ca() { return !flag(kFlagForGood) && flag(kFlagT90caOpen); }
// Accepted while flag 1489 is clear. Once it is set, flag 1575 must be set and flag 545 still
// clear; with 545 and 1489 both set the answer is 0.
int32_t ascr_90c_accept_msg0() {
  return !flag(kFlagBraziersLit) || (!flag(kFlagForGood) && flag(kFlagQuestion));
}
// Each dark function is the exact opposite of the lit one with the same number, so of the two
// trigger rows sharing a fourth field from 7 to 10 one is accepted at a time. Brazier 4 has no
// such pair.
int32_t ascr_90c_accept_dark0() { return !flag(kBraziers[0].flag); }
int32_t ascr_90c_accept_dark1() { return !flag(kBraziers[1].flag); }
int32_t ascr_90c_accept_dark2() { return !flag(kBraziers[2].flag); }
int32_t ascr_90c_accept_dark3() { return !flag(kBraziers[3].flag); }
int32_t ascr_90c_accept_lit0() { return flag(kBraziers[0].flag); }
int32_t ascr_90c_accept_lit1() { return flag(kBraziers[1].flag); }
int32_t ascr_90c_accept_lit2() { return flag(kBraziers[2].flag); }
int32_t ascr_90c_accept_lit3() { return flag(kBraziers[3].flag); }
// Does not set flag 3084 itself; the trigger row carries that number, and the answer turns to 0
// once the flag is set.
int32_t ascr_90c_accept_flag3084_once() {
  return !flag(kFlagForGood) && flag(kFlagBraziersLit) && !flag(kFlagSeen3084);
}
