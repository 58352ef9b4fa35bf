// Family 30's main, its spawners and its kinds: the holders that make and remake their described
// children, the described sprites, sprays and emitters on the owner's root joint, the enemy aura,
// and the glows and joint emitter that no caller makes yet.
#include "base/rand.h"
#include "class/c_pause.h"
#include "game/effect/color_cycle.h"
#include "game/effect/effect_frame_list.h"
#include "game/effect/effect_services.h"
#include "game/effect/fx03_described.h"
#include "game/effect/fx03_random.h"
#include "game/effect2/effect2_frame.h"
#include "game/effect2/effect2_services.h"
#include "game/effect2/effect2_world.h"
#include "game/effect2/fx30.h"
#include "game/effect2/fx30_internal.h"
#include "game/object/game_object.h"
#include "game/object/object_manager.h"

namespace fx30 {

namespace {

using fx03::EmitterWork;
using fx2::Rand;

constexpr uint32_t kEventRuns = 0x40000000;
constexpr uint8_t kBank = 3;
// The enemy's aura holder is made in the child category as well; the holders of the stage object
// and the companion use the other one.
constexpr uint32_t kChildCategory = 0x40000, kHolderCategory = 0x100000;
constexpr float kRaise = 8.0f;
constexpr uint8_t kOwnerRoutine = 3;
// Colour values from here on refer to a colour animation: 0x1110 does, 0 means the plain colour.
constexpr uint16_t kColourRefMin = 0x1000;
constexpr uint8_t kWaitingMode = 4, kChoosingAction = 4;

// The wave: its radius and growth (floats), its 16-bit frame limit, phase and counter.
constexpr uint32_t kWaveRadius = 0, kWaveGrowth = 4, kWaveLimit = 10, kWavePhase = 12,
                   kWaveCounter = 14;
constexpr uint32_t kWaveDrawn = 0x1;

// Kept in the state byte of the two set holders. A new holder starts at kMakeSet, and an event
// leads it through kEventHeld back to kMakeSet.
enum HolderState : uint8_t { kMakeSet, kSetMade, kEventHeld };
// Kept in the step byte, which set-up reads first as the colour-table choice. The value 1 given to
// set A's emitter thus picks table 1 and also stands for kRunning.
enum CycleState : uint8_t { kPauseDraw, kRunning, kPausing, kCycleEnded };

bool event_runs() { return (state_word_a() & kEventRuns) != 0; }
void show(EffectInstance* e, bool on) {
  e->flags = uint16_t(on ? e->flags | kEffectVisible : e->flags & ~kEffectVisible);
}
// Parameter word 0 holds the description as a console address. The update routines test the result
// for null before any set-up or step uses it.
const EffectDescription* desc_of(const EffectInstance* e) {
  return fx03::desc_of(fx2::param_u32(e, kDescWord));
}
// Reads the byte that the fading glow uses as its odd-frame toggle, so this test has no meaning
// for that kind.
bool set_up(const EffectInstance* e) { return e->state[kSetUp] != 0; }
Vec4 raised_root(const GameObject* o) {
  Vec4 at = fx2::joint_position(o, 0);
  at.y += kRaise;
  return at;
}
// A packed random range drawn on the generator's first word.
uint16_t draw(const EffectDescription* d, uint32_t at) {
  // Takes one number from the generator per call, so reordering calls changes the results that
  // follow.
  return uint16_t(fx03_rand_field(fx03::u16(d, at), Rand::next()));
}

// The colour value at `at`: from 4096 on a colour animation on the table, with the alpha the
// instance has; below it the plain colour stays and no animation runs.
void colour_from(EffectInstance* e, const EffectDescription* d, uint32_t at, ColorCycle& cycle,
                 const uint8_t* table) {
  // Clearing the cycle in the plain case matters to aura(), which looks at the cycle's flags every
  // frame to decide whether to step the colour.
  const uint16_t value = fx03::u16(d, at);
  if (value < kColourRefMin || table == nullptr) {
    cycle = ColorCycle{};
    e->colour = (e->colour & 0xff000000u) | (fx03::u32(d, fx03::kColour) & 0x00ffffffu);
    return;
  }
  fx2::set_rgb(e, fx03_color_start(&cycle, table, value));
}
// Valid only while the step byte still holds the table choice, so set-up has to call it before
// that byte is reused.
const uint8_t* step_table(const EffectInstance* e) { return colour_table(e->state[fx2::kStep]); }

void sprite_setup(EffectInstance* e) {
  const EffectDescription* d = desc_of(e);
  fx03_init_sprite(e, d);
  colour_from(e, d, fx03::kSpriteColor, fx03::work<fx03::SpriteWork>(e).cycle, step_table(e));
  e->state[kSetUp] = 1;
}

// The const_cast is there because set-up writes into the description itself. That description is
// shared console memory, so the hide bits apply to every spray using the same entry.
void spray_setup(EffectInstance* e) {
  EffectDescription* d = const_cast<EffectDescription*>(desc_of(e));
  fx03_init_spray(e, d);
  // Has to come before the step byte is cleared below, since that byte names the table; in the
  // other order each spray would get table 0.
  colour_from(e, d, fx03::kSprayColor, fx03::work<fx03::SprayWork>(e).cycle, step_table(e));
  // The description's hide bits (byte 13): hidden while an event runs.
  d->pad12[1] = 2;
  // Family 3's spray step keeps its emission state in the step byte: it starts from the top.
  e->state[fx2::kStep] = 0;
  e->state[kSetUp] = 1;
}

// The kind decides where the colour animation comes from: the aura uses the effect manager's
// shared one, the set's emitter uses a family table picked by its step byte.
void emitter_setup(EffectInstance* e) {
  const EffectDescription* d = desc_of(e);
  fx03_init_emitter(e, d);
  ColorCycle& cycle = fx03::work<EmitterWork>(e).cycle;
  switch (fx2::kind_of(e)) {
    case kAura:
      colour_from(e, d, fx03::kEmitterColor, cycle, g_EffectManager.colour_animation.get());
      break;
    case kEmitter:
      colour_from(e, d, fx03::kEmitterColor, cycle, step_table(e));
      if (fx03::u8(d, fx03::kFarCull)) e->flags |= kEffectDistanceCull;
      break;
    default:  // the joint emitter keeps family 3's binding
      break;
  }
  e->state[kSetUp] = 1;
}

// Both counters are drawn afresh, so an interval left over from the previous run does not carry
// into this one.
void run_start(EffectInstance* e, EmitterWork& w, const EffectDescription* d) {
  w.phase_frames = draw(d, fx03::kDuration);
  w.interval_left = draw(d, fx03::kInterval);
  e->state[fx2::kStep] = kRunning;
}

// Makes at least one child, even when the drawn number is 0. A child that cannot be created is
// skipped and the loop goes on.
void burst(EffectInstance* e, const EffectDescription* d) {
  const int32_t drawn = fx03_rand_field(fx03::u16(d, fx03::kBurst), Rand::next());
  // Keeps the emitter's bank and entry in the low 16 bits and replaces family and kind, so the
  // children belong to family 3 and are updated there rather than by this family.
  const uint32_t id =
      (e->id & 0xffffu) | uint32_t(fx03::kFamily) << 16 | uint32_t(fx03::kChildKind) << 24;
  for (int32_t i = 0; i < (drawn < 1 ? 1 : drawn); ++i)
    if (EffectInstance* c = effect_create(id, e->category)) fx03_init_child_event(c, e);
}

// One frame of the cycle: pause, run with bursts at intervals, pause again; an emitter with a
// burst limit ends on the update after its last burst.
void cycle(EffectInstance* e) {
  EmitterWork& w = fx03::work<EmitterWork>(e);
  const EffectDescription* d = desc_of(e);
  uint8_t& state = e->state[fx2::kStep];
  switch (state) {
    case kPauseDraw:
      // A drawn delay of 0 starts the run at once. With a delay of 3, drawn on update 1, the count
      // falls on updates 2, 3 and 4, and the run starts on update 4.
      w.phase_frames = draw(d, fx03::kDelay);
      if (w.phase_frames != 0)
        state = kPausing;
      else
        run_start(e, w, d);
      break;
    case kPausing:
      if (w.phase_frames > 0) --w.phase_frames;
      if (w.phase_frames == 0) run_start(e, w, d);
      break;
    case kRunning: {
      // An interval of n puts bursts n + 1 updates apart: with 2, the next two updates count down
      // to 0 and the third one bursts.
      if (w.interval_left == 0) {
        burst(e, d);
        w.interval_left = draw(d, fx03::kInterval);
        // A limit of 0 means no limit, and bursts are then not counted at all.
        const uint16_t limit = fx03::u16(d, fx03::kEmitFrames);
        if (limit != 0 && ++w.emitted >= limit) {
          state = kCycleEnded;
          // Leaves before the run's countdown below, which could otherwise overwrite kCycleEnded
          // with kPauseDraw and keep the emitter alive.
          break;
        }
      } else {
        --w.interval_left;
      }
      if (w.phase_frames > 0) --w.phase_frames;
      // Going back to kPauseDraw makes the next update draw a new delay. A duration of 0 still
      // gives the run one update.
      if (w.phase_frames == 0) state = kPauseDraw;
      break;
    }
    default:
      // Reached one update after the last burst, through kCycleEnded; any other unexpected step
      // value ends the emitter too.
      fx2::kill(e);
      break;
  }
}

// A described child of the holder: the description's bank and entry, the holder's owner.
EffectInstance* child(const EffectInstance* holder, const EffectDescription* d, uint8_t kind,
                      uint8_t step) {
  // Lets the set builders pass desc() straight in: a description that is not available simply
  // yields no child.
  if (d == nullptr) return nullptr;
  EffectInstance* c = effect_create(
      uint32_t(d->bank) | uint32_t(d->entry) << 8 | uint32_t(kFamily) << 16 | uint32_t(kind) << 24,
      kChildCategory);
  if (c == nullptr) return nullptr;
  // The child belongs to the holder's owner, not to the holder, so it watches that owner and the
  // event bit by itself and is not tied to the holder's life.
  c->owner = holder->owner;
  fx2::set_param_u32(c, kDescWord, emu::to_addr(d));
  c->state[fx2::kStep] = step;
  c->position = c->prev_position = holder->position;
  return c;
}

// One child of a set: the description number, the kind that runs it and the starting step byte.
struct Member {
  uint8_t list, kind, step;
};
// The kind must suit the description's own kind byte: sprays go with descriptions of kind 4,
// sprites with 0 and the emitter with 1. The step selects a table just for descriptions whose
// colour value is 0x1000 or more.
constexpr Member kSetAMembers[] = {{0, kSpray, 1},  {1, kSprite, 2}, {2, kSprite, 0},
                                   {3, kSpray, 2},  {4, kSprite, 1}, {5, kSprite, 2},
                                   {6, kEmitter, 1}};
constexpr Member kSetBMembers[] = {
    {7, kSpray, 1}, {8, kSprite, 3}, {9, kSprite, 0}, {10, kSpray, 3}, {11, kSpray, 1}};

// Failed children are not reported, so the holder counts an incomplete set as made and builds a
// new one only after the next event.
template <size_t N>
void make_set(EffectInstance* holder, const Member (&set)[N]) {
  for (const Member& m : set) child(holder, desc(m.list), m.kind, m.step);
}

// The companion's sprays stay while the player waits in its state 0 in mode 4 with a companion
// at work (the mode byte also reads 0 on a special stage and for the other character types).
bool char_stays(const EffectInstance* e) {
  // The mode is read from the player, not from the effect's owner. With no player the mode byte is
  // 0, which differs from 4 and ends the sprays.
  return !fx2::leaving(fx2::owner_of(e)) && pl_mode_byte(obj_player()) == kWaitingMode &&
         fx2::companion() != nullptr && fx2::state_query(0) == kChoosingAction;
}

bool owner_gone_or_moved(const GameObject* o) {
  return fx2::leaving(o) || o->routine != kOwnerRoutine;
}

// In the order of Kind. The holder routine stands at both kSetA and kSetB and tells them apart by
// the kind byte.
constexpr EffectRoutine kSteps[kKinds] = {
    aura_holder, aura,  wave,   joint_emitter, glow,        fading_glow, holder,
    sprite,      spray, holder, emitter,       char_holder, char_spray};

}  // namespace

// Makes one aura and then just waits for the owner to leave. The set-up mark is written before the
// creation, so a failed attempt is not repeated.
void aura_holder(EffectInstance* e) {
  GameObject* o = fx2::owner_of(e);
  if (fx2::leaving(o)) return fx2::kill(e);
  if (set_up(e)) return;
  e->state[kSetUp] = 1;
  EffectInstance* a = effect_create(fx2::effect_id(kBank, kFamily, kAura), kChildCategory);
  if (a == nullptr) return;
  a->owner = e->owner;
  fx2::set_param_u32(a, kDescWord, emu::to_addr(aura_desc()));
}

// Unlike the children of the stage object's sets, the aura does not look at the event bit. It
// moves to the joint before the cycle runs, so a burst happens with the emitter already in this
// frame's place.
void aura(EffectInstance* e) {
  GameObject* o = fx2::owner_of(e);
  if (fx2::leaving(o) || desc_of(e) == nullptr) return fx2::kill(e);
  if (!set_up(e)) emitter_setup(e);
  e->position = fx2::joint_position(o, 0);
  cycle(e);
  ColorCycle& c = fx03::work<EmitterWork>(e).cycle;
  // Needs both flags: a cycle cleared by colour_from has neither, and the colour then stays as it
  // was set.
  if ((c.flags & kColorCycleRunning) && (c.flags & kColorCycleLoop))
    fx2::set_rgb(e, ascr_color_cycle_step(&c));
}

// The wave's ring drawing is still to come: it only marks the frame as one with a wave.
void wave_draw(EffectInstance*) { g_EffectManager.work.frame_word |= kWaveDrawn; }

// Radius, growth, limit and phase must be in the parameters before the first update, which resets
// only the counter. The radius lies where other kinds keep their description address, so a wave
// has no description.
void wave(EffectInstance* e) {
  if (e->state[fx2::kState] == 0) {
    e->state[fx2::kState] = 1;
    e->angle_x = e->angle_y = e->angle_z = 0;
    e->blend = 1;
    e->colour = 0x7f7f7f7f;
    e->flags = kEffectVisible;
    effect_frame_list(e, 2);
    fx2::set_param_s16(e, kWaveCounter, 0);
    e->draw = effect_routine_id(wave_draw);
  }
  fx2::set_param_s16(e, kWavePhase, int16_t((fx2::param_s16(e, kWavePhase) + 176) & kAngleMask));
  fx2::set_param_float(e, kWaveRadius,
                       fx2::param_float(e, kWaveRadius) + fx2::param_float(e, kWaveGrowth));
  const uint16_t counter = uint16_t(fx2::param_s16(e, kWaveCounter) + 1);
  fx2::set_param_s16(e, kWaveCounter, int16_t(counter));
  // The counter goes up before the test, so a limit of 10 lets ten updates pass and ends the wave
  // on the eleventh.
  if (counter > uint16_t(fx2::param_s16(e, kWaveLimit))) fx2::kill(e);
}

void joint_emitter(EffectInstance* e) {
  GameObject* o = fx2::owner_of(e);
  if (owner_gone_or_moved(o) || desc_of(e) == nullptr) return fx2::kill(e);
  if (!set_up(e)) {
    // The step byte names the joint until the cycle takes it over as its state.
    e->parameters[kJointByte] = e->state[fx2::kStep];
    e->state[fx2::kStep] = kPauseDraw;
    emitter_setup(e);
  }
  // The cycle runs before the move, so a burst is made while the emitter still has its previous
  // position.
  cycle(e);
  e->position = fx2::joint_point(o, e->parameters[kJointByte], Vec4{0, 0, 0, 1});
}

// After its single set-up it does nothing but watch the owner. The rotation is a multiple of 256
// up to 3840 and the scale lies between 256 and 511.
void glow(EffectInstance* e) {
  if (owner_gone_or_moved(fx2::owner_of(e))) return fx2::kill(e);
  if (e->state[fx2::kState] != 0) return;
  e->state[fx2::kState] = 1;
  e->flags = kEffectVisible;
  e->draw_kind = 1;
  e->blend = 0;
  e->rotation = uint16_t((rand_int32() & 15) << 8);
  e->scale = uint16_t((rand_int32() & 0xff) | 0x100);
  e->depth_bias = -20;
  e->colour = 0x20808080;
  effect_frame_list(e, 2);
}

// Holds its look until the owner leaves or changes routine, then fades out instead of ending at
// once. An owner already gone on the first update starts the fade straight after set-up.
void fading_glow(EffectInstance* e) {
  constexpr uint8_t kFading = 2;
  uint8_t& state = e->state[fx2::kState];
  if (state == 0) {
    state = 1;
    e->flags = kEffectVisible;
    e->draw_kind = 2;
    e->rotation = uint16_t(rand_int32() & 0xfff);
    e->depth_bias = -20;
    effect_frame_list(e, 5 + (rand_int32() & 1));
    e->scale = uint16_t((rand_int32() & 0xff) | 0x400);
    e->colour = 0x40808080;
    fx2::set_alpha(e, 0x40 + Rand::range(0, 31));
  }
  if (state != kFading && owner_gone_or_moved(fx2::owner_of(e))) state = kFading;
  if (state != kFading) return;
  uint8_t& odd = e->state[fx2::kWork];
  // The toggle lets the alpha fall on every second update, so an alpha of 64 takes 64 such steps,
  // about 128 updates, to run out.
  odd ^= 1;
  if (odd == 0) return;
  const int32_t a = fx2::alpha(e) - 1;
  if (a <= 0) return fx2::kill(e);
  fx2::set_alpha(e, a);
}

void holder(EffectInstance* e) {
  GameObject* o = fx2::owner_of(e);
  if (fx2::leaving(o)) return fx2::kill(e);
  const bool set_b = fx2::kind_of(e) == kSetB;
  // Children copy the holder's position when made, so set B's holder is moved to the raised root
  // first; set A's keeps the position from its spawn.
  if (set_b) e->position = raised_root(o);
  uint8_t& state = e->state[fx2::kState];
  if (event_runs()) {
    show(e, false);
    state = kEventHeld;
    return;
  }
  if (state == kEventHeld) {
    // Spends one update on the change, so the set is rebuilt on the second update without an
    // event. The old children have ended themselves during the event, which avoids a double set.
    state = kMakeSet;
    return;
  }
  if (state != kMakeSet) return;
  if (set_b)
    make_set(e, kSetBMembers);
  else
    make_set(e, kSetAMembers);
  state = kSetMade;
}

void sprite(EffectInstance* e) {
  // Ends rather than hides, because the holder makes a new set after the event. Hiding would leave
  // this one beside its replacement.
  if (event_runs()) return fx2::kill(e);
  e->flags |= kEffectVisible;
  GameObject* o = fx2::owner_of(e);
  if (fx2::leaving(o) || desc_of(e) == nullptr) return fx2::kill(e);
  // The first update only sets the sprite up; its stepping begins with the second. The spray below
  // steps in both cases.
  if (set_up(e))
    fx03_sprite_step(e);
  else
    sprite_setup(e);
  e->position = raised_root(o);
}

void spray(EffectInstance* e) {
  if (event_runs()) return fx2::kill(e);
  e->flags |= kEffectVisible;
  GameObject* o = fx2::owner_of(e);
  if (fx2::leaving(o) || desc_of(e) == nullptr) return fx2::kill(e);
  if (!set_up(e)) spray_setup(e);
  e->position = raised_root(o);
  fx03_spray_step(e);
}

void emitter(EffectInstance* e) {
  if (event_runs()) return fx2::kill(e);
  e->flags |= kEffectVisible;
  GameObject* o = fx2::owner_of(e);
  if (fx2::leaving(o) || desc_of(e) == nullptr) return fx2::kill(e);
  if (!set_up(e)) emitter_setup(e);
  // Placed ahead of the cycle so that a burst in this update finds the emitter at the root's
  // current position.
  e->position = raised_root(o);
  cycle(e);
}

// Makes its two sprays once from description 0 and stays hidden itself. Both sprays run the same
// char_stays test, so they end without being told by the holder.
void char_holder(EffectInstance* e) {
  show(e, false);
  if (!char_stays(e)) return fx2::kill(e);
  if (set_up(e)) return;
  e->state[kSetUp] = 1;
  for (uint8_t step : {1, 2}) child(e, desc(0), kCharSpray, step);
}

void char_spray(EffectInstance* e) {
  if (!char_stays(e) || desc_of(e) == nullptr) return fx2::kill(e);
  if (!set_up(e)) spray_setup(e);
  e->position = raised_root(fx2::owner_of(e));
  // Hides the spray and holds its step during an event instead of ending it, since char_holder
  // would not make another.
  if (event_runs()) return show(e, false);
  fx03_spray_step(e);
}

}  // namespace fx30

using namespace fx30;

void fx30_main(EffectInstance* e) {
  const uint8_t kind = fx2::kind_of(e);
  // No null test is needed here, as each kind below kKinds has a routine in the table.
  if (kind < kKinds) kSteps[kind](e);
}

namespace {

// Both positions start at the owner's, so the new holder shows no movement between previous and
// current position.
EffectInstance* spawn(GameObject* owner, uint8_t kind, uint32_t category) {
  if (owner == nullptr) return nullptr;
  EffectInstance* e = effect_create(fx2::effect_id(kBank, kFamily, kind), category);
  if (e == nullptr) return nullptr;
  e->owner = owner;
  e->position = e->prev_position = owner->position;
  return e;
}

}  // namespace

EffectInstance* fx30_spawn_on_enemy(GameObject* enemy) {
  return spawn(enemy, kAuraHolder, kChildCategory);
}
EffectInstance* fx30_spawn_object_a(GameObject* object) {
  return spawn(object, kSetA, kHolderCategory);
}
EffectInstance* fx30_spawn_object_b(GameObject* object) {
  return spawn(object, kSetB, kHolderCategory);
}
EffectInstance* fx30_spawn_char(GameObject* character) {
  return spawn(character, kCharHolder, kHolderCategory);
}
