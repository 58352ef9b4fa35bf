// Area 0x910: the light-orb room, an event-only room far above the playable ground. Its long
// event fades to white and back, hangs light orbs and joint effects on its actors, switches three
// post-effect modules, and animates a texture by copies within it; two translucent planes bob
// in the room the while.
#include <cstring>

#include "base/calc.h"
#include "base/heap.h"
#include "class/c_pchain.h"
#include "class/c_system.h"
#include "class/c_task.h"
#include "class/c_vram.h"
#include "game/area/area_scripts.h"
#include "game/area/ascr_controllers.h"
#include "game/area/ascr_desc_recipe.h"
#include "game/area/ascr_event_kit.h"
#include "game/area/ascr_model_parts.h"
#include "game/area/ascr_setup.h"
#include "game/area/ascr_stage0.h"
#include "game/area/ascr_stage2.h"
#include "game/area/ascr_stage9.h"
#include "game/camera/camera.h"
#include "game/effect/effect_core.h"
#include "game/effect/effect_services.h"
#include "game/effect/fx03_described.h"
#include "game/flow/fade.h"
#include "game/flow/heap.h"
#include "game/flow/progress.h"
#include "game/loader/loader.h"
#include "game/object/game_object.h"
#include "game/player/character_records.h"
#include "game/resource/c_resource.h"
#include "game/screenfx/screenfx_services.h"
#include "game/stage/area_state.h"
#include "game/stage/scene.h"
#include "game/stage/stage_model.h"

namespace {

constexpr uint32_t kFlagE910aSeen = 367, kFlagPlayerHeld = 11, kFlagLeave = 3072;
constexpr int32_t kEventFile = 299;
constexpr int32_t kCostume = 0x1d;
constexpr uint32_t kVramArea = 1, kCostumeTexture = 0x1d03;
constexpr int32_t kCharacter = 1;

constexpr AreaEntryPoint kEntries[] = {{20000, 30100, 39400, 0}};
constexpr AreaObjectRecord kNoObjects[] = {{-1}};
constexpr TriggerRecord kTriggers[] = {
    {0, {0, 0}, 0, 0, kAccept910E910a},
    {1, {0x911, 0}, 0, 0, kAccept910Flag3072Set},
    {-1},
};
constexpr ControllerDescriptor kControllerList[] = {
    {kCtlE910aFade, "E910A_FADE_CONTROL"},
    {kCtlE910aCloth, "E910A_CLOTH_CONTROL"},
    {kCtlE910aEffect, "E910A_EFFECT_CONTROL"},
    {},
};

// The two translucent planes (projected-texture items: a point and the point it faces).
constexpr uint32_t kPlaneColour = 0x40101010;
// The z values match here, and ascr_910_main later swings only target[2], so the item's own point
// stays put while the point it faces moves.
constexpr SceneEffectItem plane(float x0, float y0, float x1, float y1) {
  SceneEffectItem s{};
  s.type = kSceneItemProjected;
  s.pos[0] = x0;
  s.pos[1] = y0;
  s.pos[2] = 2080;
  s.target[0] = x1;
  s.target[1] = y1;
  s.target[2] = 2080;
  s.colour = kPlaneColour;
  return s;
}
// The third item is all zeros. The animation loop in ascr_910_main covers only the first two, so
// adding a plane means changing its bound as well as this table.
constexpr SceneEffectItem kPlanes[3] = {plane(1737, 1139, 1400, 1150),
                                        plane(1400, 1139, 1750, 1150), SceneEffectItem{}};

// ascr_910_main writes through this pointer on every animated frame, so it must lead to the same
// writable table whose address was given to the scene at setup. A zero address becomes null, which
// both uses in ascr_910_main check.
SceneEffectItem* planes() {
  const uint32_t at = ascr_console_table(kPlanes);
  return at ? emu::to_ptr<SceneEffectItem>(at) : nullptr;
}

constexpr int32_t kNextArea[] = {1200, 1201, 406, 481, -1};

bool flag(uint32_t n) { return game_flag_test(n); }

}  // namespace

const SceneEffectItem* ascr_910_planes() { return planes(); }

// Gives -1 once the camera's eye is below 30000, a little under the entry height of 30100, and 0
// at or above it. With no camera the test is false and the result is 0.
int32_t ascr_910_stage_callback(uint32_t, uint32_t, uint32_t) {
  const Camera* c = cam_game_camera();
  return c && c->eye.y < 30000 ? -1 : 0;
}

// Step 0 does the one-time setup at the bottom; any other step only animates the planes and
// returns before it.
void ascr_910_main() {
  if (g_AreaState.step != 0) {
    // Masking the product keeps the angle within one turn, so the motion repeats however large the
    // frame count grows.
    const int32_t a = int32_t(g_System.frame_count * 128) & kAngleMask;
    const float s = calc_sin(a), c = calc_cos(a);
    if (SceneEffectItem* p = planes())
      for (uint32_t i = 0; i < 2; ++i) {
        // Swings between 1824 and 2336. The opacity below follows the cosine, a quarter turn
        // apart, so a plane is at its most opaque when it passes the middle at 2080.
        p[i].target[2] = 2080 + 256 * s;
        // Only the top byte changes; the low 24 bits keep their colour. A cosine of 1 gives 0x40,
        // the starting value, and 0.5 gives 0x20. Negative cosines must be held at 0: -32
        // converted to unsigned and shifted would give 0xe0, nearly opaque, instead of invisible.
        p[i].colour = (p[i].colour & 0x00ffffffu) | uint32_t(int32_t(64 * (c > 0 ? c : 0.0f)))
                                                        << 24;
      }
    return;
  }
  ascr_setup_begin();
  SceneEffectItem* p = planes();
  scrfx_set_stage_data(p ? emu::to_addr(p) : 0, 0,
                       ascr_stage_filter_index(ascr_910_stage_callback));
  ascr_place_player(kEntries);
  area_spawn_objects(kNoObjects);
  ascr_install_controllers(kControllerList);
}

// Once flag 367 is set the event cannot start again, so its costume, player file and kinds are not
// requested. The event file and the triggers are still needed on every visit.
void ascr_910_event_setup() {
  if (!flag(kFlagE910aSeen)) {
    progress().mask_a |= 0x1;
    res_request_costume(kCostume);
    // The costume must be in before the player file that goes over its texture is asked for.
    while (loader_busy()) task_sleep(1);
    const CharacterRecord* c = pl_char_record(kCharacter);
    // Only variant 0 has its file loaded over the costume texture; with another variant, or no
    // record, the costume stays as it was loaded.
    if (c && c->variant == 0)
      res_request_player_file(emu::to_addr(vram_find_texture(kVramArea, kCostumeTexture)),
                              kCharacter, c->variant);
    for (int32_t kind : {0x1f, 0x1e, 0xb, 0x1b}) res_request_by_kind(3, kind, nullptr);
  }
  res_request_file(kEventFile);
  ascr_register_triggers(kTriggers);
}

// Accepting has side effects: two stage parts are flagged and flag 11 is set. The test of flag 367
// must therefore come first, or a repeated visit would change the parts and hold the player with
// no event to follow.
int32_t ascr_910_accept_e910a() {
  if (flag(kFlagE910aSeen)) return 0;
  ascr_stage_part_flag(0, 0, 0x40);
  ascr_stage_part_flag(0, 1, 0x40);
  game_flag_set(kFlagPlayerHeld);
  return 1;
}
int32_t ascr_910_accept_flag3072_set() { return flag(kFlagLeave); }

// ---- The controllers.

namespace {

constexpr uint8_t kWhite = 255;

// Takes the first module found of each kind and skips a kind that has none. Unlike glows_enable it
// does not look at the priority or go on to further modules of kind 15.
void modules_enable(uint8_t on) {
  for (int32_t kind : {12, 9, 15})
    if (ScreenEffectModule* m = screfc_find_module(kind, nullptr)) m->enable = on;
}
// Passing the last module found back into the search continues from it, so the loop reaches each
// module of kind 15 and ends on null. Those with a priority other than 2 keep their state.
void glows_enable(uint8_t on) {
  for (ScreenEffectModule* m = screfc_find_module(15, nullptr); m; m = screfc_find_module(15, m))
    if (m->priority == 2) m->enable = on;
}

// The event's effect descriptions (ours): 14 joint effects (sprites and emitters), five emitters
// about the actor of slot 7 and two sprites on the head of the actor of slot 2.
using desc_recipe::Row;
// The position is zero because ascr_910_joint_effect places these effects by an owner, a joint and
// an offset instead.
constexpr Row jointed(uint8_t kind, uint8_t list) {
  return Row{2, 1, kind, list, 0x800, 1, 0, 96, 0, 0, 0};
}
// Row i has kind i % 2 and list 1 + i % 5, so row 7 is an emitter with list 3. The steps below
// pick rows by index, so reordering them changes which effects appear.
constexpr Row kJointRows[14] = {
    jointed(0, 1), jointed(1, 2), jointed(0, 3), jointed(1, 4), jointed(0, 5),
    jointed(1, 1), jointed(0, 2), jointed(1, 3), jointed(0, 4), jointed(1, 5),
    jointed(0, 1), jointed(1, 2), jointed(0, 3), jointed(1, 4),
};
constexpr auto kJoints = desc_recipe::describe_all(kJointRows);
constexpr Row kSlot7Rows[5] = {
    {2, 1, 1, 1, 0x800, 1, 0, 80, 2421.8f, 2960, 2447},
    {2, 1, 1, 2, 0x800, 1, 0, 80, 2440, 2950, 2447},
    {2, 1, 1, 3, 0x800, 1, 0, 80, 2400, 2950, 2447},
    {2, 1, 1, 4, 0x800, 1, 0, 80, 2421.8f, 2990, 2460},
    {2, 1, 1, 5, 0x800, 1, 0, 80, 2421.8f, 2935, 2430},
};
constexpr auto kSlot7 = desc_recipe::describe_all(kSlot7Rows);
constexpr Row kSlot2Rows[2] = {{2, 1, 0, 6, 0x800, 1, 0, 112, 0, 0, 0},
                               {2, 1, 0, 6, 0x800, 1, 0, 112, 0, 0, 0}};
constexpr auto kSlot2 = desc_recipe::describe_all(kSlot2Rows);
// Subtracted from each emitter's position to make an offset for its actor. The first row, at
// 2421.8, 2960, 2447, gives 0, 29, 0.
constexpr Vec4 kSlot7Base = {2421.8f, 2931, 2447, 0};
constexpr Vec4 kSlot2Offsets[2] = {{-3.4f, 4.7f, 8, 1}, {3.3f, 4.6f, 8, 1}};

// Copies the whole array, not one entry, because callers step through the result with list + i.
// Null means that no copy could be had, and callers must check for it.
template <size_t N>
const EffectDescription* console_list(const EffectDescription (&list)[N]) {
  const uint32_t at = ascr_console_copy(list, uint32_t(sizeof(list)));
  return at ? emu::to_ptr<const EffectDescription>(at) : nullptr;
}

// Packs four bytes, lowest first: bank, entry, 31 and kind. Bank 2, entry 1 and kind 33 give
// 0x211f0102.
uint32_t family31(const EffectDescription* d, uint32_t kind) {
  return d->bank | uint32_t(d->entry) << 8 | 31u << 16 | kind << 24;
}
// The offset counts bytes, not elements. Copying with memcpy avoids any alignment or aliasing
// demand on the parameter bytes.
void put16(EffectInstance* e, uint32_t at, uint16_t v) { std::memcpy(e->parameters + at, &v, 2); }
void put_float(EffectInstance* e, uint32_t at, float v) { std::memcpy(e->parameters + at, &v, 4); }

// Joint binding of the sprite (parameters 4, 5) and the emitter (20, 21, 22) kinds.
void bind_sprite(EffectInstance* e, uint8_t joint, uint8_t mode) {
  e->parameters[4] = joint;
  e->parameters[5] = mode;
}
void bind_emitter(EffectInstance* e, uint8_t joint, uint8_t mode, uint8_t children) {
  e->parameters[20] = joint;
  e->parameters[21] = mode;
  e->parameters[22] = children;
}

struct OrbForm {
  uint16_t phases[5];
  float radius;
};
constexpr OrbForm kOrbA = {{30, 50, 30, 40, 20}, 18.0f};
constexpr OrbForm kOrbB = {{20, 40, 20, 30, 20}, 18.0f};

// The five phases fill bytes 0 to 9 and the radius starts at byte 12, leaving 10 and 11 untouched.
// With no actor in the slot nothing is created, so no orb is left without an owner.
void orb(uint32_t slot, const OrbForm& form) {
  GameObject* actor = ascr_event_slot(slot);
  if (!actor) return;
  EffectInstance* e = effect_create(kAscr910OrbId, kAscr910EventMask);
  if (!e) return;
  for (uint32_t i = 0; i < 5; ++i) put16(e, 2 * i, form.phases[i]);
  put_float(e, 12, form.radius);
  e->owner = actor;
}

void joints_on(uint32_t slot, std::initializer_list<uint32_t> which, uint32_t form, uint32_t mask) {
  GameObject* actor = ascr_event_slot(slot);
  if (!actor) return;
  for (uint32_t i : which) ascr_910_joint_effect(i, form, mask, actor);
}

void slot7_emitters() {
  GameObject* actor = ascr_event_slot(7);
  const EffectDescription* list = console_list(kSlot7.d);
  if (actor && list)
    for (uint32_t i = 0; i < 5; ++i) {
      const EffectDescription* d = list + i;
      EffectInstance* e = effect_create(family31(d, 33), kAscr910EventMask);
      // One failed creation skips just that emitter; the remaining rows are still tried.
      if (!e) continue;
      fx03_init_emitter(e, d);
      // Must follow fx03_init_emitter, since it reads the position that the instance has after it.
      // The velocity field carries the offset from the base here, not a speed.
      e->velocity = Vec4{e->position.x - kSlot7Base.x, e->position.y - kSlot7Base.y,
                         e->position.z - kSlot7Base.z, 0};
      bind_emitter(e, 0, 1, 0);
      e->owner = actor;
    }
  // Runs even when the actor or the list is missing, so the glows come on at this step regardless.
  // The step at 2052 turns them off again.
  glows_enable(1);
}

void slot2_sprites() {
  GameObject* actor = ascr_event_slot(2);
  const EffectDescription* list = console_list(kSlot2.d);
  if (!actor || !list) return;
  for (uint32_t i = 0; i < 2; ++i) {
    const EffectDescription* d = list + i;
    EffectInstance* e = effect_create(family31(d, 32), kAscr910EventMask);
    if (!e) continue;
    fx03_init_sprite_event(e, d);
    bind_sprite(e, 12, 0);
    e->owner = actor;
    // The x offsets, -3.4 and 3.3, put the two sprites on either side of joint 12.
    e->velocity = kSlot2Offsets[i];
  }
}

// The id's top byte is zero because the animator returns at once for any other value. Category 2
// does not contain the kEventEnd bit that the later cleanup steps name.
void texture_animator_start() {
  if (EffectInstance* e = effect_create(0x00ff0000, 2))
    e->update = effect_routine_id(ascr_910_texture_animator);
}

constexpr uint32_t kEventEnd = 0x10000000;
struct EffectStep {
  uint16_t frame;
  void (*act)();
};
// Rows must stay in rising frame order: E910A_EFFECT_CONTROL looks at one row at a time, so a row
// placed after a later frame would wait for that later frame first.
constexpr EffectStep kEffectSteps[] = {
    {1550, [] { orb(4, kOrbA); }},
    {1700, [] { effect_end_category(kEventEnd); }},
    {1751, slot7_emitters},
    {2052,
     [] {
       effect_end_category(kEventEnd);
       glows_enable(0);
     }},
    {3670, [] { orb(4, kOrbB); }},
    {3780, [] { effect_end_category(kEventEnd); }},
    {4612,
     [] {
       joints_on(4, {0, 1, 2, 5, 8}, 4, kAscr910EventMask);
     }},
    {4752,
     [] {
       joints_on(4, {3, 4, 6, 7}, 4, kAscr910EventMask);
     }},
    {4780,
     [] {
       // These use mask 2 rather than kAscr910EventMask. It lacks the bit named by the step at
       // 4790, which comes only ten frames later.
       joints_on(3, {9, 10, 11, 12, 13}, 3, 2);
     }},
    {4790, [] { effect_end_category(kEventEnd); }},
    {4893, [] { modules_enable(1); }},
    {8292,
     [] {
       modules_enable(0);
       texture_animator_start();
     }},
    {8630, slot2_sprites},
    {8820, [] { effect_end_category(kEventEnd); }},
};

}  // namespace

// Returns null for an index past the table, a missing list or a failed creation. Form 3 binds to
// joint 20 with a sideways offset, form 4 to joint 0 raised by 4, and any other form to joint 0
// with no offset.
EffectInstance* ascr_910_joint_effect(uint32_t i, uint32_t form, uint32_t mask, GameObject* actor) {
  const EffectDescription* list = console_list(kJoints.d);
  if (!list || i >= std::size(kJointRows)) return nullptr;
  const EffectDescription* d = list + i;
  // Kind 0 becomes 32, the sprite, and kind 1 becomes 33, the emitter. The same field picks the
  // matching init and bind calls below, and the two choices must agree because the parameters are
  // laid out differently.
  EffectInstance* e = effect_create(family31(d, 32u + d->kind), mask);
  if (!e) return nullptr;
  e->owner = actor;
  Vec4 offset{0, 0, 0, 1};
  uint8_t joint = 0;
  if (form == 3) {
    offset = Vec4{4.5f, -1.5f, 0, 1};
    joint = 20;
  } else if (form == 4) {
    offset = Vec4{0, 4, 0, 1};
  }
  if (d->kind == 0) {
    fx03_init_sprite_event(e, d);
    bind_sprite(e, joint, 0);
  } else {
    fx03_init_emitter(e, d);
    bind_emitter(e, joint, 0, 1);
  }
  e->velocity = offset;
  return e;
}

// Compares for equality, so each action needs a call on exactly that frame; a frame passed over is
// not made up later, unlike the steps of E910A_EFFECT_CONTROL.
void E910A_FADE_CONTROL(ControllerState* state) {
  const uint16_t frame = progress().event_frame;
  if (frame == 1) ascr_next_area_read_control(state, 1, kNextArea);
  if (frame == 5003) fade_in(420, kWhite, kWhite, kWhite, -1);
  if (frame == 7986) fade_out(320, kWhite, kWhite, kWhite, -1);
}

// Acts at two moments: the first call clears the presettle setting on the chains of slots 0 to 4,
// and calls made once the event is over set it to 1. Step 1 makes the calls in between return
// early.
void E910A_CLOTH_CONTROL(ControllerState* state) {
  const bool over = ascr_event_over();
  if (!over && state->step != 0) return;
  for (uint32_t slot = 0; slot < 5; ++slot)
    if (GameObject* actor = ascr_event_slot(slot))
      if (PointChain* chains = actor->point_chains.get())
        pchain_set_presettle(chains, over ? 1 : 0);
  if (!over) state->step = 1;
}

// Performs at most one step per call. If the frame jumps past several rows, they run on successive
// calls in table order. A skip turns the modules off and leaves the step where it is, so no
// further row runs.
void E910A_EFFECT_CONTROL(ControllerState* state) {
  if (ascr_event_skipped()) {
    modules_enable(0);
    return;
  }
  if (state->step >= std::size(kEffectSteps)) return;
  const EffectStep& s = kEffectSteps[state->step];
  if (progress().event_frame < s.frame) return;
  s.act();
  ++state->step;
}

// ---- The texture animator.

namespace {

constexpr uint32_t kAnimTexture = 0x9706;
constexpr uint16_t kBlockW = 128, kBlockH = 16;
// Counters 0 and 1 would address the two blocks in the top row, which are the targets of the
// copies. Restarting at 2 keeps the animation from using its own output as a source.
constexpr uint8_t kSheetEnd = 128, kSheetRestart = 2;
constexpr uint32_t kRecordBytes = 80;  // room for two GS copy packets
static_assert(2 * sizeof(AscrCopyRecord) <= kRecordBytes);

}  // namespace

AscrCopyList& ascr_910_copy_list() {
  static AscrCopyList list;
  return list;
}

// The first call finds the texture, allocates two copy records and sets the counters, then falls
// through to the copying. Each call queues one record, even frame bytes the first and odd ones the
// second, so either target block changes every second call.
void ascr_910_texture_animator(EffectInstance* e) {
  if ((e->id >> 24) != 0) return;
  auto* records = emu::to_ptr<AscrCopyRecord>(e->buffer);
  if (e->state[0] == 0) {
    e->flags = 0;
    TextureRecord* t = vram_find_texture(kVramArea, kAnimTexture);
    if (!t) {
      fx03::kill(e);
      return;
    }
    // The block's address is kept in e->buffer, from which later calls recover the records.
    // Without the block the effect is killed, so it does not retry.
    void* block = heap_alloc(game_heap(), kRecordBytes, 16);
    if (!block) {
      fx03::kill(e);
      return;
    }
    e->buffer = emu::to_addr(block);
    records = static_cast<AscrCopyRecord*>(block);
    for (uint32_t i = 0; i < 2; ++i)
      records[i] =
          AscrCopyRecord{emu::to_addr(t), 0, 0, uint16_t(kBlockW * i), 0, kBlockW, kBlockH};
    e->state[0] = 1;
    // Counters are raised before use, so the first sources come from 3 and 18: block (128, 16) for
    // record 0 and (0, 144) for record 1. Both then run through the same 126 blocks, 15 apart.
    e->state[1] = 2;   // counter of record 0
    e->state[2] = 17;  // counter of record 1
    e->state[3] = 0;   // frame byte
  }
  if (!records) return;
  for (uint32_t i = 0; i < 2; ++i) {
    if ((e->state[3] & 1) != i) continue;
    uint8_t& counter = e->state[1 + i];
    if (++counter == kSheetEnd) counter = kSheetRestart;
    // The low bit picks the column and the rest the row: counter 127 reads from x 128, y 1008, the
    // last block before the restart.
    records[i].source_x = uint16_t(kBlockW * (counter & 1));
    records[i].source_y = uint16_t(kBlockH * (counter >> 1));
    ascr_copy_list_append(ascr_910_copy_list(), records + i);
  }
  // This byte wraps from 255 to 0, odd to even, so the alternation of the two records is not
  // disturbed.
  ++e->state[3];
}
