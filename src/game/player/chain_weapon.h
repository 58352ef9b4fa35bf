#pragma once
// Chain weapons: an attached part whose model carries a joint chain, thrown at a point and pulled
// in, wrapped round a target along a path, grabbing, gone slack and released. The owner modes
// 8-11 that the chain's own step hands back are run here, with the part's attack window, its hit
// volume, the pad's vibration and one sound. The main set serves the player's chain weapons; the
// part set (chain_part_*) an attached part kind and a special enemy.
#include <cstdint>

#include "class/c_jchain.h"

struct AttackRecord;
struct GameObject;

inline constexpr uint32_t kChainPathPoints = 8;

// Main set.
void chain_bind_owner(JointChain* chain, GameObject* part, uint8_t first_path_link,
                      uint8_t last_path_link, uint8_t hit_slot);
// points: console memory, at most 8.
void chain_set_target(JointChain* chain, GameObject* target, Mat4* target_matrix, Vec4* points,
                      uint8_t count, uint8_t start);
// World points, no target.
void chain_wrap_path(JointChain* chain, Vec4* points, uint8_t count);
void chain_wrap_start(JointChain* chain);
// point: console memory; the held links follow it while the pull lasts.
void chain_pull_to(JointChain* chain, Vec4* point, uint32_t frames, float total_length);
// The tip hooked on its target with the hit kind: the hold bits, the owner's hit kind and the
// held joint's matrix kept.
void chain_hook_apply(JointChain* chain, uint8_t hit_kind);
void chain_release(JointChain* chain);
void chain_slacken(JointChain* chain);
void chain_grab(JointChain* chain, uint8_t attack_row);
// 0 when the chain is inactive or the owner part is gone, else 1.
int32_t chain_weapon_frame(JointChain* chain, const AttackRecord* table);
void chain_settle(JointChain* chain, const Vec4* plane);
void chain_redirect_velocity(JointChain* chain, const Vec4& direction, float factor);
// 1 once, on the first frame a joint link lands hard.
int32_t chain_report_landing(JointChain* chain);
void chain_bounce_damp(JointChain* chain);
void chain_impact_damp(JointChain* chain);

// The steps of the owner modes.
void chain_wrap_place(JointChain* chain);
void chain_wrap_step(JointChain* chain, const Vec4* plane);
void chain_pull_step(JointChain* chain);

// Part set.
void chain_part_bind(JointChain* chain, GameObject* character, GameObject* part,
                     uint8_t first_path_link, uint8_t last_path_link, uint8_t hit_slot);
void chain_part_set_target(JointChain* chain, GameObject* target, Mat4* target_matrix, Vec4* points,
                           uint8_t count, uint8_t start);
void chain_part_slacken(JointChain* chain);
void chain_part_wrap_start(JointChain* chain);
void chain_part_wrap_place(JointChain* chain);
void chain_part_wrap_step(JointChain* chain, const Vec4* plane);
void chain_part_settle(JointChain* chain, const Vec4* plane);
int32_t chain_part_frame(JointChain* chain, const AttackRecord* table);
