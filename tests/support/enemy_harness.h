#pragma once
// Enemies in the object manager's world as the program's start-up installs class 2: a player at
// the origin, scripted answers of the enemy's seams (the drain, the after-death sequence) with
// recorders of the effect, sound, part, shake and damage calls the enemy code makes, a flat floor
// and wall boxes, scripted motions played by the enemy's own controller, scripted draws of both
// random generators, a received-hit helper and a per-frame trace. A KindSpec row names a kind's
// routines, the way the kind suites drive the shared routines.
#include <gtest/gtest.h>

#include <array>
#include <initializer_list>
#include <vector>

#include "../game/object/object_world.h"
#include "fixtures/fixtures.h"
#include "game/enemy/core/enemy_object.h"
#include "game/object/object_code.h"
#include "game/stage/water.h"

namespace enemytest {

// What the kind conformance suite expects of a kind code (the fields past the routines; a
// suite that only drives routines leaves them as they are).
inline constexpr uint16_t kAnyStep = 0xffff;  // a reaction slot checked only for running a step
struct KindSpec {
  uint8_t kind;
  ObjCodeFn init;
  ObjCodeFn main;
  ObjCodeFn extra;
  uint8_t reactions = 0;  // reaction-table length (codes from it on run slot 0, reported)
  // By reaction code below `reactions`: the motion word the code's step starts on its first
  // frame for a live enemy struck from ahead, or kAnyStep for the kind's private steps.
  const uint16_t* reaction_motions = nullptr;
  uint8_t appearances = 0;  // appearance sub-states 0 .. n-1, chosen by spawn_mode & 15
  uint8_t appear_state = 4;  // the state whose sub-states they are
  float wake_distance = 0;  // the player stands this far ahead for an appearance to end
};

struct SoundCall {
  uint32_t id;
  int32_t param;
  const void* source;
  bool stop;
  uint32_t flags = 0;  // a request's flags
};
struct MotionKeyCall {
  uint32_t list;  // the kind list of the motion-key sound table
  int32_t param;  // the owner's console address
  int32_t key;    // the motion set: kind << 24 | variant << 16 | in water
  uint32_t key_flags;
};
struct SurfaceCall {
  int32_t table;  // the joint surface table
  int32_t kind;   // its motion: the enemy's kind
  int32_t joint;  // its key: the foot
  int32_t param;
};
struct SparkCall {
  GameObject* object;
  const uint8_t* table;
  uint32_t code;
};
struct TrailCall {
  GameObject* object;
  uint8_t kind, joint;
  uint16_t width;
  uint32_t colour;
};
struct ShakeCall {
  int32_t mode, x, y, frames;
};
struct PartCall {
  GameObject* enemy;
  uint32_t kind, variant;
  bool own_parent;   // part_spawn rather than a child slot
  GameObject* made;  // what the real creator gave
};
struct PickupCall {
  GameObject* enemy;
  uint16_t item;
  uint8_t count;
};
struct RumbleCall {
  uint32_t kind, strength;
};
struct DamageCall {
  GameObject* player;
  int32_t amount;
  uint32_t flags;
  int32_t hp_after;
};
struct ShapeCall {
  GameObject* enemy;
  bool standing;
  int32_t frames;
};

// What the enemy's seams answer and what they, and the doubled services, were asked.
struct Seams {
  GameObject* drain_target = nullptr;
  int32_t drain_amount = 0;
  int32_t dispose_done = 1;
  int32_t grab_check = 0;
  std::vector<GameObject*> deaths;
  std::vector<GameObject*> dispose_steps;
  std::vector<GameObject*> grab_checks;
  // Effects.
  std::vector<GameObject*> feet_setups;
  std::vector<GameObject*> feet_spawns;
  std::vector<SparkCall> sparks;
  std::vector<TrailCall> trails;
  // Sounds.
  std::vector<GameObject*> voices;
  std::vector<SoundCall> sounds;
  std::vector<MotionKeyCall> motion_keys;
  std::vector<SurfaceCall> surfaces;
  // Shakes, parts, damage to the player.
  std::vector<ShakeCall> shakes;
  std::vector<PartCall> parts;
  std::vector<DamageCall> damage;
  // Hit handling and disposal: what the dissolve and feet effects answer, whether a challenge
  // trigger takes the hit, the finishing-strike option; and what was asked.
  int32_t dissolve_result = 1;
  int32_t feet_result = 0;
  int32_t challenge_takes = 0;
  bool finish_effect_option = false;
  uint32_t dissolve_starts = 0;
  std::vector<GameObject*> feet_effects;
  std::vector<GameObject*> ground_random;
  std::vector<GameObject*> ground_three;
  std::vector<uint8_t> challenge_triggers;
  std::vector<uint8_t> pin_effects;  // 1 on, 0 off
  std::vector<RumbleCall> rumbles;
  std::vector<GameObject*> indexed_drops;
  std::vector<PickupCall> pickups;
  // The action steps: the player's hold flag, and the shapes and draw modes asked.
  bool hold_flag = false;
  std::vector<ShapeCall> shapes;
  std::vector<GameObject*> emerge_draws;
  std::vector<GameObject*> normal_draws;
};
extern Seams g_seams;

// The player's own flags the enemy steps read: the weapon-15 special's pull, and a window strike
// armed in its action state (on), or neither (off).
void player_pull(bool on);
void player_window_strike(bool on);

struct HitSpec {
  GameObject* attacker = nullptr;
  int32_t damage = 0;
  uint8_t reaction = 0;
  uint8_t attack_id = 0;
  uint32_t flags = 0;
};

struct TraceRow {
  uint8_t routine;
  uint32_t state_word;  // state, sub-state, parameter, step from the low byte up
  uint8_t busy;
  uint32_t hit_state;
  int32_t hp;
  uint8_t target_level;
  uint8_t dispose_phase;
};

// One scripted motion: its length, the key word of each frame (missing frames 0) and the root
// motion of each frame (model space).
struct MotionScript {
  uint16_t word;  // bank << 8 | motion number
  uint16_t length = 1;
  std::vector<uint32_t> keys;
  Vec4 root_step{0, 0, 0, 0};
};

// Scripted motions laid out as motion banks, played by the enemy's own controller (layered, or
// per-frame or matrix bound to the enemy's model): its starts, keeps and steps are the real
// ones, so lengths, keys and root motion reach the enemy as a kind's data would.
class FakeMotion {
 public:
  explicit FakeMotion(std::vector<MotionScript> motions) : motions_(std::move(motions)) {}
  // Places the banks in console memory and binds them to the enemy's controller, with track 0 on
  // layer 0 (layered) or the model bound (per-frame, matrix) as every kind's set-up does. False
  // for other controllers, and for a per-frame or matrix one without a model.
  bool install(GameObject* enemy);
  // The console address of bank n (0 when none was laid).
  uint32_t bank(uint32_t n) const { return n < 4 ? banks_[n] : 0; }
  // Starts a scripted motion on track 0 as an action step does; false when refused.
  bool start(GameObject* enemy, uint16_t word, uint32_t blend = 0, uint32_t mode = 0x40) const;

 private:
  std::vector<MotionScript> motions_;
  uint32_t banks_[4] = {};
};

// The next draws of rand_int32 (rand_real2 draws the same words: fraction x 2^32), taken from
// the game's one generator as it stands.
void script_rand(std::initializer_list<uint32_t> draws);
uint32_t rand_word_of(double fraction);
// The in-place generator's word w (0 = A, 1 = B, 2 = C) set so that its next step gives `next`.
void script_fast_random(uint32_t next, uint32_t w = 0);

class EnemyHarness : public objtest::ObjectWorld {
 protected:
  void SetUp() override;
  void TearDown() override;

  // An enemy of the kind in the work heap, with the spec's routines when given (as the creator
  // copies them); null when the manager refuses it.
  EnemyObject* make_enemy(uint8_t kind, uint8_t variant = 0, const KindSpec* spec = nullptr);
  // One in-area frame of the manager: every class stepped, the marked objects freed, a trace row
  // for each enemy followed.
  void frame(uint32_t n = 1);
  void follow(EnemyObject* e) { followed_ = e; }
  // Fills the received-hit record and the hit count as the hit test does.
  void hit(EnemyObject* e, const HitSpec& spec);
  // A contact of the attacker's first volume recorded on the enemy's first volume, as the hit
  // test leaves it for the hit callbacks; false when either has no volume.
  bool record_contact(EnemyObject* e, GameObject* attacker);

  // The background: a flat floor at the height over the whole grid (x and z 0 to 8192), and
  // boxes of walls 1000 high standing on it.
  void flat_floor(float height);
  void wall_box(float x0, float z0, float x1, float z1);
  // A floor probe and wall sphere of that radius, as a kind's set-up gives one.
  static void give_body(GameObject* enemy, float radius = 30.0f);
  // A model of that many joints in a chain, as the object's asset would give it.
  static Model* give_model(GameObject* object, uint32_t joints);
  // The spec of such a chain, each joint one unit past its parent.
  static fixture::ModelChunkSpec chain_spec(uint32_t joints);
  // The model the spec builds (its joints in a chain when given), as the object's asset would
  // give it.
  static Model* give_model(GameObject* object, const fixture::ModelChunkSpec& spec);
  // The spec's chunk as the model asset of class-2 kind `kind`, so that the enemies the game
  // itself creates of that kind (a split death's second half) build it; the set is dropped at
  // the end of the test.
  bool kind_model(uint8_t kind, const fixture::ModelChunkSpec& spec) {
    return class_model(2, kind, spec);
  }
  // The same for an object of another class that enemy code makes.
  bool class_model(uint8_t cls, uint8_t kind, const fixture::ModelChunkSpec& spec);
  // A water surface at the level over the whole grid, its ripple grid set up.
  static WaterSurface* water_surface(float level);
  // The effect pool and the banks' effect data (frame lists of 200 frames), as an area's start
  // and its resource chunks lay them: without them no effect instance is ever made.
  static void area_effects(std::initializer_list<uint8_t> banks, uint32_t pool = 256);

  CharacterObject* player = nullptr;
  std::vector<TraceRow> trace;

 private:
  void load_background();

  const ObjectDescriptor* class2_rows_ = nullptr;
  EnemyObject* followed_ = nullptr;
  bool has_floor_ = false;
  float floor_height_ = 0.0f;
  std::vector<std::array<float, 4>> boxes_;
  std::vector<std::array<uint8_t, 2>> kind_models_;  // class, kind
  bool own_system_heap_ = false;
};

}  // namespace enemytest
