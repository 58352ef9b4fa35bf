#pragma once
// The kind tables of the object classes that run kind code through three callbacks (companions,
// enemies, room characters, stage objects), and the one table of kind routines their rows name.
// A row's words are indices into that table, never code addresses, so rows can be copied into
// a game object's 32-bit callback fields.
#include <array>
#include <cstdint>

struct GameObject;

using KindRoutine = void (*)(GameObject* object);

// Indices of the kind routines; 0 names none. New routines are appended before the count.
enum KindRoutineIndex : uint32_t {
  kKindRoutineNone = 0,
  kSobj5_14Run,
  kSobj5_15Run,
  kSobj5_5fRun,
  kSobj5_60Run,
  kSobj5_61Run,
  kSobj5_e7Run,
  kSobj6_1bRun,
  kSobj6_56Run,
  kSobj6_5cRun,
  kNpcKindSetup,
  kNpcKindEmpty,
  kNpcKindDefaultInit,
  kNpcKindDefaultMain,
  kStageObjDefaultDispatch,
  kSobj6HallPropSetup,
  kSobj6HallPropFollow,
  kSobj5EdDispatch,
  kSobj5EfDispatch,
  kSobj5F0Dispatch,
  kSobj5EdHit,
  kSobj5EfHit,
  kSobjHitShellRun,
  kStageObjInertFirst,
  kSobj5_27Run,
  kSobj5_35Run,
  kSobj5_3aRun,
  kSobj5_62Run,
  kSobj5_71Run,
  kSobj5_59Run,
  kSobj5_5aRun,
  kSobj5_5bRun,
  kSobj5_5eRun,
  kSobj5_baRun,
  kSobj5_c3Run,
  kSobj5_ccRun,
  kSobj5_b9Run,
  kSobj5_dbRun,
  kSobj5_deRun,
  kSobj5_e3Run,
  kSobj5_e9Run,
  kSobj5_44Run,
  kSobj6_6aRun,
  kSobj5_a3Run,
  kSobj5_e8Run,
  kSobj5ShatterPropRun,
  kSobj5_16Run,
  kSobj5_18Run,
  kSobj5_26Run,
  kSobj5_32Run,
  kSobj5_dcRun,
  kSobj5_eeRun,
  kSobj6_00Run,
  kSobj6_04Run,
  kSobj6_05Run,
  kSobj6_0cRun,
  kSobj6_0dRun,
  kSobj6_14Run,
  kSobj6_1fRun,
  kSobj6_20Run,
  kSobj6_27Run,
  kSobj6_43Run,
  kSobj6_47Run,
  kSobj6_54Run,
  kSobj6_5aRun,
  kSobj6_54Post,
  kSobj6_2aRun,
  kSobj6_31Run,
  kSobj6_32Run,
  kSobj6_5bRun,
  kSobj6_48Run,
  kSobj6_44Run,
  kSobj6_45Run,
  kSobj6_46Run,
  kSobj6_4aRun,
  kSobj6_4dRun,
  kSobj6_53Run,
  kSobj6_95Run,
  kSobj6_12Run,
  kSobj6_33Run,
  kSobj6_50Run,
  kSobj5_cdRun,
  kSobj5_d7Run,
  kNpc02Init,
  kNpc02Main,
  kNpc03Init,
  kNpc03Main,
  kNpc04Init,
  kNpc04Main,
  kNpc04Post,
  kNpc06Init,
  kNpc06Main,
  kNpc07Init,
  kNpc07Main,
  kNpc0aInit,
  kNpc0aMain,
  kNpc0cInit,
  kNpc0cMain,
  kSobj6_07Run,
  kSobj6_09Run,
  kSobj6_0aRun,
  kSobj6_0fRun,
  kSobj6_15Run,
  kSobj6_15Post,
  kSobj6_21Run,
  kSobj6_22Run,
  kSobj6_28Run,
  kSobj6_29Run,
  kSobj6_59Run,
  kSobj6HeldRun,
  kSobj6_88Run,
  kSobj6_97Run,
  kSobj6_a3Run,
  kSobj6_60Run,
  kSobj6_a6Run,
  kSobj6_b0Run,
  kSobj6_5eRun,
  kSobj6_b2Run,
  kSobj6_b5Run,
  kSobj5_d8Run,
  kSobj5_d9Run,
  kSobj5_50Run,
  kSobj5_50Post,
  kSobj5_63Run,
  kSobj5_64Run,
  kSobj5_65Run,
  kSobj5_70Run,
  kSobj5_72Run,
  kSobj5_82Run,
  kSobj5_1cRun,
  kSobj5_1dRun,
  kSobj5_25Run,
  kSobj5_25Post,
  kSobj5_2aRun,
  kSobj5_2bRun,
  kSobj5_2dRun,
  kSobj5_2eRun,
  kSobj5_2fRun,
  kSobj5_30Run,
  kSobj5_31Run,
  kSobj5_3bRun,
  kSobj5_51Run,
  kSobj5_33Run,
  kSobj5_49Run,
  kSobj5_57Run,
  kSobj5_4aRun,
  kSobj5_4bRun,
  kSobj5_4dRun,
  kSobj5_4eRun,
  kSobj5_47Run,
  kKindRoutineCount
};

// The routine an index names; null for 0 and for an index past the table.
KindRoutine kind_routine_fn(uint32_t index);
// The object-code index of the routine a kind index names, for a game object's callback fields;
// 0 for none.
uint32_t kind_routine_code(uint32_t index);

// Classes 1 and 2: init, main, extra; classes 3, 5, 6, 7: first call, per frame, post hook.
struct KindOpsRecord {
  uint32_t first;
  uint32_t per_frame;
  uint32_t post;
};
static_assert(sizeof(KindOpsRecord) == 12);

inline constexpr uint32_t kNpcKinds = 38;
inline constexpr uint32_t kStageObjKinds = 256;
// Room-character kinds 0-37; kinds without code of their own run {npc_kind_setup, nothing}.
extern const std::array<KindOpsRecord, kNpcKinds> NpcKindTable;
// The stage-object tables of classes 5, 6 and 7 (index class - 5); kinds without code of their
// own run the default dispatcher in both callbacks.
extern const std::array<std::array<KindOpsRecord, kStageObjKinds>, 3> StageObjKindTable;
