// The controllers of the hall's events that move no actors through effects of their own: the
// katana drawn and sheathed, the sword change, the lights of E102B, a layer switch of E102D,
// the gauntlet of E102F, the closing message of E102H and the next areas' prefetches.
#include "base/calc.h"
#include "base/rand.h"
#include "class/c_system.h"
#include "game/area/area_services_pending.h"
#include "game/area/ascr_controllers.h"
#include "game/area/ascr_file_list.h"
#include "game/area/ascr_hall.h"
#include "game/area/ascr_helpers.h"
#include "game/area/ascr_model_parts.h"
#include "game/area/ascr_stage1.h"
#include "game/effect/effect_core.h"
#include "game/flow/progress.h"
#include "game/loader/loader.h"
#include "game/menu/game_settings.h"
#include "game/menu/menu_services.h"
#include "game/object/game_object.h"
#include "game/part/part.h"
#include "game/part/wpbc_wpc0.h"
#include "game/player/character_block.h"
#include "game/player/character_records.h"
#include "game/player/character_switch.h"
#include "game/record/game_record.h"

namespace {

constexpr uint8_t kEventSkipped = 3;
bool skipped() { return progress().script_status == kEventSkipped; }
uint16_t event_frame() { return progress().event_frame; }

// The path lists are file-scope objects, so the controllers' prefetch calls pass the ids of the
// same list each time.
AreaFileList g_prefetch_b({"Area\\area201.ldt", "Npc\\npc04.ldt", "Enemy\\em05.ldt",
                           "Weapon\\wp1400.ldt", "Npc\\npc02.ldt", "Event\\event201.lev"});
AreaFileList g_prefetch_d({"Area\\aread01b.ldt", "Npc\\npc1c00.ldt", "Npc\\npc1e.ldt",
                           "Npc\\npc1f.ldt", "Npc\\npc0b.ldt", "Event\\eventd01.lev",
                           "Area\\ivuset.dat"});
AreaFileList g_prefetch_g({"Area\\area111.ldt", "Enemy\\em1d.ldt", "Event\\event111.lev",
                           "Area\\ivuset.dat"});
AreaFileList g_prefetch_h({"Area\\area110.ldt", "Npc\\npc0b.ldt", "Npc\\npc21.ldt",
                           "Event\\event110.lev", "Area\\ivuset.dat"});

}  // namespace

void E102A_EFFECT_CONTROL(ControllerState* state) {
  if (state->step == 0 && !skipped()) state->step = 1;
}

// The katana of the class-2 kind-0x2b actor: drawn at frame 2, hung at the hip by 2471, its
// sheath shown again by 2630 and everything back at 2795 or at the event's end.
void E102A_OSKELDA_KATANA_NUKI(ControllerState* state) {
  // Actor and katana are looked up afresh on each call. The return for a missing one comes before
  // the frame tests, so a frame that passes meanwhile is not made up for until the closing branch.
  GameObject* actor = ascr_event_actor_find(&progress(), 2, 0x2b);
  PartObject* katana = actor ? part_find(actor, 0xbc, 0) : nullptr;
  if (!katana) return;
  Model* model = katana->model.get();
  const uint16_t frame = event_frame();
  if (frame == 2) {
    wpbc_attach_joint(katana, 2, 0);
    ascr_model_part_show(model, 0, false);
  }
  // These tests are equalities and act only on a call that sees that very frame; the closing
  // branch sets the hip joint and the shown part again in case one was missed.
  if (frame == 2471) wpbc_attach_joint(katana, 2, 1);
  if (frame == 2630) ascr_model_part_show(model, 0, true);
  if (frame == 2795 || ascr_event_over()) {
    wpbc_attach_joint(katana, 2, 1);
    ascr_model_part_show(model, 0, true);
    // Only frame 2795 retires the controller. An event that is over restores the katana on each
    // further call and leaves active alone.
    if (frame == 2795) state->active = 0;
  }
}

void E102A_TORV_NML_SWORD_CHG(ControllerState* state) {
  if (state->step != 0) return;
  // The step is raised before the work, so the change is made once.
  state->step = 1;
  constexpr int32_t kLoadedGame = 1, kOwnLevel = 16;
  CharacterObject& player = game_player();
  if (g_Settings.start_kind == kLoadedGame) {
    pl_weapon_set_pending(&player, 0, 4, kOwnLevel);
    return;
  }
  pl_weapon_equip(&player, 1);
  pl_weapon_set_pending(&player, 0, 0, kOwnLevel);
}

namespace {

// Items 0 to 9 are shadows and the lights run from 10 to the end of the table; the two constants
// must stay equal for the ranges to meet without overlap.
constexpr uint32_t kShadowItems = 10, kLightFirst = 10;
constexpr uint8_t kAlphaFull = 127;

// Replaces the top byte of each light's colour and keeps the lower 24 bits: alpha 127 turns
// 0x00102030 into 0x7f102030. A negative alpha would wrap in the cast, so the caller filters out
// -1.
void lights_alpha(SceneEffectItem* items, int32_t alpha) {
  for (uint32_t i = kLightFirst; i < hall::kItemCount; ++i)
    items[i].colour = (items[i].colour & 0x00ffffffu) | uint32_t(uint8_t(alpha)) << 24;
}

// The lights' alpha on an event frame, or -1 where the frame leaves it as it is. Integer steps
// truncate toward zero.
int32_t light_alpha(uint16_t f) {
  // Fade in: 3920 gives 0, 3937 gives 17 * 127 / 35 = 61, and 3955 the full 127.
  if (f >= 3920 && f <= 3955) return (f - 3920) * kAlphaFull / 35;
  if (f > 3955 && f < 4081) return 120 + int32_t(rand_int32() & 7);
  // Fade out: 4081 gives 127, 4088 gives 127 - 55 = 72, and 4096 gives 127 - 119 = 8. Frames 4097
  // to 4126 return -1, so the last alpha written stays until 4127.
  if (f >= 4081 && f <= 4096) return kAlphaFull - (f - 4081) * kAlphaFull / 16;
  if (f >= 4127 && f <= 4147) return int32_t(kAlphaFull * calc_sin((f - 4127) * 2048 / 20));
  return -1;
}

}  // namespace

void E102B_EFFECT_LIGHT_CONTROL(ControllerState* state) {
  SceneEffectItem* items = hall::light_items_console();
  if (!items) return;
  // A skip jumps to the end state: lights at alpha 0, items 0 to 4 player shadows, 5 to 9 object
  // shadows, and the controller retired.
  if (skipped()) {
    lights_alpha(items, 0);
    for (uint32_t i = 0; i < kShadowItems; ++i)
      items[i].type = i < 5 ? hall::kPlayerShadow : hall::kObjectShadow;
    state->active = 0;
    return;
  }
  if (state->step == 0) {
    for (uint32_t i = 0; i < kShadowItems; ++i) items[i].type = kSceneItemOff;
    state->step = 1;
  }
  const int32_t alpha = light_alpha(event_frame());
  if (alpha >= 0) lights_alpha(items, alpha);
}

void E102B_NEXT_AREA_READ(ControllerState* state) {
  ascr_next_area_read_control(state, 1, g_prefetch_b.ids());
}

// The hall's category-0x100 effects hidden and shown again between the sword strokes.
void E102D_EFFECT_CONTROL_2(ControllerState*) {
  if (skipped()) return;
  constexpr uint32_t kLayer = 0x100;
  uint32_t& hidden = g_EffectManager.hidden_categories;
  // The layer is hidden from 5345 to 5508, 5561 to 6622 and 6742 to 7465. Only its own bit
  // changes, which keeps the other categories in the mask as they are.
  switch (event_frame()) {
    case 5345:
    case 5561:
    case 6742:
      hidden |= kLayer;
      break;
    case 5508:
    case 6622:
    case 7465:
      hidden &= ~kLayer;
      break;
    default:
      break;
  }
}

namespace {
constexpr uint32_t kGauntletFlag = 0x200;
constexpr uint32_t kGauntletParts[] = {15, 16, 24};

// The flag and the parts run opposite: on sets the flag and hides parts 15, 16 and 24; off clears
// it and shows them.
void gauntlet(GameObject* player, bool on) {
  CharacterBlock* b = pl_block_of(player);
  if (on)
    b->weapon_flags |= kGauntletFlag;
  else
    b->weapon_flags &= ~kGauntletFlag;
  pl_model_groups_set(player);
  for (uint32_t part : kGauntletParts) ascr_model_part_show(player->model.get(), part, !on);
}
}  // namespace

void E102F_GAUNTLET_CONTROL(ControllerState*) {
  const uint16_t frame = event_frame();
  const bool over = ascr_event_over();
  // Stands ahead of the option and actor tests, so the clear colour is set even when the gauntlet
  // is left alone.
  if (frame == 30 || over) sys_set_clear_color(0, 0, 0);
  if (game_record().options[0] != 0) return;
  GameObject* player = ascr_event_actor_find(&progress(), 0, 0);
  if (!player) return;
  if (over)
    gauntlet(player, false);
  else if (frame == 4463)
    gauntlet(player, true);
}

namespace {
constexpr uint32_t kEndSprites = 3;
constexpr uint16_t kSpriteFrames[kEndSprites] = {150, 420, 720};
constexpr uint8_t kSpriteAlphaMax = 128;
constexpr int32_t kEndMessage = 81;
constexpr uint32_t kEndMessageFlags = 0x20000000;
constexpr uint8_t kEndMessageKind = 8;
struct EndSprite {
  bool on;
  uint8_t alpha;
};
// Shared by the controller that fades the sprites and the alpha query; it outlives a controller's
// run, hence the clear at frame 0.
EndSprite g_sprites[kEndSprites];
}  // namespace

void ascr_102_end_sprites_clear() {
  for (EndSprite& s : g_sprites) s = EndSprite{};
}

// n counts from 1. Anything outside 1 to 3 gives 0, and the range test must come first because 0 -
// 1 would wrap the unsigned index.
uint8_t ascr_102_end_sprite_alpha(uint32_t n) {
  return n >= 1 && n <= kEndSprites && g_sprites[n - 1].on ? g_sprites[n - 1].alpha : 0;
}

void E102H_END_MESSAGE(ControllerState* state) {
  const uint16_t frame = event_frame();
  if (frame == 0) ascr_102_end_sprites_clear();
  if (frame >= 1) ascr_next_area_read_control(state, 1, g_prefetch_h.ids());
  for (uint32_t n = 0; n < kEndSprites; ++n) {
    if (frame != kSpriteFrames[n]) continue;
    g_sprites[n] = EndSprite{true, 0};
    if (n == 0 && SystemObjectLanguageCode() == kEndMessageKind)
      moji_msg_open(kEndMessage, kEndMessageFlags, 0, 0);
  }
  // Runs after the start loop, so a new sprite is drawn at alpha 1 in the same call. At one call a
  // frame the first, started at 150, reaches 128 at 277 and stays there.
  for (uint32_t n = 0; n < kEndSprites; ++n) {
    EndSprite& s = g_sprites[n];
    if (!s.on) continue;
    if (s.alpha < kSpriteAlphaMax) ++s.alpha;
    ascr_end_sprite_draw(n + 1, s.alpha);
  }
}

void E102D_NEXT_AREA_READ(ControllerState* state) {
  ascr_next_area_read_control(state, 1, g_prefetch_d.ids());
}
void E102G_NEXT_AREA_READ(ControllerState* state) {
  ascr_next_area_read_control(state, 1, g_prefetch_g.ids());
}
