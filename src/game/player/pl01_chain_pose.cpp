// The chain poses: while an action plays, the motion's events of track 0 stretch, pull back,
// stiffen and relax the weapon's chain, by parameters chosen by the action's hit kind. One table
// of rows per weapon; a row's kind 0 ends its table and is the row for any other kind.
#include <algorithm>

#include "class/c_jchain.h"
#include "diag/dbg_output.h"
#include "game/player/character_records.h"
#include "game/player/chain_weapon.h"
#include "game/player/pl01_state.h"
#include "game/player/player_actions.h"
#include "game/player/player_object.h"
#include "game/player/player_state_util.h"
#include "game/player/weapon_part.h"

namespace {

constexpr uint32_t kEvStretch = 0x10;
constexpr uint32_t kEvPull = 0x20;
constexpr uint32_t kEvStiffen = 0x40;
constexpr uint32_t kEvRelax = 0x80;
// Not an event by itself: it makes the other events of the same call act on the far links of
// weapon 21.
constexpr uint32_t kEvFarLinks = 0x400000;
constexpr uint32_t kLock2Grab = 0x1;

// A length that is not a number of the table: the reach, as given or bounded.
enum class Len : uint8_t { Fixed, Reach, ReachMax200, ReachMax400, ReachLess50 };
// A bare number in a table row, such as {200}, leaves the kind at Fixed; the other kinds ignore
// the value and measure the reach when the pose is applied.
struct Length {
  float value;
  Len kind = Len::Fixed;
};
constexpr Length kReach{0.0f, Len::Reach};

float length_of(GameObject* player, const Length& l) {
  // The reach is asked for only when the length depends on it.
  const float reach = l.kind == Len::Fixed ? 0.0f : pl_chain_reach(player);
  switch (l.kind) {
    case Len::Reach:
      return reach;
    case Len::ReachMax200:
      return std::min(reach, 200.0f);
    case Len::ReachMax400:
      return std::min(reach, 400.0f);
    case Len::ReachLess50:
      // The result stays within 120 to 350: a reach of 300 gives 250, a reach of 100 gives 120,
      // and a reach of 500 gives 350.
      return std::clamp(reach - 50.0f, 120.0f, 350.0f);
    default:
      return l.value;
  }
}

// Returns the first row that lists the kind, or the row whose first kind is 0. That row must stay
// last, because rows after it would not be reached. In kWhip, kind 95 finds the row shared by 82,
// 85, 94 and 95, while kind 60 ends at the last row.
template <class Row, size_t N>
const Row& row_of(const Row (&table)[N], uint8_t kind) {
  for (const Row& r : table) {
    for (uint8_t k : r.kinds)
      if (k != 0 && k == kind) return r;
    if (r.kinds[0] == 0) return r;
  }
  // Reached only by a table without a closing kind 0 row; the tables here all have one.
  return table[N - 1];
}

// Answers no events while the grab bit is set, so the pose routines leave the chain as it is for
// that time.
uint32_t pose_events(GameObject* player) {
  if (pl_block_of(player)->lock_flags2 & kLock2Grab) return 0;
  return pl_track_events(player, 0);
}
// The running action writes this code, so it has to be set before the pose is applied in that
// frame. The window strikes, for instance, set 113 to 115.
uint8_t hit_kind_of(GameObject* player) { return pl_actor(player)->action_code; }

// Weapons 16 and 27, and 18 (whose relax takes 0 frames and whose kind 156 blends out at once
// on the pull-back event).
struct WhipRow {
  // Up to four kinds share a row, and spare places are 0. The frame counts are blend times, where
  // 0 asks for the change at once; spring is the value the stiffen event blends the chain's ends
  // to.
  uint8_t kinds[4];
  uint8_t stretch_frames;
  Length stretch;
  uint8_t pull_frames;
  float pull;
  uint8_t stiffen_frames;
  float spring;
  uint8_t relax_frames;
};
// Read across a row as stretch, pull, stiffen and relax. Kind 74 stretches to 280 over 11 frames,
// pulls back to 50 over 18, stiffens its ends to 0.98 over 3 and relaxes them to 0 over 1.
constexpr WhipRow kWhip[] = {
    {{62}, 10, {200}, 8, 0, 4, 0.7f, 0},
    {{74}, 11, {280}, 18, 50, 3, 0.98f, 1},
    {{75}, 16, {200}, 12, 50, 8, 0.95f, 1},
    {{82, 85, 94, 95}, 10, {190}, 9, 50, 1, 0.95f, 2},
    {{83}, 4, {200}, 5, 47, 1, 0.95f, 1},
    {{84}, 4, {190}, 8, 50, 1, 0.95f, 0},
    {{86}, 10, {190}, 25, 50, 3, 0.96f, 0},
    {{113}, 8, {110}, 8, 0, 0, 0.99f, 0},
    {{114}, 4, {100}, 6, 0, 0, 1.0f, 0},
    {{115}, 6, {90}, 8, 0, 0, 1.0f, 0},
    {{121}, 8, kReach, 8, 0, 3, 0.95f, 1},
    {{122}, 8, {200}, 6, 0, 2, 0.95f, 5},
    {{156}, 4, {220}, 8, 0, 2, 0.96f, 0},
    {{157}, 4, {220}, 8, 0, 0, 0.95f, 0},
    {{0}, 16, {240}, 12, 0, 8, 0.95f, 1},
};
// Names the kind both in its table row and in the test of pl01_chain18_pose, so the two stay in
// step.
constexpr uint8_t kChain18Immediate = 156;
constexpr WhipRow kChain18[] = {
    {{59}, 8, {50}, 25, 1, 0, 0.7f, 0},
    {{74}, 3, {160}, 9, 1, 0, 0.65f, 0},
    {{82}, 4, {130}, 8, 1, 4, 0.8f, 0},
    {{83}, 8, {110}, 22, 1, 0, 0.8f, 0},
    {{84}, 4, {130}, 0, 1, 3, 0.8f, 0},
    {{85}, 5, {100}, 8, 1, 0, 0.8f, 0},
    {{86}, 0, {120}, 0, 1, 0, 0.65f, 0},
    {{94, 95}, 10, {210}, 10, 1, 4, 0.7f, 0},
    {{121}, 4, kReach, 12, 1, 0, 1.0f, 0},
    {{122}, 5, {130}, 16, 1, 7, 0.95f, 0},
    {{kChain18Immediate}, 4, {150}, 8, 190, 3, 0.9f, 0},
    {{0}, 8, {200}, 5, 1, 0, 0.7f, 0},
};

// Each event bit is tested on its own, so several in one frame all apply, in the order stretch,
// pull, stiffen, relax. When two of them set the same thing, the later request comes last.
void whip_pose(GameObject* player, const WhipRow& r, uint32_t e, bool immediate_pull) {
  if (e & kEvStretch)
    pl_weapon_chain_blend(player, r.stretch_frames, length_of(player, r.stretch), false, 0);
  if (e & kEvPull) {
    // The immediate pull blends out (flag 0) instead of pulling back.
    pl_weapon_chain_blend(player, r.pull_frames, r.pull, !immediate_pull, 0);
  }
  if (e & kEvStiffen) pl_chain_blend_ends(player, r.stiffen_frames, r.spring, 0);
  // Relaxing blends the ends' springs to 0; the row gives only the time it takes.
  if (e & kEvRelax) pl_chain_blend_ends(player, r.relax_frames, 0.0f, 0);
}

void pl01_whip_pose(GameObject* player) {
  const uint32_t e = pose_events(player);
  if (e != 0) whip_pose(player, row_of(kWhip, hit_kind_of(player)), e, false);
}

// Shares whip_pose with weapons 16 and 27 but reads its own table, and passes the exception for
// kind 156 along as a flag.
void pl01_chain18_pose(GameObject* player) {
  const uint32_t e = pose_events(player);
  if (e == 0) return;
  const uint8_t kind = hit_kind_of(player);
  whip_pose(player, row_of(kChain18, kind), e, kind == kChain18Immediate);
}

// Weapon 17: the relax column either restores the springs or blends to the profile.
enum class Relax : uint8_t { None, Restore, Profile };
// The two bools stretches and stiffens switch an event off for a row. They are needed because 0
// frames is a valid blend time and cannot stand for no action.
struct ActionRow {
  uint8_t kinds[5];
  bool stretches;
  uint8_t stretch_frames;
  Length stretch;
  bool stretch_loosens;     // the ends' springs to 0 at once with the stretch
  bool profile_after_pull;  // the spring profile over 1 frame once the pull-back step is done
  uint8_t pull_frames;
  uint8_t pull_spring_frames;  // restore of the springs after the pull-back; 0 none
  bool stiffens;
  uint8_t stiffen_frames;
  float spring;
  Relax relax;
  uint8_t relax_frames;
};
constexpr int32_t kSpringGroup = -4;
// Kind 156 uses most of the columns: with a reach of 300 it stretches to 250 over 12 frames and
// zeroes the end springs, pulls back over 6, stiffens to 0.97 over 3 and returns to the spring
// profile with 0 frames.
constexpr ActionRow kAction[] = {
    {{74}, true, 4, {190}, false, true, 12, 10, false, 0, 0, Relax::None, 0},
    {{75, 76}, true, 8, {230}, false, false, 12, 0, false, 0, 0, Relax::None, 0},
    {{82}, false, 0, {0}, false, false, 12, 0, false, 0, 0, Relax::None, 0},
    {{94}, true, 4, {190}, false, false, 12, 0, false, 0, 0, Relax::None, 0},
    {{95, 117, 118, 119, 120}, true, 4, {230}, false, false, 12, 0, false, 0, 0, Relax::None, 0},
    {{121}, true, 5, kReach, false, false, 12, 0, true, 0, 1.0f, Relax::Restore, 8},
    {{122}, true, 8, {200}, false, false, 12, 0, false, 0, 0, Relax::None, 0},
    {{156}, true, 12, {0, Len::ReachLess50}, true, false, 6, 0, true, 3, 0.97f, Relax::Profile, 0},
    {{157}, true, 5, {0, Len::ReachMax400}, false, false, 12, 0, true, 0, 1.0f, Relax::Restore, 0},
    {{0}, true, 16, {230}, false, false, 12, 14, false, 0, 0, Relax::None, 0},
};

}  // namespace

// Weapon 17's pose. Unlike the whip rows it has no pull length: the pull event restores the
// chain's own length, and springs are restored or blended to the profile rather than relaxed to 0.
void pl_chain_pose_by_action(GameObject* player) {
  if (player == nullptr) return;
  const uint32_t e = pose_events(player);
  if (e == 0) return;
  const ActionRow& r = row_of(kAction, hit_kind_of(player));
  // Kind 82 has no stretch, so its stretch event is ignored while its pull event still works.
  if ((e & kEvStretch) && r.stretches) {
    pl_weapon_chain_blend(player, r.stretch_frames, length_of(player, r.stretch), false, 0);
    if (r.stretch_loosens) pl_chain_blend_ends(player, 0, 0.0f, 0);
  }
  if (e & kEvPull) {
    pl_chain_length_restore(player, r.pull_frames, true, 0);
    // Only rows with a nonzero count restore the springs after the pull, such as 10 frames for
    // kind 74 and 14 for the row of any other kind.
    if (r.pull_spring_frames != 0)
      if (JointChain* c = pl_weapon_chain_get(player, 0))
        chain_restore_spring(c, kSpringGroup, r.pull_spring_frames);
  }
  // This depends on the stretch event, but stands after the pull block: if both events come in one
  // frame, the profile is requested after the spring restore. Of the rows, only kind 74 asks for
  // it.
  if ((e & kEvStretch) && r.profile_after_pull && pl_weapon_chain_get(player, 0))
    pl01_chain_spring_profile(player, 1);
  if ((e & kEvStiffen) && r.stiffens) pl_chain_blend_ends(player, r.stiffen_frames, r.spring, 0);
  // With Relax::None the event changes nothing and the springs keep their last values.
  if (e & kEvRelax) {
    if (r.relax == Relax::Restore) pl_chain_spring_restore(player, r.relax_frames, 0);
    if (r.relax == Relax::Profile) pl01_chain_spring_profile(player, r.relax_frames);
  }
}

namespace {

// Weapon 21's two chains: the near links 1-4 of chain 0, or the far links 11-14 of chain 1.
struct Blend {
  Length length;  // the total over the four links, or the spring
  uint8_t frames;
};
// The four event responses for one group of links. stiffen and relax are spring values, each
// followed by its blend time in frames.
struct LinkSet {
  Blend stretch, pull;
  float stiffen;
  uint8_t stiffen_frames;
  float relax;
  uint8_t relax_frames;
};
// The event's far bit decides whether near or far is used, so each row describes both chains for
// one action.
struct Chain21Row {
  uint8_t kinds[2];
  int8_t attack_pct;  // for kind 57; -1 any
  LinkSet near, far;
};
constexpr Length kReach200{0.0f, Len::ReachMax200};
// Far-link settings shared by several rows; changing one of them changes every kind that names it.
constexpr LinkSet kFarCommon{{{160}, 5}, {{1}, 15}, 0.5f, 5, 0.1f, 15};
constexpr LinkSet kFarShort{{{160}, 4}, {{1}, 5}, 1.0f, 3, 1.0f, 2};
constexpr LinkSet kFarEight{{{160}, 4}, {{1}, 8}, 0.3f, 3, 1.0f, 3};
constexpr uint8_t kKindByTier = 57;
// Kind 57 has three rows told apart by attack_pct, so it needs chain21_row; row_of compares only
// the kind and would stop at the first of them. The kind 0 row must stay last for both lookups.
constexpr Chain21Row kChain21[] = {
    {{57}, 0, {{{160}, 14}, {{3}, 10}, 0.1f, 0, 1.0f, 10}, kFarCommon},
    {{57}, 1, {{{160}, 8}, {{3}, 16}, 0.2f, 0, 1.0f, 10}, kFarCommon},
    {{57}, 2, {{{160}, 12}, {{3}, 10}, 1.0f, 25, 0.1f, 0}, kFarCommon},
    {{74}, -1, {{{200}, 4}, {{1}, 7}, 1.0f, 0, 0.1f, 8}, {{{205}, 3}, {{3}, 4}, 0.0f, 0, 1.0f, 3}},
    {{75}, -1, {{{160}, 4}, {{3}, 7}, 1.0f, 0, 0.1f, 8}, {{{160}, 5}, {{3}, 15}, 0.5f, 5, 0.1f, 15}},
    {{82}, -1, {{{140}, 3}, {{3}, 5}, 0.3f, 0, 1.0f, 3}, kFarShort},
    {{83}, -1, {{{145}, 3}, {{3}, 12}, 0.8f, 0, 1.0f, 4}, kFarEight},
    {{84}, -1, {{{200}, 4}, {{1}, 6}, 1.0f, 3, 1.0f, 3}, {{{170}, 3}, {{3}, 10}, 0.7f, 2, 1.0f, 4}},
    {{85}, -1, {{{150}, 3}, {{3}, 5}, 0.3f, 0, 1.0f, 3}, kFarShort},
    {{86}, -1, {{{200}, 5}, {{1}, 4}, 1.0f, 3, 1.0f, 2}, {{{165}, 3}, {{3}, 7}, 0.6f, 0, 1.0f, 3}},
    {{87}, -1, {{{140}, 8}, {{3}, 8}, 1.0f, 19, 0.15f, 2}, {{{200}, 4}, {{1}, 6}, 1.0f, 4, 1.0f, 2}},
    {{94, 95}, -1, {{{185}, 3}, {{3}, 6}, 0.1f, 0, 1.0f, 2}, kFarEight},
    {{98}, -1, {{{130}, 0}, {{3}, 10}, 1.0f, 4, 0.0f, 0}, kFarEight},
    {{121}, -1, {{kReach, 4}, {{1}, 15}, 0.5f, 1, 0.1f, 10}, {{{130}, 5}, {{1}, 15}, 0.5f, 5, 0.1f, 15}},
    {{156}, -1, {{{160}, 4}, {{3}, 5}, 0.3f, 0, 1.0f, 3}, {{kReach200, 4}, {{3}, 8}, 0.5f, 0, 1.0f, 7}},
    {{157}, -1, {{kReach200, 4}, {{3}, 10}, 0.42f, 0, 1.0f, 9}, kFarShort},
    {{158}, -1, {{kReach200, 4}, {{1}, 8}, 0.5f, 4, 1.0f, 3}, {{{200}, 5}, {{1}, 15}, 0.5f, 5, 0.25f, 15}},
    {{0}, -1, {{{150}, 4}, {{3}, 10}, 1.0f, 8, 0.0f, 0}, kFarCommon},
};

// Kind 57 is matched by kind and tier together: tier 1 gets the row with a near stretch of 160
// over 8 frames. Any other kind goes through row_of, where attack_pct plays no part.
const Chain21Row& chain21_row(uint8_t kind, uint8_t attack_pct) {
  if (kind == kKindByTier) {
    for (const Chain21Row& r : kChain21)
      if (r.kinds[0] == kKindByTier && r.attack_pct == int8_t(attack_pct)) return r;
    // No tier above 2 has its own row: the row for any other kind.
    DbgReportOnce("pl01_chain21_pose", __LINE__);
    // The last row is the kind 0 row, so an unknown tier still gets a usable pose after the
    // report.
    return kChain21[std::size(kChain21) - 1];
  }
  return row_of(kChain21, kind);
}

// A total length over the four links as 1, 4, 4 and 4 thirteenths.
void lengths_blend(JointChain* c, int32_t first, float total, uint32_t frames) {
  constexpr float kShare[4] = {1.0f, 4.0f, 4.0f, 4.0f};
  // A total of 130 gives 10 for the first link and 40 for each of the next three. The shares add
  // up to 13, so a change to kShare needs the divisor changed with it.
  for (int32_t i = 0; i < 4; ++i) chain_blend_length(c, first + i, total * kShare[i] / 13.0f, frames);
}
void springs_blend(JointChain* c, int32_t first, float spring, uint32_t frames) {
  for (int32_t i = 0; i < 4; ++i) chain_blend_spring(c, first + i, spring, frames);
  // The tip is blended along with the four links, so it takes the same spring as the group being
  // set.
  chain_blend_spring(c, kChainTip, spring, frames);
}

void pl01_chain21_pose(GameObject* player) {
  JointChain* c0 = pl_weapon_chain_get(player, 0);
  JointChain* c1 = pl_weapon_chain_get(player, 1);
  // Both chains must exist even though one call changes only one of them.
  if (c0 == nullptr || c1 == nullptr) return;
  const uint32_t e = pose_events(player);
  if (e == 0) return;
  const Chain21Row& row = chain21_row(hit_kind_of(player), pl_block_of(player)->attack_pct);
  // One choice holds for the whole call: near and far links are not both posed from the same set
  // of events.
  const bool far = e & kEvFarLinks;
  const LinkSet& s = far ? row.far : row.near;
  JointChain* c = far ? c1 : c0;
  // Chain 1's far links are numbered from 11, so the helpers cover 11 to 14 there and 1 to 4 on
  // chain 0.
  const int32_t first = far ? 11 : 1;
  if (e & kEvStretch) {
    lengths_blend(c, first, length_of(player, s.stretch.length), s.stretch.frames);
    // Stretching also changes the chain's mode and sets the springs to 1.0 with 0 frames. A
    // stiffen or relax event in the same call comes later and makes its own spring request after
    // this one.
    c->mode = kChainModeSettleFree;
    springs_blend(c, first, 1.0f, 0);
  }
  if (e & kEvPull) {
    lengths_blend(c, first, length_of(player, s.pull.length), s.pull.frames);
    // The pull sets the other settle mode, which then stays until a later stretch event on this
    // chain. The springs are left alone.
    c->mode = kChainModeSettleFollow;
  }
  if (e & kEvStiffen) {
    springs_blend(c, first, s.stiffen, s.stiffen_frames);
    // Stiffening also sets a mark for the chain used: far sets bit 1 with value 21, near sets bit
    // 0 with value 6. Nothing in this routine clears them.
    if (far)
      pl01_mark_set(21, 1, 1);
    else
      pl01_mark_set(6, 0, 1);
  }
  if (e & kEvRelax) springs_blend(c, first, s.relax, s.relax_frames);
}

}  // namespace

// Picks the pose routine by weapon; weapons without a case, such as 23, are left alone. The pose
// acts only on the events of the current call, so an action has to call this on each of its steps,
// as pl01_window_strike does.
void pl01_chain_pose(GameObject* player) {
  if (player == nullptr) return;
  switch (pl_block_of(player)->weapon_kind) {
    case 16:
    case 27:
      pl01_whip_pose(player);
      break;
    case 17:
      pl_chain_pose_by_action(player);
      break;
    case 18:
      pl01_chain18_pose(player);
      break;
    case 21:
      pl01_chain21_pose(player);
      break;
    default:
      break;
  }
}
