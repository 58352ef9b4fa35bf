// The character's own look: its model parts by character and variant, the special look with its
// alpha words, blends and alpha references, and the colour sets.
#include "class/c_model_ops.h"
#include "class/c_trail.h"
#include "class/c_vram.h"
#include "game/flow/progress.h"
#include "game/object/object_assets.h"
#include "game/object/object_manager.h"
#include "game/player/character_switch_detail.h"
#include "game/player/pl00_anim.h"
#include "game/player/player_object.h"
#include "game/player/player_services.h"

namespace {

constexpr uint32_t kAlphaHalf = 128;
constexpr uint32_t kAlphaFull = 255;
constexpr uint32_t kSpecialBlend = 68;
constexpr uint32_t kSpecialAlphaRef = 64;
constexpr uint32_t kLitFlag = 295;
constexpr uint8_t kRaisedWeapon = 23;
constexpr uint8_t kType1Weapon = 16;
constexpr uint32_t kWeaponNoRankLook = 0x200;
constexpr uint32_t kCharacterVram = 8;

void show(Model* m, std::initializer_list<uint32_t> parts, bool on) {
  for (const uint32_t p : parts) pl_part_show(m, p, on);
}

// The character of a player-side object: the type for the player, the kind's character for
// class 1; -1 for others.
int32_t character_of(const GameObject* o) {
  if (o->class_id == 0) return o->kind;
  if (o->class_id != 1) return -1;
  if (o->kind <= 3) return o->kind;
  if (o->kind == 7 || o->kind == 8) return 0;
  return -1;
}

void type1_swap(Model* m, uint8_t weapon) {
  const bool raised = weapon == kRaisedWeapon;
  // The two parts are alternatives, and setting both on each call keeps exactly one of them
  // requested as shown.
  pl_part_show(m, 21, !raised);
  pl_part_show(m, 22, raised);
}

// The alpha word every part of the model keeps for the special look: half for blended parts.
void alpha_words(Model* m, bool all_full) {
  if (m == nullptr) return;
  for (uint32_t i = 0; i < m->part_count; ++i) {
    ModelPart* p = model_part(m, i);
    // With all_full set, even blended parts get 255. Otherwise a blended part gets 128 and the
    // rest get 255.
    p->word10 = !all_full && (p->flags & kPartAlphaBlend) ? kAlphaHalf : kAlphaFull;
  }
}

// The normal look: blended parts blend again; the others drop it, and those that take the alpha
// reference get it on the character's own model.
void normal_look(Model* m, Model* own) {
  if (m == nullptr) return;
  for (uint32_t i = 0; i < m->part_count; ++i) {
    const uint32_t flags = model_part(m, i)->flags;
    if (flags & kPartAlphaBlend) {
      model_part_set_alpha_blend(m, i, kSpecialBlend, 0);
    } else {
      model_part_clear_alpha_blend(m, i);
      // The index comes from m but is used on the character's own model. An accessory may have
      // more parts than that model, hence the bound test.
      if ((flags & kPartAlphaRef) && own != nullptr && i < own->part_count)
        model_part_set_alpha_ref(own, i, kSpecialAlphaRef);
    }
  }
}

// A missing accessory gives null, which alpha_words and normal_look both accept, so callers
// needn't check.
Model* accessory(uint8_t cls, uint8_t kind, uint8_t sub) {
  GameObject* o = obj_find(cls, kind, sub);
  return o ? o->model.get() : nullptr;
}

void ribbons_on(int32_t type) {
  ribbon_init_all(type);
  ribbon_player_on();
}

// The routine comes from the record of type 0, and nothing happens if that record or its routine
// is absent.
void variant2_setup(GameObject* o) {
  if (const CharacterTypeRoutines* t = pl_type_routines(0); t && t->variant2_setup)
    t->variant2_setup(o);
}

}  // namespace

// Sets the parts by character and variant first and applies the special or normal look last. The
// order matters, because pl_form_refresh shows or hides parts 0 and 1 on top of this.
void pl_model_groups_set(GameObject* object) {
  if (object == nullptr) return;
  const int32_t character = character_of(object);
  // Objects with no character leave before their character block is asked for.
  if (character < 0) return;
  CharacterBlock* b = pl_block_of(object);
  Model* m = object->model.get();
  const uint8_t v = pl_switch_variant(object);
  switch (character) {
    case 0:
      show(m, {23, 25}, false);
      if (m && 26 < m->part_count) model_part_clear_translucent(m, 26);
      if (v == 1) show(m, {34, 35, 36}, false);
      if (v == 2) variant2_setup(object);
      if (v == 0) {
        // Parts 22 and 24 are opposites: 24 shows only with weapon kind 0 and 22 with any other
        // kind.
        pl_part_show(m, 22, b->weapon_kind != 0);
        pl_part_show(m, 24, b->weapon_kind == 0);
        if (object->class_id == 0) pl_part_show(m, 18, false);
      }
      break;
    case 1: {
      // The rank look needs a charge rank and a weapon that doesn't refuse it. When it is on, both
      // variants hide parts 21 and 22, so type1_swap must run only when it is off.
      const bool f = b->charge_rank != 0 && !(b->weapon_flags & kWeaponNoRankLook);
      if (v == 1) {
        show(m, {15, 16}, f);
        if (f) show(m, {21, 22, 18}, false);
        if (!f) pl_part_show(m, 18, false);
        if (!f) type1_swap(m, b->weapon_kind);
      } else if (v == 0) {
        show(m, {14, 15, 16}, f);
        if (f) show(m, {20, 21, 22, 18}, false);
        if (!f) {
          pl_part_show(m, 18, false);
          pl_part_show(m, 20, true);
          type1_swap(m, b->weapon_kind);
        }
        pl_part_show(m, 24, true);
        show(m, {13, 25}, false);
      }
      // A weapon of this kind that is already put away has the put-away display applied again.
      if (b->weapon_kind == kType1Weapon && (b->weapon_flags & kWeaponPutAway))
        pl_weapon_power_set(object, 0);
      break;
    }
    case 2:
      if (v == 1) pl_part_show(m, 21, false);
      if (v == 0) {
        const bool lit = game_flag_test(kLitFlag);
        pl_part_show(m, 6, lit);
        pl_part_show(m, 18, !lit);
        pl_part_show(m, 20, b->charge_rank != 0);
      }
      pl_part_show(m, 8, true);
      pl_part_show(m, 19, false);
      break;
    case 3:
      // Parts 16 to 24 are shown only during an event.
      for (uint32_t p = 16; p <= 24; ++p) pl_part_show(m, p, pl_in_event());
      pl_part_show(m, 25, object->class_id == 0 && b->charge_rank != 0);
      break;
    case 4:
      pl_part_show(m, 10, false);
      break;
  }
  pl_form_refresh(object, (b->player_flags & kPlSpecialMode) ? 1 : 0);
}

void pl_form_refresh(GameObject* player, int32_t special) {
  if (player == nullptr) return;
  const uint8_t type = player->kind;
  Model* m = player->model.get();
  const uint8_t v = pl_switch_variant(player);
  const bool event = pl_in_event();
  // Type 4 has the special look whatever the argument says, so the normal-look code further down
  // doesn't run for it.
  const bool on = special != 0 || type == 4;
  if (on) {
    // During an event the visibility of part 1 is left as it is, both here and on the way back.
    if (type == 1 && !event) pl_part_show(m, 1, false);
    if (type == 4) ribbons_on(4);
    if (type == 0 && v != 1) {
      if (!event) pl_part_show(m, 1, false);
      pl_part_show(m, 0, false);
      if (v == 2)
        pl00_hinge_ribbons_refresh();
      else
        ribbons_on(0);
    }
    // The type 0 accessories are handled differently: the one of class 6 gets the full alpha word
    // on all parts, while the one of class 5 keeps half alpha on blended parts.
    if (type == 0 || type == 1 || type == 4) alpha_words(m, false);
    if (type == 0 || type == 4) {
      alpha_words(accessory(6, 166, 0), true);
      alpha_words(accessory(5, 205, 0), false);
    }
    if (type == 1) alpha_words(accessory(5, 205, 1), false);
    if (type == 4) alpha_words(accessory(6, 89, 0), false);
    return;
  }
  if (type == 1 && !event) pl_part_show(m, 1, true);
  if (type == 0 && v != 1) {
    if (!event) pl_part_show(m, 1, true);
    pl_part_show(m, 0, true);
    ribbon_player_off();
  }
  if (type == 0 || type == 1) normal_look(m, m);
  if (type == 0) {
    // The character's model is passed as the second argument, so alpha references found on the
    // accessory are set on the character at the same part index.
    normal_look(accessory(6, 166, 0), m);
    normal_look(accessory(5, 205, 0), m);
  }
  if (type == 1) normal_look(accessory(5, 205, 1), m);
}

void pl_costume_textures(GameObject* player, int32_t colour_set) {
  if (player == nullptr || colour_set < 0) return;
  CharacterBlock* b = pl_block_of(player);
  const uint8_t type = player->kind;
  const uint8_t v = pl_switch_variant(player);
  const uint32_t c = uint32_t(colour_set);
  // The key holds the variant above the type, with the low byte free: variant 1 and type 3 give
  // 0x10300.
  const uint32_t key = ((uint32_t(v) << 8) | type) << 8;
  const TextureRecord* textures = vram_find_texture(kCharacterVram, key);
  // Zero means that this colour set has no palettes, and the upload is skipped.
  if (const uint32_t palettes = asset_find_extra(player, kAssetKeyCharacter, c)) {
    if (type == 0 || type == 1 || type == 3) {
      // The listed variants have five palettes and the others four. Variant 0 of types 0 and 1
      // therefore leaves block 4 to the upload below.
      const bool five = (type == 0 && v == 3) || (type == 1 && v != 0);
      for (uint32_t i = 0; i < (five ? 5u : 4u); ++i)
        vram_clut_upload(vram_clut_block(textures, i, 0), emu::to_ptr<uint8_t>(palettes), i, 0);
    }
  }
  // The limit on c also keeps the index within the two palette entries used here, and an entry of
  // 0 is skipped.
  if (c <= 1 && type <= 1 && v == 0 && b->palette_data[c] != 0)
    vram_clut_upload(vram_clut_block(textures, 4, 0), emu::to_ptr<uint8_t>(b->palette_data[c]), 0,
                     0);
  // The set is recorded even when no palette was found, and before the weapon kinds that take no
  // palette bank return.
  b->colour_set = uint8_t(c);
  switch (b->weapon_kind) {
    case 1:
    case 2:
    case 3:
    case 13:
    case 14:
    case 15:
    case 16:
    case 17:
    case 18:
    case 21:
    case 40:
      break;
    default:
      return;
  }
  if (GameObject* w = pl_weapon_part(player); w && w->model.get())
    model_set_palette_bank(w->model.get(), c);
  // Weapon kind 1 has a second part, found among the children by kind and key, which must take the
  // same bank to match the first.
  if (b->weapon_kind == 1) {
    for (const auto& slot : player->children) {
      GameObject* p = slot.get();
      if (p && obj_is_valid(p) && p->kind == 1 && static_cast<PartObject*>(p)->part_key == 1 &&
          p->model.get())
        model_set_palette_bank(p->model.get(), c);
    }
  }
}
