// The upgrade screen's kinds: their items, levels and experience in the saved records, the
// experience each level needs, their pictures and descriptions.
#include <cstring>

#include "diag/dbg_output.h"
#include "game/menu/upgrade_screen.h"

namespace {

constexpr const char* kModule = "upgrade_kinds";

// The column order is the kind number used throughout: 0 to 2 are weapons, 3 and 4 abilities. The
// thresholds and pictures follow the same order, so they must change together.
constexpr int32_t kItems[kUpgradeCharacters][kUpgradeKinds] = {{241, 242, 243, 304, 308},
                                                               {258, 259, 260, 312, 316}};

// Offsets in the saved records: a weapon's level and experience, the abilities' level bytes and
// experience words in the character record.
constexpr uint32_t kWeaponLevel = 6, kWeaponExperience = 12;
constexpr uint32_t kAbility3Level = 27, kAbility4Level = 30;
constexpr uint32_t kAbility3Experience = 32, kAbility4Experience = 36;

// By character, difficulty and kind: experience for level 0 to 1, then 1 to 2.
constexpr int32_t kThresholds[kUpgradeCharacters][4][kUpgradeKinds][2] = {
    {{{5000, 11000}, {6000, 11000}, {6000, 11000}, {6000, 13000}, {5000, 11000}},
     {{5000, 11000}, {6000, 11000}, {6000, 11000}, {6000, 13000}, {5000, 11000}},
     {{6000, 13000}, {6000, 13000}, {7000, 13000}, {7000, 14000}, {5000, 11000}},
     {{6000, 13000}, {7000, 13000}, {7000, 13000}, {8000, 15000}, {6000, 12000}}},
    {{{5000, 9000}, {5000, 9000}, {5000, 9000}, {6000, 10000}, {4000, 8000}},
     {{5000, 9000}, {5000, 9000}, {5000, 9000}, {6000, 10000}, {4000, 8000}},
     {{6000, 10000}, {6000, 10000}, {6000, 10000}, {6000, 12000}, {5000, 9000}},
     {{6000, 11000}, {6000, 11000}, {6000, 11000}, {6000, 13000}, {5000, 10000}}},
};

// Three levels in a row for each kind, the kinds in order within each character. upgrade_picture
// computes the index, so a name added in the middle shifts all later ones.
constexpr const char* kPictures[kUpgradeCharacters * kUpgradeKinds * kUpgradeLevels] = {
    "Item\\itemaf1.img", "Item\\itembf1.img", "Item\\itemcf1.img", "Item\\itemaf2.img",
    "Item\\itembf2.img", "Item\\itemcf2.img", "Item\\itemaf3.img", "Item\\itembf3.img",
    "Item\\itemcf3.img", "Item\\itema30.img", "Item\\itemb30.img", "Item\\itemc30.img",
    "Item\\itema34.img", "Item\\itemb34.img", "Item\\itemc34.img", "Item\\itema02.img",
    "Item\\itemb02.img", "Item\\itemc02.img", "Item\\itema03.img", "Item\\itemb03.img",
    "Item\\itemc03.img", "Item\\itema04.img", "Item\\itemb04.img", "Item\\itemc04.img",
    "Item\\itema38.img", "Item\\itemb38.img", "Item\\itemc38.img", "Item\\itema3c.img",
    "Item\\itemb3c.img", "Item\\itemc3c.img",
};

bool known(int32_t character, int32_t kind) {
  return character >= 0 && character < kUpgradeCharacters && kind >= 0 && kind < kUpgradeKinds;
}

bool held(int32_t character, int32_t kind) {
  // known comes first because it guards the index into kItems. Without an item_count link nothing
  // counts as held.
  return known(character, kind) && upgrade_link().item_count &&
         upgrade_link().item_count(character, kItems[character][kind]) != 0;
}

uint8_t* weapon_record(int32_t character, int32_t kind) {
  // Does not check its arguments: the callers go through held or upgrade_level first. Null without
  // a weapon_info link; without equip_id the lookup uses id 0.
  if (!upgrade_link().weapon_info) return nullptr;
  const int32_t id = upgrade_link().equip_id ? upgrade_link().equip_id(kItems[character][kind]) : 0;
  return upgrade_link().weapon_info(character, id);
}

}  // namespace

int32_t upgrade_item_kind(int32_t character, int32_t kind) {
  return known(character, kind) ? kItems[character][kind] : 0;
}

int32_t upgrade_level(int32_t character, int32_t kind) {
  if (!held(character, kind)) return -1;
  // Stays -1 when no record is found, so the range check below catches a missing record and a bad
  // level alike.
  int32_t level = -1;
  if (kind < 3) {
    if (const uint8_t* w = weapon_record(character, kind)) level = w[kWeaponLevel];
  } else if (upgrade_link().character_record) {
    if (const uint8_t* c = upgrade_link().character_record(character))
      level = kind == 3 ? c[kAbility3Level] : c[kAbility4Level] - 1;
  }
  if (level < 0 || level >= kUpgradeLevels) {
    // A saved level the tables have no row for (or no record at all): shown as not held.
    DbgReportOnce(kModule, __LINE__);
    return -1;
  }
  return level;
}

uint8_t* upgrade_experience(int32_t character, int32_t kind) {
  // Gives callers one test for a kind that is not held, and ensures character and kind are in
  // range before the tables are read.
  if (upgrade_level(character, kind) < 0) return nullptr;
  if (kind < 3) {
    uint8_t* w = weapon_record(character, kind);
    // Points into the record itself, not a copy, so what pour writes through it changes the record
    // directly. The same holds for the ability words below.
    return w ? w + kWeaponExperience : nullptr;
  }
  uint8_t* c =
      upgrade_link().character_record ? upgrade_link().character_record(character) : nullptr;
  return c ? c + (kind == 3 ? kAbility3Experience : kAbility4Experience) : nullptr;
}

int32_t upgrade_threshold(int32_t character, int32_t difficulty, int32_t kind, int32_t level) {
  // Level 2 has no next level and gives 0, which the gauge takes as nothing left to fill.
  // Arguments out of range give 0 as well. Character 0, difficulty 2, kind 3, level 1 gives 14000.
  if (!known(character, kind) || difficulty < 0 || difficulty > 3 || level < 0 || level > 1)
    return 0;
  return kThresholds[character][difficulty][kind][level];
}

uint16_t upgrade_picture(int32_t character, int32_t kind, int32_t level) {
  if (!known(character, kind) || level < 0 || level >= kUpgradeLevels) return kUpgradeNoPicture;
  // Character 1, kind 2, level 1 gives (1 * 5 + 2) * 3 + 1 = 22, the name itemb04.
  return uint16_t((character * kUpgradeKinds + kind) * kUpgradeLevels + level);
}

const char* upgrade_picture_name(uint16_t picture) {
  // The table has 30 names, so a number from 30 up gives null instead of reading past the end.
  return picture < sizeof kPictures / sizeof kPictures[0] ? kPictures[picture] : nullptr;
}

int32_t upgrade_description(int32_t character, int32_t kind, int32_t level) {
  // Tested first, so a full kind shows text 68 whatever its kind or character. Below that only
  // kind 4 differs by character, 66 or 67.
  if (level >= 2) return 68;
  if (kind < 3) return 64;
  if (kind == 3) return 65;
  return character == 0 ? 66 : 67;
}
