#pragma once
// The type-2 character's thrown and launched blasts: the hand grenade (part kind 0x25) that it and
// its companion throw, the shell launcher of weapon 36 (kind 0x2a) and its three shells (0x27).
#include <cstdint>

#include "game/object/game_object.h"
#include "game/object/object_descriptor.h"

// A grenade's extra work; thrower is the console address of the character that holds it.
struct GrenadeWork {
  Mat4 hand;  // the bone's matrix at release, which the model flies on
  uint32_t thrower;
  uint8_t bounce_sounds;  // wall-bounce sounds so far, at most 3
  uint8_t pad;
  int16_t floor_contacts;
  uint32_t pad2[2];
};
static_assert(sizeof(GrenadeWork) == kGrenadePartWork);

// A shell's extra work; launcher is the console address of its launcher part.
struct ShellWork {
  Vec4 shell_vel;  // w 0
  uint32_t launcher;
  uint16_t flight_frames;
  uint8_t spare;
  uint8_t shot_action;  // the owner's action that fired it
  uint8_t phase;        // 0 idle, 1 loaded, 2 flying, 3 exploding
  uint8_t phase_entered;
  uint8_t display;  // 0-3
  uint8_t volumes;  // 0 none, 1 the flight volume, 2 the blast volume
  uint8_t wall_hit;
  uint8_t pad;
  int16_t blast_frames;  // the blast's length, which its volume grows over
};
static_assert(sizeof(ShellWork) == kShellPartWork);

inline GrenadeWork* grenade_work(GameObject* o) {
  return reinterpret_cast<GrenadeWork*>(o->extra_work.get());
}
inline ShellWork* shell_work(GameObject* o) {
  return reinterpret_cast<ShellWork*>(o->extra_work.get());
}

inline constexpr uint32_t kLauncherShells = 3;

// A grenade in the thrower's hand (its bone 20), waiting for the throw; the part or null.
GameObject* wp25_spawn(GameObject* thrower);
// Names the character that holds a grenade made for it.
void wp25_thrower_set(GameObject* grenade, GameObject* thrower);
// Loads a shell of the owner's launcher into its weapon-36 body: 1 when one was loaded, 0 when a
// shell is loaded already, none is idle, or the owner lacks the body or the launcher.
int32_t wp2a_attach_wp24(GameObject* owner);
// The launcher's slot (0-2) of the shell it fires next: the loaded one, else the one that has
// flown longest.
uint32_t wp2a_shell_to_fire(GameObject* launcher);

void wp25_run(GameObject* part);
void wp27_run(GameObject* part);
void wp2a_run(GameObject* part);
