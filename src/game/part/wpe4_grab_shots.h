#pragma once
// The parts of the grabbing caster (enemy kind 0x1a): its held weapon (kind 0xe4, also carried by
// room character kind 0x24), its body volume (kind 0xe6) and its straight shots (kind 0xe5), one
// of which grabs the player and holds him in a struggle the player's interaction runs.
#include <cstdint>

struct GameObject;
struct EffectInstance;

// What the struggle reads of the player and starts on him, which only the player's code knows;
// the player's start-up fills it. An empty entry: no motion started, a motion that neither loops
// nor ends, no pad change, weapon 0, no act flags, no partner, no interaction, nothing ended.
struct GrabShotLink {
  // The interaction record that runs wpe5_owner_action (0: a grab shot holds nobody).
  uint32_t grab_action = 0;
  // Starts motion `code` (a motion_code) with `flags` on the player's controller, from the
  // partner's motion bank.
  void (*motion_start_partner)(GameObject* player, GameObject* partner, uint32_t code,
                               uint32_t flags) = nullptr;
  // The player's motion this frame: bit 2 on a loop end, non-zero once it has ended.
  uint32_t (*motion_query)(GameObject* player) = nullptr;
  // Non-zero in a frame in which the player's pad input changed.
  uint32_t (*pad_changed)(GameObject* player) = nullptr;
  uint8_t (*weapon_id)(GameObject* player) = nullptr;
  // The player's act flag word (bit 3 while he is held); null without one.
  uint32_t* (*act_flags)(GameObject* player) = nullptr;
  // The partner of the player's interaction, null when he is in none.
  GameObject* (*partner)(GameObject* player) = nullptr;
  bool (*interact_is)(GameObject* player, GameObject* object, uint32_t record) = nullptr;
  void (*interact_end)(GameObject* player, int32_t next) = nullptr;
};
void grab_shot_link_install(const GrabShotLink& link);
const GrabShotLink& grab_shot_link();

void wpe4_run(GameObject* part);
void wpe5_run(GameObject* part);
void wpe6_run(GameObject* part);

// The player's action while a grab shot holds him: 1 once the struggle is over, else 0.
int32_t wpe5_owner_action(GameObject* player);
// The shot's glowing trail (the grab shot's, and a turned-back shot's).
void wpe5_trail_spawn(GameObject* shot);
// The shots' effect update, by the effect kind byte.
void wpe5fx_update(EffectInstance* effect);
