// Area 0x711: the three-gate hall of 0x701 in its later form. Each gate now opens and shuts
// again through its own pair of 'T' events; a beacon gives up its strength to a player standing
// on one spot, facing it, until it goes out; each gate's events play their own effect schedule.
#include <algorithm>
#include <cstring>
#include <iterator>

#include "base/rand.h"
#include "class/c_pad.h"
#include "class/c_system.h"
#include "game/area/area_scripts.h"
#include "game/area/ascr_701_hall.h"
#include "game/area/ascr_controllers.h"
#include "game/area/ascr_event_kit.h"
#include "game/area/ascr_helpers.h"
#include "game/area/ascr_setup.h"
#include "game/area/ascr_stage7.h"
#include "game/area/ascr_stage7b.h"
#include "game/effect/effect_core.h"
#include "game/effect/effect_placed_list.h"
#include "game/effect/effect_services.h"
#include "game/effect/fx03_described.h"
#include "game/flow/item_inventory.h"
#include "game/flow/progress.h"
#include "game/flow/state_words.h"
#include "game/object/collision_group.h"
#include "game/object/game_object.h"
#include "game/player/character_block.h"
#include "game/player/character_records.h"
#include "game/record/game_record.h"
#include "game/resource/c_resource.h"
#include "game/stage/area_state.h"
#include "game/stage/scene.h"

namespace {

using namespace gate_hall;

// open, state, toggle, use, pickup and started are game flag numbers. With open set the toggle no
// longer counts: the gate is set up open, and its check, opening, pick-up and closing are refused.
// state follows the gate as it stands, and the exits and shut messages read it. The two rows index
// kGroupRows.
struct Gate {
  uint32_t open, state, toggle, use, pickup, started;
  int32_t item;
  bool shut_by_toggle;  // the toggle flag's value that keeps the gate shut
  uint32_t open_row, shut_row;
  const AreaObjectRecord* extra;  // null: none
};

// Positions and keys are ours.
constexpr AreaObjectRecord kExtraB[] = {{0, 5, 95, 0, 1, 1, {}, 1024, 857.8f, 170.5f, 1500}, {-1}};
constexpr AreaObjectRecord kExtraC[] = {{0, 5, 95, 0, 2, 1, {}, 0, 1500, 170.5f, 657.5f}, {-1}};

// Gate B's opening test asks for its toggle flag clear: set, it is the state the set-up shows
// open, like gates A and C, which open only from their shut state.
constexpr Gate kGates[3] = {
    {472, 1295, 487, 2583, 2335, 1292, 407, true, 3, 0, nullptr},
    {473, 1297, 516, 2591, 2348, 1293, 409, false, 5, 2, kExtraB},
    {474, 1298, 517, 2592, 2349, 1294, 412, false, 4, 1, kExtraC},
};
// The pick-ups' own conditions and marks: the flag they need (0 none), the flag they set.
constexpr uint32_t kPickupNeeds[3] = {0, 2336, 2337};
constexpr uint32_t kPickupMarks[3] = {3074, 3080, 3085};

constexpr uint32_t kFlagE1Seen = 297, kFlagE1Ready = 344;
constexpr uint32_t kFlagKey = 1492, kFlagBeaconOut = 1493, kFlagDoorsHeld = 130;
constexpr int32_t kEventFile = 918;
constexpr uint8_t kE1Letter = 1;
constexpr uint16_t kWaterHiddenUntil = 437;

constexpr AreaEntryPoint kEntries[] = {{1495, 218, 2385, 2210},
                                       {2383, 231, 1501, 3240},
                                       {616, 230, 1493, 1143},
                                       {1507, 231, 615, 120}};
// The two objects the later hall adds (ours).
constexpr AreaObjectRecord kMoreObjects[] = {{0, 5, 20, 0, 0, 1, {}, 0, 810, 218, 1400},
                                             {0, 5, 95, 0, 0, 1, {}, 3072, 2342.1f, 170.5f, 1500},
                                             {-1}};
// Condition indices and region numbers are ours.
constexpr TriggerRecord kTriggers[] = {
    {1, {0x710, 0}, 0, 1, 0},
    {1, {0x712, 0}, 0, 2, kAccept711Exit712},
    {1, {0x715, 0}, 0, 3, kAccept711Exit715},
    {1, {0x71b, 0}, 0, 4, kAccept711Exit71b},
    {0, {1, 0}, 0, 5, kAccept711E1},
    // Gate A.
    {8, {0, uint16_t(kGates[0].item), 0, uint16_t(kGates[0].use)}, 0, 5, kAccept711CheckA},
    {5, {0, 0}, 0, 5, kAccept711OpenA},
    {3, {uint16_t(kGates[0].pickup), 0, uint16_t(kGates[0].pickup), 1}, 0, 5, kAccept711PickupA},
    {5, {1, 0}, 0, 5, kAccept711CloseA},
    {2, {1, 0}, 0, 5, kAccept711ShutA},
    {2, {6, 0}, 0, 5, kAccept711StartedA},
    // Gate B.
    {8, {0, uint16_t(kGates[1].item), 0, uint16_t(kGates[1].use)}, 0, 6, kAccept711CheckB},
    {5, {2, 0}, 0, 6, kAccept711OpenB},
    {3, {uint16_t(kGates[1].pickup), 0, uint16_t(kGates[1].pickup), 1}, 0, 6, kAccept711PickupB},
    {5, {3, 0}, 0, 6, kAccept711CloseB},
    {2, {4, 0}, 0, 6, kAccept711ShutB},
    {2, {6, 0}, 0, 6, kAccept711StartedB},
    // Gate C.
    {8, {0, uint16_t(kGates[2].item), 0, uint16_t(kGates[2].use)}, 0, 7, kAccept711CheckC},
    {5, {4, 0}, 0, 7, kAccept711OpenC},
    {3, {uint16_t(kGates[2].pickup), 0, uint16_t(kGates[2].pickup), 1}, 0, 7, kAccept711PickupC},
    {5, {5, 0}, 0, 7, kAccept711CloseC},
    {2, {5, 0}, 0, 7, kAccept711ShutC},
    {2, {6, 0}, 0, 7, kAccept711StartedC},
    {17, {0, 0}, 0, 13, 0},
    {2, {0, 0}, 0, 8, kAccept711ShutA},
    {2, {0, 0}, 0, 9, kAccept711ShutB},
    {2, {0, 0}, 0, 10, kAccept711ShutC},
    {2, {7, 0}, 0, 11, kAccept711Msg7},
    {2, {9, 0}, 0, 12, kAccept711Msg9},
    {2, {259, 0}, 0, 12, 0},
    {13, {0, 0}, 0, 14, 0},
    {13, {0, 0}, 0, 15, 0},
    {13, {0, 0}, 0, 16, 0},
    {13, {1, 0}, 0, 17, 0},
    {13, {1, 0}, 0, 18, 0},
    {13, {2, 0}, 0, 19, 0},
    {13, {2, 0}, 0, 20, 0},
    {13, {2, 0}, 0, 21, 0},
    {13, {3, 0}, 0, 22, 0},
    {13, {3, 0}, 0, 23, 0},
    {13, {3, 0}, 0, 24, 0},
    {-1},
};
static_assert(std::size(kTriggers) == 42);

constexpr AreaExitHookTable kCallbacks = {
    {kAscr711Prefetch0, kAscr711Prefetch1, kAscr711Prefetch2, kAscr711Prefetch3}};
constexpr ControllerDescriptor kControllerList[] = {
    {kCtlT711aTrapOpen, "T711A_TRAP_CONTROL(OPEN)"},
    {kCtlT711bTrapClose, "T711B_TRAP_CONTROL(CLOSE)"},
    {kCtlE711bEffect, "E711B_EFFECT_CONTROL"},
    {kCtlT711cTrapOpen, "T711C_TRAP_CONTROL(OPEN)"},
    {kCtlT711dTrapClose, "T711D_TRAP_CONTROL(CLOSE)"},
    {kCtlT711eTrapOpen, "T711E_TRAP_CONTROL(OPEN)"},
    {kCtlT711fTrapClose, "T711F_TRAP_CONTROL(CLOSE)"},
    {},
};
constexpr AreaAmbientSound kSounds[] = {
    {0x1606080f, 0, true, {2400, 410, 1500}},
    {0x1706080f, 1, true, {600, 410, 1500}},
    {0x1806080f, 2, true, {1500, 410, 600}},
};

constexpr int32_t kSlot0Set02[] = {521, 406, 481, -1};
constexpr int32_t kSlot0Set1[] = {521, 102, 522, 406, 481, -1};
constexpr int32_t kSlot0Set3[] = {521, 641, 406, 481, -1};
constexpr int32_t kSlot1Set02[] = {264, 365, 102, 406, 481, -1};
constexpr int32_t kSlot1Set3[] = {264, 931, 102, 406, 481, -1};
constexpr int32_t kSlot2Set1[] = {526, 527, 406, 481, -1};
constexpr int32_t kSlot2Set2[] = {526, 522, 406, 481, -1};
constexpr int32_t kSlot2Set3[] = {526, 802, 406, 481, -1};
constexpr int32_t kSlot3Set3[] = {529, 1226, 524, 934, 406, 481, -1};

bool flag(uint32_t n) { return game_flag_test(n); }
bool held(int32_t item) { return item_count(1, item) > 0; }

void beacon_create();

void row(uint32_t n) { collision_group_move(&kGroupRows[n]); }

// The gate as the set-up finds it: open by its open flag, else by its toggle flag.
void gate_setup(uint32_t g) {
  // Gate A is shut while its toggle flag is set, B and C while theirs is clear: with 487 clear A
  // starts open, with 516 clear B starts shut.
  const Gate& gate = kGates[g];
  const bool open = flag(gate.open) || flag(gate.toggle) != gate.shut_by_toggle;
  row(open ? gate.open_row : gate.shut_row);
  // state is written afresh on entry, so the exits and shut messages agree with the collision row
  // just moved.
  if (open)
    game_flag_set(gate.state);
  else
    game_flag_clear(gate.state);
  // The extra object is added here just when the toggle, not the open flag, has the gate open.
  // Gate A has none.
  if (open && !flag(gate.open) && gate.extra) area_spawn_objects(gate.extra);
}

WaterSurface* waters() {
  const uint32_t addr = ascr_console_table(kWaters);
  return addr ? emu::to_ptr<WaterSurface>(addr) : nullptr;
}

// The surface is drawn but while the second 'E' event shows the hall dry; a grid the work heap
// had no room for stays undrawn.
void water_word() {
  WaterSurface* s = waters();
  if (!s) return;
  const ProgressRecord& p = progress();
  // Hidden needs all four: an event running, kind 0, its letter, and a frame below 437. In other
  // frames ready goes back to 1 if the grid has cells, so the water returns by itself once the
  // event no longer runs, even if that is before frame 437.
  const bool hidden = (state_word_a() & kSAEventRuns) && p.event_kind == 0 &&
                      p.event_letter == kE1Letter && p.event_frame < kWaterHiddenUntil;
  s->grid.ready = !hidden && s->grid.cells != 0 ? 1 : 0;
}

}  // namespace

void ascr_711_prefetch_0() {
  ascr_prefetch_by_set({kSlot0Set02, kSlot0Set1, kSlot0Set02, kSlot0Set3});
}
void ascr_711_prefetch_1() {
  ascr_prefetch_by_set({kSlot1Set02, kSlot1Set02, kSlot1Set02, kSlot1Set3});
}
void ascr_711_prefetch_2() { ascr_prefetch_by_set({nullptr, kSlot2Set1, kSlot2Set2, kSlot2Set3}); }
void ascr_711_prefetch_3() { ascr_prefetch_by_set({nullptr, nullptr, nullptr, kSlot3Set3}); }

void ascr_711_main() {
  if (g_AreaState.step != 0) {
    // The set-up below raises this hold when it creates the beacon. Here it is lifted, from the
    // first frame in which the beacon's update has set its flag.
    if (flag(kFlagBeaconOut)) game_flag_clear(kFlagDoorsHeld);
    ascr_ambient_keep(kSounds, std::size(kSounds));
    water_word();
    return;
  }
  ascr_setup_begin();
  scrfx_set_stage_data(0, ascr_console_table(kWaters), 0);
  ascr_place_player(kEntries);
  area_spawn_objects(kObjects);
  area_spawn_objects(kMoreObjects);
  ascr_set_exit_hooks(kCallbacks);
  ascr_set_view(kView);
  ascr_install_controllers(kControllerList);
  effect_spawn_list(kPlaced);
  for (uint32_t g = 0; g < 3; ++g) gate_setup(g);
  // The beacon is made just while the first flag is set and the second is not. Leaving before it
  // is out loses the progress, since a new beacon starts at full strength.
  if (flag(kFlagKey) && !flag(kFlagBeaconOut)) {
    game_flag_set(kFlagDoorsHeld);
    beacon_create();
  }
  ascr_ambient_start(kSounds, std::size(kSounds));
}

void ascr_711_event_setup() {
  ProgressRecord& p = progress();
  if (!flag(kFlagE1Seen) && flag(kFlagE1Ready)) {
    p.mask_a |= 0x2;
    res_request_by_kind(3, 11, nullptr);
  }
  // Two bits a gate, for its opening and its closing event: gate B gets 3 << 2 = 0x0c, which fits
  // events 2 and 3 in kTriggers. A gate with its open flag set gets none.
  for (uint32_t g = 0; g < 3; ++g)
    if (!flag(kGates[g].open)) p.mask_b |= uint8_t(3u << (2 * g));
  res_request_file(kEventFile);
  ascr_register_triggers(kTriggers);
}

int32_t ascr_711_accept_e1() { return !flag(kFlagE1Seen) && flag(kFlagE1Ready); }
int32_t ascr_711_accept_msg9() { return flag(kFlagE1Ready); }
// 1292 and 1295 are gate A's started and state flags, and either one clears the way. The exits to
// 0x715 and 0x71b test gates B and C in the same manner.
int32_t ascr_711_accept_exit712() { return flag(1292) || flag(1295); }
int32_t ascr_711_accept_exit715() {
  // Gate B's exit asks for more: with the key flag set, it stays shut until the beacon is out.
  return (flag(1293) || flag(1297)) && (!flag(kFlagKey) || flag(kFlagBeaconOut));
}
int32_t ascr_711_accept_exit71b() { return flag(1294) || flag(1298); }
int32_t ascr_711_accept_msg7() { return flag(kFlagKey) && !flag(kFlagBeaconOut); }

template <uint32_t G>
int32_t ascr_711_accept_check() {
  const Gate& g = kGates[G];
  return !flag(g.open) && !flag(g.use) && held(g.item);
}
template <uint32_t G>
int32_t ascr_711_accept_open() {
  const Gate& g = kGates[G];
  // This needs the shut side of the toggle and the use flag. Accepting is more than a question: it
  // marks the gate open and clears the pick-up flag, so call it just when the event is to follow.
  if (flag(g.open) || flag(g.toggle) != g.shut_by_toggle || !flag(g.use)) return 0;
  game_flag_set(g.state);
  game_flag_clear(g.pickup);
  return 1;
}
template <uint32_t G>
int32_t ascr_711_accept_pickup() {
  const Gate& g = kGates[G];
  // This is the opposite side of the toggle: the pick-up counts while the gate stands open. Gate A
  // needs no further flag, B needs 2336 and C 2337.
  if (flag(g.open) || flag(g.toggle) == g.shut_by_toggle) return 0;
  if (kPickupNeeds[G] != 0 && !flag(kPickupNeeds[G])) return 0;
  game_flag_set(kPickupMarks[G]);
  // Clearing use is what lets the closing event through, as ascr_711_accept_close refuses while it
  // is set. The cycle is use, open, pick up, close.
  game_flag_clear(g.use);
  return 1;
}
template <uint32_t G>
int32_t ascr_711_accept_close() {
  const Gate& g = kGates[G];
  if (flag(g.open) || flag(g.toggle) == g.shut_by_toggle || flag(g.use)) return 0;
  // Gate A shuts only with its item in hand.
  if (G == 0 && !held(g.item)) return 0;
  // With state clear, the exit that reads this gate is refused again unless the started flag is
  // set, and ascr_711_accept_shut answers yes under the same condition.
  game_flag_clear(g.state);
  return 1;
}
template <uint32_t G>
int32_t ascr_711_accept_shut() {
  return !flag(kGates[G].started) && !flag(kGates[G].state);
}
template <uint32_t G>
int32_t ascr_711_accept_started() {
  return flag(kGates[G].started);
}

// The templates are defined in this file, so other files can link to them only through these
// explicit instances; a fourth gate would need its own line.
#define ASCR_711_GATE(G)                        \
  template int32_t ascr_711_accept_check<G>();  \
  template int32_t ascr_711_accept_open<G>();   \
  template int32_t ascr_711_accept_pickup<G>(); \
  template int32_t ascr_711_accept_close<G>();  \
  template int32_t ascr_711_accept_shut<G>();   \
  template int32_t ascr_711_accept_started<G>();
ASCR_711_GATE(0)
ASCR_711_GATE(1)
ASCR_711_GATE(2)
#undef ASCR_711_GATE

// ---- The beacon.

namespace {

constexpr EffectId kBeaconIds[2] = {0x00ff0002, 0x01ff0002};
constexpr uint32_t kBeaconCategory = 1;
constexpr float kSpotX = 810, kSpotZ = 1520, kSpotReach = 50;
constexpr int32_t kFacingReach = 512;
constexpr float kDrain = 0.005f, kRefill = 0.01f;
// The schedule's descriptions come first in the area's block (eleven per index), then the
// beacon's two tables of two.
constexpr uint32_t kScheduleDescriptions = 11, kBeaconTables = 6 * kScheduleDescriptions;
constexpr uint8_t kChildKind = 48;

// The beacon's own bytes after the emitter work it borrows for its descriptions and children.
struct Beacon {
  uint8_t started;
  uint8_t which;  // 0 the beacon, 1 its spot glow
  uint8_t state[2];
  uint16_t count[2];
  uint16_t gap[2];
};
// The 12 bytes of Beacon lie at 20 to 31, behind the emitter work that the fx03 routines use; the
// asserts catch a layout that would overlap or run over.
constexpr uint32_t kBeaconAt = 20;
static_assert(kBeaconAt + sizeof(Beacon) <= sizeof(EffectInstance::parameters));
static_assert(sizeof(fx03::EmitterWork) <= kBeaconAt);

// This returns a copy, so a path out of the update has to call store or its changes are lost.
Beacon load(const EffectInstance* e) {
  Beacon b;
  std::memcpy(&b, e->parameters + kBeaconAt, sizeof b);
  return b;
}
void store(EffectInstance* e, const Beacon& b) {
  std::memcpy(e->parameters + kBeaconAt, &b, sizeof b);
}
// family_word holds the float's bits; memcpy reads them without a number conversion.
float strength(const EffectInstance* e) {
  float s;
  std::memcpy(&s, &e->family_word, sizeof s);
  return s;
}
void set_strength(EffectInstance* e, float s) { std::memcpy(&e->family_word, &s, sizeof s); }

uint32_t rnd() { return frand_step(g_System.fast_random[0]); }
uint16_t draw(const EffectDescription* d, uint32_t at) {
  // Negative draws become 0, since a -1 cast to uint16_t would be a wait of 65535 frames.
  return uint16_t(std::max(0, ascr_rand_field(fx03::u16(d, at), rnd())));
}

void beacon_create() {
  for (uint32_t k = 0; k < 2; ++k) {
    // The beacon's tables start at 6 * 11 = 66: 66 and 67 are the beacon's own, 68 and 69 the spot
    // glow's.
    const EffectDescription* d = ascr_area_description(kBeaconTables + 2 * k);
    if (!d) continue;
    EffectInstance* e = effect_create(kBeaconIds[k], kBeaconCategory);
    if (!e) continue;
    fx03_init_emitter(e, d);
    // The effect runs this file's update from here on. The zeroed Beacon stored below makes that
    // update set full strength the first time.
    e->update = effect_routine_id(ascr_711_beacon_update);
    Beacon b{};
    b.which = uint8_t(k);
    store(e, b);
  }
}

// One emitter slot: a start delay (state 2), then a burst of gaps after which children appear
// (state 1); state 0 draws the next delay.
void emitter_slot(EffectInstance* e, Beacon& b, uint32_t n, bool on, uint32_t kind) {
  // Turning a slot off just resets its state; the count is drawn again when it comes back on, so
  // it begins with a fresh delay.
  if (!on) {
    b.state[n] = 0;
    return;
  }
  const EffectDescription* d = ascr_area_description(kBeaconTables + 2 * kind + n);
  if (!d) return;
  // Both slots share one effect, so its emitter fields are loaded again from this slot's
  // description before a child is made from it.
  auto& w = fx03::work<fx03::EmitterWork>(e);
  w.desc = emu::to_addr(d);
  e->flags = uint16_t(fx03::u16(d, fx03::kFlags) & ~(kEffectFrameStep | kEffectHoldFirst));
  e->blend = fx03::u8(d, fx03::kBlend);
  e->palette = fx03::u8(d, fx03::kDrawByte);
  fx03_bind_color(e);
  // The beacon dims with its strength and the glow does not. The top byte is kept: 0x80404020 at
  // strength 0.5 becomes 0x80202010.
  if (kind == 0) {
    const float s = std::clamp(strength(e), 0.0f, 1.0f);
    uint32_t c = e->colour & 0xff000000u;
    for (uint32_t shift = 0; shift < 24; shift += 8)
      c |= uint32_t(float(e->colour >> shift & 0xff) * s) << shift;
    e->colour = c;
  }
  switch (b.state[n]) {
    case 0:
      b.count[n] = draw(d, fx03::kDelay);
      b.state[n] = 2;
      break;
    case 2:
      // A delay of 3 passes in three frames; the fourth draws the duration, and the first children
      // come one frame later.
      if (b.count[n] != 0) {
        --b.count[n];
        break;
      }
      b.count[n] = draw(d, fx03::kDuration);
      b.gap[n] = 0;
      b.state[n] = 1;
      break;
    default:
      if (b.gap[n] == 0) {
        // A draw of 0 still gives one child.
        const int32_t children = std::max<int32_t>(1, draw(d, fx03::kBurst));
        const EffectId id =
            (e->id & 0xffffu) | uint32_t(fx03::kFamily) << 16 | uint32_t(kChildKind) << 24;
        for (int32_t k = 0; k < children; ++k) {
          EffectInstance* c = effect_create(id, e->category);
          if (!c) break;
          fx03_init_child(c, e);
        }
        // A gap of 3 puts three frames between bursts, so they come every fourth frame while the
        // duration lasts.
        b.gap[n] = draw(d, fx03::kInterval);
      } else {
        --b.gap[n];
      }
      // The test for 0 comes first because a decrement from 0 would wrap to 65535. A drawn
      // duration of 0 therefore ends after a single frame.
      if (b.count[n] == 0 || --b.count[n] == 0) {
        b.count[n] = draw(d, fx03::kDelay);
        b.state[n] = 2;
      }
      break;
  }
}

}  // namespace

// Facing: the yaw turned by half a circle and folded to 0-2048 lies within 512 of 0.
bool ascr_711_on_spot() {
  CharacterObject& player = game_player();
  // The spot is a square, edges included: x 760 to 860 and z 1470 to 1570. Height is not tested.
  if (std::abs(player.position.x - kSpotX) > kSpotReach ||
      std::abs(player.position.z - kSpotZ) > kSpotReach)
    return false;
  // Adding 1024, a quarter of 4096, puts yaw 3072 at 0. Yaw 2600 gives 3624, folds to 472 and
  // passes; yaw 0 gives 1024 and fails. The accepted yaws run from 2560 to 3584.
  int32_t a = (int32_t(player.angles.y) + 1024) & 0xfff;
  if (a > 2048) a = 4096 - a;
  if (a > kFacingReach) return false;
  const CharacterBlock* block = pl_block_of(&player);
  // Position and yaw are not enough: bit 0 of the block's action must be set too, and without a
  // block the answer is no.
  return block && (block->action & 1) != 0;
}

float ascr_711_beacon_strength(const EffectInstance* e) { return strength(e); }

void ascr_711_beacon_update(EffectInstance* e) {
  const uint32_t kind = uint8_t(e->id >> 24) == 0 ? 0 : 1;
  Beacon b = load(e);
  if (!b.started) {
    e->flags = 0;
    set_strength(e, 1.0f);
    b.started = 1;
  }
  const bool on_spot = ascr_711_on_spot();
  if (kind == 0) {
    float s = strength(e);
    if (on_spot) {
      // Full strength drains in about 200 frames on the spot and comes back twice as fast off it,
      // capped at 1.
      s -= kDrain;
      pad_vibrate_ramp(0, 100, 100, 1);
      if (s <= 0.0f) {
        set_strength(e, 0.0f);
        pad_vibrate_ramp(0, 100, 50, 60);
        // This flag ends more than the beacon: the glow removes itself at its next update,
        // ascr_711_main lifts the hold on the doors, and the exit to 0x715 loses its extra
        // condition.
        game_flag_set(kFlagBeaconOut);
        store(e, b);
        fx03::kill(e);
        return;
      }
    } else {
      s = std::min(1.0f, s + kRefill);
    }
    set_strength(e, s);
  } else if (flag(kFlagBeaconOut)) {
    store(e, b);
    fx03::kill(e);
    return;
  }
  // The beacon emits all the time, the glow just while the player is on the spot.
  for (uint32_t n = 0; n < 2; ++n) emitter_slot(e, b, n, kind == 0 || on_spot, kind);
  store(e, b);
}

// ---- The gates' controllers.

namespace {

constexpr float kFocal = 430.3f;
constexpr uint32_t kEventEffects = 2;
constexpr uint32_t kFrozen = 0x02000000;  // bit 25 of state word B

struct ScheduleStep {
  uint16_t frame;
  uint16_t which;  // bit k: description k of the index's table
};
constexpr ScheduleStep kClosing[] = {{1, 0x7}, {34, 0x20}, {56, 0x40}, {80, 0x180}};
constexpr ScheduleStep kOpening[] = {{160, 0x403}, {165, 0x4},  {183, 0x18},
                                     {205, 0x180}, {206, 0x60}, {220, 0x200}};

void schedule(uint32_t index) {
  if (state_word_b() & kFrozen) return;
  const uint16_t frame = progress().event_frame;
  // Even indices open and odd ones close: gate g has 2 * g and 2 * g + 1. Description 5 of index 3
  // is number 38 in the area's block; the last, 65, lies right before the beacon's tables.
  const ScheduleStep* steps = index & 1 ? kClosing : kOpening;
  const size_t count = index & 1 ? std::size(kClosing) : std::size(kOpening);
  for (size_t i = 0; i < count; ++i) {
    if (steps[i].frame != frame) continue;
    for (uint32_t k = 0; k < kScheduleDescriptions; ++k)
      if (steps[i].which >> k & 1)
        if (const EffectDescription* d = ascr_area_description(index * kScheduleDescriptions + k))
          fx03_spawn_from_desc(d, kEventEffects);
  }
}

struct GateEvent {
  AreaFrameCut cuts[2];
  AreaFrameCut close_cut;
};
// For each gate the view from frame 121 of the opening is also the one the closing uses from frame
// 1.
constexpr GateEvent kGateEvents[3] = {
    {{{1, {{1615.53f, 447.26f, 1499.9f}, 9, 3071, 0, kFocal}},
      {121, {{1843.92f, 451.75f, 1886.77f}, 4028, 3464, 0, kFocal}}},
     {1, {{1843.92f, 451.75f, 1886.77f}, 4028, 3464, 0, kFocal}}},
    {{{1, {{1365.68f, 478.92f, 1502.69f}, 4045, 1012, 0, kFocal}},
      {121, {{1107.34f, 496.52f, 1893.12f}, 3956, 539, 0, kFocal}}},
     {1, {{1107.34f, 496.52f, 1893.12f}, 3956, 539, 0, kFocal}}},
    {{{1, {{1499.24f, 467.29f, 1376.09f}, 4074, 4092, 0, kFocal}},
      {121, {{1056.66f, 529.19f, 1080.43f}, 3937, 3567, 0, kFocal}}},
     {1, {{1056.66f, 529.19f, 1080.43f}, 3937, 3567, 0, kFocal}}},
};
constexpr uint16_t kShutFrame = 180;

// While the event plays: its cuts and schedule. In the frame of its end or skip the gate's
// objects and the open row, once in the event however many such frames the player shows.
void open_event(ControllerState* state, uint32_t g) {
  if (!ascr_event_over()) {
    ascr_camera_on_frames(state, kGateEvents[g].cuts);
    schedule(2 * g);
    return;
  }
  if (state->word != 0) return;
  state->word = 1;
  // These are the objects gate_setup adds when the area is entered with the gate open by its
  // toggle.
  if (kGates[g].extra) area_spawn_objects(kGates[g].extra);
  row(kGates[g].open_row);
}

void close_event(ControllerState* state, uint32_t g) {
  ascr_camera_on_frames(state, &kGateEvents[g].close_cut, 1);
  // The first frame at or past 180 shuts the gate, and word keeps the row from being moved again
  // in the frames after.
  if (state->word == 0 && progress().event_frame >= kShutFrame) {
    state->word = 1;
    row(kGates[g].shut_row);
  }
  schedule(2 * g + 1);
}

constexpr EffectId kOrbId = 0x191f0030;
constexpr Vec4 kOrbAt = {1597.1f, 300.8f, 2196.7f, 1};
constexpr float kOrbRadius = 18;
constexpr int16_t kOrbPhases[5] = {40, 40, 10, 25, 25};
constexpr uint16_t kOrbFrame = 140;

}  // namespace

void T711A_TRAP_CONTROL_OPEN(ControllerState* state) { open_event(state, 0); }
void T711B_TRAP_CONTROL_CLOSE(ControllerState* state) { close_event(state, 0); }
void T711C_TRAP_CONTROL_OPEN(ControllerState* state) { open_event(state, 1); }
void T711D_TRAP_CONTROL_CLOSE(ControllerState* state) { close_event(state, 1); }
void T711E_TRAP_CONTROL_OPEN(ControllerState* state) { open_event(state, 2); }
void T711F_TRAP_CONTROL_CLOSE(ControllerState* state) { close_event(state, 2); }

void E711B_EFFECT_CONTROL(ControllerState* state) {
  // A skip before frame 140 leaves the orb out altogether.
  if (ascr_event_skipped() || state->step != 0 || progress().event_frame < kOrbFrame) return;
  // The step is set before the effect is made, so a failed creation is not tried again.
  state->step = 1;
  EffectInstance* e = effect_create(kOrbId, kEventEffects);
  if (!e) return;
  e->position = kOrbAt;
  // The five phases fill bytes 0 to 9 of the parameters; the radius starts at byte 12.
  std::memcpy(e->parameters, kOrbPhases, sizeof kOrbPhases);
  std::memcpy(e->parameters + 12, &kOrbRadius, sizeof kOrbRadius);
}
