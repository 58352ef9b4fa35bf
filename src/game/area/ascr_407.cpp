// Area 0x407: the hall of the four elements. The player lights them with item 375 in a set
// order (flags 1472-1475); a wrong one calls a strike down on him and puts every element out.
// Once all four burn, the world holds still for 60 trigger passes before event T407B starts.
#include <cmath>
#include <iterator>

#include "class/c_pad.h"
#include "game/area/area_scripts.h"
#include "game/area/ascr_controllers.h"
#include "game/area/ascr_desc_recipe.h"
#include "game/area/ascr_event_kit.h"
#include "game/area/ascr_freeze_wait.h"
#include "game/area/ascr_setup.h"
#include "game/area/ascr_stage2.h"
#include "game/area/ascr_stage4b.h"
#include "game/camera/camera_controller.h"
#include "game/effect/effect_core.h"
#include "game/effect/effect_services.h"
#include "game/effect/fx14.h"
#include "game/enemy/enemy_services.h"
#include "game/event/event_player.h"
#include "game/flow/item_inventory.h"
#include "game/flow/progress.h"
#include "game/flow/state_words.h"
#include "game/object/game_object.h"
#include "game/part/part.h"
#include "game/part/wp73_wp75.h"
#include "game/player/character_records.h"
#include "game/player/character_switch.h"
#include "game/record/callback_list.h"
#include "game/record/game_record.h"
#include "game/resource/c_resource.h"
#include "game/stage/area_state.h"

namespace {

// A Seen flag shuts its event's test for good, while the Ready flags let T407A and T407C start.
// Both Ready flags are also passed as keys in the question records of kTriggers, so a change of
// number reaches those records too.
constexpr uint32_t kFlagT407aSeen = 475, kFlagT407bSeen = 480, kFlagT407cSeen = 467;
constexpr uint32_t kFlagCalled = 298, kFlagT407aReady = 3074, kFlagT407cReady = 3077;
constexpr uint32_t kFlagFirstElement = 1472;
constexpr int32_t kEventFile = 683;
constexpr int32_t kFreezePasses = 60;
constexpr int32_t kTorch = 375;
constexpr int32_t kPrize = 242;

constexpr AreaEntryPoint kEntries[] = {{500, 400, 2700, 0x400}, {3500, 400, 2700, 0xc00}};

// Positions and keys are ours.
constexpr AreaObjectRecord kObjects[] = {
    {0, 5, 0x14, 0, 0, 1, {}, 0, 700, 400, 2700},  {0, 5, 0x14, 0, 1, 1, {}, 0, 3300, 400, 2700},
    {0, 5, 0x58, 0, 0, 1, {}, 0, 2000, 400, 3000}, {0, 5, 0x5f, 0, 0, 1, {}, 0, 2000, 400, 2400},
    {0, 5, 0x56, 0, 0, 1, {}, 0, 2000, 400, 1600}, {0, 5, 0x74, 0, 0, 1, {}, 0, 1300, 400, 2000},
    {0, 5, 0x74, 0, 1, 1, {}, 0, 1900, 400, 2000}, {0, 5, 0x74, 0, 2, 1, {}, 0, 2500, 400, 2000},
    {0, 5, 0x74, 0, 3, 1, {}, 0, 3100, 400, 2000}, {0, 6, 0xb9, 0, 0, 1, {}, 0, 1000, 400, 1500},
    {0, 6, 0xb9, 0, 1, 1, {}, 0, 3000, 400, 1500}, {0, 6, 0xa1, 0, 0, 1, {}, 0, 2000, 400, 1200},
    {0, 6, 0xa1, 0, 1, 1, {}, 0, 2000, 400, 3200}, {-1},
};
// Thirteen objects and the closing {-1} record.
static_assert(std::size(kObjects) == 14);

// Condition indices and the regions of the messages without a test are ours; regions 3-6 are
// the four elements'.
constexpr TriggerRecord kTriggers[] = {
    {1, {0x406, 1}, 0, 1, 0},
    {1, {0x600, 0}, 0, 2, 0},
    {5, {1, 0}, 0, 16, kAccept407T407b},
    {5, {2, 0}, 0, 8, kAccept407T407c},
    {3, {2334, 0, uint16_t(kPrize), 1}, 0, 7, kAccept407Pickup},
    {2, {1, 0}, 0, 8, kAccept407Msg1},
    {2, {5, 0}, 0, 8, kAccept407Flag467Set},
    {2, {7, 0}, 0, 9, kAccept407Flag467Set},
    {18, {3, uint16_t(kFlagT407cReady)}, 0, 8, kAccept407Question3},
    {2, {0, 0}, 0, 3, kAccept407Element0Dark},
    {2, {0, 0}, 0, 4, kAccept407Element1Dark},
    {2, {0, 0}, 0, 5, kAccept407Element2Dark},
    {2, {0, 0}, 0, 6, kAccept407Element3Dark},
    {2, {10, 0}, 0, 3, kAccept407Element0Lit},
    {2, {10, 0}, 0, 4, kAccept407Element1Lit},
    {2, {10, 0}, 0, 5, kAccept407Element2Lit},
    {2, {10, 0}, 0, 6, kAccept407Element3Lit},
    {2, {8, 0}, 0, 3, 0},
    {2, {8, 0}, 0, 4, 0},
    {2, {8, 0}, 0, 5, 0},
    {2, {8, 0}, 0, 6, 0},
    {2, {4, 0}, 0, 10, 0},
    {2, {11, 0}, 0, 10, 0},
    {2, {6, 0}, 0, 11, 0},
    {2, {6, 0}, 0, 12, 0},
    {2, {9, 0}, 0, 11, 0},
    {2, {9, 0}, 0, 12, 0},
    {5, {0, 0}, 0, 13, kAccept407T407a},
    {18, {2, uint16_t(kFlagT407aReady)}, 0, 13, kAccept407Question2},
    {13, {0, 0}, 0, 14, 0},
    {13, {1, 0}, 0, 15, 0},
    {-1},
};
static_assert(std::size(kTriggers) == 32);

constexpr AreaExitHookTable kCallbacks = {{kAscrStage4Prefetch, kAscrStage4Prefetch}};

constexpr ControllerDescriptor kControllerList[] = {
    {kCtlT407cCamera, "T407C_CAMERA_CONTROL"},
    {kCtlT407aCamera, "T407A_CAMERA_CONTROL"},
    {kCtlT407aEffect, "T407A_EFFECT_CONTROL"},
    {kCtlT407bCamera, "T407B_CAMERA_CONTROL"},
    {kCtlT407bEffect, "T407B_EFFECT_CONTROL"},
    {kCtlT407cEffect, "T407C_EFFECT_CONTROL"},
    {},
};

// Holds the same position, angles and last value as kT407bCut further down, so a change to one
// leaves the two views different unless the other follows.
constexpr TriggerView kView = {{2309.40f, 622.21f, 1601.32f}, 0xff2, 0x276, 0, {}, 472.3f};

// ---- The elements (their places, facings and colours are ours).

constexpr uint32_t kElementCount = 4;
struct ElementPlace {
  float x, y, z;
  int16_t facing;  // the way the player faces to light it
  uint32_t colour;
};
// The x values lie 600 apart and kReach is 150 to each side, so the zones never overlap: element 0
// covers x 1150 to 1450 and element 1 covers 1750 to 2050. One press can therefore light one
// element at most.
constexpr ElementPlace kPlaces[kElementCount] = {
    {1300, 450, 1900, 0x800, 0x80ff4020},
    {1900, 450, 1900, 0x800, 0x8020a0ff},
    {2500, 450, 1900, 0x800, 0x8040ff40},
    {3100, 450, 1900, 0x800, 0x80ffff80},
};
// Tested on x and z separately, so the zone is a square around the element and not a circle.
constexpr float kReach = 150.0f;
// Angles run 4096 to a turn, which makes this 45 degrees to either side.
constexpr int32_t kFacingTolerance = 512;
constexpr uint32_t kElementEffect = 0x00ff0002, kElementCategory = 0x80000000;

// The effect may be null when its creation failed; the state is still kept and the puzzle works
// without the flame.
struct Element {
  uint8_t state;  // kDark, kLit or kFinal
  EffectInstance* effect;
};
// kFinal is the end state: element_step no longer touches such an element, whatever its flag says.
constexpr uint8_t kDark = 0, kLit = 1, kFinal = 2;
Element g_elements[kElementCount];

// 0 means the burning elements have not been counted yet, 1 to 4 that element g_puzzle - 1 is the
// next one due, and 5 that all four were lit in order.
uint32_t g_puzzle = 0;
// 0xff stands for no zone yet, so that the first zone read counts as a change and sets the units'
// visibility.
uint8_t g_last_zone = 0xff;
AscrFreezeWait g_wait{};

bool flag(uint32_t n) { return game_flag_test(n); }
bool element_flag(uint32_t i) { return flag(kFlagFirstElement + i); }
bool event_runs() { return (state_word_a() & kSAEventRuns) != 0; }

// A dark element keeps its effect and merely hides it, so lighting it again needs no new effect.
void element_show(Element& e) {
  if (!e.effect) return;
  if (e.state == kDark)
    e.effect->flags &= ~kEffectVisible;
  else
    e.effect->flags |= kEffectVisible;
}

void element_set(uint32_t i, uint8_t state) {
  g_elements[i].state = state;
  element_show(g_elements[i]);
}

// Builds the elements' state from the saved flags on entry. T407B's flag outranks the single ones:
// once it is set, all four start as kFinal even if their own flags are clear.
void elements_create() {
  for (uint32_t i = 0; i < kElementCount; ++i) {
    EffectInstance* e = effect_create(kElementEffect, kElementCategory);
    if (e) {
      e->position = Vec4{kPlaces[i].x, kPlaces[i].y, kPlaces[i].z, 1};
      e->prev_position = e->position;
      e->colour = kPlaces[i].colour;
    }
    // Stored even when null, because g_elements outlives the visit and would otherwise keep a
    // pointer from an earlier one.
    g_elements[i].effect = e;
    const uint8_t first = flag(kFlagT407bSeen) ? kFinal : element_flag(i) ? kLit : kDark;
    element_set(i, first);
  }
}

// Lights the element without asking whether its turn has come. The flag set here is what
// puzzle_step judges on the next pass, so a wrong element burns briefly before the strike.
void element_light(uint32_t i) {
  game_flag_set(kFlagFirstElement + i);
  g_AreaState.event = uint8_t(i);
  enemy_set_spawn();
  pad_vibrate_ramp(0, 100, 50, 60);
  pad_vibrate_ramp(0, 100, 100, 1);
  element_set(i, kLit);
}

// Brings the shown state in line with the flag and then looks for a new lighting. The button and
// position test comes last, so it is run only for a dark element whose flag is clear.
void element_step(uint32_t i) {
  Element& e = g_elements[i];
  if (e.state == kFinal) return;
  if (e.state == kLit && !element_flag(i)) element_set(i, kDark);
  if (e.state == kDark && !element_flag(i) && ascr_407_element_test(i)) element_light(i);
}

// Clears the flags and starts the order again from element 0, but leaves the flames alone: the
// element_step calls that follow in the same pass see the cleared flags and put them out.
void puzzle_fail() {
  CharacterObject& p = game_player();
  // 0x800 is half of the 4096-unit turn, so the strike gets the direction opposite to the player's
  // facing.
  wp75_spawn_at(p.position, int16_t(p.angles.y + 0x800));
  for (uint32_t i = 0; i < kElementCount; ++i) game_flag_clear(kFlagFirstElement + i);
  g_puzzle = 1;
}

// Moves the puzzle on by at most one element a pass. It must run on each pass after the first,
// since it finds mistakes by comparing the flags with the element that is due.
void puzzle_step() {
  if (g_puzzle == 0) {
    g_puzzle = 1;
    // Resumes a puzzle left half done: with elements 0 and 1 burning the sum is 1 + 1 + 1 = 3, so
    // element 2 is due next.
    for (uint32_t i = 0; i < kElementCount; ++i) g_puzzle += element_flag(i);
    return;
  }
  if (g_puzzle > kElementCount) return;
  const uint32_t next = g_puzzle - 1;
  if (element_flag(next)) {
    ++g_puzzle;
    return;
  }
  // A later element burning while the due one is dark means the order was broken. With g_puzzle at
  // 2, element 1 is due, and a set flag for 2 or 3 fails the attempt. When element 3 is due the
  // loop is empty, so the last step cannot fail.
  for (uint32_t i = next + 1; i < kElementCount; ++i)
    if (element_flag(i)) return puzzle_fail();
}

void camera_zones_off() {
  if (CameraController* c = cam_game_controller()) cam_zones_set_active(c, 0);
}

}  // namespace

// Writes weapon_kind at once as well as filing the change request. The kind is kept in eight bits,
// so weapon numbers must stay below 256.
void ascr_weapon_take(int32_t weapon) {
  CharacterObject& player = game_player();
  pl_weapon_change_request(&player, weapon, 0x10);
  pl_block_of(&player)->weapon_kind = uint8_t(weapon);
  ascr_player_passive();
}

uint32_t ascr_407_puzzle_state() { return g_puzzle; }
// An index out of range answers 0, which is the same value as kDark.
uint8_t ascr_407_element_state(uint32_t i) { return i < kElementCount ? g_elements[i].state : 0; }
EffectInstance* ascr_407_element_effect(uint32_t i) {
  return i < kElementCount ? g_elements[i].effect : nullptr;
}

// True only when the character in play carries the torch, stands in the element's square, faces it
// and has just pressed confirm. The height y is not compared.
int32_t ascr_407_element_test(uint32_t i) {
  if (i >= kElementCount) return 0;
  const CharacterObject& p = game_player();
  const ElementPlace& e = kPlaces[i];
  if (item_count(p.kind, kTorch) <= 0) return 0;
  if (std::fabs(p.position.x - e.x) > kReach || std::fabs(p.position.z - e.z) > kReach) return 0;
  // Shifting up by 4 and back down through 16 bits drops whole turns and keeps the sign, giving
  // -2048 to 2047. An angle of 0x1900 against 0x800 differs by 0x1100, which becomes 0x100 = 256
  // and passes; 0x600 gives -512, just within the limit.
  const int32_t turn = int16_t(uint16_t((p.angles.y - e.facing) << 4)) >> 4;
  if (turn > kFacingTolerance || turn < -kFacingTolerance) return 0;
  return (g_Pad.views[0].game_pressed & kGameConfirm) != 0;
}

// Shows stage group 1 in camera zone 0 and hides it in the others, acting only when the zone
// changes. During an event it returns before noting the zone, so a change made meanwhile is still
// picked up afterwards.
void ascr_407_zone_units() {
  if (event_runs()) return;
  const CameraController* c = cam_game_controller();
  if (!c) return;
  const uint8_t zone = cam_current_zone(c);
  if (zone == g_last_zone) return;
  ascr_stage_group_show(1, zone == 0);
  g_last_zone = zone;
}

void ascr_407_main() {
  if (g_AreaState.step != 0) {
    // The puzzle goes before the elements. A failure then clears the flags in time for the loop to
    // darken the flames in this same pass, and an element lit by the loop is judged on the next
    // one.
    puzzle_step();
    for (uint32_t i = 0; i < kElementCount; ++i) element_step(i);
    callback_list_add(&game_record().callbacks, callback_code(ascr_407_zone_units));
    return;
  }
  ascr_setup_begin();
  ascr_set_exit_hooks(kCallbacks);
  ascr_place_player(kEntries);
  area_spawn_objects(kObjects);
  ascr_install_controllers(kControllerList);
  ascr_set_view(kView);
  elements_create();
  // Zero makes the next pass count the saved flags again; the value left from an earlier visit
  // would not match them reliably.
  g_puzzle = 0;
  ascr_freeze_wait_reset(g_wait);
  if (CameraController* c = cam_game_controller()) {
    // The camera zones stay off until T407A has been seen, matching accept_t407a, which turns them
    // off again as the event starts.
    if (!flag(kFlagT407aSeen)) cam_zones_set_active(c, 0);
    cam_select_data_set(c, flag(kFlagCalled) ? 1 : 0);
  }
  g_last_zone = 0xff;
}

// Announces the events still unseen. Bits 0, 1 and 2 of mask_b stand for T407A, T407B and T407C,
// the same numbers as the first key of their type 5 records in kTriggers.
void ascr_407_event_setup() {
  ProgressRecord& p = progress();
  if (!flag(kFlagT407aSeen)) p.mask_b |= 0x1;
  if (!flag(kFlagT407bSeen)) p.mask_b |= 0x2;
  if (!flag(kFlagT407cSeen)) p.mask_b |= 0x4;
  res_request_file(kEventFile);
  ascr_register_triggers(kTriggers);
}

// Hands the condition to the wait even when it is false instead of returning early, so the wait is
// told on each call whether all four still burn.
int32_t ascr_407_accept_t407b() {
  bool all = true;
  for (uint32_t i = 0; i < kElementCount; ++i) all = all && element_flag(i);
  return ascr_freeze_wait_pass(g_wait, !flag(kFlagT407bSeen) && all, kFreezePasses);
}
// This test acts as well as answers: on success it gives the player weapon 2 and hides it for the
// event. The flags are checked first so that a refused call changes nothing.
int32_t ascr_407_accept_t407c() {
  if (flag(kFlagT407cSeen) || !flag(kFlagT407cReady)) return 0;
  ascr_weapon_take(2);
  pl_weapon_show(&game_player(), 0);
  return 1;
}
// Offers the prize only after T407C and only while item_count finds none of it, which keeps it
// from being taken twice.
int32_t ascr_407_accept_pickup() { return flag(kFlagT407cSeen) && item_count(0, kPrize) <= 0; }
// Shares region 8 with question 3 and splits it by element 3: this message while the element is
// dark, the question once it burns. Both end when T407C has been seen.
int32_t ascr_407_accept_msg1() { return !flag(kFlagT407cSeen) && !element_flag(3); }
int32_t ascr_407_accept_flag467_set() { return flag(kFlagT407cSeen); }
// Accepting the question sets the flag accept_t407c waits for, so from then on T407C can start.
int32_t ascr_407_accept_question3() {
  if (flag(kFlagT407cSeen) || !element_flag(3)) return 0;
  game_flag_set(kFlagT407cReady);
  return 1;
}
// Dark and lit tests come in pairs over the same region, and exactly one of each pair is true, so
// an element's region has one of the two messages at a time.
int32_t ascr_407_accept_element0_dark() { return !element_flag(0); }
int32_t ascr_407_accept_element1_dark() { return !element_flag(1); }
int32_t ascr_407_accept_element2_dark() { return !element_flag(2); }
int32_t ascr_407_accept_element3_dark() { return !element_flag(3); }
int32_t ascr_407_accept_element0_lit() { return element_flag(0); }
int32_t ascr_407_accept_element1_lit() { return element_flag(1); }
int32_t ascr_407_accept_element2_lit() { return element_flag(2); }
int32_t ascr_407_accept_element3_lit() { return element_flag(3); }
int32_t ascr_407_accept_t407a() {
  if (flag(kFlagT407aSeen) || !flag(kFlagT407aReady)) return 0;
  camera_zones_off();
  return 1;
}
int32_t ascr_407_accept_question2() { return !flag(kFlagT407aSeen); }

// ---- The events' controllers.

namespace {

constexpr float kFocal = 430.3f;
constexpr AreaCameraCut kT407cCut = {{2100, 750, 1730}, 0xea6, 0, 0, kFocal};
constexpr AreaCameraCut kT407aCut = {{3134.75f, 491.67f, 2495.97f}, 0xce, 0xb2a, 0, kFocal};
constexpr AreaCameraCut kT407bCut = {{2309.40f, 622.21f, 1601.32f}, 0xff2, 0x276, 0, 472.3f};

// The events' described effects (ours): T407A's four flames at the elements, T407B's nineteen
// rising from the elements and the hall's middle.
using desc_recipe::Row;
constexpr Row kT407aRows[] = {
    {4, 0, 4, 0, 0x800, 1, 0, 48, 1300, 450, 1900},
    {4, 0, 4, 0, 0x800, 1, 0, 48, 1900, 450, 1900},
    {4, 0, 4, 0, 0x800, 1, 0, 48, 2500, 450, 1900},
    {4, 0, 4, 0, 0x800, 1, 0, 48, 3100, 450, 1900},
};
constexpr auto kT407aDescriptions = desc_recipe::describe_all(kT407aRows);
// The mask has one bit per row, and 0xf covers all four flames.
constexpr AreaDescStep kT407aSteps[] = {{110, 0xf}};

constexpr Row kT407bRows[] = {
    {4, 0, 1, 2, 0x800, 1, 0, 32, 1300, 450, 1900}, {4, 0, 1, 2, 0x800, 1, 0, 32, 1900, 450, 1900},
    {4, 0, 1, 2, 0x800, 1, 0, 32, 2500, 450, 1900}, {4, 0, 1, 2, 0x800, 1, 0, 32, 3100, 450, 1900},
    {4, 0, 0, 1, 0x800, 1, 0, 40, 1300, 600, 1900}, {4, 0, 0, 1, 0x800, 1, 0, 40, 1900, 600, 1900},
    {4, 0, 0, 1, 0x800, 1, 0, 40, 2500, 600, 1900}, {4, 0, 0, 1, 0x800, 1, 0, 40, 3100, 600, 1900},
    {4, 0, 1, 3, 0x800, 1, 0, 48, 1600, 500, 2100}, {4, 0, 1, 3, 0x800, 1, 0, 48, 2200, 500, 2100},
    {4, 0, 1, 3, 0x800, 1, 0, 48, 2800, 500, 2100}, {4, 0, 0, 1, 0x800, 1, 0, 56, 2000, 700, 2300},
    {4, 0, 0, 1, 0x800, 1, 0, 56, 2200, 700, 2300}, {4, 0, 4, 0, 0x800, 1, 0, 64, 2100, 800, 2400},
    {4, 0, 4, 0, 0x800, 1, 0, 64, 2100, 900, 2400}, {4, 0, 4, 0, 0x800, 1, 0, 64, 2100, 1000, 2400},
    {4, 0, 1, 2, 0x800, 1, 0, 32, 2100, 450, 2400}, {4, 0, 0, 1, 0x800, 1, 0, 40, 2100, 500, 2500},
    {4, 0, 4, 0, 0x800, 1, 0, 64, 2100, 450, 2500},
};
constexpr auto kT407bDescriptions = desc_recipe::describe_all(kT407bRows);
// Three masks over the nineteen rows: the last row, the one before it, then the remaining
// seventeen. They do not overlap, so a row added to the table needs its bit placed in one of them.
constexpr AreaDescStep kT407bSteps[] = {{30, 1u << 18}, {47, 1u << 17}, {103, (1u << 17) - 1}};

void elements_final() {
  for (uint32_t i = 0; i < kElementCount; ++i) element_set(i, kFinal);
}

// T407C: the torch's glow on the part the player holds, then its trails (hold frames by frame).
constexpr uint8_t kTorchPart = 2;
constexpr uint32_t kGlowId = 0x0f1f0002, kSparkId = 0x161f0003;
constexpr uint32_t kEventEffects = 2;
constexpr uint16_t kSetFrame = 65, kGlowFrame = 80, kActorRowFrame = 325;
constexpr int8_t kPlayerSet = 0x46;
constexpr uint16_t kSetFrames = 30;
struct RowHold {
  uint16_t frame;
  int16_t hold;
};
// Frames must rise, because T407C_EFFECT_CONTROL works through the rows in order and does not look
// at a row until the one before is done.
constexpr RowHold kRowHolds[] = {{116, 0x45}, {203, 0x0e}, {235, 0x0c}, {275, 0x0a}};
// Steps 3 to 6 belong to the four rows and 7 to the actor's row. The sum follows the table's
// length, so adding a row moves the last step by itself.
constexpr uint8_t kStepRows = 3, kStepActorRow = kStepRows + std::size(kRowHolds);
constexpr uint32_t kRowActorSlot = 1;
constexpr int16_t kActorRowHold = 30;  // ours

}  // namespace

// The part must not be null; only a failed effect creation is caught here.
void ascr_effect_on_part(uint32_t id, GameObject* part) {
  if (EffectInstance* e = effect_create(id, kEventEffects)) {
    e->owner = part;
    e->position = part->position;
    e->prev_position = part->position;
  }
}

void T407C_CAMERA_CONTROL(ControllerState* state) { ascr_camera_control(state, kT407cCut); }
void T407A_CAMERA_CONTROL(ControllerState* state) { ascr_camera_control(state, kT407aCut); }
void T407A_EFFECT_CONTROL(ControllerState* state) {
  ascr_desc_steps(state, kT407aDescriptions.d, kT407aSteps);
}
void T407B_CAMERA_CONTROL(ControllerState* state) { ascr_camera_control(state, kT407bCut); }

// Both ways out of the event, played or skipped, must leave the elements in kFinal, because
// elements_create reads T407B's flag only on the next entry.
void T407B_EFFECT_CONTROL(ControllerState* state) {
  if (ascr_event_skipped()) {
    elements_final();
    return;
  }
  ascr_desc_steps(state, kT407bDescriptions.d, kT407bSteps);
  // Two past the last index of three steps is 4, the value reached once the steps are through.
  // Raising it to 5 keeps this block from running again.
  if (state->step == std::size(kT407bSteps) + 1) {
    elements_final();
    ++state->step;
  }
}

// Takes at most one step per call. Frames are compared with "less than", so a step whose frame was
// passed over is made up on a later call instead of being lost.
void T407C_EFFECT_CONTROL(ControllerState* state) {
  if (ascr_event_skipped()) return;
  CharacterObject& player = game_player();
  GameObject* part = part_find(&player, kTorchPart, kPartKeyAny);
  // The step stays where it is while the part is absent, so the sequence resumes when the part is
  // found.
  if (!part) return;
  const uint16_t frame = progress().event_frame;
  switch (state->step) {
    case 0:
      ascr_effect_on_part(kGlowId, part);
      state->step = 1;
      return;
    case 1:
      if (frame < kSetFrame) return;
      fx14_spawn_player_set(&player, kPlayerSet, kSetFrames);
      state->step = 2;
      return;
    case 2:
      if (frame < kGlowFrame) return;
      fx07_spawn_glow(&player, kEventEffects);
      ascr_effect_on_part(kSparkId, part);
      ascr_effect_on_part(kSparkId, part);
      state->step = kStepRows;
      return;
    default:
      break;
  }
  if (state->step < kStepActorRow) {
    const RowHold& r = kRowHolds[state->step - kStepRows];
    if (frame < r.frame) return;
    fx07_spawn_row_script(part, 0, 0, 1, r.hold);
    ++state->step;
    return;
  }
  if (state->step != kStepActorRow || frame < kActorRowFrame) return;
  // The step advances even without the actor, so this row is tried once and then dropped.
  if (GameObject* actor = event_actor(kRowActorSlot)) {
    // The row runs from the actor's position to a point 100 above it.
    const Vec4 a = actor->position, b{a.x, a.y + 100, a.z, 1};
    fx07_spawn_row(actor, 0, 0, kActorRowHold, a, b);
  }
  ++state->step;
}
