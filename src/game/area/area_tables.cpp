/*
 * Ties area codes to the functions their scripts need and hands the result to the services that
 * run them. Short lists pair an area code with a function number, and constexpr helpers spread
 * those pairs into two flat tables indexed by stage and area, where zero means no function. The
 * numbers are positions in one function table, and event controllers, frame hooks and trigger
 * conditions are likewise found by position, so the order of those lists is part of their meaning.
 * A single install routine joins the flow's trigger conditions with the areas' own in a static
 * array and then passes everything on. Nothing here runs a script itself.
 */
#include "game/area/area_scripts.h"
#include "game/area/ascr_stage0.h"
#include "game/area/ascr_stage0_rooms.h"
#include "game/area/ascr_110.h"
#include "game/area/ascr_111.h"
#include "game/area/ascr_stage1.h"
#include "game/area/ascr_stage2.h"
#include "game/area/ascr_stage2b.h"
#include "game/area/ascr_208.h"
#include "game/area/ascr_stage3a.h"
#include "game/area/ascr_400.h"
#include "game/area/ascr_stage3b.h"
#include "game/area/ascr_stage4.h"
#include "game/area/ascr_stage4b.h"
#include "game/area/ascr_stage5.h"
#include "game/area/ascr_stage6.h"
#include "game/area/ascr_stage7.h"
#include "game/area/ascr_stage7b.h"
#include "game/area/ascr_stage8.h"
#include "game/area/ascr_stage9.h"
#include "game/area/ascr_stagec.h"
#include "game/area/ascr_staged.h"
#include "game/area/ascr_stage_a.h"
#include "game/area/ascr_stage_b.h"
#include "game/area/ascr_stage9b.h"
#include "game/area/ascr_stageE.h"
#include "game/event/event_controllers.h"
#include "game/event/trigger_handlers.h"
#include "game/stage/scene.h"
#include "game/stageobj/stageobj_area_link.h"
#include "game/trigger/triggers.h"

namespace {

// One row of a sparse list, naming an area and the function it uses. The same type serves both
// main scripts and trigger setups, so a row does not say which kind it is; only the list it stands
// in decides that. by_area turns rows into table slots, so a row is needed only for an area that
// has something to bind.
struct AreaBinding {
  // Area code with the stage in the high byte and the area's number within the stage in the low
  // byte. For example 0x30a is stage 3, area 0x0a (10), and 0xc0e is stage 0xc, area 0x0e (14).
  // Both halves are taken apart again in by_area, so a code must be written in this packed form
  // and not as a table position.
  uint16_t area;
  // A position in AreaFunctionTable, not a pointer. Number 0 is the null entry there, so a row
  // holding 0 would look the same as an area with no row at all. Two rows may carry the same
  // number, which is how two areas share one script.
  uint32_t function;
};

// Main script of each area outside stage B. The order of the rows is free, because by_area places
// each one by its code: 0x413 stands before 0x406, and the rows for 0x704 onward follow those of
// stage 8. A code must appear only once, since a second row would silently replace the first.
// Stage B has no rows here because with_stage_b fills it by ranges afterwards, and a row added for
// a code inside one of those ranges would be overwritten.
constexpr AreaBinding kScripts[] = {
    {0x000, kAscr000Main}, {0x001, kAscr001Main}, {0x005, kAscr005Main}, {0x00d, kAscr00dMain},
    {0x00e, kAscr00eMain}, {0x014, kAscr014Main}, {0x081, kAscr081Main},
    {0x050, kAscr050Main}, {0x051, kAscr051Main}, {0x052, kAscr052Main}, {0x053, kAscr053Main},
    {0x054, kAscr054Main}, {0x055, kAscr055Main}, {0x059, kAscr059Main}, {0x05a, kAscr05aMain},
    {0x05b, kAscr05bMain}, {0x070, kAscr070Main}, {0x071, kAscr071Main}, {0x072, kAscr072Main},
    {0x073, kAscr073Main}, {0x075, kAscr075Main}, {0x076, kAscr076Main},
    {0x100, kAscr100Main}, {0x101, kAscr101Main}, {0x102, kAscr102Main}, {0x103, kAscr103Main},
    {0x108, kAscr108Main}, {0x109, kAscr109Main}, {0x10f, kAscr10fMain}, {0x112, kAscr112Main},
    // Areas 0x110 and 0x111.
    {0x110, kAscr110Main}, {0x111, kAscr111Main},
    // Stage 2.
    {0x200, kAscr200Main}, {0x201, kAscr201Main}, {0x202, kAscr202Main}, {0x203, kAscr203Main},
    {0x204, kAscr204Main},
    {0x205, kAscr205Main}, {0x207, kAscr207Main}, {0x208, kAscr208Main}, {0x209, kAscr209Main}, {0x280, kAscr280Main},
    // Stage 3 rooms 0x300-0x302.
    {0x300, kAscr300Main}, {0x301, kAscr301Main}, {0x302, kAscr302Main},
    // Stage 3 areas 0x303-0x30A.
    {0x303, kAscr303Main}, {0x304, kAscr304Main}, {0x305, kAscr305Main}, {0x306, kAscr306Main},
    {0x307, kAscr307Main}, {0x308, kAscr308Main}, {0x309, kAscr309Main}, {0x30a, kAscr30aMain},
    // Stage 4 areas 0x400-0x403.
    {0x400, kAscr400Main}, {0x401, kAscr401Main}, {0x402, kAscr402Main}, {0x403, kAscr403Main},
    // Stage 4 areas 0x404-0x413.
    {0x404, kAscr404Main}, {0x405, kAscr405Main}, {0x410, kAscr410Main}, {0x411, kAscr411Main},
    {0x413, kAscr413Main}, {0x406, kAscr406Main}, {0x407, kAscr407Main}, {0x408, kAscr408Main},
    // Stage 5.
    {0x500, kAscr500Main}, {0x501, kAscr501Main}, {0x502, kAscr502Main}, {0x503, kAscr503Main},
    {0x504, kAscr504Main}, {0x508, kAscr508Main}, {0x512, kAscr512Main}, {0x513, kAscr513Main},
    {0x514, kAscr514Main}, {0x515, kAscr515Main}, {0x516, kAscr516Main},
    // Stage 5 areas 0x505-0x511.
    {0x505, kAscr505Main}, {0x506, kAscr506Main}, {0x507, kAscr507Main}, {0x509, kAscr509Main},
    {0x50a, kAscr50aMain}, {0x50b, kAscr50bMain}, {0x50c, kAscr50cMain}, {0x510, kAscr510Main},
    {0x511, kAscr511Main},
    // Stage 6.
    {0x600, kAscr600Main}, {0x601, kAscr601Main}, {0x602, kAscr602Main}, {0x603, kAscr603Main},
    {0x604, kAscr604Main},
    // Stage 7 areas 0x700-0x703.
    {0x700, kAscr700Main}, {0x701, kAscr701Main}, {0x702, kAscr702Main}, {0x703, kAscr703Main},
    // Stage 8.
    {0x800, kAscr800Main}, {0x801, kAscr801Main}, {0x802, kAscr802Main}, {0x803, kAscr803Main},
    {0x804, kAscr804Main},
    {0x805, kAscr805Main},
    {0x806, kAscr806Main}, {0x807, kAscr807Main},
    {0x808, kAscr808Main},
    {0x809, kAscr809Main},
    {0x80b, kAscr80bMain},
    {0x80c, kAscr80cMain},
    // Stage 7 areas 0x704-0x70D.
    {0x704, kAscr704Main},
    {0x705, kAscr705Main},
    {0x706, kAscr706Main},
    {0x707, kAscr707Main},
    {0x708, kAscr708Main}, {0x709, kAscr709Main}, {0x70a, kAscr70aMain},
    {0x70b, kAscr70bMain},
    {0x70c, kAscr70cMain},
    {0x70d, kAscr70dMain},
    // Stage 7 areas 0x710-0x71D.
    {0x710, kAscr710Main},
    {0x711, kAscr711Main},
    {0x712, kAscr712Main}, {0x713, kAscr713Main},
    {0x714, kAscr714Main}, {0x715, kAscr715Main}, {0x716, kAscr716Main},
    {0x717, kAscr717Main}, {0x718, kAscr718Main}, {0x719, kAscr719Main},
    {0x71b, kAscr71bMain}, {0x71c, kAscr71cMain}, {0x71d, kAscr71dMain},
    // Area 0x71A is passage 0x70A unchanged.
    {0x71a, kAscr70aMain},
    // Stage 9 areas 0x903-0x910.
    {0x903, kAscr903Main}, {0x904, kAscr904Main}, {0x906, kAscr906Main}, {0x907, kAscr907Main},
    {0x908, kAscr908Main}, {0x909, kAscr909Main}, {0x90a, kAscr90aMain}, {0x90b, kAscr90bMain},
    {0x90c, kAscr90cMain}, {0x90d, kAscr90dMain}, {0x910, kAscr910Main},
    // Stage C.
    {0xc00, kAscrC00Main}, {0xc01, kAscrC01Main}, {0xc02, kAscrC02Main}, {0xc03, kAscrC03Main},
    {0xc04, kAscrC04Main}, {0xc0c, kAscrC0cMain}, {0xc0d, kAscrC0dMain}, {0xc0e, kAscrC0eMain},
    // Stage D areas 0xD00 and 0xD01.
    {0xd00, kAscrD00Main}, {0xd01, kAscrD01Main},
    // Stage A.
    {0xa00, kAscrA00Main}, {0xa01, kAscrA01Main}, {0xa02, kAscrA02Main},
    {0xa03, kAscrA03Main}, {0xa04, kAscrA04Main}, {0xa05, kAscrA05Main},
    {0xa06, kAscrA06Main}, {0xa07, kAscrA07Main},
    // Stage 9 areas 0x911-0x928.
    {0x911, kAscr911Main}, {0x912, kAscr912Main}, {0x913, kAscr913Main}, {0x914, kAscr914Main},
    {0x915, kAscr915Main}, {0x916, kAscr916Main}, {0x917, kAscr917Main}, {0x918, kAscr918Main},
    {0x91a, kAscr91aMain}, {0x923, kAscr923Main}, {0x925, kAscr925Main}, {0x927, kAscr927Main},
    {0x928, kAscr928Main}, {0x919, kAscr919Main},
    // Stage E.
    {0xe00, kAscrE00Main}, {0xe01, kAscrE01Main}, {0xe02, kAscrE02Main},
    // Stage D areas 0xD02-0xD05.
    {0xd02, kAscrD02Main}, {0xd03, kAscrD03Main}, {0xd04, kAscrD04Main},
    {0xd05, kAscrD05Main},
    // Stage D areas 0xD07-0xD0A.
    {0xd07, kAscrD07Main}, {0xd08, kAscrD08Main}, {0xd09, kAscrD09Main},
    {0xd0a, kAscrD0aMain},
    // Stage D area 0xD0B.
    {0xd0b, kAscrD0bMain},
};
// Trigger setups, for just those areas that have one. Each area listed here also has a main script
// in kScripts, but not the other way round: 0x005, 0x70a, 0x71a and the areas of stage E have a
// main script and no setup. Their slots stay 0 after by_area. From stage 4 on the matching
// functions in AreaFunctionTable are called event_setup instead of triggers, while the constants
// here keep the ending Triggers, so search for both names when following a setup.
constexpr AreaBinding kTriggerSetups[] = {
    {0x001, kAscr001Triggers},
    {0x050, kAscr050Triggers},
    {0x054, kAscr054Triggers},
    {0x076, kAscr076Triggers},
    {0x101, kAscr101Triggers}, {0x102, kAscr102Triggers}, {0x103, kAscr103Triggers},
    {0x10f, kAscr10fTriggers},
    // Areas 0x110 and 0x111.
    {0x110, kAscr110Triggers}, {0x111, kAscr111Triggers},
    // Stage 2.
    {0x200, kAscr200Triggers}, {0x201, kAscr201Triggers}, {0x202, kAscr202Triggers},
    {0x203, kAscr203Triggers}, {0x204, kAscr204Triggers},
    {0x205, kAscr205Triggers}, {0x208, kAscr208Triggers}, {0x209, kAscr209Triggers},
    // Stage 3 rooms 0x300-0x302.
    {0x300, kAscr300Triggers}, {0x301, kAscr301Triggers}, {0x302, kAscr302Triggers},
    // Stage 3 areas 0x303-0x30A.
    {0x303, kAscr303Triggers}, {0x304, kAscr304Triggers}, {0x307, kAscr307Triggers},
    {0x309, kAscr309Triggers},
    // Stage 4 areas 0x400-0x403.
    {0x400, kAscr400Triggers}, {0x401, kAscr401Triggers}, {0x402, kAscr402Triggers},
    {0x403, kAscr403Triggers},
    // Stage 4 areas 0x404-0x413.
    {0x405, kAscr405Triggers}, {0x406, kAscr406Triggers}, {0x407, kAscr407Triggers}, {0x408, kAscr408Triggers},
    // Stage 5.
    {0x500, kAscr500Triggers}, {0x502, kAscr502Triggers}, {0x503, kAscr503Triggers},
    {0x504, kAscr504Triggers},
    // Stage 5 areas 0x505-0x511.
    {0x505, kAscr505Triggers}, {0x507, kAscr507Triggers}, {0x50a, kAscr50aTriggers},
    {0x510, kAscr510Triggers},
    // Stage 6.
    {0x601, kAscr601Triggers}, {0x603, kAscr603Triggers}, {0x604, kAscr604Triggers},
    // Stage 7 areas 0x700-0x703.
    {0x700, kAscr700Triggers}, {0x701, kAscr701Triggers}, {0x702, kAscr702Triggers},
    {0x703, kAscr703Triggers},
    // Stage 8.
    {0x800, kAscr800Triggers}, {0x801, kAscr801Triggers}, {0x804, kAscr804Triggers},
    {0x805, kAscr805Triggers},
    {0x808, kAscr808Triggers},
    {0x80b, kAscr80bTriggers},
    {0x80c, kAscr80cTriggers},
    // Stage 7 areas 0x704-0x70D.
    {0x704, kAscr704Triggers},
    {0x706, kAscr706Triggers},
    {0x707, kAscr707Triggers},
    {0x708, kAscr708Triggers},
    {0x70b, kAscr70bTriggers},
    {0x70c, kAscr70cTriggers},
    {0x70d, kAscr70dTriggers},
    // Stage 7 areas 0x710-0x71D.
    {0x710, kAscr710Triggers},
    {0x711, kAscr711Triggers},
    {0x713, kAscr713Triggers},
    {0x714, kAscr714Triggers}, {0x715, kAscr715Triggers}, {0x716, kAscr716Triggers},
    {0x717, kAscr717Triggers}, {0x718, kAscr718Triggers},
    {0x71b, kAscr71bTriggers},
    // Stage 9 areas 0x903-0x910.
    {0x904, kAscr904Triggers}, {0x906, kAscr906Triggers}, {0x907, kAscr907Triggers},
    {0x908, kAscr908Triggers}, {0x90b, kAscr90bTriggers}, {0x90c, kAscr90cTriggers},
    {0x90d, kAscr90dTriggers}, {0x910, kAscr910Triggers},
    // Stage C.
    {0xc00, kAscrC00Triggers}, {0xc01, kAscrC01Triggers}, {0xc02, kAscrC02Triggers},
    {0xc03, kAscrC03Triggers},
    // Stage D area 0xD01.
    {0xd01, kAscrD01Triggers},
    // Stage A.
    {0xa00, kAscrA00Triggers}, {0xa01, kAscrA01Triggers},
    {0xa03, kAscrA03Triggers}, {0xa04, kAscrA04Triggers}, {0xa05, kAscrA05Triggers},
    {0xa06, kAscrA06Triggers}, {0xa07, kAscrA07Triggers},
    // Stage 9 areas 0x911-0x928.
    {0x911, kAscr911Triggers}, {0x912, kAscr912Triggers}, {0x915, kAscr915Triggers},
    {0x916, kAscr916Triggers}, {0x91a, kAscr91aTriggers}, {0x928, kAscr928Triggers},
    {0x919, kAscr919Triggers},
    // Stage D areas 0xD02-0xD05.
    {0xd02, kAscrD02Triggers}, {0xd03, kAscrD03Triggers}, {0xd05, kAscrD05Triggers},
    // Stage D areas 0xD07-0xD0A.
    {0xd09, kAscrD09Triggers}, {0xd0a, kAscrD0aTriggers},
    // Stage D area 0xD0B.
    {0xd0b, kAscrD0bTriggers},
};

// Spreads a list of rows into a full table that can be indexed directly by area. The array is
// taken by reference so that its length N is deduced; a plain pointer would lose the length and
// the range loop could not walk it. One template therefore serves kScripts and kTriggerSetups in
// spite of their different lengths. Being constexpr, it can run while the program is built, so no
// lookup through the lists is needed when an area starts.
template <size_t N>
constexpr AreaTable by_area(const AreaBinding (&bindings)[N]) {
  // The empty braces zero the whole table first, and the loop writes only the slots that have a
  // row. That zero is what marks an area without a function, since entry 0 of AreaFunctionTable is
  // null. Without it the unlisted slots would hold no defined value, and the function could not be
  // evaluated at build time before C++20.
  AreaTable table{};
  // The high byte selects a row of kAreasPerStage slots and the low byte a slot in that row, so
  // 0x30a goes to 3 * kAreasPerStage + 10 and 0x71a to 7 * kAreasPerStage + 26. The low byte must
  // stay below kAreasPerStage, or the entry would land in the next stage's row. The largest low
  // byte bound in these tables is 0xbd, from the last range of stage B. Any code that reads the
  // table has to use this same formula.
  for (const AreaBinding& b : bindings) table[(b.area >> 8) * kAreasPerStage + (b.area & 0xff)] = b.function;
  // The table goes back by value, so the caller owns a complete copy with no tie to the list it
  // came from. That lets the result feed with_stage_b directly or initialise a global.
  return table;
}

// The controllers and frame hooks the areas' descriptor lists name; entry 0 is never called.
constexpr EventControllerFn kControllers[kAreaControllerCount] = {
    nullptr,
    T050A_CAMERA_CONTROL,
    E050B_UNIT_CONTROL,
    T054E_KOTE_LEVEL_CHANGE,
    T076B_ELEVATOR_CONTROL,
    E101C_EFFECT_CONTROL, E101A_BREN_CONTROL, ascr_pl_life_full,
    E102A_EFFECT_CONTROL, E102A_OSKELDA_KATANA_NUKI, E102A_TORV_NML_SWORD_CHG, E102B_EFFECT_CONTROL,
    E102B_EFFECT_LIGHT_CONTROL, E102B_NEXT_AREA_READ, E102B_HALVERIK_VORNADAN,
    E102C_HALVERIK_VORNADAN, E102F_HALVERIK_SOUL, E102D_EFFECT_CTRL, E102D_EFFECT_CONTROL_1,
    E102D_EFFECT_CONTROL_2, E102E_EFFECT_CONTROL, E102F_GAUNTLET_CONTROL, E102H_END_MESSAGE,
    E102D_NEXT_AREA_READ, E102G_NEXT_AREA_READ,
    E103A_EFFECT_CONTROL, E103A_WEAPON_CONTROL, E103A_NEXT_AREA_READ, E103A_BATTLE_CONTROL,
    E103B_BATTLE_CONTROL, E103B_SHADOW_CONTROL,
    // Areas 0x110 and 0x111.
    E110B_EFFECT_CONTROL, GO_TO_ENDING, UNIT_CONTROL, E110A_CONTROL,
    E111A_EFFECT_CONTROL, E111A_UNKNOWN, E111A_NEXT_AREA_READ,
    // Stage 2.
    E200A_EFFECT_CONTROL, E200A_TORV_WEP_CHANGE,
    E201B_EFFECT_CONTROL, E201B_BREN_GUN_CONTROL, E201D_EFFECT_CONTROL, E201D_ANSGARDO_GUN_CONTROL,
    E201D_SOLDIER_A_GUN_CONTROL, E201D_SOLDIER_B_GUN_CONTROL, E201D_SOLDIER_C_GUN_CONTROL,
    E201D_SOLDIER_D_GUN_CONTROL, E201A_BREN_MACHINGUN_SET, E201D_BREN_MACHINGUN_SET,
    E201A_EFFECT_CONTROL, E201B_ENEMY_MOTION_CONTROL, E201D_BREN_WHIP_CHANGE,
    E201B_EFFECT_LIGHT_CONTROL, E201A_ENEMY_WARP_CONTROL, E201A_ENEMY_BLOOD_CONTROL,
    E201B_ENEMY_BLOOD_CONTROL, E201D_SUB_EFFECT_CONTROL, E201A_NEXT_AREA_READ,
    T203B_CAMERA_CONTROL, E203A_OBJ_SET, T203B_EFFECT_CONTROL, E203A_EFFECT_CONTROL,
    E203C_EFFECT_CONTROL, E203A_NEXT_AREA_READ,
    T204A_CAMERA_CONTROL, T204A_EFFECT_CONTROL,
    E205A_EFFECT_CONTROL, E209A_SMOKE_CONTROL, E209A_NEXT_AREA_READ, E209A_EFFECT_CONTROL,
    E208A_EFFECT_CONTROL, E208B_EFFECT_CONTROL, E208A_UNIT1_ONOFF_CTRL,
    // Stage 3 rooms 0x300-0x302.
    E300A_BREN_KOTE_WEP_CHANGE, E300A_EFFECT_CONTROL, E300A_UNIT_CONTROL,
    E301B_BREN_CONTROL, E301B_EFFECT_CONTROL, E301C_EFFECT_CONTROL, E301C_SCR_UNIT_CONTROL,
    E301C_EM06_WEP_CONTROL,
    E302A_ENEMY_MOTION_CONTROL, E302B_SCR_UNIT_DISP_OFF, E302A_EFFECT_CONTROL,
    // Stage 3 areas 0x303-0x30A.
    E303B_CAMERA_CONTROL, T303B_MOTION_CONTROL, E303B_EFFECT_CONTROL, T303C_CAMERA_CONTROL,
    T303D_CAMERA_CONTROL, T303B_EFFECT_CONTROL,
    E309A_EFFECT_CONTROL, E309A_TEODRIMS_WEP_CTRL, E309C_EFFECT_CONTROL, E309B_TEODRIMS_DOWN,
    E309A_OSKELDA_WEP_CTRL, E309D_PREFETCH, E309C_PREFETCH,
    // Stage 4 areas 0x400-0x403.
    T400A_CAMERA_CONTROL, T400A_EFFECT_CONTROL,
    E401B_VERT_COL_CHG,
    T402A_CAMERA_CONTROL, T402B_CAMERA_CONTROL, T402B_COLOR_CONTROL, T402A_EFFECT_CONTROL,
    T403A_CAMERA_CONTROL, T403B_CAMERA_CONTROL, T403B_EFFECT_CONTROL,
    // Stage 4 areas 0x404-0x413.
    E405A_EFFECT_CONTROL,
    E406A_PORTALBE_PHONE, T406A_CAMERA_CONTROL, E406A_PREFETCH,
    T407C_CAMERA_CONTROL, T407A_CAMERA_CONTROL, T407A_EFFECT_CONTROL, T407B_CAMERA_CONTROL,
    T407B_EFFECT_CONTROL, T407C_EFFECT_CONTROL,
    E408A_EFFECT_CONTROL, E408B_EFFECT_CONTROL, E408C_PL_LIFE_FULL, E408A_PREFETCH,
    E408D_NEXT_AREA_READ,
    // Stage 5.
    T500A_CAMERA_CONTROL, E500A_PREFETCH,
    T502A_CAMERA_CONTROL, E502B_HOOK_POINT_SET, E502B_PREFETCH,
    T503A_CAMERA_CONTROL, T503A_EFFECT_CONTROL,
    T504A_SCR_UNIT_DISP_OFF, T504E_KOTE_LEVEL_CHANGE, E504F_NANBANSEN_SPLASH,
    // Stage 5 areas 0x505-0x511.
    E505A_PREFETCH,
    E507B_EFFECT_CONTROL, E507A_PREFETCH, E507B_PREFETCH,
    T50AC_WEAPON_CONTROL, T50AC_EFFECT_CONTROL,
    T510A_CAMERA_CONTROL, E510B_UNIT_CONTROL,
    // Stage 6.
    T601A_CAMERA_CONTROL, T601C_CAMERA_CONTROL, T603A_CAMERA_CONTROL,
    E604A_ENEMY_CONTROL, T604B_CAMERA_CONTROL, T604B_ENEMY_CONTROL, E604A_EFFECT_CONTROL,
    T604A_EFFECT_CONTROL, T604B_EFFECT_CONTROL,
    // Stage 7 areas 0x700-0x703.
    T700A_WEAPON_CONTROL, T700A_EFFECT_CONTROL,
    T701A_TRAP_CONTROL, T701B_TRAP_CONTROL, T701C_TRAP_CONTROL, T701X_EFFECT_CONTROL,
    T702A_TRAP_CONTROL, T702A_EFFECT_CONTROL,
    T703A_ELEVATOR_CONTROL, T703B_CAMERA_CONTROL, E703A_OSKELDA_SWORD_OFF,
    // Stage 8.
    E800A_PL_LIFE_FULL, E800A_NEXT_AREA_READ, T801A_CAMERA_CONTROL, T801A_EFFECT_CONTROL,
    T804_CAMERA_CONTROL,
    T805A_CAMERA_CONTROL, T805C_CAMERA_CONTROL, T805A_MODEL_CONTROL, T805B_MODEL_CONTROL,
    E808C_EFFECT_CONTROL, E808C_PLAYER_CHANGE,
    E80BA_EFFECT_CONTROL, E80BB_EFFECT_CONTROL, T80BA_CAMERA_CONTROL, E80BB_NEXT_AREA_READ,
    EFFECT_SET_E80CA, EFFECT_SET_E80CB,
    // Stage 7 areas 0x704-0x70D.
    T704A_ELEVATOR_CONTROL, T704B_SCROLL_CONTROL, T704B_EFFECT_CONTROL,
    T706B_ELEVATOR_CONTROL,
    T707A_TRAP_CONTROL, T707A_EFFECT_CONTROL,
    T708A_ELEVATOR_CONTROL,
    EFFECT_SET_E70BC,
    T70CA_CAMERA_CONTROL, T70CA_BREN_CONTROL, T70CA_TRAIN_CONTROL, T70CA_IVU_CONTROL,
    T70CB_CAMERA_CONTROL, T70CA_EFFECT_CONTROL,
    E70DA_NEXT_AREA_READ,
    // Stage 7 areas 0x710-0x71D.
    E710A_EFFECT_CONTROL,
    T711A_TRAP_CONTROL_OPEN, T711B_TRAP_CONTROL_CLOSE, E711B_EFFECT_CONTROL,
    T711C_TRAP_CONTROL_OPEN, T711D_TRAP_CONTROL_CLOSE, T711E_TRAP_CONTROL_OPEN,
    T711F_TRAP_CONTROL_CLOSE,
    T713A_ELEVATOR_CONTROL, E713A_EFFECT_CONTROL, E713A_PROG,
    T714A_ELEVATOR_CONTROL, T715A_TRAP_CONTROL, T716B_TRAP_CONTROL, T716A_ELEVATOR_CONTROL,
    T716B_EFFECT_CONTROL,
    T717A_TRAP_CONTROL, T707A_EFFECT_CONTROL_717, T718B_WEAPON_CHANGE, T718B_EFFECT_CONTROL,
    T718A_ELEVATOR_CONTROL,
    E71BA_EFFECT_CONTROL, E71BA_SCREFC_CONTROL, E71BA_EM1B_CONTROL, E71BB_NEXT_AREA_READ,
    // Stage 9 areas 0x903-0x910.
    T904A_SCR_CONTROL, T904C_CAMERA_CONTROL, T904A_EFFECT_CONTROL, T904A_VIB_CONTROL,
    T904F_CAMERA_CONTROL,
    T906A_CAMERA_CONTROL, T906B_CAMERA_CONTROL, T906C_CAMERA_CONTROL,
    E907A_EFFECT_CONTROL, E907B_EFFECT_CONTROL, E907B_OBJ_TRANS_CONTROL,
    E90BA_BRELOK_CASTLE_CONTROL, E90BA_BREN_CONTROL,
    E90DA_ENEMY_CONTROL, E90DA_NEXT_AREA_READ,
    E910A_FADE_CONTROL, E910A_CLOTH_CONTROL, E910A_EFFECT_CONTROL,
    // Stage C.
    EC00A_ENEMY_CONTROL, TC00A_ELEVATOR_CONTROL, TC01A_ELEVATOR_CONTROL,
    TC02A_CAMERA_CONTROL, TC02A_EFFECT_CONTROL, EC02A_SCR_CONTROL, EC03A_EFFECT_CONTROL,
    EC03A_PRE_FETCH,
    // Stage D areas 0xD00 and 0xD01.
    ED01C_END_PLAYER_CHANGE, ED01C_EFFECT_CTRL, ED01A_SCR_SCISSOR, ED01B_EFFECT_CONTROL,
    ED01C_BREN_CONTROL, ED01C_SCR_CTRL, ED01A_EFFECT_CONTROL, ED01A_PL_LIFE_FULL,
    ED01BB_NEXT_AREA_READ, ED01BC_NEXT_AREA_READ,
    // Stage A.
    TA00A_CAMERA_CONTROL, EA00A_EFFECT_CONTROL, TA00A_EFFECT_CONTROL,
    TA01A_CAMERA_CONTROL, TA01B_CAMERA_CONTROL, TA01C_CAMERA_CONTROL,
    TA03A_CAMERA_CONTROL, TA04A_CAMERA_CONTROL, TA04B_CAMERA_CONTROL,
    EA05A_EFFECT_CONTROL,
    TA06A_CAMERA_CONTROL, TA06B_CAMERA_CONTROL, TA07A_CAMERA_CONTROL, TA07B_CAMERA_CONTROL,
    // Stage 9 areas 0x911-0x928.
    E911A_EFFECT_CONTROL, E911C_EFFECT_CONTROL1, E911C_EFFECT_CONTROL2, E911D_EFFECT_CONTROL,
    E911E_EFFECT_CONTROL, E911C_EFFECT_CONTROL3, E911B_PL_LIFE_FULL, E911A_NEXT_AREA_READ,
    E912A_ENEMY_CONTROL, T912A_CAMERA_CONTROL, T912B_CAMERA_CONTROL,
    T915A_EVENT_CONTROL,
    E916B_EFFECT_CONTROL, T916A_CAMERA_CONTROL, T916B_CAMERA_CONTROL, E916B_NEXT_AREA_READ,
    E91AD_EFFECT_CONTROL, E91AA_EFFECT_CONTROL, E91AB_EFFECT_CONTROL, E91AC_EFFECT_CONTROL,
    E91AD_NEXT_AREA_READ, E91AC_NEXT_AREA_READ, E91AA_NEXT_AREA_READ,
    T928A_EVENT_CONTROL,
    E919A_SCROLL_CONTROL, E919A_EFFECT_CONTROL,
    // Stage D areas 0xD02-0xD05.
    TD02A_ELEVATOR_CONTROL, TD03A_ELEVATOR_CONTROL, TD03B_LADDER_CONTROL, TD05A_CORE_CONTROL,
    TD05A_EFFECT_CONTROL,
    // Stage D areas 0xD07-0xD0A.
    TD09A_ELEVATOR_CONTROL, TD09B_ELEVATOR_CONTROL, TD09A_EFFECT_CONTROL, TD0AA_ELEVATOR_CONTROL,
    // Stage D area 0xD0B.
    ED0BB_EFFECT_CONTROL, ED0BB_SCREFC_CONTROL, ED0BA_EFFECT_CONTROL, ED0BA_PROG,
};
// Frame hooks by number, with 0 kept as null for no hook: 1 is area 0x050, 2 is 0x207, 3 is 0xa00
// and 4 is 0x710. The order is not that of the area codes, so a hook must not be moved to sort the
// list; its number would change. The acceptance list below has a hook_install entry for each of
// these same four areas. The declared size limits the list: one hook too many does not compile,
// while a larger count than hooks leaves null entries at the end.
constexpr EventFrameHookFn kFrameHooks[kAreaFrameHookCount] = {nullptr, ascr_050_frame_hook,
                                                               ascr_207_frame_hook,
                                                               ascr_a00_frame_hook,
                                                               ascr_710_frame_hook};

// The areas' acceptance functions from kAreaAcceptFirst on.
constexpr TriggerAccept kAreaAccepts[] = {
    ascr_accept_emset1,
    ascr_accept_emset2,
    ascr_accept_emset3,
    ascr_050_accept_set_cleared,
    ascr_050_hook_install,
    ascr_050_accept_t050a,
    ascr_050_accept_item_check,
    ascr_050_accept_message,
    ascr_050_accept_save_point,
    ascr_053_accept_not_door2_emset1,
    ascr_053_accept_not_door2_emset2,
    ascr_054_accept_e054e,
    ascr_054_accept_pickup,
    ascr_054_accept_question,
    ascr_05a_accept_pickup151,
    ascr_05a_accept_pickup403,
    ascr_05a_accept_question,
    ascr_05a_accept_exit073,
    ascr_05a_accept_item_check,
    ascr_05a_accept_flag1500,
    ascr_05a_accept_fade_in,
    ascr_05a_accept_fade_out,
    ascr_05a_accept_pickup400,
    ascr_073_accept_question,
    ascr_073_accept_exit05a,
    ascr_accept_flag383_clear,
    ascr_accept_flag383_set,
    ascr_076_accept_exit,
    ascr_076_accept_e076a,
    ascr_101_accept_e101a, ascr_101_accept_e101c, ascr_101_accept_prefetch0,
    ascr_101_accept_prefetch1, ascr_101_accept_flag343, ascr_101_accept_exit_b70,
    ascr_101_accept_exit_b90,
    ascr_102_accept_e102a, ascr_102_accept_e102b, ascr_102_accept_e102c, ascr_102_accept_e102d,
    ascr_102_accept_e102e, ascr_102_accept_e102f, ascr_102_accept_e102g, ascr_102_accept_e102h,
    ascr_102_accept_flag3073, ascr_102_accept_flag3075, ascr_102_accept_flag3078,
    ascr_102_accept_flag3076,
    ascr_103_accept_e103a, ascr_103_accept_e103b, ascr_103_accept_flag3072,
    ascr_103_accept_flag3073,
    ascr_108_accept_movie1, ascr_108_accept_movie2, ascr_108_accept_movie3, ascr_108_accept_movie4,
    ascr_108_accept_movie5, ascr_108_accept_movie6,
    // Areas 0x110 and 0x111.
    ascr_110_accept_e110a, ascr_110_accept_e110b,
    ascr_111_accept_e111a, ascr_111_accept_flag371,
    // Stage 2.
    ascr_200_accept0, ascr_200_accept1, ascr_200_accept2, ascr_200_accept3,
    ascr_201_accept_to_200, ascr_201_accept_a, ascr_201_accept_flag3072, ascr_201_accept_b,
    ascr_201_accept_d, ascr_201_accept_to_102,
    ascr_202_accept_sound, ascr_202_accept_to_400, ascr_202_accept_to_410,
    ascr_202_accept_flag3072, ascr_202_accept_key,
    ascr_203_accept_flag262, ascr_203_accept_flag449, ascr_203_accept_a, ascr_203_accept_b,
    ascr_203_accept_c, ascr_203_accept_flag448_clear, ascr_203_accept_flag449_clear,
    ascr_203_accept_flag3076, ascr_203_accept_sound, ascr_203_accept_msg3,
    ascr_204_accept_item, ascr_204_accept_t204a, ascr_204_accept_msg0, ascr_204_accept_msg1,
    ascr_205_accept_flag265, ascr_205_accept_flags1280_2560, ascr_205_accept_sound,
    ascr_205_accept_flag263_clear, ascr_205_accept_b, ascr_207_hook_install,
    ascr_205_accept_flag3072, ascr_205_accept_item,
    ascr_209_accept_a, ascr_209_accept_flag3072,
    ascr_208_accept_a, ascr_208_accept_b, ascr_208_accept_c, ascr_208_accept_flag3072,
    ascr_208_accept_flag276,
    // Stage 3 rooms 0x300-0x302.
    ascr_300_accept_a, ascr_300_accept_cb0, ascr_300_accept_cb1,
    ascr_301_accept_exit, ascr_301_accept_a, ascr_301_accept_b, ascr_301_accept_c,
    ascr_301_accept_item316, ascr_301_accept_item257, ascr_301_accept_item112,
    ascr_301_accept_item113, ascr_301_accept_msg0, ascr_301_accept_msg1,
    ascr_302_accept_a, ascr_302_accept_b, ascr_302_accept_msg648, ascr_302_accept_msg651,
    ascr_302_accept_msg647, ascr_302_accept_item,
    // Stage 3 areas 0x303-0x30A.
    ascr_303_accept_item, ascr_303_accept_a, ascr_303_accept_b, ascr_303_accept_t303b,
    ascr_303_accept_t303c, ascr_303_accept_msg0, ascr_303_accept_msg1, ascr_303_accept_check,
    ascr_304_accept_item,
    ascr_305_accept_flag682_clear, ascr_305_accept_flag735_clear,
    ascr_307_accept_to_308, ascr_307_accept_a, ascr_307_accept_sound, ascr_307_accept_check,
    ascr_307_accept_flag710_clear, ascr_307_accept_flag736_clear,
    ascr_308_accept_flag683_clear,
    ascr_309_accept_a, ascr_309_accept_b, ascr_309_accept_c, ascr_309_accept_d,
    ascr_309_accept_flag3072, ascr_309_accept_flag3074,
    // Stage 4 areas 0x400-0x403.
    ascr_400_accept_t400a, ascr_400_accept_flag453_clear, ascr_400_accept_flag453_set,
    ascr_401_accept_flag279_clear, ascr_401_accept_flag279_set, ascr_401_accept_flag305_set,
    ascr_401_accept_flag305_clear,
    ascr_402_accept_flag1281_set, ascr_402_accept_flag1281_clear, ascr_402_accept_flag458_set,
    ascr_402_accept_flag458_clear, ascr_402_accept_t402a, ascr_402_accept_t402b,
    ascr_402_accept_item_check, ascr_402_accept_item_missing,
    ascr_403_accept_t403a, ascr_403_accept_question, ascr_403_accept_exit402,
    ascr_403_accept_exit402_shut, ascr_403_accept_e403a, ascr_403_accept_flag462_set,
    ascr_403_accept_flag462_clear, ascr_403_accept_t403b,
    // Stage 4 areas 0x404-0x413.
    ascr_404_accept_flag291_set, ascr_404_accept_flag291_clear,
    ascr_405_accept_e405a, ascr_405_accept_slow, ascr_405_accept_flag3072_set,
    ascr_405_accept_pickup, ascr_405_accept_sound, ascr_405_accept_item_check,
    ascr_405_accept_flag2574_set, ascr_405_accept_msg3, ascr_405_accept_msg5,
    ascr_405_accept_msg6, ascr_405_accept_msg7, ascr_405_accept_flag1487_set,
    ascr_405_accept_flag291_set,
    ascr_4xx_accept_follow_up,
    ascr_406_accept_e406a, ascr_406_accept_e406b, ascr_406_accept_flag3072_set,
    ascr_406_accept_flag1235_set, ascr_406_accept_flag3073_set, ascr_406_accept_t406a,
    ascr_407_accept_t407b, ascr_407_accept_t407c, ascr_407_accept_pickup, ascr_407_accept_msg1,
    ascr_407_accept_flag467_set, ascr_407_accept_question3, ascr_407_accept_element0_dark,
    ascr_407_accept_element1_dark, ascr_407_accept_element2_dark, ascr_407_accept_element3_dark,
    ascr_407_accept_element0_lit, ascr_407_accept_element1_lit, ascr_407_accept_element2_lit,
    ascr_407_accept_element3_lit, ascr_407_accept_t407a, ascr_407_accept_question2,
    ascr_408_accept_vision0, ascr_408_accept_vision1, ascr_408_accept_vision2,
    ascr_408_accept_vision3, ascr_408_accept_flag3072_set, ascr_408_accept_flag3073_set,
    ascr_408_accept_flag3074_set, ascr_408_accept_flag3075_set,
    // Stage 5.
    ascr_500_accept_exit502, ascr_500_accept_e500a, ascr_500_accept_t500a, ascr_500_accept_msg1,
    ascr_500_accept_item_check, ascr_500_accept_flag_once, ascr_500_accept_callback1,
    ascr_501_accept_pickup,
    ascr_502_accept_flag300_clear, ascr_502_accept_flag300_set, ascr_502_accept_e502a,
    ascr_502_accept_e502b, ascr_502_accept_flag3072_set,
    ascr_503_accept_flag300_clear, ascr_503_accept_flag300_set, ascr_503_accept_flag1241_set,
    ascr_503_accept_t503a, ascr_503_accept_flag289_clear, ascr_503_accept_flag289_set,
    ascr_504_accept_exit503, ascr_504_accept_e504a, ascr_504_accept_e504b, ascr_504_accept_msg0,
    ascr_504_accept_flag3073_set, ascr_504_accept_e504f, ascr_504_accept_flag3074_set,
    // Stage 5 areas 0x505-0x511.
    ascr_505_accept_e505a,
    ascr_506_accept_msg0,
    ascr_507_accept_flag321_clear, ascr_507_accept_flag321_set, ascr_507_accept_flag2607_set,
    ascr_507_accept_e507a, ascr_507_accept_flag3072_set, ascr_507_accept_e507b,
    ascr_507_accept_flag3073_set, ascr_507_accept_msg0, ascr_507_accept_item_check,
    ascr_507_accept_msg1,
    ascr_509_accept_exit50a, ascr_509_accept_msg0, ascr_509_accept_item_check,
    ascr_50a_accept_t50ac, ascr_50a_accept_pickup, ascr_50a_accept_msg0, ascr_50a_accept_msg1,
    ascr_50c_accept_flag300_clear, ascr_50c_accept_flag300_set,
    ascr_510_accept_e510b, ascr_510_accept_flag3072_set, ascr_510_accept_e510a,
    ascr_510_accept_t510a, ascr_510_accept_msg0,
    ascr_511_accept_flag1285_set, ascr_511_accept_flag1285_clear,
    // Stage 6.
    ascr_601_accept_t601a, ascr_601_accept_t601c, ascr_601_bell_test, ascr_601_accept_msg1,
    ascr_601_accept_question,
    ascr_602_accept_flag1238_set, ascr_602_accept_flag2570_set, ascr_602_accept_flag2570_clear,
    ascr_602_accept_item_check, ascr_602_accept_flag681_set, ascr_602_accept_flag681_clear,
    ascr_603_accept_flag468_set, ascr_603_accept_t603a, ascr_603_accept_msg0,
    ascr_603_accept_item_check,
    ascr_604_accept_flag130_clear, ascr_604_accept_e604a, ascr_604_accept_t604a,
    ascr_604_accept_question, ascr_604_accept_e604b, ascr_604_accept_t604b,
    ascr_604_accept_flag3073_set, ascr_604_accept_flag3074_set,
    // Stage 7 areas 0x700-0x703.
    ascr_700_accept_e700a, ascr_700_accept_question, ascr_700_accept_flag492_set,
    ascr_700_accept_t700a, ascr_700_accept_pickup,
    ascr_701_accept_plain_a, ascr_701_accept_check_a, ascr_701_accept_remind_a,
    ascr_701_accept_t701a,
    ascr_701_accept_plain_b, ascr_701_accept_check_b, ascr_701_accept_remind_b,
    ascr_701_accept_t701b,
    ascr_701_accept_plain_c, ascr_701_accept_check_c, ascr_701_accept_remind_c,
    ascr_701_accept_t701c,
    ascr_701_accept_exit702, ascr_701_accept_exit705, ascr_701_accept_exit70b,
    ascr_701_accept_msg_a, ascr_701_accept_msg_b, ascr_701_accept_msg_c,
    ascr_701_accept_flag1492_set,
    ascr_702_accept_flag479_clear, ascr_702_accept_msg1, ascr_702_accept_item_check,
    ascr_702_accept_flag2582_set, ascr_702_accept_t702a,
    ascr_703_accept_flag3072_set, ascr_703_accept_e703a, ascr_703_accept_question,
    ascr_703_accept_t703a, ascr_703_accept_flag455_set, ascr_703_accept_t703b,
    ascr_703_accept_pickup,
    // Stage 8.
    ascr8_flag_set<3072>, ascr8_flag_clear<535>, ascr8_flag_set<1296>, ascr8_flag_set<1240>,
    ascr_800_accept_e800a, ascr8_accept_passage_shut,
    ascr8_flag_set<489>, ascr8_flag_set<491>,
    ascr_804_accept_message1, ascr_804_accept_station_c2, ascr_804_accept_station_c0,
    ascr_804_accept_t0, ascr_804_accept_t1, ascr_804_accept_t2, ascr_804_accept_t3,
    ascr_804_accept_all_done, ascr_804_accept_done_c2_0, ascr_804_accept_done_c2_1,
    ascr_804_accept_done_c2_2, ascr_804_accept_done_c2_3, ascr_804_accept_done_c0_0,
    ascr_804_accept_done_c0_1, ascr_804_accept_done_c0_2, ascr_804_accept_done_c0_3,
    ascr8_flag_set<3073>, ascr8_flag_set<319>, ascr8_flag_clear<319>,
    ascr_805_accept_t0_first, ascr_805_accept_t0_again, ascr_805_accept_question_south,
    ascr_805_accept_no_item, ascr_805_accept_item, ascr_805_accept_t1, ascr_805_accept_t2,
    ascr_805_accept_question_north, ascr_805_accept_t3, ascr_805_accept_exit805,
    ascr_805_accept_exit80c,
    ascr8_flag_set<2588>, ascr_807_accept_message, ascr_807_accept_item_check,
    ascr8_flag_set<318>, ascr8_flag_clear<318>, ascr_808_accept_exit807,
    ascr_808_accept_message0, ascr_808_accept_e0, ascr_808_accept_e1, ascr_808_accept_question,
    ascr_808_accept_e2, ascr_808_accept_message2,
    ascr8_flag_clear<336>, ascr8_flag_set<3077>, ascr_80b_accept_e1, ascr_80b_accept_e2,
    ascr_80b_accept_t0,
    ascr_80c_accept_e1,
    // Stage 7 areas 0x704-0x70D.
    ascr_704_accept_exit709, ascr_704_accept_exit703, ascr_704_accept_question,
    ascr_704_accept_t704a, ascr_704_accept_t704b, ascr_704_accept_msg2, ascr_704_accept_item_check,
    ascr_704_accept_puzzle_region, ascr_704_accept_puzzle, ascr_704_accept_set_flag,
    ascr_704_accept_exit_b00,
    ascr_705_accept_exit701, ascr_705_accept_msg0,
    ascr_706_accept_exit707, ascr_706_accept_e706a, ascr_706_accept_exit708,
    ascr_706_accept_question, ascr_706_accept_t706b, ascr_706_accept_msg1,
    ascr_707_accept_question, ascr_707_accept_t707a, ascr_707_accept_pickup,
    ascr_707_accept_item_check, ascr_707_accept_msg2,
    ascr_708_accept_exit706, ascr_708_accept_question, ascr_708_accept_t708a,
    ascr_70b_accept_exit701, ascr_70b_accept_exit70c, ascr_70b_accept_e0,
    ascr_70b_accept_e1, ascr_70b_accept_e2,
    ascr_70c_accept_t0, ascr_70c_accept_t1, ascr_70c_accept_exit70d,
    ascr_70d_accept_e70da, ascr_70d_accept_exit711,
    // Stage 7 areas 0x710-0x71D.
    ascr_710_hook_install,
    ascr_711_accept_e1, ascr_711_accept_msg9, ascr_711_accept_exit712,
    ascr_711_accept_exit715, ascr_711_accept_exit71b, ascr_711_accept_msg7,
    ascr_711_accept_check<0>, ascr_711_accept_open<0>, ascr_711_accept_pickup<0>,
    ascr_711_accept_close<0>, ascr_711_accept_shut<0>, ascr_711_accept_started<0>,
    ascr_711_accept_check<1>, ascr_711_accept_open<1>, ascr_711_accept_pickup<1>,
    ascr_711_accept_close<1>, ascr_711_accept_shut<1>, ascr_711_accept_started<1>,
    ascr_711_accept_check<2>, ascr_711_accept_open<2>, ascr_711_accept_pickup<2>,
    ascr_711_accept_close<2>, ascr_711_accept_shut<2>, ascr_711_accept_started<2>,
    ascr_712_accept_flag479_set,
    ascr_713_accept_exit712, ascr_713_accept_exit714, ascr_713_accept_question2,
    ascr_713_accept_pickup, ascr_713_accept_question0, ascr_713_accept_t0, ascr_713_accept_msg1,
    ascr_713_accept_e0, ascr_713_accept_e1,
    ascr_714_accept_exit719, ascr_714_accept_t0,
    ascr_715_accept_t0, ascr_715_accept_set_flag, ascr_715_accept_msg0,
    ascr_716_accept_exit715, ascr_716_accept_exit717, ascr_716_accept_question, ascr_716_accept_t0,
    ascr_716_accept_msg1, ascr_716_accept_t1, ascr_716_accept_item_check, ascr_716_accept_msg4,
    ascr_716_accept_msg3, ascr_716_accept_msg5,
    ascr_717_accept_item_check, ascr_717_accept_t0, ascr_717_accept_msg0,
    ascr_717_accept_msg1,
    ascr_718_accept_question, ascr_718_accept_t1, ascr_718_accept_pickup, ascr_718_accept_msg3,
    ascr_719_accept_question, ascr_719_accept_pickup,
    ascr_71b_accept_e0,
    // Stage 9 areas 0x903-0x910.
    ascr_903_accept_pickup,
    ascr_904_accept_exit90d, ascr_904_accept_msg6, ascr_904_accept_item422,
    ascr_904_accept_e904a, ascr_904_accept_t904a, ascr_904_accept_question0,
    ascr_904_accept_t904c, ascr_904_accept_t904d, ascr_904_accept_t904e, ascr_904_accept_msg13,
    ascr_904_accept_t904f, ascr_904_accept_item420, ascr_904_accept_flag521_set,
    ascr_904_accept_t904b, ascr_904_accept_msg4, ascr_904_accept_flag521_clear,
    ascr_904_accept_pickup2357, ascr_904_accept_pickup2358, ascr_904_accept_exitb40,
    ascr_906_accept_flag522_set, ascr_906_accept_flag522_clear, ascr_906_accept_t906b,
    ascr_906_accept_t906c, ascr_906_accept_t906a, ascr_906_accept_item424, ascr_906_accept_msg1,
    ascr_906_accept_msg4, ascr_906_accept_pickup2355, ascr_906_accept_pickup2356,
    ascr_906_accept_flag352_set,
    ascr_907_accept_flag2596_set, ascr_907_accept_e907a, ascr_907_accept_e907b,
    ascr_907_accept_msg0, ascr_907_accept_item423, ascr_907_accept_flag358_set,
    ascr_907_accept_take1, ascr_907_accept_take2, ascr_907_accept_take3, ascr_907_accept_take4,
    ascr_907_accept_empty1, ascr_907_accept_empty2, ascr_907_accept_empty3,
    ascr_907_accept_empty4, ascr_907_accept_filled1, ascr_907_accept_filled2,
    ascr_907_accept_filled3, ascr_907_accept_filled4, ascr_907_accept_item426,
    ascr_908_accept_flag363_clear,
    ascr_909_accept_flag352_clear, ascr_909_accept_flag352_set,
    ascr_90b_accept_e90ba, ascr_90b_accept_flag3072_set,
    ascr_90c_accept_t90ca, ascr_90c_accept_msg0, ascr_90c_accept_dark0, ascr_90c_accept_lit0,
    ascr_90c_accept_dark1, ascr_90c_accept_lit1, ascr_90c_accept_dark2, ascr_90c_accept_lit2,
    ascr_90c_accept_dark3, ascr_90c_accept_lit3, ascr_90c_accept_flag3084_once,
    ascr_90d_accept_e90da,
    ascr_910_accept_e910a, ascr_910_accept_flag3072_set,
    // Stage C.
    ascr8_flag_clear<372>, ascr_c01_accept_entry0, ascr_c01_accept_entry2,
    ascr_c01_accept_entry3, ascr_c02_accept_e0, ascr_c02_accept_e1, ascr_c02_event_delay_accept,
    ascr8_flag_set<3076>, ascr8_flag_set<549>, ascr8_flag_clear<376>, ascr8_flag_clear<130>,
    // Stage D areas 0xD00 and 0xD01.
    ascr8_flag_clear<379>, ascr_d01_accept_e1, ascr_d01_accept_e2, ascr8_flag_set<3074>,
    ascr_d01_accept_exit101,
    // Stage A.
    ascr_a00_hook_install, ascr_a00_accept_flag3072_set, ascr_a00_accept_flag814_clear,
    ascr_a01_accept_t0, ascr_a01_accept_t1, ascr_a01_accept_flag3076_set,
    ascr_a01_accept_flag3077_set,
    ascr_a02_accept_leg0, ascr_a02_accept_leg1, ascr_a02_accept_leg2, ascr_a02_accept_leg3,
    ascr_a02_accept_leg4,
    ascr_a03_event_accept, ascr_a03_accept_flag314_set,
    ascr_a04_accept_msg1, ascr_a04_accept_msg3, ascr_a04_accept_msg5, ascr_a04_event_accept,
    ascr_a04_accept_flag3084_clear, ascr_a04_accept_flag3084_set, ascr_a04_accept_flag2442_clear,
    ascr_a04_to_stage_b_accept, ascr_a04_accept_flag826_clear, ascr_a04_accept_flag827_clear,
    ascr_a05_event_accept, ascr_a05_accept_flag3073_set,
    ascr_a06_accept_t0, ascr_a06_accept_flag3074_set, ascr_a07_accept_t0,
    ascr_a07_accept_flag3074_set,
    // Stage B.
    ascr_b40_message_cond, ascr_b40_check_cond, ascr_b40_pickup_cond, ascr_b50_message_cond,
    ascr_b50_check_cond, ascr_b50_pickup_cond, ascr_b70_message_cond, ascr_b70_check_cond,
    ascr_b70_pickup_cond, ascr_b90_message_cond, ascr_b90_check_cond, ascr_b90_pickup_cond,
    ascr_b_pickup_delay_cond,
    // Stage 9 areas 0x911-0x928.
    ascr_91x_accept_companion_away, ascr_91x_accept_companion_gate,
    ascr_911_accept_e0, ascr_911_accept_flag3072_set, ascr_911_accept_e1, ascr_911_accept_e2,
    ascr_911_accept_e3, ascr_911_accept_e4, ascr_911_accept_exit_out,
    ascr_912_accept_exit911, ascr_912_accept_msg5, ascr_912_accept_exit913, ascr_912_accept_e0,
    ascr_912_accept_t0, ascr_912_accept_msg0, ascr_912_accept_item419, ascr_912_accept_t1,
    ascr_912_accept_msg6, ascr_912_accept_item427, ascr_912_accept_msg3,
    ascr_914_accept_flag354_set, ascr_914_accept_exit916, ascr_914_accept_exit915,
    ascr_914_accept_character0, ascr_914_accept_flag521_clear, ascr_914_accept_exitb50,
    ascr_915_accept_exit923, ascr_915_accept_flag556_clear, ascr_915_accept_t0,
    ascr_916_accept_exit917, ascr_916_accept_socket1_set, ascr_916_accept_socket1_clear,
    ascr_916_accept_socket2_set, ascr_916_accept_socket2_clear, ascr_916_accept_socket3_set,
    ascr_916_accept_socket3_clear, ascr_916_accept_socket4_set, ascr_916_accept_socket4_clear,
    ascr_916_accept_e1, ascr_916_accept_t1, ascr_916_accept_flag536_clear,
    ascr_916_accept_flag536_set, ascr_916_accept_t0, ascr_916_accept_item424,
    ascr_916_accept_msg2, ascr_916_accept_msg6, ascr_916_accept_pickup,
    ascr_917_accept_flag2596_set, ascr_917_accept_flag3072_set, ascr_917_accept_msg1,
    ascr_91a_accept_flag347_set, ascr_91a_accept_e0, ascr_91a_accept_exit911,
    ascr_91a_accept_e1, ascr_91a_accept_puzzle, ascr_91a_accept_e2, ascr_91a_accept_exit919,
    ascr_91a_accept_e3,
    ascr_928_accept_exit915, ascr_928_accept_flag1579_set, ascr_928_accept_t0,
    ascr_919_accept_e0, ascr_919_accept_flag3072_set,
    // Stage D areas 0xD02-0xD05.
    ascr8_flag_clear<3073>, ascr8_flag_clear<3076>, ascr8_flag_set<3074>, ascr_d02_accept_t0,
    ascr_d03_accept_question0, ascr_d03_accept_message4, ascr_d03_accept_t0, ascr_d03_accept_t1,
    ascr_d03_accept_question1, ascr_d03_accept_exit_door1, ascr8_flag_clear<3073>,
    ascr8_flag_set<3073>, ascr8_flag_clear<3075>, ascr8_flag_set<3075>,
    ascr8_flag_clear<3072>, ascr8_flag_set<3072>,
    ascr8_flag_clear<776>, ascr8_flag_set<776>, ascr_d05_accept_t0,
    // Stage D areas 0xD07-0xD0A.
    ascr_d08_accept_exit_door0, ascr_d08_accept_exit_door3,
    ascr_d09_accept_asked, ascr_d09_accept_t0, ascr_d09_accept_t1, ascr8_flag_set<3075>,
    ascr_d09_accept_enemy_left, ascr_d09_accept_question_up, ascr8_flag_set<3181>,
    ascr8_flag_set<3078>, ascr_d0a_accept_question_up, ascr_d0a_accept_not_asked,
    ascr_d0a_accept_t0,
    // Stage D area 0xD0B.
    ascr_d0b_accept_e0, ascr_d0b_accept_e1,
};
// The array above takes its length from its contents, so this check is what ties it to the id
// range set by the two constants. Adding or dropping a condition without moving kAreaAcceptEnd
// stops the build, and the copy loop in area_scripts_install relies on that to stay inside the
// array. It checks only the count: two entries swapped still compile but exchange their ids.
// Repeated entries such as ascr8_flag_set<3072>, listed under stage 8 and again under stage D,
// each hold an id of their own, so removing the duplicate would shift every id after it.
static_assert(std::size(kAreaAccepts) == kAreaAcceptEnd - kAreaAcceptFirst);

// The flow's acceptance functions followed by the areas', as the runner takes them.
TriggerAccept g_accepts[kAreaAcceptEnd];

}  // namespace

// Functions of the areas by number, which is simply the position in this list: ascr_000_main is 1,
// ascr_001_main 2, ascr_001_triggers 3, ascr_050_main 9 and ascr_051_main 18. The constants used
// in the binding lists must match these positions, so inserting a function in the middle renumbers
// all that follow. Grouping by area is only a habit: ascr_400_prefetch_0 and ascr_400_prefetch_1
// stand among stage 3, ahead of ascr_400_main. The prefetch functions have no slot in the two area
// tables and can be named only by number. Too many entries fail to compile; too few leave nulls at
// the end.
const AreaFunction AreaFunctionTable[kAreaFunctionCount] = {
    nullptr,        ascr_000_main,     ascr_001_main, ascr_001_triggers, ascr_005_main,
    ascr_00d_main, ascr_00e_main,     ascr_014_main, ascr_081_main,
    ascr_050_main, ascr_050_triggers, ascr_050_prefetch_0, ascr_050_prefetch_1, ascr_050_prefetch_2,
    ascr_050_prefetch_3, ascr_050_prefetch_4, ascr_050_prefetch_5, ascr_050_prefetch_6,
    ascr_051_main, ascr_051_prefetch_0, ascr_051_prefetch_1, ascr_051_prefetch_2,
    ascr_051_prefetch_3, ascr_051_prefetch_4, ascr_051_prefetch_5,
    ascr_052_main, ascr_052_prefetch_0, ascr_052_prefetch_1, ascr_052_prefetch_2,
    ascr_053_main, ascr_053_prefetch_0, ascr_053_prefetch_1, ascr_053_prefetch_2,
    ascr_053_prefetch_3, ascr_053_prefetch_4, ascr_053_prefetch_5, ascr_053_prefetch_6,
    ascr_053_prefetch_7,
    ascr_054_main, ascr_054_triggers, ascr_054_prefetch_0, ascr_054_prefetch_1,
    ascr_055_main,
    ascr_059_main, ascr_059_prefetch_0, ascr_059_prefetch_1, ascr_059_prefetch_2,
    ascr_059_prefetch_3,
    ascr_05a_main, ascr_05a_prefetch_0, ascr_05a_prefetch_1, ascr_05a_prefetch_2,
    ascr_05a_prefetch_3,
    ascr_05b_main,
    ascr_070_main,
    ascr_071_main, ascr_071_prefetch_0, ascr_071_prefetch_1, ascr_071_prefetch_2,
    ascr_072_main, ascr_072_prefetch_0, ascr_072_prefetch_1,
    ascr_073_main, ascr_073_prefetch_0, ascr_073_prefetch_1,
    ascr_075_main, ascr_075_prefetch_0, ascr_075_prefetch_1,
    ascr_076_main, ascr_076_triggers,
    ascr_100_main, ascr_100_prefetch_0,
    ascr_101_main, ascr_101_triggers, ascr_101_prefetch_0, ascr_101_prefetch_1, ascr_101_prefetch_2,
    ascr_102_main, ascr_102_triggers,
    ascr_103_main, ascr_103_triggers,
    ascr_108_main,
    ascr_109_main,
    ascr_10f_main, ascr_10f_triggers,
    ascr_112_main,
    // Areas 0x110 and 0x111.
    ascr_110_main, ascr_110_triggers,
    ascr_111_main, ascr_111_triggers, ascr_111_prefetch_0,
    // Stage 2.
    ascr_200_main, ascr_200_triggers, ascr_200_prefetch_0,
    ascr_201_main, ascr_201_triggers, ascr_201_prefetch_0, ascr_201_prefetch_1,
    ascr_202_main, ascr_202_triggers, ascr_202_prefetch_0, ascr_202_prefetch_1,
    ascr_203_main, ascr_203_triggers,
    ascr_204_main, ascr_204_triggers,
    ascr_205_main, ascr_205_triggers, ascr_205_prefetch_0, ascr_205_prefetch_1,
    ascr_207_main, ascr_207_prefetch_0, ascr_207_prefetch_1,
    ascr_208_main, ascr_208_triggers,
    ascr_209_main, ascr_209_triggers,
    ascr_280_main,
    // Stage 3 rooms 0x300-0x302.
    ascr_300_main, ascr_300_triggers, ascr_300_prefetch_0, ascr_300_prefetch_1,
    ascr_301_main, ascr_301_triggers, ascr_301_prefetch_0, ascr_301_prefetch_1,
    ascr_302_main, ascr_302_triggers, ascr_302_prefetch_0, ascr_302_prefetch_1,
    ascr_400_prefetch_0, ascr_400_prefetch_1,
    // Stage 3 areas 0x303-0x30A.
    ascr_303_main, ascr_303_triggers, ascr_303_prefetch_0, ascr_303_prefetch_1, ascr_303_prefetch_2,
    ascr_304_main, ascr_304_triggers, ascr_304_prefetch_0, ascr_304_prefetch_1,
    ascr_305_main, ascr_305_prefetch_0,
    ascr_306_main, ascr_306_prefetch_0, ascr_306_prefetch_1,
    ascr_307_main, ascr_307_triggers, ascr_307_prefetch_0, ascr_307_prefetch_1,
    ascr_308_main, ascr_308_prefetch_0, ascr_308_prefetch_1,
    ascr_309_main, ascr_309_triggers,
    ascr_30a_main, ascr_30a_prefetch_0, ascr_30a_prefetch_1,
    // Stage 4 areas 0x400-0x403.
    ascr_400_main, ascr_400_event_setup, ascr_400_prefetch_2,
    ascr_401_main, ascr_401_event_setup, ascr_401_prefetch_0,
    ascr_402_main, ascr_402_event_setup, ascr_402_prefetch_0, ascr_402_prefetch_1,
    ascr_402_prefetch_2,
    ascr_403_main, ascr_403_event_setup, ascr_403_prefetch_0, ascr_403_prefetch_1,
    // Stage 4 areas 0x404-0x413.
    ascr_stage4_prefetch,
    ascr_404_main,
    ascr_405_main, ascr_405_event_setup,
    ascr_410_main, ascr_411_main, ascr_413_main,
    ascr_406_main, ascr_406_event_setup,
    ascr_407_main, ascr_407_event_setup,
    ascr_408_main, ascr_408_event_setup,
    // Stage 5.
    ascr_stage5_prefetch,
    ascr_500_main, ascr_500_event_setup,
    ascr_501_main, ascr_502_main, ascr_502_event_setup, ascr_503_main, ascr_503_event_setup,
    ascr_504_main, ascr_504_event_setup,
    ascr_508_main, ascr_512_main, ascr_513_main, ascr_514_main, ascr_515_main, ascr_516_main,
    // Stage 5 areas 0x505-0x511.
    ascr_505_main, ascr_505_event_setup,
    ascr_506_main,
    ascr_507_main, ascr_507_event_setup,
    ascr_509_main,
    ascr_50a_main, ascr_50a_event_setup,
    ascr_50b_main, ascr_50c_main, ascr_510_main, ascr_510_event_setup, ascr_511_main,
    // Stage 6.
    ascr_600_main, ascr_601_main, ascr_601_event_setup, ascr_602_main, ascr_603_main,
    ascr_603_event_setup, ascr_604_main, ascr_604_event_setup,
    // Stage 7 areas 0x700-0x703.
    ascr_700_main, ascr_700_event_setup, ascr_700_prefetch_0, ascr_700_prefetch_1,
    ascr_701_main, ascr_701_event_setup, ascr_701_prefetch_0, ascr_701_prefetch_1,
    ascr_701_prefetch_2, ascr_701_prefetch_3,
    ascr_702_main, ascr_702_event_setup, ascr_702_prefetch_0, ascr_702_prefetch_1,
    ascr_703_main, ascr_703_event_setup, ascr_703_prefetch_0, ascr_703_prefetch_1,
    // Stage 8.
    ascr_800_main, ascr_800_event_setup,
    ascr_801_main, ascr_801_event_setup, ascr_801_prefetch_0, ascr_801_prefetch_1,
    ascr_802_main, ascr_802_prefetch_0, ascr_802_prefetch_1, ascr_802_prefetch_2,
    ascr_803_main, ascr_803_prefetch_0, ascr_803_prefetch_1,
    ascr_804_main, ascr_804_event_setup, ascr_804_prefetch_0, ascr_804_prefetch_1,
    ascr_805_main, ascr_805_event_setup, ascr_805_prefetch_0, ascr_805_prefetch_1,
    ascr_805_prefetch_2, ascr_805_prefetch_3, ascr_805_prefetch_4,
    ascr_806_main, ascr_806_prefetch_0, ascr_806_prefetch_1,
    ascr_807_main, ascr_807_prefetch_0, ascr_807_prefetch_1, ascr_807_prefetch_2,
    ascr_808_main, ascr_808_event_setup, ascr_808_prefetch_0,
    ascr_809_main, ascr_809_prefetch_0, ascr_809_prefetch_1,
    ascr_80b_main, ascr_80b_event_setup,
    ascr_80c_main, ascr_80c_event_setup,
    // Stage 7 areas 0x704-0x70D.
    ascr_704_main, ascr_704_event_setup, ascr_704_prefetch_0, ascr_704_prefetch_1,
    ascr_705_main, ascr_705_prefetch_0, ascr_705_prefetch_1,
    ascr_706_main, ascr_706_event_setup, ascr_706_prefetch_0, ascr_706_prefetch_1,
    ascr_706_prefetch_2, ascr_706_prefetch_3,
    ascr_707_main, ascr_707_event_setup, ascr_707_prefetch_0,
    ascr_708_main, ascr_708_event_setup, ascr_708_prefetch_0, ascr_709_main, ascr_70a_main,
    ascr_70b_main, ascr_70b_event_setup, ascr_70b_prefetch_0,
    ascr_70c_main, ascr_70c_event_setup, ascr_70c_prefetch_0,
    ascr_70d_main, ascr_70d_event_setup,
    // Stage 7 areas 0x710-0x71D.
    ascr_710_main, ascr_710_event_setup, ascr_710_prefetch_0, ascr_710_prefetch_1,
    ascr_711_main, ascr_711_event_setup, ascr_711_prefetch_0, ascr_711_prefetch_1,
    ascr_711_prefetch_2, ascr_711_prefetch_3,
    ascr_712_main, ascr_712_prefetch_0, ascr_712_prefetch_1,
    ascr_713_main, ascr_713_event_setup, ascr_713_prefetch_0, ascr_713_prefetch_1,
    ascr_714_main, ascr_714_event_setup, ascr_714_prefetch_0, ascr_714_prefetch_1,
    ascr_715_main, ascr_715_event_setup, ascr_715_prefetch_0, ascr_715_prefetch_1,
    ascr_716_main, ascr_716_event_setup, ascr_716_prefetch_0, ascr_716_prefetch_1,
    ascr_716_prefetch_2, ascr_716_prefetch_3,
    ascr_717_main, ascr_717_event_setup, ascr_717_prefetch_0,
    ascr_718_main, ascr_718_event_setup, ascr_718_prefetch_0, ascr_719_main, ascr_719_prefetch_0,
    ascr_71b_main, ascr_71b_event_setup, ascr_71b_prefetch_0, ascr_71c_main, ascr_71d_main,
    // Stage 9 areas 0x903-0x910.
    ascr_903_main, ascr_903_prefetch_0,
    ascr_904_main, ascr_904_event_setup, ascr_904_prefetch_0, ascr_904_prefetch_1,
    ascr_904_prefetch_2, ascr_904_prefetch_3,
    ascr_906_main, ascr_906_event_setup, ascr_906_prefetch_0, ascr_906_prefetch_1,
    ascr_906_prefetch_2,
    ascr_907_main, ascr_907_event_setup, ascr_907_prefetch_0, ascr_907_prefetch_1,
    ascr_908_main, ascr_908_event_setup, ascr_908_prefetch_0,
    ascr_909_main, ascr_909_prefetch_0, ascr_909_prefetch_1,
    ascr_90a_main, ascr_90a_prefetch_0, ascr_90a_prefetch_1,
    ascr_90b_main, ascr_90b_event_setup,
    ascr_90c_main, ascr_90c_event_setup, ascr_90c_prefetch_0, ascr_90c_prefetch_1,
    ascr_90d_main, ascr_90d_event_setup, ascr_90d_prefetch_0,
    ascr_910_main, ascr_910_event_setup,
    // Stage C.
    ascr_c00_main, ascr_c00_event_setup, ascr_c00_prefetch_0,
    ascr_c01_main, ascr_c01_event_setup, ascr_c01_prefetch_0, ascr_c01_prefetch_1,
    ascr_c01_prefetch_2, ascr_c01_prefetch_3,
    ascr_c02_main, ascr_c02_event_setup, ascr_c03_main, ascr_c03_event_setup,
    ascr_c04_main, ascr_c04_prefetch_0, ascr_c04_prefetch_1,
    ascr_c0c_main, ascr_c0c_prefetch_0, ascr_c0d_main, ascr_c0d_prefetch_0, ascr_c0e_main,
    ascr_c0e_prefetch_0,
    // Stage D areas 0xD00 and 0xD01.
    ascr_d00_main, ascr_d01_main, ascr_d01_event_setup,
    // Stage A.
    ascr_a00_main, ascr_a00_event_setup, ascr_a00_prefetch_0,
    ascr_a01_main, ascr_a01_event_setup, ascr_a01_prefetch_0, ascr_a01_prefetch_1,
    ascr_a02_main, ascr_a02_prefetch_0, ascr_a02_prefetch_1, ascr_a02_prefetch_2,
    ascr_a02_prefetch_3, ascr_a02_prefetch_4,
    ascr_a03_main, ascr_a03_event_setup, ascr_a03_prefetch_0,
    ascr_a04_main, ascr_a04_event_setup, ascr_a04_prefetch_0, ascr_a04_prefetch_1,
    ascr_a05_main, ascr_a05_event_setup,
    ascr_a06_main, ascr_a06_event_setup, ascr_a06_prefetch_0,
    ascr_a07_main, ascr_a07_event_setup, ascr_a07_prefetch_0,
    // Stage B.
    ascr_b_shared_main,
    // Stage 9 areas 0x911-0x928.
    ascr_911_main, ascr_911_event_setup, ascr_911_prefetch_0,
    ascr_912_main, ascr_912_event_setup, ascr_912_prefetch_0, ascr_912_prefetch_1,
    ascr_913_main, ascr_913_prefetch_0, ascr_913_prefetch_1,
    ascr_914_main, ascr_914_prefetch_0, ascr_914_prefetch_1, ascr_914_prefetch_2,
    ascr_914_prefetch_3,
    ascr_915_main, ascr_915_event_setup, ascr_915_prefetch_0, ascr_915_prefetch_1,
    ascr_916_main, ascr_916_event_setup, ascr_916_prefetch_0, ascr_916_prefetch_1,
    ascr_916_prefetch_2,
    ascr_917_main, ascr_917_prefetch_0, ascr_917_prefetch_1,
    ascr_918_main, ascr_918_prefetch_0,
    ascr_91a_main, ascr_91a_event_setup, ascr_91a_prefetch_0, ascr_91a_prefetch_1,
    ascr_923_main, ascr_923_prefetch_0,
    ascr_925_main, ascr_925_prefetch_0, ascr_925_prefetch_1,
    ascr_927_main, ascr_927_prefetch_0, ascr_927_prefetch_1,
    ascr_928_main, ascr_928_event_setup, ascr_928_prefetch_0, ascr_928_prefetch_1,
    ascr_919_main, ascr_919_event_setup, ascr_919_prefetch_0, ascr_919_prefetch_1,
    ascr_919_prefetch_2,
    // Stage E.
    ascr_e00_main, ascr_e01_main, ascr_e02_main,
    // Stage D areas 0xD02-0xD05.
    ascr_d02_main, ascr_d02_event_setup, ascr_d02_prefetch_0,
    ascr_d03_main, ascr_d03_event_setup, ascr_d03_prefetch_0, ascr_d03_prefetch_1,
    ascr_d04_main, ascr_d04_prefetch_0, ascr_d04_prefetch_1,
    ascr_d05_main, ascr_d05_event_setup, ascr_d05_prefetch_0, ascr_d05_prefetch_1,
    // Stage D areas 0xD07-0xD0A.
    ascr_d07_main, ascr_d07_prefetch_0, ascr_d07_prefetch_1,
    ascr_d08_main, ascr_d08_prefetch_0, ascr_d08_prefetch_1,
    ascr_d09_main, ascr_d09_event_setup, ascr_d09_prefetch_0, ascr_d09_prefetch_1,
    ascr_d0a_main, ascr_d0a_event_setup, ascr_d0a_prefetch_0, ascr_d0a_prefetch_1,
    // Stage D area 0xD0B.
    ascr_d0b_main, ascr_d0b_event_setup,
};

// Every slot of stage B runs the one room script (the area code it is called for is not read).
constexpr struct {
  // Both ends belong to the run, as the loop in with_stage_b uses <=. The run 0xb00 to 0xb07 thus
  // covers 8 slots and 0xb70 to 0xb81 covers 18; the ten runs together cover 116. Codes between
  // runs, such as 0xb08 to 0xb0f, are not touched and keep what by_area left there, which is 0. A
  // new room needs a wider run or a run of its own here, not a row in kScripts.
  uint16_t first, last;
} kStageBSlots[] = {{0xb00, 0xb07}, {0xb10, 0xb15}, {0xb20, 0xb27}, {0xb30, 0xb39},
                    {0xb40, 0xb4b}, {0xb50, 0xb5f}, {0xb60, 0xb63}, {0xb70, 0xb81},
                    {0xb90, 0xba3}, {0xbb0, 0xbbd}};
// Adds the stage B rooms to a table that by_area has already filled. The table is taken by value,
// so the changes are made to a private copy and the result has to be used; calling this and
// ignoring what it returns changes nothing. It writes kAscrBMain, a main script, and so belongs
// only on the script table. On the setup table it would put that main script where a trigger setup
// is expected.
constexpr AreaTable with_stage_b(AreaTable table) {
  // Each run is walked code by code and stored with the same index formula as in by_area; the two
  // must be changed together. For the run 0xb10 to 0xb15 the slots are 11 * kAreasPerStage + 16 up
  // to 11 * kAreasPerStage + 21. The counter is 32 bits wide while the bounds are 16, so stepping
  // past the last code cannot wrap round, even for a bound of 0xffff. Runs may touch or overlap
  // without harm, because they all store the same number.
  for (const auto& run : kStageBSlots)
    for (uint32_t a = run.first; a <= run.last; ++a)
      table[(a >> 8) * kAreasPerStage + (a & 0xff)] = kAscrBMain;
  // Slots outside the runs come back exactly as they were passed in, so the bindings of the other
  // stages survive this step.
  return table;
}

// Main script number for an area slot. by_area has to run first, because it starts from an empty
// table; stage B is then laid over the result. Areas 0x70a and 0x71a hold the same number here, so
// both run ascr_70a_main, and the 116 stage B slots share kAscrBMain in the same way. A slot still
// at 0 has no script. The table is const, so a binding cannot be changed while the game runs, only
// in the lists above.
const AreaTable AreaScriptTable = with_stage_b(by_area(kScripts));
// Trigger setup number for an area slot, with the same layout as AreaScriptTable, so one computed
// index serves both. Stage B is left out on purpose of the helper chain: there is no call to
// with_stage_b, and kTriggerSetups has no 0xb codes, so that whole stage reads 0. A 0 here says
// only that the area has no setup of its own; it may well have a main script, as 0x005 does.
const AreaTable AreaTriggerSetupTable = by_area(kTriggerSetups);

// Connects the area code to the services that call it, in four steps: script tables, event code,
// trigger conditions and the stage object link. Until it has run, g_accepts holds only nulls, as a
// static array starts out zeroed. The steps do not use each other's results, but within the last
// two the data has to be complete before it is handed over. Calling it again fills g_accepts from
// the same sources and repeats each install.
void area_scripts_install() {
  // The first two pointers have the same type, so swapping them would still compile and would run
  // setups as main scripts; the order in the braces is scripts, then setups. The function table
  // must come from the same build as both, since they hold positions in it. Only that table is
  // passed with a count. The three tables are globals, so the pointers stay valid for the life of
  // the program even though the braced argument itself is temporary.
  area_script_tables_install(
      {AreaScriptTable.data(), AreaTriggerSetupTable.data(), AreaFunctionTable, kAreaFunctionCount});
  // Each list goes with its length, taken from the array itself so that the two cannot drift
  // apart. Both arrays are declared with a fixed count, which means the length passed is that
  // declared count, including the null entry 0 and any null tail, and not the number of functions
  // written out. The controller numbers follow the list order: T050A_CAMERA_CONTROL is 1,
  // E101C_EFFECT_CONTROL 5, E101A_BREN_CONTROL 6 and ascr_pl_life_full 7. New controllers
  // therefore have to take the position their constant names.
  event_code_table_install(
      {kControllers, uint32_t(std::size(kControllers)), kFrameHooks, uint32_t(std::size(kFrameHooks))});
  // Builds one array in which a condition's id is its index. Ids below kAreaAcceptFirst come from
  // the flow's table, and any that lie past that table's end are set to null, so the gap is never
  // read from beyond it. If the flow had 10 conditions and the areas began at 12, ids 10 and 11
  // would be null and id 12 would be kAreaAccepts[0], which is ascr_accept_emset1. The subtraction
  // is reached only when i is at least kAreaAcceptFirst, so the unsigned result cannot wrap.
  for (uint32_t i = 0; i < kAreaAcceptEnd; ++i)
    g_accepts[i] = i < kAreaAcceptFirst
                       ? (i < kTriggerAcceptTableSize ? TriggerAcceptTable[i] : nullptr)
                       : kAreaAccepts[i - kAreaAcceptFirst];
  // One base pointer and one count cover both groups, which is why they were joined first. The
  // call stands after the loop so that the array is already complete when it is handed over;
  // should the receiver copy the entries, a later fill would be missed. The array is static, so
  // the pointer itself outlives this function. The count includes the null gap, and an id is in
  // range only when it is below kAreaAcceptEnd.
  trigger_accepts_install(g_accepts, kAreaAcceptEnd);
  // Function pointers through which stage object code can reach area code. They are matched to the
  // members by position alone, so the order here has to follow the declaration of
  // StageObjAreaLink; where two neighbours share a signature, a swap would compile and call the
  // wrong area. The names show which area each comes from: 0x404, a shared flag test, 0xa02 twice,
  // then 0xa01 and 0xa06. The closing empty braces start the last listed member out empty.
  StageObjAreaLink link{ascr_404_param_set,
                        ascr_flag_bit_test,
                        ascr_a02_effect_set_spawn_shift,
                        ascr_a02_effect_set_spawn_at,
                        ascr_a01_effect_set_spawn,
                        ascr_a06_effect_set_spawn,
                        {}};
  // The pivot slots are numbered 0 to 3 and do not follow the area number: slot 0 is area 0xd01.
  // Each slot takes a pair, the sound function first and the matrix function second, and both must
  // come from the same area, as one slot stands for one area's pivot code. Code that picks a slot
  // has to know this numbering.
  link.pivots[0] = {ascr_d01_sound_at_point, ascr_d01_scr_matrix_set};
  // Slot 1 is area 0xd05, not 0xd02; stage D areas without these two functions have no slot, so
  // the numbers cannot be worked out from the area code.
  link.pivots[1] = {ascr_d05_sound_at_point, ascr_d05_scr_matrix_set};
  // Slot 2 is area 0xd07. The assignment replaces the whole pair at once, so no function from the
  // empty starting value is left behind.
  link.pivots[2] = {ascr_d07_sound_at_point, ascr_d07_scr_matrix_set};
  // Slot 3 is area 0xd08, the last one filled here. A further area would need the next slot, and
  // the pivots array would have to be long enough to hold it.
  link.pivots[3] = {ascr_d08_sound_at_point, ascr_d08_scr_matrix_set};
  // Comes last because link is a local built up step by step: handing it over before the pivot
  // assignments could pass on empty pairs. It also ceases to exist when this function returns,
  // unlike the tables installed above, so no pointer to it may be kept. The functions it names are
  // ordinary functions and remain valid.
  stageobj_area_link_install(link);
}

// The scene keeps one entry per function, so asking again gives the same index.
uint32_t ascr_stage_filter_index(int32_t (*filter)(uint32_t, uint32_t, uint32_t)) {
  // The index comes straight from the scene's registry, so a caller may ask each time it needs the
  // number instead of storing it. Identity goes by the function's address: two filters with the
  // same body but different names are still two functions and should not be expected to share an
  // index. The first request for a filter may add an entry, so this is more than a lookup. It does
  // not depend on the tables above and is not part of area_scripts_install; each filter is
  // registered when it is first asked for.
  return scrfx_callback_register(filter);
}
