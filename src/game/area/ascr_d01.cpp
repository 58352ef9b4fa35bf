// Area 0xD01: the hall of three events. Its two stage effect items follow the class-6
// kind-0x27 object's front; while an event plays the hall swaps its part groups 4 and 5 and the
// items' types by event, switches the objects' auxiliary draw and the point chains' pre-settle,
// and every frame draws the parts of group 3 into the frame's alpha. Its first visit spawns the
// hall's 170 described effects and the stage object that turns group 1 of the second model
// about the hall's pivot.
#include <cstring>
#include <iterator>

#include "base/calc.h"
#include "class/c_model.h"
#include "class/c_model_words.h"
#include "class/c_pchain.h"
#include "class/c_system.h"
#include "class/c_system_gs.h"
#include "emu/gs/gs_registers.h"
#include "emu/memory/console_memory.h"
#include "game/area/area_scripts.h"
#include "game/area/ascr_desc_recipe.h"
#include "game/area/ascr_helpers.h"
#include "game/area/ascr_model_parts.h"
#include "game/area/ascr_setup.h"
#include "game/area/ascr_stage0.h"
#include "game/area/ascr_stage8.h"
#include "game/area/ascr_stage8_data.h"
#include "game/area/ascr_staged.h"
#include "game/effect/effect_core.h"
#include "game/flow/progress.h"
#include "game/flow/state_words.h"
#include "game/object/game_object.h"
#include "game/object/object_manager.h"
#include "game/record/game_record.h"
#include "game/resource/c_resource.h"
#include "game/screenfx/screenfx_services.h"
#include "game/sound/sound_services.h"
#include "game/stage/area_state.h"
#include "game/stage/scene.h"
#include "game/stage/stage_model.h"
#include "sdk/vu0_math.h"

namespace {

// The seen flags put the events in order: the second needs the first's flag and the third needs
// the second's, both when files are requested and when a trigger is accepted.
constexpr uint32_t kFlagE0Seen = 379, kFlagE1Seen = 375, kFlagE2Seen = 377, kFlagReturn = 339;
constexpr uint32_t kFlagE2Mark = 136, kFlagExitD02 = 3074, kFlagExitD01 = 3072;
constexpr int32_t kEventFile = 138;
constexpr int32_t kCostumeKind = 0x1c;
constexpr uint32_t kCostumeArea = 1, kCostumeTexture = 0x1c03;
constexpr uint16_t kPrerollSteps = 360;

constexpr AreaEntryPoint kEntries[] = {{10000, 3, 12000, 0x9db}};
// The four lamps, then the pivoting stage object while the first event is still to come.
#define D01_LAMPS                                              \
  {0, 6, 0xb7, 0, 0, 1, {}, 0, 8210.1f, 5755.3f, 8030},        \
      {0, 6, 0xb7, 0, 1, 1, {}, 0, 9410.1f, 5755.3f, 8030},    \
      {0, 6, 0xb7, 0, 2, 1, {}, 0, 10610.1f, 5755.3f, 8030}, { \
    0, 6, 0xb7, 0, 3, 1, {}, 0, 11810.1f, 5755.3f, 8030        \
  }
// ascr_d01_main chooses between this list and kObjectsLater by kFlagE0Seen, so the pivoting object
// is no longer placed once that flag is set.
constexpr AreaObjectRecord kObjectsFirst[] = {
    D01_LAMPS, {0, 6, 0x9e, 0, 0, 0, {}, 0, 220, 2158.1f, 5501.6f}, {-1}};
constexpr AreaObjectRecord kObjectsLater[] = {D01_LAMPS, {-1}};
#undef D01_LAMPS

// Condition indices are ours.
constexpr TriggerRecord kTriggers[] = {
    {0, {0, 0}, 0, 1, kAcceptD01E0},
    {0, {1, 0}, 0, 1, kAcceptD01E1},
    {0, {2, 0}, 0, 1, kAcceptD01E2},
    {1, {0xd01, 0}, 0, 2, kAccept8Flag3072Set},
    {1, {0xd02, 0}, 0, 3, kAcceptD01ExitD02},
    {1, {0x101, 0}, 0, 4, kAcceptD01Exit101},
    {-1},
};
constexpr ControllerDescriptor kControllerList[] = {
    {kCtlEd01cEndPlayerChange, "ED01C_END_PLAYER_CHANGE"},
    {kCtlEd01cEffectCtrl, "ED01C_EFFECT_CTRL"},
    {kCtlEd01aScrScissor, "ED01A_SCR_SCISSOR"},
    {kCtlEd01bEffect, "ED01B_EFFECT_CONTROL"},
    {kCtlEd01cBren, "ED01C_BREN_CONTROL"},
    {kCtlEd01cScrCtrl, "ED01C_SCR_CTRL"},
    {kCtlEd01aEffect, "ED01A_EFFECT_CONTROL"},
    {kCtlEd01aLifeFull, "ED01A_PL_LIFE_FULL"},
    {kCtlEd01bbNextArea, "ED01BB_NEXT_AREA_READ"},
    {kCtlEd01bcNextArea, "ED01BC_NEXT_AREA_READ"},
    {},
};
constexpr AreaAmbientSound kSounds[] = {{0x1006080f, 0, false, {}}};

// The two items as the hall starts: planes between the same two points, then the end record.
constexpr uint32_t kItemPoint = 1, kItemPlane = 2;
constexpr SceneEffectItem kItemStart = {
    kItemPlane, 0, {13300, 200, 15300}, {13100, 0, 15300}, 2.0f, 0, 0x11, {0.5f, 0.5f}, 0x40405050};
// Both items begin at the same place; items_follow moves them apart once the frame work starts and
// the object is there.
constexpr SceneEffectItem kItemsStart[3] = {kItemStart, kItemStart, {}};

// The hall's described effects (ours): lamps along the walls and mist over the floor.
constexpr auto kHallLamps = ascr8::line<85>(ascr8::sprite(8000, 300, 8000), 50, 0);
constexpr auto kHallMist = ascr8::line<85>(ascr8::sprite(8000, 20, 12000), 50, 0);
// Two rows of 85 make the 170 that the shared constant promises; changing either row's length has
// to change the constant too.
static_assert(std::size(kHallLamps.d) + std::size(kHallMist.d) == kAscrD01StageDescriptions);

uint32_t g_items = 0;  // console address of the item list
// Worked out afresh by groups_and_types on every frame after setup, so a value written elsewhere
// would not last.
uint32_t g_aux = 1;
uint8_t g_presettle = 1;

bool flag(uint32_t n) { return game_flag_test(n); }

// Null until ascr_d01_main has stored an address, which is why callers test the result before
// writing.
SceneEffectItem* items() { return g_items ? emu::to_ptr<SceneEffectItem>(g_items) : nullptr; }

void item_types(uint32_t type) {
  if (SceneEffectItem* it = items()) it[0].type = it[1].type = type;
}

// Outside an event, and in events other than letter 0, group 4 is shown, group 5 is hidden and the
// items are points. Letter 0 swaps the groups and makes the items planes. Both groups are written
// on each call, so the hall returns to its normal look without a separate step when an event ends.
void groups_and_types() {
  const ProgressRecord& p = progress();
  g_aux = 1;
  if (!(state_word_a() & kSAEventRuns)) {
    ascr_stage_model_group_show(0, 4, true);
    ascr_stage_model_group_show(0, 5, false);
    item_types(kItemPoint);
    return;
  }
  const bool first = p.event_letter == 0;
  ascr_stage_model_group_show(0, 4, !first);
  ascr_stage_model_group_show(0, 5, first);
  item_types(first ? kItemPlane : kItemPoint);
  // The switch is off only in this stretch of event letter 2, both end frames included; the line
  // at the top puts it back to 1 on other frames.
  if (p.event_letter == 2 && p.event_frame >= 4894 && p.event_frame <= 5131) g_aux = 0;
}

// The two items ahead of the object on either side of its front.
void items_follow() {
  SceneEffectItem* it = items();
  const GameObject* o = obj_find(6, 0x27, 0);
  // Without the object or its model the items keep their last place.
  if (!it || !o || !o->model) return;
  const Mat4& m = o->model->root;
  Vec4 z, x;
  // The model's root rows give the directions: row 2 scaled to 192 leads ahead, row 0 scaled to 72
  // leads to the side. With unrotated axes and the object at (1000, 0, 1000), the items stand at x
  // 1072 and 928, y 166, z 1192.
  Vu0ScaleVector3(z, m.row[2], 192.0f);
  Vu0ScaleVector3(x, m.row[0], 72.0f);
  for (uint32_t i = 0; i < 2; ++i) {
    const float side = i == 0 ? 1.0f : -1.0f;
    const float px = o->position.x + z.x + side * x.x;
    const float py = o->position.y + z.y + side * x.y + 166.0f;
    const float pz = o->position.z + z.z + side * x.z;
    it[i].pos[0] = px;
    it[i].pos[1] = py;
    it[i].pos[2] = pz;
    // The target lies a further 0.85 of the forward offset ahead, 163.2 units when the row has
    // unit length and is level. Its height is fixed at 0 whatever the object's height.
    it[i].target[0] = px + z.x * 0.85f;
    it[i].target[1] = 0;
    it[i].target[2] = pz + z.z * 0.85f;
  }
}

void presettle() {
  const ProgressRecord& p = progress();
  // Pre-settle is off only for kind 0, letter 0 before frame 500. The value is handed to the
  // player and both objects on each call, so one that appears later still gets the current
  // setting; those without point chains are skipped.
  g_presettle = (p.event_kind == 0 && p.event_letter == 0 && p.event_frame < 500) ? 0 : 1;
  if (PointChain* c = game_player().point_chains.get()) pchain_set_presettle(c, g_presettle);
  if (GameObject* o = obj_find(1, 2, 0))
    if (PointChain* c = o->point_chains.get()) pchain_set_presettle(c, g_presettle);
  if (GameObject* o = obj_find(3, 0x1f, 0))
    if (PointChain* c = o->point_chains.get()) pchain_set_presettle(c, g_presettle);
}

}  // namespace

SceneEffectItem* ascr_d01_items() { return items(); }
uint32_t ascr_d01_aux_switch() { return g_aux; }
uint8_t ascr_d01_presettle() { return g_presettle; }

// Gives the same answer for any arguments; ascr_d01_main registers it as the filter for the
// stage's effect items.
int32_t ascr_d01_scene_filter(uint32_t, uint32_t, uint32_t) { return -1; }

void ascr_d01_setup_effects() {
  // Until the first event has been seen, each setup spawns the described effects and leaves the
  // screen effects alone. Afterwards nothing is spawned and two bloom modules are switched off
  // instead.
  if (!flag(kFlagE0Seen)) {
    ascr8_fx03_spawn_all(kHallLamps.d, std::size(kHallLamps.d), 1);
    ascr8_fx03_spawn_all(kHallMist.d, std::size(kHallMist.d), 1);
    return;
  }
  // Each search resumes from the last module found until the priority matches: 1 for the glow, 3
  // for the glare. The break leaves only the inner loop, so at most one module of each kind is
  // disabled.
  for (auto [kind, tag] : {std::pair{kScreenEffectBloomGlow, 1}, {kScreenEffectBloomGlare, 3}})
    for (ScreenEffectModule* m = screfc_find_module(kind, nullptr); m;
         m = screfc_find_module(kind, m))
      if (m->priority == tag) {
        m->enable = 0;
        break;
      }
}

void ascr_d01_main() {
  if (g_AreaState.step != 0) {
    ascr_ambient_keep(kSounds, std::size(kSounds));
    groups_and_types();
    // The objects carry no auxiliary draw record yet: the switch is only kept.
    items_follow();
    presettle();
    ascr_d01_draw_group_alpha(3);
    return;
  }
  ascr_setup_begin();
  g_items = ascr_console_table(kItemsStart);
  // The items are rewritten during play, so their starting values are copied in at setup. This
  // must come before scrfx_set_stage_data is given the list.
  if (SceneEffectItem* it = items()) std::memcpy(it, kItemsStart, sizeof kItemsStart);
  scrfx_set_stage_data(g_items, 0, ascr_stage_filter_index(ascr_d01_scene_filter));
  ascr_place_player(kEntries);
  area_spawn_objects(flag(kFlagE0Seen) ? kObjectsLater : kObjectsFirst);
  ascr_install_controllers(kControllerList);
  ascr_ambient_start(kSounds, std::size(kSounds));
  // Group 3 is hidden from the ordinary stage draw because ascr_d01_draw_group_alpha draws it on
  // later steps, into the alpha channel only.
  ascr_stage_model_group_show(0, 3, false);
  ascr_d01_setup_effects();
  effect_set_preroll_steps(kPrerollSteps);
  // Both switches outlive a visit to the area, so setup returns them to their starting values.
  g_aux = 1;
  g_presettle = 1;
}

// Opens the next event due and requests the files it needs. When the flags are set in order, at
// most one branch runs: with the first event seen and the second not, only bit 0x2 is added to
// mask_a. The event file and the triggers follow in any case, even when all three events have been
// seen.
void ascr_d01_event_setup() {
  ProgressRecord& p = progress();
  if (!flag(kFlagE0Seen)) {
    p.mask_a |= 0x1;
    res_request_by_kind(1, 2, nullptr);
    res_request_by_kind(4, 32, nullptr);
    res_request_by_kind(3, 31, nullptr);
    res_request_by_kind(3, 11, nullptr);
  }
  if (!flag(kFlagE1Seen) && flag(kFlagE0Seen)) {
    p.mask_a |= 0x2;
    ascr_costume_player_file(kCostumeKind, kCostumeArea, kCostumeTexture);
    res_request_by_kind(3, 30, nullptr);
    res_request_by_kind(3, 31, nullptr);
    res_request_by_kind(3, 11, nullptr);
  }
  if (!flag(kFlagE2Seen) && flag(kFlagE1Seen)) {
    p.mask_a |= 0x4;
    res_request_by_kind(3, 30, nullptr);
    res_request_by_kind(3, 31, nullptr);
    res_request_by_kind(2, 27, nullptr);
  }
  res_request_file(kEventFile);
  ascr_register_triggers(kTriggers);
}

int32_t ascr_d01_accept_e1() {
  return !flag(kFlagE1Seen) && flag(kFlagE0Seen) && !flag(kFlagExitD02);
}

// Accepting is more than a test: it also sets kFlagE2Mark, so this must not be called just to ask
// whether the event could start. A refusal changes nothing.
int32_t ascr_d01_accept_e2() {
  if (flag(kFlagE2Seen) || !flag(kFlagE1Seen) || !flag(kFlagE0Seen) || flag(kFlagExitD01)) return 0;
  game_flag_set(kFlagE1Seen);
  game_flag_set(kFlagE2Mark);
  return 1;
}

// Open only after the third event and while kFlagReturn is clear. Accepting also sets
// g_AreaState.emset to 2, so a call that succeeds has an effect beyond its answer.
int32_t ascr_d01_accept_exit101() {
  if (!flag(kFlagE2Seen) || flag(kFlagReturn)) return 0;
  g_AreaState.emset = 2;
  return 1;
}

// ---- The stage object's pivot pair.

namespace {
// Shared by the start and the turn below, so both work about the same point.
constexpr AscrPivot kPivot = {{10000, 7141.48f, 5000, 1}, 1, 1, 0x2009e06, 0x9e06, 0, true};
}  // namespace

// Plays no sound itself: it hands the object and the matrix to ascr_pivot_start. The angles and
// scale are ignored and are there to match the signature of ascr_d01_scr_matrix_set.
void ascr_d01_sound_at_point(GameObject* object, int16_t, int16_t, int16_t, float, Mat4* out) {
  ascr_pivot_start(kPivot, object, out);
}

void ascr_d01_scr_matrix_set(GameObject* object, int16_t x, int16_t y, int16_t z, float scale,
                             Mat4* out) {
  ascr_pivot_turn(kPivot, object, x, y, z, scale, out);
}

// ---- The alpha-only draw of a part group.

namespace {

using namespace model_words;
constexpr uint32_t kQw = 16;
// Four quadwords of opening state, one link tag for the parts, five of restoring state and one
// closing tag make 11. Adding a register write means raising this, the tag counts and the offsets
// used below.
constexpr uint32_t kPacketBytes = 11 * kQw;
constexpr uint32_t kAlphaLayer = 6;
// Bit 32 of the GS ZBUF register masks depth writes, so the parts leave the depth buffer as it
// was.
constexpr uint64_t kZbufNoWrite = uint64_t(sysgs::kZbufValue) | uint64_t(1) << 32;
// The upper half of the GS FRAME register is a write mask in which set bits are protected: the 24
// colour bits are kept and only alpha changes.
constexpr uint64_t kAlphaOnly = uint64_t(0x00ffffff) << 32;

uint64_t alpha_frame() {
  const uint32_t fbp = g_System.buffer_index != 0 ? sysgs::kFbpBuffer0 : sysgs::kFbpBuffer1;
  return uint64_t(fbp) | uint64_t(sysgs::kFrameWidth) << 16 | kAlphaOnly;
}

}  // namespace

// Builds a DMA chain that sets the masked frame and depth registers, draws the group's parts and
// then restores normal drawing. If no packet memory is left, the group is simply not drawn this
// frame.
void ascr_d01_draw_group_alpha(uint32_t group) {
  auto* p = static_cast<uint8_t*>(sys_packet_alloc(kPacketBytes));
  if (!p) return;
  const uint32_t a = emu::to_addr(p);
  uint32_t* q = words(a);
  tag(q, kCnt, 3, 0, kNop, direct(3));
  gif_ad(q + 4, 2);
  ad(q + 8, kZbufNoWrite, gsreg::kZbuf_2);
  ad(q + 12, alpha_frame(), gsreg::kFrame_2);
  tag(q + 16, kNext, 0, a + 5 * kQw, kNop, kNop);  // the parts go in here
  tag(q + 20, kCnt, 4, 0, kNop, direct(4));
  gif_ad(q + 24, 3);
  // What is linked after this chain would inherit the masks, so the frame, depth and test
  // registers are put back here.
  ad(q + 28, sys_draw_env_frame(), gsreg::kFrame_2);
  ad(q + 32, sysgs::kZbufValue, gsreg::kZbuf_2);
  ad(q + 36, sysgs::kTestNormal1, gsreg::kTest_2);
  // The address stays 0 for now; this tag is passed to ot_link_chain as the chain's tail.
  tag(q + 40, kNext, 0, 0, kNop, kNop);
  // Each part goes in right after the tag, so the parts are taken last first to keep their order.
  DmaTag* at = emu::to_ptr<DmaTag>(a + 4 * kQw);
  // Taking slot 1 first means slot 0's parts end up ahead of it in the chain. Inserting part 2 and
  // then part 1 after the same tag likewise gives 1, 2.
  for (int32_t slot = 1; slot >= 0; --slot) {
    StageModel* sm = scr_slot_model(uint32_t(slot));
    if (!sm) continue;
    for (uint32_t i = sm->base.part_count; i-- > 0;)
      if (model_part_record(model_part(&sm->base, i))->groups & (1u << group))
        scr_draw_part(slot, i, at, 1);
  }
  ot_link_chain(emu::to_ptr<DmaTag>(a), emu::to_ptr<DmaTag>(a + 10 * kQw), kAlphaLayer);
}
