#pragma once
// The chain weapons of the chain character and of its twin: part kinds 0x10 (weapon 16, and
// 0x1b, weapon 27, which runs its code), 0x11, 0x12 (a rope) and 0x15 (two chains). The handle
// model's joints carry a joint chain in the part's extra work; the owner's motion keys and the
// kind's attack table drive it every frame, and the owner's actions shape it through the setters
// of part_kinds.h.
#include <cstdint>

struct AttackRecord;
struct GameObject;
struct JointChain;

// The routine set of the chain kinds (the kind table names it for each).
void wp_chain_step(GameObject* part);

// The chain weapon's operations of the player's weapon code, which sits above the parts: the
// owner binding, the weapon's frame (window, hit, vibration, chain step; 0 when it did not run),
// the release of a pull, the owner letting go of what the chain held, and the owner's step flag
// of chain i, and the owner's weapon model shown. The owner's high action flag word is read here
// too. Empty entries leave a chain unbound and unstepped.
struct ChainPartLink {
  void (*bind)(JointChain* chain, GameObject* part, uint8_t first_path_link, uint8_t last_path_link,
               uint8_t hit_slot) = nullptr;
  int32_t (*frame)(JointChain* chain, const AttackRecord* table) = nullptr;
  void (*release)(JointChain* chain) = nullptr;
  void (*owner_detach)(GameObject* owner) = nullptr;
  int32_t (*owner_chain_flag)(GameObject* owner, int32_t chain) = nullptr;
  uint32_t (*owner_action_flags_hi)(const GameObject* owner) = nullptr;
  void (*owner_weapon_show)(GameObject* owner, int32_t show) = nullptr;
};
void wp_chain_link_install(const ChainPartLink& link);

// The reach of the setters ending in _on: chain flag 0x20000 cleared (kinds 0x10 and 0x12) and
// every chain that is not slack (kinds 0x12 and 0x15: nor reaching already) sent reaching;
// short_reach takes half the frames.
void wp_chain_trail_reach(GameObject* part, bool short_reach);

// Chain i of a chain part (null for another kind or a part without extra work).
JointChain* wp_chain_of(GameObject* part, uint32_t i);
// The attack table a chain kind's chain steps with (null for other kinds), and the two-chain
// kind's own window table.
const AttackRecord* wp_chain_table(uint8_t kind);
const AttackRecord* wp15_window_table();
