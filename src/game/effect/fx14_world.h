#pragma once
// What effect family 14 reads of the characters, their weapon parts and the floor. The objects'
// layout belongs to the layers above the effect system, so the game's start-up installs these
// readers; an empty entry reads as an object that cannot be read (the effect then ends).
#include <cstdint>

#include "sdk/vu0_types.h"

struct GameObject;
struct Model;

// Object flag bits family 14 tests.
inline constexpr uint8_t kFx14ObjRemoving = 0x18;
inline constexpr uint8_t kFx14ObjShown = 0x2;
inline constexpr uint32_t kFx14ObjFlecksEnd = 0x40000000;

struct Fx14ObjectView {
  Model* model = nullptr;
  uint8_t kind = 0;         // character kind, or part kind of a class-4 part
  uint8_t flags = 0;        // the flags byte
  uint32_t flag_word = 0;   // the further 32-bit flag word
  uint8_t fleck_limit = 0;  // weapon parts: one flying fleck a frame instead of four
};

// Character state bits.
inline constexpr uint32_t kFx14SpecialMode = 0x80;
inline constexpr uint32_t kFx14SwingActive = 0x8000;
inline constexpr uint8_t kFx14Charging = 0x1;
inline constexpr uint8_t kFx14ChargeEmit = 0x2;

struct Fx14CharacterView {
  uint8_t weapon_type = 0;
  uint8_t weapon_sub = 0;
  uint32_t state_flags = 0;
  uint8_t charge_flags = 0;
  int32_t charge_level = 0;
};

// The character's glow joint list: count entries of body-joint index bytes at `indices`, and
// per body-joint index a 32-bit joint code in the table at `codes` (console addresses).
struct Fx14GlowJoints {
  uint32_t count = 0;
  uint32_t indices = 0;
  uint32_t codes = 0;
};

struct Fx14World {
  bool (*object)(const GameObject* object, Fx14ObjectView* out) = nullptr;
  bool (*character)(GameObject* character, Fx14CharacterView* out) = nullptr;
  bool (*glow_joints)(const GameObject* character, Fx14GlowJoints* out) = nullptr;
  GameObject* (*part_find)(GameObject* character, uint32_t kind, uint32_t key) = nullptr;
  // The floor height under point; writes the floor normal.
  float (*floor_height)(const Vec4& point, Vec4* normal) = nullptr;
  // Four world points of the character's model (three lines through them).
  void (*line_points)(GameObject* character, Vec4* out) = nullptr;
};
void fx14_world_install(const Fx14World& world);
const Fx14World& fx14_world();

// The readers, each false (or null, or the point's own height) without an installed entry.
bool fx14_object(const GameObject* object, Fx14ObjectView* out);
bool fx14_character(GameObject* character, Fx14CharacterView* out);
Fx14GlowJoints fx14_glow_joints(const GameObject* character);
GameObject* fx14_part_find(GameObject* character, uint32_t kind, uint32_t key);
