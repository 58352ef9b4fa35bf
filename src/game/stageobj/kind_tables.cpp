/*
 * Builds the tables that say which routines an object runs by its class and kind. Rows hold small
 * indices instead of pointers: kind_routine_fn turns an index into a function through one array,
 * and kind_routine_code passes that function to obj_code_register to get the value for an object's
 * callback field. A table begins with a filler row for every kind and later assignments replace
 * rows, so the last write to a kind wins. Class 6 borrows a row from class 5 and class 7 copies
 * rows from class 6, so a change to a source row reaches the borrowing tables too.
 */
#include <array>

#include "game/object/object_code.h"
#include "game/stageobj/damage_props.h"
#include "game/stageobj/event_doors.h"
#include "game/stageobj/fight_prop_kinds.h"
#include "game/stageobj/final_stage_kinds.h"
#include "game/stageobj/flame_props.h"
#include "game/stageobj/gear_machinery.h"
#include "game/stageobj/hall_props.h"
#include "game/stageobj/kind_ops.h"
#include "game/stageobj/level_seal_kinds.h"
#include "game/stageobj/lever_kinds.h"
#include "game/stageobj/list_point_kinds.h"
#include "game/stageobj/machinery7_kinds.h"
#include "game/stageobj/machinery_kinds.h"
#include "game/stageobj/npc1a.h"
#include "game/stageobj/npc_fighters.h"
#include "game/stageobj/npc_figures.h"
#include "game/stageobj/npc_talkers.h"
#include "game/stageobj/npc_villager.h"
#include "game/stageobj/owned_props.h"
#include "game/stageobj/pull_block_kinds.h"
#include "game/stageobj/river_kinds.h"
#include "game/stageobj/room_characters.h"
#include "game/stageobj/scene_prop_kinds.h"
#include "game/stageobj/scene_props.h"
#include "game/stageobj/scenery_kinds.h"
#include "game/stageobj/seal_kinds.h"
#include "game/stageobj/set_piece_kinds.h"
#include "game/stageobj/shatter_kinds.h"
#include "game/stageobj/stage_kinds.h"
#include "game/stageobj/stage_objects.h"
#include "game/stageobj/stageobj_services.h"
#include "game/stageobj/target_course.h"
#include "game/stageobj/throwables.h"

namespace {
// Lookup is purely by position: the entry at place n is what index n runs, and entry 0 is the null
// that kKindRoutineNone stands for. Inserting or moving an entry changes the meaning of every
// index it shifts, so an edit here needs the same edit in KindRoutineIndex. The array size does
// not check the order: too many entries fail to compile, but too few leave null pointers at the
// end without an error. Traced through the table, kSobj6HallPropSetup is 15 and picks
// sobj6_hall_prop_setup.
constexpr KindRoutine kRoutines[kKindRoutineCount] = {
    nullptr,
    sobj5_14_run,
    sobj5_15_run,
    sobj5_5f_run,
    sobj5_60_run,
    sobj5_61_run,
    sobj5_e7_run,
    sobj6_1b_run,
    sobj6_56_run,
    sobj6_5c_run,
    npc_kind_setup,
    npc_kind_empty,
    npc_kind_default_init,
    npc_kind_default_main,
    stage_obj_default_dispatch,
    sobj6_hall_prop_setup,
    sobj6_hall_prop_follow,
    sobj5_ed_dispatch,
    sobj5_ef_dispatch,
    sobj5_f0_dispatch,
    sobj5_ed_hit,
    sobj5_ef_hit,
    sobj_hit_shell_run,
    stage_obj_inert_first,
    sobj5_27_run,
    sobj5_35_run,
    sobj5_3a_run,
    sobj5_62_run,
    sobj5_71_run,
    sobj5_59_run,
    sobj5_5a_run,
    sobj5_5b_run,
    sobj5_5e_run,
    sobj5_ba_run,
    sobj5_c3_run,
    sobj5_cc_run,
    sobj5_b9_run,
    sobj5_db_run,
    sobj5_de_run,
    sobj5_e3_run,
    sobj5_e9_run,
    sobj5_44_run,
    sobj6_6a_run,
    sobj5_a3_run,
    sobj5_e8_run,
    sobj5_shatter_prop_run,
    sobj5_16_run,
    sobj5_18_run,
    sobj5_26_run,
    sobj5_32_run,
    sobj5_dc_run,
    sobj5_ee_run,
    sobj6_00_run,
    sobj6_04_run,
    sobj6_05_run,
    sobj6_0c_run,
    sobj6_0d_run,
    sobj6_14_run,
    sobj6_1f_run,
    sobj6_20_run,
    sobj6_27_run,
    sobj6_43_run,
    sobj6_47_run,
    sobj6_54_run,
    sobj6_5a_run,
    sobj6_54_post,
    sobj6_2a_run,
    sobj6_31_run,
    sobj6_32_run,
    sobj6_5b_run,
    sobj6_48_run,
    sobj6_44_run,
    sobj6_45_run,
    sobj6_46_run,
    sobj6_4a_run,
    sobj6_4d_run,
    sobj6_53_run,
    sobj6_95_run,
    sobj6_12_run,
    sobj6_33_run,
    sobj6_50_run,
    sobj5_cd_run,
    sobj5_d7_run,
    npc02_init,
    npc02_main,
    npc03_init,
    npc03_main,
    npc04_init,
    npc04_main,
    npc04_post,
    npc06_init,
    npc06_main,
    npc07_init,
    npc07_main,
    npc0a_init,
    npc0a_main,
    npc0c_init,
    npc0c_main,
    sobj6_07_run,
    sobj6_09_run,
    sobj6_0a_run,
    sobj6_0f_run,
    sobj6_15_run,
    sobj6_15_post,
    sobj6_21_run,
    sobj6_22_run,
    sobj6_28_run,
    sobj6_29_run,
    sobj6_59_run,
    sobj6_held_run,
    sobj6_88_run,
    sobj6_97_run,
    sobj6_a3_run,
    sobj6_60_run,
    sobj6_a6_run,
    sobj6_b0_run,
    sobj6_5e_run,
    sobj6_b2_run,
    sobj6_b5_run,
    sobj5_d8_run,
    sobj5_d9_run,
    sobj5_56_run,
    sobj5_58_run,
    sobj5_e6_run,
    sobj5_throwable_run,
    sobj5_e4_run,
    sobj5_e5_run,
    sobj5_68_run,
    sobj5_69_run,
    sobj5_6b_run,
    sobj5_1f_run,
    sobj5_da_run,
    sobj5_9d_run,
    sobj5_9e_run,
    sobj5_a4_run,
    sobj5_a8_run,
    sobj5_b7_run,
    sobj5_b8_run,
    sobj5_bc_run,
    sobj5_c7_run,
    sobj6_10_run,
    sobj6_10_post,
    npc0b_init,
    npc0b_main,
    npc01_init,
    npc01_main,
    npc08_init,
    npc08_main,
    npc0d_init,
    npc0d_main,
    npc0e_init,
    npc0e_main,
    npc0f_init,
    npc0f_main,
    npc10_init,
    npc10_main,
    npc11_init,
    npc11_main,
    npc12_init,
    npc12_main,
    npc14_init,
    npc14_main,
    npc17_init,
    npc17_main,
    sobj5_3d_run,
    sobj5_3e_run,
    sobj5_45_run,
    sobj5_75_run,
    sobj5_76_run,
    sobj5_b0_run,
    sobj5_b1_run,
    sobj5_7d_run,
    sobj5_7f_run,
    sobj5_84_run,
    sobj5_1a_run,
    sobj5_28_run,
    sobj6_5f_run,
    sobj6_63_run,
    sobj6_93_run,
    sobj6_94_run,
    sobj6_9c_run,
    sobj6_9d_run,
    sobj6_b3_run,
    sobj6_b4_run,
    sobj6_b6_run,
    sobj6_a1_run,
    sobj6_a2_run,
    sobj6_ac_run,
    sobj6_9d_post,
    sobj5_99_run,
    sobj5_1e_run,
    sobj5_4c_run,
    sobj5_55_run,
    sobj5_50_run,
    sobj5_50_post,
    sobj5_63_run,
    sobj5_64_run,
    sobj5_65_run,
    sobj5_70_run,
    sobj5_72_run,
    sobj5_82_run,
    sobj5_1c_run,
    sobj5_1d_run,
    sobj5_25_run,
    sobj5_25_post,
    sobj5_2a_run,
    sobj5_2b_run,
    sobj5_2d_run,
    sobj5_2e_run,
    sobj5_2f_run,
    sobj5_30_run,
    sobj5_31_run,
    sobj5_3b_run,
    sobj5_51_run,
    sobj5_33_run,
    sobj5_49_run,
    sobj5_57_run,
    sobj5_4a_run,
    sobj5_4b_run,
    sobj5_4d_run,
    sobj5_4e_run,
    sobj5_47_run,
    sobj5_85_run,
    sobj5_86_run,
    sobj5_87_run,
    sobj5_97_run,
    sobj5_a0_run,
    sobj5_a1_run,
    sobj5_a5_run,
    sobj5_a6_run,
    sobj5_a7_run,
    sobj5_a9_run,
    sobj5_aa_run,
    sobj5_9b_run,
    sobj5_ab_run,
    sobj5_ac_run,
    sobj5_ad_run,
    sobj5_ae_run,
    sobj5_ce_run,
    sobj5_cf_run,
    sobj5_d0_run,
    sobj5_d1_run,
    sobj5_d3_run,
    sobj5_d4_run,
    sobj5_d5_run,
    sobj5_f3_run,
    sobj6_98_run,
    sobj6_99_run,
    sobj6_9a_run,
    sobj6_9b_run,
    sobj6_a5_run,
    sobj6_ae_run,
    sobj6_9e_run,
    sobj6_9f_run,
    sobj6_a0_run,
    sobj6_ad_run,
    sobj6_af_run,
    sobj6_af_post,
    npc1a_init,
    npc1a_main,
    npc1a_post,
};

// The filler for room characters: a set-up step, then an empty routine each frame, and no post
// hook.
constexpr KindOpsRecord kNpcDefault{kNpcKindSetup, kNpcKindEmpty, kKindRoutineNone};
// The filler for stage objects names one dispatcher in both callbacks, so that routine has to
// handle the first call as well as the later ones.
constexpr KindOpsRecord kStageObjDefault{kStageObjDefaultDispatch, kStageObjDefaultDispatch,
                                         kKindRoutineNone};

// Given to the kinds that class5_shell_kind and class6_shell_kind pick out, in place of the
// default dispatcher.
constexpr KindOpsRecord kHitShell{kSobjHitShellRun, kSobjHitShellRun, kKindRoutineNone};
// The row for a kind with a single entry routine. It fills both callbacks, so the routine itself
// must tell set-up from later frames; sobj6_10_run, for one, hands its init and main steps to
// sobj_kind_run. Kinds that need a post hook or two different callbacks must spell out their
// KindOpsRecord instead.
constexpr KindOpsRecord own(uint32_t run) { return {run, run, kKindRoutineNone}; }

// The size is a template parameter so that the 38 room-character rows and the 256 stage-object
// rows come from the same helper.
template <size_t N>
constexpr std::array<KindOpsRecord, N> rows_of(KindOpsRecord row) {
  // The braces zero the array first, since a constant expression may not read uninitialised
  // elements; the loop then writes the filler over them.
  std::array<KindOpsRecord, N> a{};
  for (auto& r : a) r = row;
  return a;
}
// A shared routine set: every kind of the set takes its first kind's row.
template <size_t N>
constexpr void share(std::array<KindOpsRecord, N>& rows, uint8_t first, uint8_t last) {
  // Copies the first row as it stands at the time of the call, so the call must come after that
  // row's assignment. It overwrites whatever the later kinds held. The counter is 32 bits wide, so
  // a range ending at 255 still terminates, where an 8-bit counter would wrap to 0. With first
  // equal to last the loop does not run at all.
  for (uint32_t k = first + 1u; k <= last; ++k) rows[k] = rows[first];
}

// Kinds whose routines have not landed keep the static row until their code lands.
constexpr std::array<KindOpsRecord, kStageObjKinds> class5_rows() {
  // Three passes in a fixed order: the default everywhere, the shell row for the kinds the
  // predicate accepts, then rows by kind. Moving the shell loop below the single rows would let it
  // wipe out the row of any kind that appears in both.
  auto rows = rows_of<kStageObjKinds>(kStageObjDefault);
  for (uint32_t k = 0; k < kStageObjKinds; ++k)
    if (class5_shell_kind(uint8_t(k))) rows[k] = kHitShell;
  // These two kinds differ from the default only in their first call; from then on the default
  // dispatcher runs them.
  rows[0x46] = rows[0x48] = KindOpsRecord{kStageObjInertFirst, kStageObjDefaultDispatch, 0};
  // The target course's target, post and marker.
  rows[0xed] = own(kSobj5EdDispatch);
  // The target, post and marker each have a dispatcher of their own, so a change to one leaves the
  // other two alone.
  rows[0xef] = own(kSobj5EfDispatch);
  rows[0xf0] = own(kSobj5F0Dispatch);
  rows[0x27] = own(kSobj5_27Run);
  rows[0x35] = own(kSobj5_35Run);
  rows[0x3a] = own(kSobj5_3aRun);
  rows[0x59] = own(kSobj5_59Run);
  rows[0x5a] = own(kSobj5_5aRun);
  // Also the source for kinds 0x5c and 0x5d, which are copied from here near the end of the
  // function.
  rows[0x5b] = own(kSobj5_5bRun);
  rows[0x5e] = own(kSobj5_5eRun);
  rows[0x62] = own(kSobj5_62Run);
  rows[0x71] = own(kSobj5_71Run);
  rows[0xba] = own(kSobj5_baRun);
  rows[0xc3] = own(kSobj5_c3Run);
  rows[0xcc] = own(kSobj5_ccRun);
  rows[0xb9] = own(kSobj5_b9Run);
  rows[0xdb] = own(kSobj5_dbRun);
  rows[0xde] = own(kSobj5_deRun);
  rows[0xe3] = own(kSobj5_e3Run);
  rows[0xe9] = own(kSobj5_e9Run);
  rows[0x14] = own(kSobj5_14Run);
  rows[0x15] = own(kSobj5_15Run);
  rows[0x5f] = own(kSobj5_5fRun);
  rows[0x60] = own(kSobj5_60Run);
  rows[0x61] = own(kSobj5_61Run);
  rows[0xe7] = own(kSobj5_e7Run);
  rows[0x44] = own(kSobj5_44Run);
  rows[0xa3] = own(kSobj5_a3Run);
  rows[0xe8] = own(kSobj5_e8Run);
  rows[0x56] = own(kSobj5_56Run);
  rows[0x58] = own(kSobj5_58Run);
  rows[0xe6] = own(kSobj5_e6Run);
  // The breakables.
  for (uint32_t k : {0x36, 0x53, 0x54, 0x6a, 0x6c, 0x6d, 0x74}) rows[k] = own(kSobj5ShatterPropRun);
  // Kind 0x17 takes this row through the share call further down.
  rows[0x16] = own(kSobj5_16Run);
  rows[0x18] = own(kSobj5_18Run);
  rows[0x26] = own(kSobj5_26Run);
  rows[0x32] = own(kSobj5_32Run);
  // Two kind numbers run one routine; anything that must differ between them has to be decided
  // inside it from the object.
  rows[0xdc] = rows[0xea] = own(kSobj5_dcRun);
  rows[0xee] = own(kSobj5_eeRun);
  // The props hung on a character.
  rows[0xcd] = own(kSobj5_cdRun);
  rows[0xd7] = own(kSobj5_d7Run);
  rows[0xd8] = own(kSobj5_d8Run);
  rows[0xd9] = own(kSobj5_d9Run);
  // The thrown objects, the falling rocks and the floating props.
  for (uint32_t k : {0x80, 0x9a, 0xe1, 0xe2}) rows[k] = own(kSobj5ThrowableRun);
  rows[0xe4] = own(kSobj5_e4Run);
  rows[0xe5] = own(kSobj5_e5Run);
  // The breakables that topple, split or come apart hit by hit.
  rows[0x68] = own(kSobj5_68Run);
  rows[0x69] = own(kSobj5_69Run);
  // Kinds 0x98 and 0xeb are given this row below, so a change to the toppling pillar's routine
  // affects all three.
  rows[0x6b] = own(kSobj5_6bRun);
  rows[0x1f] = own(kSobj5_1fRun);
  rows[0xda] = own(kSobj5_daRun);
  rows[0x9d] = own(kSobj5_9dRun);
  rows[0x9e] = own(kSobj5_9eRun);
  rows[0xa4] = own(kSobj5_a4Run);
  rows[0xa8] = own(kSobj5_a8Run);
  rows[0xb7] = own(kSobj5_b7Run);
  rows[0xb8] = own(kSobj5_b8Run);
  rows[0xbc] = own(kSobj5_bcRun);
  rows[0xc7] = own(kSobj5_c7Run);
  // The seals and the energy barrier.
  rows[0x3d] = own(kSobj5_3dRun);
  // This row stays in force: the share call for 0x3d ends at 0x3d and does not reach this kind.
  rows[0x3e] = own(kSobj5_3eRun);
  rows[0x45] = own(kSobj5_45Run);
  // The arena's wave levers and gates.
  rows[0x75] = own(kSobj5_75Run);
  rows[0x76] = own(kSobj5_76Run);
  // The closed chest stands as a static prop once set up; the level seals.
  rows[0xb0] = KindOpsRecord{kSobj5_b0Run, kStageObjDefaultDispatch, kKindRoutineNone};
  // Source of the rows for 0xb2 to 0xb6; the range stops short of 0xb7, the board barricade, which
  // keeps the row set earlier.
  rows[0xb1] = own(kSobj5_b1Run);
  // The collapsing barrier, the cut prop and the moving hazard.
  rows[0x7d] = own(kSobj5_7dRun);
  rows[0x7f] = own(kSobj5_7fRun);
  rows[0x84] = own(kSobj5_84Run);
  // The pull-down block.
  rows[0x1a] = own(kSobj5_1aRun);
  // The list-screen point.
  rows[0x28] = own(kSobj5_28Run);
  rows[0x99] = own(kSobj5_99Run);
  rows[0x1e] = own(kSobj5_1eRun);
  rows[0x4c] = own(kSobj5_4cRun);
  rows[0x55] = own(kSobj5_55Run);
  // The event doors, slides and set pieces.
  rows[0x50] = KindOpsRecord{kSobj5_50Run, kSobj5_50Run, kSobj5_50Post};
  rows[0x63] = own(kSobj5_63Run);
  rows[0x64] = own(kSobj5_64Run);
  rows[0x65] = own(kSobj5_65Run);
  rows[0x70] = own(kSobj5_70Run);
  rows[0x72] = own(kSobj5_72Run);
  rows[0x82] = own(kSobj5_82Run);
  // The event and scenery props.
  rows[0x1c] = own(kSobj5_1cRun);
  rows[0x1d] = own(kSobj5_1dRun);
  // With 0x50, one of the two class-5 kinds that carry a post hook. Rewriting either row with
  // own() would compile and silently drop the hook.
  rows[0x25] = KindOpsRecord{kSobj5_25Run, kSobj5_25Run, kSobj5_25Post};
  rows[0x2a] = own(kSobj5_2aRun);
  rows[0x2b] = own(kSobj5_2bRun);
  rows[0x2d] = own(kSobj5_2dRun);
  rows[0x2e] = own(kSobj5_2eRun);
  rows[0x2f] = own(kSobj5_2fRun);
  rows[0x30] = own(kSobj5_30Run);
  rows[0x31] = own(kSobj5_31Run);
  // The flame and light props.
  rows[0x33] = own(kSobj5_33Run);
  rows[0x3b] = own(kSobj5_3bRun);
  rows[0x51] = own(kSobj5_51Run);
  // The event machinery.
  rows[0x47] = own(kSobj5_47Run);
  rows[0x49] = own(kSobj5_49Run);
  rows[0x57] = own(kSobj5_57Run);
  rows[0x4a] = own(kSobj5_4aRun);
  rows[0x4b] = own(kSobj5_4bRun);
  rows[0x4d] = own(kSobj5_4dRun);
  rows[0x4e] = own(kSobj5_4eRun);
  // The event set pieces.
  rows[0x85] = own(kSobj5_85Run);
  rows[0x86] = own(kSobj5_86Run);
  rows[0x87] = own(kSobj5_87Run);
  rows[0x97] = own(kSobj5_97Run);
  rows[0xa0] = own(kSobj5_a0Run);
  rows[0xa1] = own(kSobj5_a1Run);
  rows[0xa5] = own(kSobj5_a5Run);
  rows[0xa6] = own(kSobj5_a6Run);
  rows[0xa7] = own(kSobj5_a7Run);
  rows[0xa9] = own(kSobj5_a9Run);
  rows[0xaa] = own(kSobj5_aaRun);
  // The stage-7 machinery; 0xd2 runs 0xd1's design.
  rows[0x9b] = own(kSobj5_9bRun);
  rows[0xab] = own(kSobj5_abRun);
  rows[0xac] = own(kSobj5_acRun);
  rows[0xad] = own(kSobj5_adRun);
  rows[0xae] = own(kSobj5_aeRun);
  rows[0xce] = own(kSobj5_ceRun);
  rows[0xcf] = own(kSobj5_cfRun);
  rows[0xd0] = own(kSobj5_d0Run);
  rows[0xd1] = own(kSobj5_d1Run);
  rows[0xd3] = own(kSobj5_d3Run);
  rows[0xd4] = own(kSobj5_d4Run);
  rows[0xd5] = own(kSobj5_d5Run);
  // Copies the finished row, so it must stay below the assignment to 0xd1; above it, 0xd2 would
  // receive the row 0xd1 held before.
  rows[0xd2] = rows[0xd1];
  // The figure shown to a waiting player.
  rows[0xf3] = own(kSobj5_f3Run);
  // The shared sets.
  share(rows, 0x16, 0x17);
  // From here to the return rows are copied by value. Each copy needs its source row to be final,
  // which is why the block stands last; replacing a source row after this point would leave its
  // copies on the old one.
  rows[0x34] = rows[0x27];
  // First and last are the same kind, so this copies nothing. Raising the last kind to 0x3e would
  // replace that kind's own routine.
  share(rows, 0x3d, 0x3d);
  // Nine kinds, 0x88 to 0x90 inclusive, take 0x3d's row. They are written as a loop because share
  // only fills kinds that directly follow their source, and these lie far from it.
  for (uint32_t k = 0x88; k <= 0x90; ++k) rows[k] = rows[0x3d];
  // Fills 0x5c and 0x5d. Kind 0x5e lies just past the range and keeps its own routine, which the
  // next line hands on to 0x66.
  share(rows, 0x5b, 0x5d);
  rows[0x66] = rows[0x5e];
  rows[0x98] = rows[0xeb] = rows[0x6b];
  // Levers and gates alternate in number: 0x75, 0x77 and 0x79 take one routine, 0x76, 0x78 and
  // 0x7a the other. A single range over these kinds would give the gates the lever's routine.
  rows[0x77] = rows[0x79] = rows[0x75];
  rows[0x78] = rows[0x7a] = rows[0x76];
  share(rows, 0xb1, 0xb6);
  // The second damage-graph barricade uses the first one's routine, so sobj5_da_run has to serve
  // both kinds.
  rows[0xf2] = rows[0xda];
  return rows;
}

// Built the same way as class 5: defaults, shell kinds, single rows, then copies. Kind numbers are
// separate for each class, so 0x50 here has nothing to do with class-5 kind 0x50.
constexpr std::array<KindOpsRecord, kStageObjKinds> class6_rows() {
  auto rows = rows_of<kStageObjKinds>(kStageObjDefault);
  // Runs before the single rows for the same reason as in class 5: a later assignment must be able
  // to override it.
  for (uint32_t k = 0; k < kStageObjKinds; ++k)
    if (class6_shell_kind(uint8_t(k))) rows[k] = kHitShell;
  // The hall's carried props of the stage-1 scripts.
  constexpr KindOpsRecord kHallProp{kSobj6HallPropSetup, kSobj6HallPropFollow, kKindRoutineNone};
  // Unlike the rows from own(), this one splits set-up and follow into two callbacks, so neither
  // routine has to test which call it is in. The two kinds differ only inside the setup, which
  // chooses the parent's joint by kind.
  rows[0x2e] = kHallProp;
  rows[0x3f] = kHallProp;
  rows[0x1b] = own(kSobj6_1bRun);
  rows[0x56] = own(kSobj6_56Run);
  rows[0x5c] = own(kSobj6_5cRun);
  // The most widely shared row of the class: 0x6b to 0x87 and 0xb9 copy it below, so 31 kinds in
  // all run sobj6_6a_run.
  rows[0x6a] = own(kSobj6_6aRun);
  // Flag-driven scenery.
  rows[0x00] = own(kSobj6_00Run);
  rows[0x04] = own(kSobj6_04Run);
  rows[0x05] = own(kSobj6_05Run);
  rows[0x0c] = own(kSobj6_0cRun);
  rows[0x0d] = own(kSobj6_0dRun);
  rows[0x14] = own(kSobj6_14Run);
  rows[0x1f] = own(kSobj6_1fRun);
  rows[0x20] = own(kSobj6_20Run);
  rows[0x27] = own(kSobj6_27Run);
  rows[0x2a] = own(kSobj6_2aRun);
  rows[0x31] = own(kSobj6_31Run);
  rows[0x32] = own(kSobj6_32Run);
  rows[0x5b] = own(kSobj6_5bRun);
  rows[0x48] = own(kSobj6_48Run);
  rows[0x44] = own(kSobj6_44Run);
  rows[0x45] = own(kSobj6_45Run);
  rows[0x46] = own(kSobj6_46Run);
  // Kinds 0x4b and 0x4c copy this row; 0x4d, set on the next line, lies outside the range.
  rows[0x4a] = own(kSobj6_4aRun);
  rows[0x4d] = own(kSobj6_4dRun);
  rows[0x53] = own(kSobj6_53Run);
  rows[0x95] = own(kSobj6_95Run);
  rows[0x43] = own(kSobj6_43Run);
  rows[0x47] = own(kSobj6_47Run);
  rows[0x5a] = own(kSobj6_5aRun);
  // The hook goes in the third word. The same pattern returns for 0x15, 0x10, 0x9d and 0xaf, the
  // other class-6 kinds with a post step.
  rows[0x54] = KindOpsRecord{kSobj6_54Run, kSobj6_54Run, kSobj6_54Post};
  // The room figures' props.
  rows[0x12] = own(kSobj6_12Run);
  rows[0x33] = own(kSobj6_33Run);
  rows[0x50] = own(kSobj6_50Run);
  // The worn and held props of the scenes.
  rows[0x07] = own(kSobj6_07Run);
  rows[0x09] = own(kSobj6_09Run);
  rows[0x0a] = own(kSobj6_0aRun);
  rows[0x0f] = own(kSobj6_0fRun);
  rows[0x15] = KindOpsRecord{kSobj6_15Run, kSobj6_15Run, kSobj6_15Post};
  rows[0x21] = own(kSobj6_21Run);
  // Kind 0x55 copies this row at the end of the function.
  rows[0x22] = own(kSobj6_22Run);
  rows[0x28] = own(kSobj6_28Run);
  rows[0x29] = own(kSobj6_29Run);
  rows[0x59] = own(kSobj6_59Run);
  // Both steps are needed for the figure ornaments: the run routine sets them up and ends them
  // with their owner, while the post routine copies the owner's model flags.
  rows[0x10] = KindOpsRecord{kSobj6_10Run, kSobj6_10Run, kSobj6_10Post};
  // The character-bound props.
  for (uint8_t k : {0x5d, 0x61, 0x62, 0x89, 0x64, 0x65, 0x66, 0x67, 0x8a, 0x8b, 0x8c, 0x8d, 0x8e,
                    0x8f, 0x90, 0x96})
    rows[k] = own(kSobj6HeldRun);
  // Has its own routine although 0x89 and its neighbours share the held-prop one. It is also the
  // first kind past the 0x6a range, so widening that range by one would overwrite it.
  rows[0x88] = own(kSobj6_88Run);
  rows[0x97] = own(kSobj6_97Run);
  rows[0xa3] = own(kSobj6_a3Run);
  rows[0x60] = own(kSobj6_60Run);
  rows[0xa6] = own(kSobj6_a6Run);
  rows[0xb0] = own(kSobj6_b0Run);
  rows[0x5e] = own(kSobj6_5eRun);
  rows[0xb2] = own(kSobj6_b2Run);
  rows[0xb5] = own(kSobj6_b5Run);
  // The scene props and the later areas' stage mechanisms.
  rows[0x5f] = own(kSobj6_5fRun);
  rows[0x63] = own(kSobj6_63Run);
  rows[0x93] = own(kSobj6_93Run);
  rows[0x94] = own(kSobj6_94Run);
  rows[0x9c] = own(kSobj6_9cRun);
  rows[0x9d] = KindOpsRecord{kSobj6_9dRun, kSobj6_9dRun, kSobj6_9dPost};
  rows[0xb3] = own(kSobj6_b3Run);
  rows[0xb4] = own(kSobj6_b4Run);
  rows[0xb6] = own(kSobj6_b6Run);
  rows[0xa1] = own(kSobj6_a1Run);
  rows[0xa2] = own(kSobj6_a2Run);
  rows[0xac] = own(kSobj6_acRun);
  // The final stage's gates, collapses, machine and scene devices.
  rows[0x98] = own(kSobj6_98Run);
  rows[0x99] = own(kSobj6_99Run);
  rows[0x9a] = own(kSobj6_9aRun);
  rows[0x9b] = own(kSobj6_9bRun);
  rows[0xa5] = own(kSobj6_a5Run);
  rows[0xae] = own(kSobj6_aeRun);
  rows[0x9e] = own(kSobj6_9eRun);
  rows[0x9f] = own(kSobj6_9fRun);
  rows[0xa0] = own(kSobj6_a0Run);
  rows[0xad] = own(kSobj6_adRun);
  // The post routine takes the debris through its cut-scene by the event controller's frame, so
  // the row needs all three words.
  rows[0xaf] = KindOpsRecord{kSobj6_afRun, kSobj6_afRun, kSobj6_afPost};
  // The shared sets; 0x57 and 0x58 run class-5 kind 0xd7's, which class5_rows gives.
  rows[0x55] = rows[0x22];
  // Reaches 0x4b and 0x4c only; ending it at 0x4d would replace that kind's own routine.
  share(rows, 0x4a, 0x4c);
  // Fills 29 kinds, 0x6b to 0x87, and overwrites any shell row set for them by the loop at the
  // top.
  share(rows, 0x6a, 0x87);
  // Outside the range above, so it is copied singly.
  rows[0xb9] = rows[0x6a];
  // Takes the row from a freshly built class-5 table, so it follows any change made there. Naming
  // kSobj5_d7Run here instead would give the same row today but would have to be kept in step by
  // hand. Class 5 must never borrow from class 6 in turn, or the two builders would call each
  // other without end.
  rows[0x57] = rows[0x58] = class5_rows()[0xd7];
  return rows;
}

// Class 7: the puzzle sets of class-6 kinds 0x1b, 0x56 and 0x5c, one static prop, and no
// routines at all for kinds 4-255 (never created).
constexpr std::array<KindOpsRecord, kStageObjKinds> class7_rows() {
  // The empty braces set every index to 0, which is kKindRoutineNone. Kinds without an assignment
  // below therefore have no callbacks, rather than the default dispatcher that the other two stage
  // classes fall back on.
  std::array<KindOpsRecord, kStageObjKinds> rows{};
  // Built once into a local because three rows are read from it, all of them after class 6 has
  // applied its copies.
  const auto six = class6_rows();
  rows[0] = six[0x1b];
  rows[1] = six[0x56];
  rows[2] = six[0x5c];
  // Needs the default named outright, since the filler in this table is the empty row.
  rows[3] = kStageObjDefault;
  return rows;
}
}  // namespace

// The bound check comes before the read, so a bad index yields null instead of reading past the
// array. Index 0 passes the check and yields the null stored there, so callers have one result to
// test for both cases.
KindRoutine kind_routine_fn(uint32_t index) {
  return index < kKindRoutineCount ? kRoutines[index] : nullptr;
}

// For index 0 or one past the table, the null from kind_routine_fn is passed on to
// obj_code_register. As an example, class-6 kind 0x6c holds the row copied from 0x6a, whose index
// is 42; entry 42 is sobj6_6a_run, and that is the function registered.
uint32_t kind_routine_code(uint32_t index) { return obj_code_register(kind_routine_fn(index)); }

// The kinds' owners replace their rows here as their code lands.
constexpr std::array<KindOpsRecord, kNpcKinds> npc_rows() {
  // Kinds not assigned below, such as 0x00, 0x05, 0x09 and 0x1b to 0x24, keep the filler row.
  auto rows = rows_of<kNpcKinds>(kNpcDefault);
  // The last of the 38 kinds, 37 in decimal. It runs the default init and main pair instead of the
  // filler's set-up and empty step.
  rows[0x25] = KindOpsRecord{kNpcKindDefaultInit, kNpcKindDefaultMain, kKindRoutineNone};
  // The scripted figures.
  rows[0x02] = KindOpsRecord{kNpc02Init, kNpc02Main, kKindRoutineNone};
  rows[0x03] = KindOpsRecord{kNpc03Init, kNpc03Main, kKindRoutineNone};
  // Kinds 0x04 and 0x1a are the room characters here with a post routine; the other rows leave
  // that word at none.
  rows[0x04] = KindOpsRecord{kNpc04Init, kNpc04Main, kNpc04Post};
  rows[0x06] = KindOpsRecord{kNpc06Init, kNpc06Main, kKindRoutineNone};
  rows[0x07] = KindOpsRecord{kNpc07Init, kNpc07Main, kKindRoutineNone};
  rows[0x0a] = KindOpsRecord{kNpc0aInit, kNpc0aMain, kKindRoutineNone};
  rows[0x0c] = KindOpsRecord{kNpc0cInit, kNpc0cMain, kKindRoutineNone};
  rows[0x0b] = KindOpsRecord{kNpc0bInit, kNpc0bMain, kKindRoutineNone};
  rows[0x01] = KindOpsRecord{kNpc01Init, kNpc01Main, kKindRoutineNone};
  rows[0x08] = KindOpsRecord{kNpc08Init, kNpc08Main, kKindRoutineNone};
  rows[0x0d] = KindOpsRecord{kNpc0dInit, kNpc0dMain, kKindRoutineNone};
  rows[0x0e] = KindOpsRecord{kNpc0eInit, kNpc0eMain, kKindRoutineNone};
  rows[0x0f] = KindOpsRecord{kNpc0fInit, kNpc0fMain, kKindRoutineNone};
  rows[0x10] = KindOpsRecord{kNpc10Init, kNpc10Main, kKindRoutineNone};
  rows[0x11] = KindOpsRecord{kNpc11Init, kNpc11Main, kKindRoutineNone};
  rows[0x12] = KindOpsRecord{kNpc12Init, kNpc12Main, kKindRoutineNone};
  rows[0x14] = KindOpsRecord{kNpc14Init, kNpc14Main, kKindRoutineNone};
  rows[0x17] = KindOpsRecord{kNpc17Init, kNpc17Main, kKindRoutineNone};
  rows[0x1a] = KindOpsRecord{kNpc1aInit, kNpc1aMain, kNpc1aPost};
  return rows;
}
// The initialiser is a constant expression, so the table is complete before any start-up code runs
// and other files' static initialisers may read it.
const std::array<KindOpsRecord, kNpcKinds> NpcKindTable = npc_rows();
// The order of the three builders is the lookup rule: class 5 is at index 0, class 6 at 1 and
// class 7 at 2. Class-6 kind 0x2e is thus StageObjKindTable[1][0x2e], which holds 15, 16 and 0:
// the hall prop's setup, its follow step and no post hook. Callers must subtract 5 from the class
// and stay within 5 to 7, as indexing the array checks nothing.
const std::array<std::array<KindOpsRecord, kStageObjKinds>, 3> StageObjKindTable = {
    class5_rows(), class6_rows(), class7_rows()};
