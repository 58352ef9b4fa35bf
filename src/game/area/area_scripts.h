/*
 * Gives per-area code numbers, so that data can hold an integer where a function is meant. A
 * script or trigger set-up is reached in two steps: stage and area byte pick an element of
 * AreaScriptTable or AreaTriggerSetupTable, and that element is the function's index in
 * AreaFunctionTable. Controllers, frame hooks and acceptance functions have number spaces of their
 * own, the acceptance numbers going on from the flow's. All four enums are unscoped over uint32_t,
 * so an index of one kind passes silently where another is meant. area_scripts_install has to run
 * before the receiving layers can use the tables.
 */
#pragma once
// The area scripts' own tables: every per-area function by index, the script and trigger set-up
// of each area, and their hand-over to the layers that call them (once, from start-up).
#include <array>
#include <cstdint>

#include "game/area_control/area_script_tables.h"
#include "game/flow/trigger_accept_index.h"

// Indices of the area functions (scripts, trigger set-ups, exit hooks); 0 names none.
enum AreaFunctionIndex : uint32_t {
  // Zero doubles as the empty value: an element of the area tables that is given no value is
  // zero-initialised and so names no function. Real functions therefore start at 1.
  kAreaFunctionNone = 0,
  // From here each enumerator is the one before plus one: this is 1, kAscr001Main 2,
  // kAscr001Triggers 3, kAscr005Main 4. An entry put in the middle moves all later ones up, so
  // AreaFunctionTable needs its new element at the same place, and an index kept anywhere as a
  // plain number would go stale.
  kAscr000Main,
  kAscr001Main,
  kAscr001Triggers,
  kAscr005Main,
  kAscr00dMain,
  kAscr00eMain,
  kAscr014Main,
  // The order is not that of the area numbers: 0x081 stands between 0x014 and 0x050. An index
  // cannot be worked out from an area number; the lookup has to go through the area tables.
  kAscr081Main,
  kAscr050Main,
  kAscr050Triggers,
  // An area's prefetches stand in a row here, so number n is kAscr050Prefetch0 + n: with
  // kAscr050Main at 9 they run from 11 to 17, and kAscr051Main follows at 18. One step too far
  // names another area's script, not an empty slot.
  kAscr050Prefetch0,
  kAscr050Prefetch1,
  kAscr050Prefetch2,
  kAscr050Prefetch3,
  kAscr050Prefetch4,
  kAscr050Prefetch5,
  kAscr050Prefetch6,
  kAscr051Main,
  kAscr051Prefetch0,
  kAscr051Prefetch1,
  kAscr051Prefetch2,
  kAscr051Prefetch3,
  kAscr051Prefetch4,
  kAscr051Prefetch5,
  kAscr052Main,
  kAscr052Prefetch0,
  kAscr052Prefetch1,
  kAscr052Prefetch2,
  kAscr053Main,
  kAscr053Prefetch0,
  kAscr053Prefetch1,
  kAscr053Prefetch2,
  kAscr053Prefetch3,
  kAscr053Prefetch4,
  kAscr053Prefetch5,
  kAscr053Prefetch6,
  kAscr053Prefetch7,
  kAscr054Main,
  kAscr054Triggers,
  kAscr054Prefetch0,
  kAscr054Prefetch1,
  kAscr055Main,
  kAscr059Main,
  kAscr059Prefetch0,
  kAscr059Prefetch1,
  kAscr059Prefetch2,
  kAscr059Prefetch3,
  kAscr05aMain,
  kAscr05aPrefetch0,
  kAscr05aPrefetch1,
  kAscr05aPrefetch2,
  kAscr05aPrefetch3,
  kAscr05bMain,
  kAscr070Main,
  kAscr071Main,
  kAscr071Prefetch0,
  kAscr071Prefetch1,
  kAscr071Prefetch2,
  kAscr072Main,
  kAscr072Prefetch0,
  kAscr072Prefetch1,
  kAscr073Main,
  kAscr073Prefetch0,
  kAscr073Prefetch1,
  kAscr075Main,
  kAscr075Prefetch0,
  kAscr075Prefetch1,
  kAscr076Main,
  kAscr076Triggers,
  kAscr100Main, kAscr100Prefetch0,
  kAscr101Main, kAscr101Triggers, kAscr101Prefetch0, kAscr101Prefetch1, kAscr101Prefetch2,
  kAscr102Main, kAscr102Triggers,
  kAscr103Main, kAscr103Triggers,
  kAscr108Main,
  kAscr109Main,
  kAscr10fMain, kAscr10fTriggers,
  kAscr112Main,
  // Areas 0x110 and 0x111.
  kAscr110Main, kAscr110Triggers,
  kAscr111Main, kAscr111Triggers, kAscr111Prefetch0,
  // Stage 2.
  kAscr200Main, kAscr200Triggers, kAscr200Prefetch0,
  kAscr201Main, kAscr201Triggers, kAscr201Prefetch0, kAscr201Prefetch1,
  kAscr202Main, kAscr202Triggers, kAscr202Prefetch0, kAscr202Prefetch1,
  kAscr203Main, kAscr203Triggers,
  kAscr204Main, kAscr204Triggers,
  // Stage 2 rooms 0x205-0x280 and area 0x400's prefetches.
  kAscr205Main, kAscr205Triggers, kAscr205Prefetch0, kAscr205Prefetch1,
  kAscr207Main, kAscr207Prefetch0, kAscr207Prefetch1,
  kAscr208Main, kAscr208Triggers,
  kAscr209Main, kAscr209Triggers,
  kAscr280Main,
  // Stage 3 rooms 0x300-0x302.
  kAscr300Main, kAscr300Triggers, kAscr300Prefetch0, kAscr300Prefetch1,
  kAscr301Main, kAscr301Triggers, kAscr301Prefetch0, kAscr301Prefetch1,
  kAscr302Main, kAscr302Triggers, kAscr302Prefetch0, kAscr302Prefetch1,
  // These two stand apart from area 0x400's other entries. Prefetch0 + 2 is kAscr303Main, not
  // kAscr400Prefetch2, so this area's prefetches must be named one by one and not reached by an
  // offset.
  kAscr400Prefetch0, kAscr400Prefetch1,
  // Stage 3 areas 0x303-0x30A.
  kAscr303Main, kAscr303Triggers, kAscr303Prefetch0, kAscr303Prefetch1, kAscr303Prefetch2,
  kAscr304Main, kAscr304Triggers, kAscr304Prefetch0, kAscr304Prefetch1,
  kAscr305Main, kAscr305Prefetch0,
  kAscr306Main, kAscr306Prefetch0, kAscr306Prefetch1,
  kAscr307Main, kAscr307Triggers, kAscr307Prefetch0, kAscr307Prefetch1,
  kAscr308Main, kAscr308Prefetch0, kAscr308Prefetch1,
  kAscr309Main, kAscr309Triggers,
  kAscr30aMain, kAscr30aPrefetch0, kAscr30aPrefetch1,
  // Stage 4 areas 0x400-0x403.
  kAscr400Main, kAscr400Triggers, kAscr400Prefetch2,
  kAscr401Main, kAscr401Triggers, kAscr401Prefetch0,
  kAscr402Main, kAscr402Triggers, kAscr402Prefetch0, kAscr402Prefetch1, kAscr402Prefetch2,
  kAscr403Main, kAscr403Triggers, kAscr403Prefetch0, kAscr403Prefetch1,
  // Stage 4 areas 0x404-0x413.
  kAscrStage4Prefetch,
  kAscr404Main,
  kAscr405Main, kAscr405Triggers,
  // Areas 0x410, 0x411 and 0x413 come before 0x406, one more place where the position says nothing
  // of the area number.
  kAscr410Main, kAscr411Main, kAscr413Main,
  kAscr406Main, kAscr406Triggers,
  kAscr407Main, kAscr407Triggers,
  kAscr408Main, kAscr408Triggers,
  // Stage 5.
  kAscrStage5Prefetch,
  kAscr500Main, kAscr500Triggers,
  // One past the last index, with slot 0 counted in: real functions run from 1 to
  // kAreaFunctionCount - 1. It sizes AreaFunctionTable, so new entries belong above it.
  kAreaFunctionCount
};

// Indices of the controllers and frame hooks that the areas' descriptor lists and acceptance
// functions name; 0 names none.
enum AreaControllerIndex : uint32_t {
  // A separate count from the function indices: 1 is kCtlT050aCamera here but kAscr000Main there.
  // A descriptor's number has meaning only together with the table it is looked up in.
  kAreaControllerNone = 0,
  kCtlT050aCamera,
  kCtlE050bUnit,
  kCtlT054eKoteLevel,
  kCtlT076bElevator,
  // Some entries, such as kCtlLifeFull, carry no area number in their names; their place in the
  // list ties them to no area.
  kCtlE101cEffect, kCtlE101aBren, kCtlLifeFull,
  kCtlE102aEffect, kCtlE102aKatanaNuki, kCtlE102aSwordChg, kCtlE102bEffect, kCtlE102bLight,
  kCtlE102bNextArea, kCtlE102bDuel, kCtlE102cDuel, kCtlE102fSoul, kCtlE102dEffectCtrl,
  kCtlE102dEffect1, kCtlE102dEffect2, kCtlE102eEffect, kCtlE102fGauntlet, kCtlE102hEndMessage,
  kCtlE102dNextArea, kCtlE102gNextArea,
  kCtlE103aEffect, kCtlE103aWeapon, kCtlE103aNextArea, kCtlE103aBattle, kCtlE103bBattle,
  kCtlE103bShadow,
  // Areas 0x110 and 0x111.
  kCtlE110bEffect, kCtlGoToEnding, kCtlUnit, kCtlE110aControl,
  kCtlE111aEffect, kCtlE111aUnknown, kCtlE111aNextArea,
  // Stage 2.
  kCtlE200aEffect, kCtlE200aTorvWepChange,
  kCtlE201bEffect, kCtlE201bBrenGun, kCtlE201dEffect, kCtlE201dAnsgardoGun, kCtlE201dSoldierAGun,
  kCtlE201dSoldierBGun, kCtlE201dSoldierCGun, kCtlE201dSoldierDGun, kCtlE201aMachineGun,
  kCtlE201dMachineGun, kCtlE201aEffect, kCtlE201bEnemyMotion, kCtlE201dWhipChange, kCtlE201bLight,
  kCtlE201aEnemyWarp, kCtlE201aBlood, kCtlE201bBlood, kCtlE201dSubEffect, kCtlE201aNextArea,
  kCtlT203bCamera, kCtlE203aObjSet, kCtlT203bEffect, kCtlE203aEffect, kCtlE203cEffect,
  kCtlE203aNextArea,
  kCtlT204aCamera, kCtlT204aEffect,
  kCtlE205aEffect, kCtlE209aSmoke, kCtlE209aNextArea, kCtlE209aEffect,
  kCtlE208aEffect, kCtlE208bEffect, kCtlE208aUnit1,
  // Stage 3 rooms 0x300-0x302.
  kCtlE300aBrenKoteWepChange, kCtlE300aEffect, kCtlE300aUnit,
  kCtlE301bBren, kCtlE301bEffect, kCtlE301cEffect, kCtlE301cScrUnit, kCtlE301cEm06Wep,
  kCtlE302aEnemyMotion, kCtlE302bScrUnitDispOff, kCtlE302aEffect,
  // Stage 3 areas 0x303-0x30A.
  kCtlE303bCamera, kCtlT303bMotion, kCtlE303bEffect, kCtlT303cCamera, kCtlT303dCamera,
  kCtlT303bEffect,
  kCtlE309aEffect, kCtlE309aTeodrimsWep, kCtlE309cEffect, kCtlE309bTeodrimsDown,
  kCtlE309aOskeldaWep, kCtlE309dPrefetch, kCtlE309cPrefetch,
  // Stage 4 areas 0x400-0x403.
  kCtlT400aCamera, kCtlT400aEffect,
  kCtlE401bVertColChg,
  kCtlT402aCamera, kCtlT402bCamera, kCtlT402bColour, kCtlT402aEffect,
  kCtlT403aCamera, kCtlT403bCamera, kCtlT403bEffect,
  // Stage 4 areas 0x404-0x413.
  kCtlE405aEffect,
  kCtlE406aPhone, kCtlT406aCamera, kCtlE406aPrefetch,
  kCtlT407cCamera, kCtlT407aCamera, kCtlT407aEffect, kCtlT407bCamera, kCtlT407bEffect,
  kCtlT407cEffect,
  kCtlE408aEffect, kCtlE408bEffect, kCtlE408cLifeFull, kCtlE408aPrefetch, kCtlE408dNextArea,
  // Stage 5.
  kCtlT500aCamera, kCtlE500aPrefetch,
  // Counts the empty slot 0 too, so a table with one element for each index needs this many, and
  // an index is in range while it is below this.
  kAreaControllerCount
};
// The smallest of the number spaces: 0 is none, 1 and 2 are the hooks, and kAreaFrameHookCount is
// 3.
enum AreaFrameHookIndex : uint32_t {
  kAreaFrameHookNone = 0,
  kHook050Frame,
  kHook207Frame,
  kAreaFrameHookCount
};

// The areas' own acceptance functions, numbered on from the flow's (kAcceptCount); the two
// tables go to the trigger runner as one.
enum AreaAcceptIndex : uint32_t {
  // The flow's own functions hold 0 to kAcceptCount - 1, so 0 is a real function in this space and
  // cannot stand for none. A position within the areas' part is the index less this value. Growth
  // of the flow's list moves every number below.
  kAreaAcceptFirst = kAcceptCount,
  // Given the value of kAreaAcceptFirst outright; left to count on, it would be one higher and the
  // first slot after the flow's functions would have no name. kAscrAcceptEmset2 is then
  // kAreaAcceptFirst + 1. The kAscrAccept names share a prefix with the script indices but belong
  // to this space.
  kAscrAcceptEmset1 = kAreaAcceptFirst,
  kAscrAcceptEmset2,
  kAscrAcceptEmset3,
  kAscrAccept050SetCleared,
  kAscrAccept050HookInstall,
  kAscrAccept050T050a,
  kAscrAccept050ItemCheck,
  kAscrAccept050Message,
  kAscrAccept050SavePoint,
  kAscrAccept053NotDoor2Emset1,
  kAscrAccept053NotDoor2Emset2,
  kAscrAccept054E054e,
  kAscrAccept054Pickup,
  kAscrAccept054Question,
  kAscrAccept05aPickup151,
  kAscrAccept05aPickup403,
  kAscrAccept05aQuestion,
  kAscrAccept05aExit073,
  kAscrAccept05aItemCheck,
  kAscrAccept05aFlag1500,
  kAscrAccept05aFadeIn,
  kAscrAccept05aFadeOut,
  kAscrAccept05aPickup400,
  kAscrAccept073Question,
  kAscrAccept073Exit05a,
  kAscrAcceptFlag383Clear,
  kAscrAcceptFlag383Set,
  kAscrAccept076Exit,
  kAscrAccept076E076a,
  kAccept101E101a, kAccept101E101c, kAccept101Prefetch0, kAccept101Prefetch1,
  kAccept101Flag343, kAccept101ExitB70, kAccept101ExitB90,
  kAccept102E102a, kAccept102E102b, kAccept102E102c, kAccept102E102d, kAccept102E102e,
  kAccept102E102f, kAccept102E102g, kAccept102E102h, kAccept102Flag3073, kAccept102Flag3075,
  // The flag numbers in these names run 3073, 3075, 3078, 3076, so a flag cannot be turned into an
  // index by adding an offset.
  kAccept102Flag3078, kAccept102Flag3076,
  kAccept103E103a, kAccept103E103b, kAccept103Flag3072, kAccept103Flag3073,
  // Numbered from 1, unlike the prefetches: movie n is kAccept108Movie1 + n - 1, so movie 4 is
  // three past the first.
  kAccept108Movie1, kAccept108Movie2, kAccept108Movie3, kAccept108Movie4, kAccept108Movie5,
  kAccept108Movie6,
  // Areas 0x110 and 0x111.
  kAccept110E110a, kAccept110E110b,
  kAccept111E111a, kAccept111Flag371,
  // Stage 2.
  kAccept200A0, kAccept200A1, kAccept200A2, kAccept200A3,
  kAccept201To200, kAccept201A, kAccept201Flag3072, kAccept201B, kAccept201D, kAccept201To102,
  kAccept202Sound, kAccept202To400, kAccept202To410, kAccept202Flag3072, kAccept202Key,
  kAccept203Flag262, kAccept203Flag449, kAccept203A, kAccept203B, kAccept203C,
  kAccept203Flag448Clear, kAccept203Flag449Clear, kAccept203Flag3076, kAccept203Sound,
  kAccept203Msg3,
  kAccept204Item, kAccept204T204a, kAccept204Msg0, kAccept204Msg1,
  kAccept205Flag265, kAccept205Flags1280And2560, kAccept205Sound, kAccept205Flag263Clear,
  // The entry for area 0x207 sits among those of 0x205, so a range from the first to the last
  // 0x205 name takes in a foreign function.
  kAccept205EventB, kAccept207HookInstall, kAccept205Flag3072, kAccept205Item,
  kAccept209EventA, kAccept209Flag3072,
  kAccept208EventA, kAccept208EventB, kAccept208EventC, kAccept208Flag3072, kAccept208Flag276,
  // Stage 3 rooms 0x300-0x302.
  kAccept300A, kAccept300Cb0, kAccept300Cb1,
  kAccept301Exit, kAccept301A, kAccept301B, kAccept301C, kAccept301Item316, kAccept301Item257,
  kAccept301Item112, kAccept301Item113, kAccept301Msg0, kAccept301Msg1,
  kAccept302A, kAccept302B, kAccept302Msg648, kAccept302Msg651, kAccept302Msg647, kAccept302Item,
  // Stage 3 areas 0x303-0x30A.
  kAccept303Item, kAccept303A, kAccept303B, kAccept303T303b, kAccept303T303c, kAccept303Msg0,
  kAccept303Msg1, kAccept303Check,
  kAccept304Item,
  kAccept305Flag682Clear, kAccept305Flag735Clear,
  kAccept307To308, kAccept307A, kAccept307Sound, kAccept307Check, kAccept307Flag710Clear,
  kAccept307Flag736Clear,
  kAccept308Flag683Clear,
  kAccept309A, kAccept309B, kAccept309C, kAccept309D, kAccept309Flag3072, kAccept309Flag3074,
  // Stage 4 areas 0x400-0x403.
  kAccept400T400a, kAccept400Flag453Clear, kAccept400Flag453Set,
  kAccept401Flag279Clear, kAccept401Flag279Set, kAccept401Flag305Set, kAccept401Flag305Clear,
  kAccept402Flag1281Set, kAccept402Flag1281Clear, kAccept402Flag458Set, kAccept402Flag458Clear,
  kAccept402T402a, kAccept402T402b, kAccept402ItemCheck, kAccept402ItemMissing,
  kAccept403T403a, kAccept403Question, kAccept403Exit402, kAccept403Exit402Shut, kAccept403E403a,
  kAccept403Flag462Set, kAccept403Flag462Clear, kAccept403T403b,
  // Stage 4 areas 0x404-0x413.
  kAccept404Flag291Set, kAccept404Flag291Clear,
  kAccept405E405a, kAccept405Slow, kAccept405Flag3072Set, kAccept405Pickup, kAccept405Sound,
  kAccept405ItemCheck, kAccept405Flag2574Set, kAccept405Msg3, kAccept405Msg5, kAccept405Msg6,
  kAccept405Msg7, kAccept405Flag1487Set, kAccept405Flag291Set,
  kAccept4xxFollowUp,
  kAccept406E406a, kAccept406E406b, kAccept406Flag3072Set, kAccept406Flag1235Set,
  kAccept406Flag3073Set, kAccept406T406a,
  kAccept407T407b, kAccept407T407c, kAccept407Pickup, kAccept407Msg1, kAccept407Flag467Set,
  // Two runs of four, Dark 0 to 3 and then Lit 0 to 3, so an element's Lit index is its Dark index
  // plus 4. An insertion inside either run would break that spacing.
  kAccept407Question3, kAccept407Element0Dark, kAccept407Element1Dark, kAccept407Element2Dark,
  kAccept407Element3Dark, kAccept407Element0Lit, kAccept407Element1Lit, kAccept407Element2Lit,
  kAccept407Element3Lit, kAccept407T407a, kAccept407Question2,
  kAccept408Vision0, kAccept408Vision1, kAccept408Vision2, kAccept408Vision3,
  kAccept408Flag3072Set, kAccept408Flag3073Set, kAccept408Flag3074Set, kAccept408Flag3075Set,
  // Stage 5.
  kAccept500Exit502, kAccept500E500a, kAccept500T500a, kAccept500Msg1, kAccept500ItemCheck,
  kAccept500FlagOnce, kAccept500Callback1,
  // One past the last index of the joined table, not the number of area functions; that is
  // kAreaAcceptEnd - kAreaAcceptFirst.
  kAreaAcceptEnd
};

// Element i must be the function that enumerator i names. The bound catches surplus elements at
// compile time, but a missing one only shifts its successors down and leaves the end
// default-initialised, which the compiler accepts.
extern const AreaFunction AreaFunctionTable[kAreaFunctionCount];
// By area table entry (stage * 256 + area byte).
using AreaTable = std::array<uint32_t, kAreaTableEntries>;
// Area 0x205 is stage 2, area byte 5: element 2 * 256 + 5 = 517, the same number as the area's
// hexadecimal name. The operator [] of std::array checks no bounds, so the stage and area have to
// give an index below kAreaTableEntries.
extern const AreaTable AreaScriptTable;
// Indexed like AreaScriptTable and holding indices into the same function table. An area may have
// a script and no set-up: the enum has kAscr005Main but no set-up for 0x005, and 0 expresses that.
extern const AreaTable AreaTriggerSetupTable;

// Hands the tables, the controller and frame-hook functions and the stage callbacks to the
// layers that call them.
void area_scripts_install();
