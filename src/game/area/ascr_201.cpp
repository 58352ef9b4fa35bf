// Area 0x201: four two-sided light beams turn over the room every frame, and the three events
// E201A, E201B and E201D play in it (their controllers live beside this file).
#include <cstring>
#include <initializer_list>

#include "base/calc.h"
#include "class/c_pause.h"
#include "class/c_task.h"
#include "class/c_vram.h"
#include "game/area/area_scripts.h"
#include "game/area/ascr_model_parts.h"
#include "game/area/ascr_setup.h"
#include "game/area/ascr_stage0.h"
#include "game/area/ascr_stage2.h"
#include "game/effect/effect_services.h"
#include "game/enemy/enemy_services.h"
#include "game/flow/item_inventory.h"
#include "game/flow/progress.h"
#include "game/flow/state_words.h"
#include "game/loader/loader.h"
#include "game/player/character_records.h"
#include "game/record/game_record.h"
#include "game/resource/c_resource.h"
#include "game/screenfx/screenfx_services.h"
#include "game/sound/sound_services.h"
#include "game/stage/area_state.h"
#include "game/stage/scene.h"
#include "sdk/vu0_math.h"

namespace {

constexpr AreaEntryPoint kEntries[] = {{8150, 440, 14900, 0x400}, {8350, 430, 13270, 0}};

constexpr AreaObjectRecord kObjects[] = {
    {0, 5, 0x45, 0, 0, 0, {0xfa, 0x1f4, 0, 0, 0, 0}, 0x400, 8000, 440, 14880},
    {0, 5, 0x45, 0, 0, 0, {0x1f4, 0x1f4, 1, 0, 0, 0}, 0, 8300, 440, 13200},
    {-1},
};

constexpr int32_t kPrefetch0[] = {160, 364, 365, 366, 161, -1};
constexpr int32_t kPrefetch1[] = {598, 365, -1};
constexpr AreaExitHookTable kCallbacks = {{kAscr201Prefetch0, kAscr201Prefetch1}};

constexpr TriggerRecord kTriggers[] = {
    {1, {0x202, 0}, 0, 1, 0},
    {1, {0x200, 1}, 0, 2, kAccept201To200},
    {0, {0, 0}, 0, 0, kAccept201A},
    {1, {0x200, 0}, 0, 0, kAccept201Flag3072},
    {0, {1, 0}, 0, 0, kAccept201B},
    {0, {3, 0}, 0, 0, kAccept201D},
    {1, {0x102, 0}, 0, 0, kAccept201To102},
    {2, {0, 0}, 0, 7, 0},
    {2, {1, 0}, 0, 5, 0},
    {2, {2, 0}, 0, 6, 0},
    {2, {3, 0}, 0, 4, 0},
    {2, {4, 0}, 0, 8, 0},
    {2, {5, 0}, 0, 9, 0},
    {2, {6, 0}, 0, 10, 0},
    {2, {14, 1}, 0, 12, 0},
    {13, {0, 0}, 0, 11, 0},
    {13, {1, 0}, 0, 3, 0},
    {-1},
};

constexpr ControllerDescriptor kControllerList[] = {
    {kCtlE201bEffect, "E201B_EFFECT_CONTROL"},
    {kCtlE201bBrenGun, "E201B_BREN_GUN_CONTROL"},
    {kCtlE201dEffect, "E201D_EFFECT_CONTROL"},
    {kCtlE201dAnsgardoGun, "E201D_ANSGARDO_GUN_CONTROL"},
    {kCtlE201dSoldierAGun, "E201D_SOLDIER_A_GUN_CONTROL"},
    {kCtlE201dSoldierBGun, "E201D_SOLDIER_B_GUN_CONTROL"},
    {kCtlE201dSoldierCGun, "E201D_SOLDIER_C_GUN_CONTROL"},
    {kCtlE201dSoldierDGun, "E201D_SOLDIER_D_GUN_CONTROL"},
    {kCtlE201aMachineGun, "E201A_BREN_MACHINGUN_SET"},
    {kCtlE201dMachineGun, "E201D_BREN_MACHINGUN_SET"},
    {kCtlE201aEffect, "E201A_EFFECT_CONTROL"},
    {kCtlE201bEnemyMotion, "E201B_ENEMY_MOTION_CONTROL"},
    {kCtlE201dWhipChange, "E201D_BREN_WHIP_CHANGE"},
    {kCtlE201bLight, "E201B_EFFECT_LIGHT_CONTROL"},
    {kCtlE201aEnemyWarp, "E201A_ENEMY_WARP_CONTROL"},
    {kCtlE201aBlood, "E201A_ENEMY_BLOOD_CONTROL"},
    {kCtlE201bBlood, "E201B_ENEMY_BLOOD_CONTROL"},
    {kCtlE201dSubEffect, "E201D_SUB_EFFECT_CONTROL"},
    {kCtlE201aNextArea, "E201A_NEXT_AREA_READ"},
    {},
};

constexpr AreaAmbientSound kSounds[] = {{0x1006080f, 0, false, {}}};

// ---- The beams.

constexpr SceneEffectItem beam(const Vec4& a, uint32_t colour) {
  // Start and target are the same point, so a beam has no length until beams_turn writes its
  // target.
  return SceneEffectItem{2, 0,      {a.x, a.y, a.z}, {a.x, a.y, a.z}, 2.0f,
                         1, 0x260b, {0.5f, 0.5f},    colour};
}
struct BeamPair {
  Vec4 a;
  uint32_t colour;
  float alpha_offset;
  // A step of 51.2 covers 4096 angle units in 80 counts, and its sign sets the direction. The
  // second pair at count 10 stands at 512 + 512 = 1024.
  float base, per_frame;  // the beam angle: base + per_frame x the beam counter
};
constexpr BeamPair kPairs[kBeamPairs] = {
    {{8291, 573, 15290, 1}, 0x0c801010, 3, 0, -51.2f},
    {{8281, 592, 15293, 1}, 0x0c102080, 2, 512, 51.2f},
    {{8239, 633, 15305, 1}, 0x0c102080, 3, 1280, -51.2f},
    {{8219, 645, 15309, 1}, 0x0c801010, 4, 1792, 51.2f},
};
// The light column over the event spot; the three items after it share its form.
constexpr Vec4 kColumnTop{8359.98f, 1241.8f, 15123.82f, 1},
    kColumnFoot{8359.98f, 441.8f, 15123.82f, 1};
constexpr SceneEffectItem column() {
  return SceneEffectItem{2,
                         0,
                         {kColumnTop.x, kColumnTop.y, kColumnTop.z},
                         {kColumnFoot.x, kColumnFoot.y, kColumnFoot.z},
                         2.0f,
                         1,
                         0x260b,
                         {0.5f, 0.5f},
                         0x00808080};
}
// The order is relied on by index: pair k owns items 2k (front) and 2k + 1 (back), the four
// columns are items 8 to 11, and an empty item closes the table.
constexpr SceneEffectItem kItems[kBeamItems + 1] = {
    beam(kPairs[0].a, kPairs[0].colour),
    beam(kPairs[0].a, kPairs[0].colour),
    beam(kPairs[1].a, kPairs[1].colour),
    beam(kPairs[1].a, kPairs[1].colour),
    beam(kPairs[2].a, kPairs[2].colour),
    beam(kPairs[2].a, kPairs[2].colour),
    beam(kPairs[3].a, kPairs[3].colour),
    beam(kPairs[3].a, kPairs[3].colour),
    column(),
    column(),
    column(),
    column(),
    SceneEffectItem{},
};

// Counts the frames in which the beams turned, not all frames: it stands still while the animation
// is frozen and restarts at each set-up.
uint32_t g_beam_counter = 0;

constexpr Room201Calls kServices = {screfc_find_module, fx05_spawn_on_hit, fx05_spawn_on_hit_script,
                                    ascr_actor_motion};
// A changeable copy of the service table. ascr_201_calls gives access to it and
// ascr_201_calls_reset restores it; edge_module looks its function up here on each call, so a
// replacement works at once.
Room201Calls g_calls = kServices;

constexpr int32_t kEdgeSmoothing = 10;
constexpr uint32_t kAnimationFrozen = 0x2000000;
constexpr uint8_t kLetterB = 1, kLetterC = 2, kLetterD = 3;

ScreenEffectModule* edge_module() { return g_calls.module_find(kEdgeSmoothing, nullptr); }

// A negative alpha becomes 0 before the cast, since turning a negative float into an unsigned
// value is undefined. Fractions are dropped, so 5.9 gives 5.
void set_alpha(SceneEffectItem& item, float alpha) {
  const uint32_t a = uint32_t(alpha > 0.0f ? alpha : 0.0f) & 0xff;
  item.colour = (item.colour & 0x00ffffffu) | a << 24;
}

void beams_turn(SceneEffectItem* items) {
  ++g_beam_counter;
  const float n = float(g_beam_counter);
  for (uint32_t k = 0; k < kBeamPairs; ++k) {
    const BeamPair& p = kPairs[k];
    // The cast drops the fraction toward zero: the first pair at count 1 has -51.2 and uses -51.
    const int32_t a = int32_t(p.base + p.per_frame * n);
    // Only the first turn follows the counter; the tilt of -512 and the turn of 160 are fixed.
    // Rotations do not commute, so the order of the three calls matters.
    Mat4 m{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};
    calc_rotate_matrix_y(m, m, a);
    calc_rotate_matrix_z(m, m, -512);
    calc_rotate_matrix_y(m, m, 160);
    Vec4 d;
    Vu0ApplyMatrix(d, m, Vec4{512, 0, 0, 1});
    // One value lights both sides with opposite signs. For the first pair s = 0.5 gives the front
    // 8 - 3 = 5 and the back -11, which is cut to 0. Since every offset is above zero the two
    // sides are never lit together, and near s = 0 both are dark.
    const float s = calc_sin(a + 1024);
    SceneEffectItem& front = items[2 * k];
    SceneEffectItem& back = items[2 * k + 1];
    const float at[3] = {p.a.x, p.a.y, p.a.z};
    const float by[3] = {d.x, d.y, d.z};
    for (int i = 0; i < 3; ++i) {
      // The two targets lie opposite each other around the beam's source, which makes one straight
      // line through it.
      front.target[i] = at[i] + by[i];
      back.target[i] = at[i] - by[i];
    }
    set_alpha(front, 16.0f * s - p.alpha_offset);
    set_alpha(back, -16.0f * s - p.alpha_offset);
  }
}

// Each frame starts from the resting state: mode bits cleared, column keys 1, edge smoothing on.
// The running event then changes what it needs, so everything falls back by itself once the event
// stops.
void items_frame(SceneEffectItem* items) {
  uint32_t& mode = state_word_a();
  mode &= ~kSAModes1314;
  for (uint32_t i = kBeamPairs * 2; i < kBeamItems; ++i) items[i].key = 1;
  ScreenEffectModule* module = edge_module();
  if (module) module->enable = 1;
  if (mode & kSAEventRuns) {
    const ProgressRecord& p = progress();
    switch (p.event_letter) {
      case kLetterB: {
        // Smoothing is off from frame 121 to frame 532, both included; frames 120 and 533 have it
        // on.
        if (module) module->enable = (p.event_frame < 121 || p.event_frame > 532) ? 1 : 0;
        constexpr uint32_t kKeys[4] = {2, 3, 1, 3};
        // Items 8 to 11 get the keys 2, 3, 1, 3 for as long as event B runs.
        for (uint32_t i = 0; i < 4; ++i) items[8 + i].key = kKeys[i];
        break;
      }
      case kLetterC:
        break;
      case kLetterD:
        for (uint32_t i = 9; i < kBeamItems; ++i) items[i].key = 1;
        // Puts back the bits cleared at the top, so they stay set only while event D runs.
        mode |= kSAModes1314;
        break;
      default:
        for (uint32_t i = 9; i < kBeamItems; ++i) items[i].key = 1;
        break;
    }
  }
  // A freeze stops only the turning; the keys and modes above still follow the event.
  if (!(state_word_b() & kAnimationFrozen)) beams_turn(items);
}

constexpr uint32_t kPartMark = 0x40;
bool flag(uint32_t n) { return game_flag_test(n); }

// A frame at a time, inside the area load's task; a caller outside any task cannot wait.
void wait_loader() {
  while (loader_busy() && g_TaskManager.current) task_sleep(1);
}

constexpr uint32_t kVramArea = 1, kVariantTexture = 0x101;
constexpr int32_t kSecondCharacter = 1;
constexpr uint16_t kStage1Id = 254;
constexpr int32_t kEventFile = 368;
constexpr int32_t kKeyItem = 256;

bool in(uint32_t part, std::initializer_list<uint32_t> parts) {
  for (uint32_t p : parts)
    if (p == part) return true;
  return false;
}

}  // namespace

uint32_t ascr_201_beam_counter() { return g_beam_counter; }
Room201Calls& ascr_201_calls() { return g_calls; }
void ascr_201_calls_reset() { g_calls = kServices; }

// Returns the writable table that ascr_201_main fills and items_frame changes, or null when there
// is no address for it. Callers have to test for null.
SceneEffectItem* ascr_201_items() {
  const uint32_t addr = ascr_console_table(kItems);
  return addr ? emu::to_ptr<SceneEffectItem>(addr) : nullptr;
}

void ascr_201_prefetch_0() { loader_next_area_read(kPrefetch0); }
void ascr_201_prefetch_1() { loader_next_area_read(kPrefetch1); }

// Needs flags 256 and 270 set and 259 clear. While flag 126 is clear the enemies must be gone as
// well, and the key item is then taken. The enemy test comes first, so a refusal leaves the item
// with the player. Accepting also marks a stage part.
int32_t ascr_201_accept_a() {
  if (!flag(256) || !flag(270) || flag(259)) return 0;
  if (!flag(126)) {
    if (enemy_set_count_left() != 0) return 0;
    item_remove(game_player().kind, kKeyItem);
  }
  ascr_stage_part_flag(1, 0, kPartMark);
  return 1;
}
int32_t ascr_201_accept_flag3072() { return flag(3072); }
int32_t ascr_201_accept_to_200() { return flag(260); }
// Needs flag 259 set where ascr_201_accept_a needs it clear, so events A and B can never both be
// accepted. The stage part is marked only on acceptance.
int32_t ascr_201_accept_b() {
  if (flag(260) || !flag(258) || !flag(259)) return 0;
  ascr_stage_part_flag(1, 0, kPartMark);
  return 1;
}
int32_t ascr_201_accept_d() {
  if (flag(270) || !flag(269)) return 0;
  for (uint32_t part : {1u, 2u, 4u}) ascr_stage_part_flag(1, part, kPartMark);
  return 1;
}
int32_t ascr_201_accept_to_102() {
  return flag(126) && flag(270) && !flag(259) && enemy_set_count_left() == 0;
}

// Answers 2, 1 or 0 for a part in pass 2, 1 or 0 in pass 1, and -1 in any other pass. Part 4 of
// model 1 gives 1 in pass 1 but 2 in pass 2, while part 4 of model 0 gives 0 in both.
int32_t ascr_201_stage_callback(uint32_t pass, uint32_t model, uint32_t part) {
  if (pass == 1) return model == 1 && in(part, {2, 4, 24, 31, 42, 43}) ? 1 : 0;
  if (pass != 2) return -1;
  if (model == 1) {
    if (part == 4) return 2;
    return in(part, {0, 15, 21, 37, 41}) ? 1 : 0;
  }
  if (model == 0) {
    if (part == 41 || part == 48) return 2;
    return in(part, {2, 5, 6, 7, 9, 12, 16, 44, 47, 49}) ? 1 : 0;
  }
  return 0;
}

void ascr_201_triggers() {
  ProgressRecord& p = progress();
  const bool f126 = flag(126), f259 = flag(259), f260 = flag(260), f269 = flag(269),
             f270 = flag(270);
  // Comes down to flag 259 clear, and either 126 clear or 270 set. This block can run together
  // with the event D block below, and mask_a then gets both bits, but not with the event B block,
  // which needs 259 set.
  if ((!f126 && !f259) || (f126 && !f259 && f270)) {
    p.mask_a |= 0x1;
    res_request_by_kind(3, 4, nullptr);
    res_request_by_kind(2, 5, nullptr);
    res_request_by_kind(4, 20, nullptr);
  }
  if (!f260 && f259 && f270) {
    p.mask_a |= 0x2;
    res_request_by_kind(1, 1, &kStage1Id);
    // Lets the loader finish before the character record and the texture are looked up. Outside a
    // task the wait returns at once, even with the loader still busy.
    wait_loader();
    const CharacterRecord* c = pl_char_record(kSecondCharacter);
    // The player file is requested only for variant 0 of character 1; with no record or another
    // variant the step is skipped.
    if (c && c->variant == 0)
      res_request_player_file(emu::to_addr(vram_find_texture(kVramArea, kVariantTexture)),
                              kSecondCharacter, c->variant);
    res_request_by_kind(4, 20, nullptr);
    res_request_by_kind(3, 4, nullptr);
    res_request_by_kind(2, 5, nullptr);
    res_request_by_kind(3, 10, nullptr);
  } else if (!f270 && f269) {
    p.mask_a |= 0x8;
    res_request_by_kind(3, 4, nullptr);
    res_request_by_kind(3, 2, nullptr);
    res_request_by_kind(4, 20, nullptr);
    res_request_by_kind(2, 5, nullptr);
  }
  res_request_file(kEventFile);
  ascr_register_triggers(kTriggers);
}

void ascr_201_main() {
  SceneEffectItem* items = ascr_201_items();
  // Later frames end in this branch: they keep the sound and, when the table exists, update the
  // items in it.
  if (g_AreaState.step != 0) {
    ascr_ambient_keep(kSounds, std::size(kSounds));
    if (items) items_frame(items);
    return;
  }
  ascr_setup_begin();
  ascr_set_exit_hooks(kCallbacks);
  // The script writes the items every frame: each visit starts from the table.
  if (items) std::memcpy(items, kItems, sizeof kItems);
  // Without a table the stage gets address 0 and no scene items, and the per-frame update is
  // skipped as well.
  scrfx_set_stage_data(items ? emu::to_addr(items) : 0, 0,
                       ascr_stage_filter_index(ascr_201_stage_callback));
  // The beams are not turned during set-up, so the first turn uses count 1, and each visit starts
  // from the same angles.
  g_beam_counter = 0;
  ascr_place_player(kEntries);
  area_spawn_objects(kObjects);
  ascr_install_controllers(kControllerList);
  ascr_ambient_start(kSounds, std::size(kSounds));
}
