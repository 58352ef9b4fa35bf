#pragma once
// What the character switch's own files share.
#include <cstdint>

#include "game/player/character_switch.h"

const CharacterSwitchLink& pl_switch_link();
// The object's own variant through the link (0 without one).
uint8_t pl_switch_variant(const GameObject* object);
uint8_t pl_switch_option(int32_t n);

// Weapon-change word bits.
inline constexpr uint16_t kWcPending = 0x1;
inline constexpr uint16_t kWcShow = 0x2;
inline constexpr uint16_t kWcPowerParts = 0x4;
inline constexpr uint16_t kWcPower = 0x8;

inline constexpr int32_t kOwnLevel = 16;  // level or rank 16: the record's own
inline constexpr uint8_t kAssetKeyCharacter = 2;
inline constexpr uint8_t kAssetKeyWeapon = 3;
inline constexpr uint8_t kPartKeyKept = 255;
inline constexpr uint32_t kPoolWeaponSpawns = 7;
inline constexpr uint8_t kEventLookProp = 54;

struct SequencePlayer;
// The character load lays its sequence players out in slots of this size, whatever the record's
// own size: the face's player is one slot past the body's.
inline constexpr uint32_t kSequencePlayerBytes = 128;
// The face sequence's player: the second of type 0's two, null for the other types.
SequencePlayer* pl_face_sequence(GameObject* player);
