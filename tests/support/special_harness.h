#pragma once
// The special kinds' world, on the enemy harness (enemy_harness.h) over the program's start-up:
//
// - SpecialWorld makes a special enemy the program's way: the data-file request of class 2
//   (res_request_by_kind, which selects the kind), then the enemy set's creator, in an area code,
//   at a difficulty and with a spawn mode. Its frames are the object manager's real frames. It
//   puts received hits on the enemy as the hit test leaves them (the struck volume by index, the
//   attack id read back as hit_reaction_sub, the side).
// - Recorders: sounds, shakes and pad rumbles are the enemy harness's (g_seams.sounds, .shakes,
//   .rumbles); FlagWatch reads which game flags a case set and cleared; parts_fake is the
//   recording side of the doubled creators of parts and stage objects (a kind suite doubles a
//   creator such as a weapon part's spawner by a one-line call into it), answering with bare
//   class-4 or class-5 objects made by the real part_spawn and obj_create from the program's
//   rows (their class routines run as in the program).
// - EffectTrace steps real effect update passes and records every live instance after each.
// - RandomScript scripts rand_int32's next draws or seeds it, and the in-place words, and counts
//   the draws each took since.
//
// The effect data of the banks a kind draws from comes from EnemyHarness::area_effects.
#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "enemy_harness.h"
#include "game/effect/effect_core.h"
#include "game/enemy/core/enemy_object.h"
#include "game/flow/progress.h"

namespace specialtest {

// A hit as the hit test records it on the struck enemy; what HitSpec gives, plus the struck
// volume, the side and the hit-stop frames the attack asks for.
struct SpecialHit {
  GameObject* attacker = nullptr;
  int32_t damage = 0;
  uint8_t reaction = 0;
  uint8_t reaction_sub = 0;  // hit_reaction_sub: the attacker's attack id
  uint32_t flags = 0;
  uint8_t volume = 0;  // index of the enemy's own struck volume (none when past its count)
  uint8_t side = 0;    // 0 front, 1-3 the others (hit_quadrant_attack)
  uint8_t stun = 0;    // hit_stun
};

class SpecialWorld : public enemytest::EnemyHarness {
 protected:
  void SetUp() override;
  void TearDown() override;

  struct Make {
    uint8_t kind;
    uint16_t area = 0;
    uint8_t difficulty = 0;
    uint8_t spawn_mode = 0;
    uint8_t variant = 0;
    Vec4 position{0, 0, 100, 1};
    int16_t yaw = 0;
    // The kind's model asset, as its data file would give it; null: a chain of 16 joints. The
    // parts the kind is equipped with that come with a model get a chain of 2 joints.
    const fixture::ModelChunkSpec* model = nullptr;
  };
  // Requests the kind's data file (the kind becomes the selected special kind when it is one),
  // sets the area code and the difficulty, registers the model assets the set's creator binds
  // (unless registered already), then places the enemy through the creator. Null when the
  // creator refuses it.
  EnemyObject* make_special(const Make& m);
  // The same without the data-file request: the selection stays as it stands.
  EnemyObject* place(const Make& m);
  // The model assets the set's creator binds for the kind, unless registered already; false
  // when one cannot be registered.
  bool kind_assets(uint8_t kind, const fixture::ModelChunkSpec* model = nullptr);
  // The enemy's state word (state, sub-state, parameter, step from the low byte up).
  static uint32_t state_word(const GameObject* e) { return enemy_state_word(e); }
  // n real frames of the object manager, the enemy followed in the trace.
  void run_frames(EnemyObject* e, uint32_t n = 1);
  // The received-hit record and the hit count, as the hit test leaves them for the hit handler.
  static void receive(EnemyObject* e, const SpecialHit& hit);
};

// Which game flags changed between its making (or the last mark) and now.
class FlagWatch {
 public:
  FlagWatch() { mark(); }
  void mark();
  std::vector<uint32_t> set() const;      // flags set now that were clear at the mark
  std::vector<uint32_t> cleared() const;  // flags clear now that were set at the mark

 private:
  uint32_t before_[kGameFlagWords] = {};
};

// One object a doubled creator asked for.
struct MadeObject {
  std::string creator;  // the doubled creator's name
  GameObject* owner;
  uint8_t cls;
  uint32_t kind;
  uint32_t variant;
  GameObject* made;  // null when the real creator refused
};

class PartsFake {
 public:
  // A bare class-4 part of the kind, spawned for the owner by the real part_spawn, recorded.
  GameObject* part(const char* creator, GameObject* owner, uint32_t kind, uint32_t variant = 0);
  // A bare object of the class (5 by default) made by the real obj_create, owned by the owner.
  GameObject* stage_object(const char* creator, GameObject* owner, uint32_t kind,
                           uint32_t variant = 0, uint8_t cls = 5);
  // What a kind reads of its part's last strike: the hits it dealt this frame and where.
  static void strike(GameObject* part, uint8_t hits_dealt, const Vec4& strike_point);
  // The calls of one creator, in order.
  std::vector<MadeObject> of(const char* creator) const;

  std::vector<MadeObject> calls;
};
// Emptied by SpecialWorld::SetUp.
extern PartsFake parts_fake;

// One live instance after one pass.
struct EffectRow {
  uint32_t pass;  // 1 for the first stepped pass
  const EffectInstance* instance;
  uint32_t id;
  uint8_t kind;  // the id's kind byte (its top byte)
  uint16_t flags;
  uint8_t phase;  // the behaviour's first state byte
  Vec4 pos;
  uint8_t alpha;  // colour's top byte
  uint16_t scale;
  bool born;          // first seen in this pass
  int32_t particles;  // live entries of its sprite pool (draw kind 11); -1 for other instances
};

class EffectTrace {
 public:
  // Runs n update passes; after each, a row for every instance on the active list.
  void step(uint32_t n = 1);
  // The rows of one instance, pass by pass.
  std::vector<EffectRow> of(const EffectInstance* instance) const;
  // Instances of the kind byte first seen in the pass (the children a behaviour made).
  uint32_t born(uint32_t pass, uint8_t kind) const;
  // Instances of the kind byte alive after the pass.
  uint32_t alive(uint32_t pass, uint8_t kind) const;
  // The live entries of a particle pool in an instance's buffer (0 for none).
  static int32_t live_particles(const EffectInstance* instance);

  std::vector<EffectRow> rows;

 private:
  uint32_t passes_ = 0;
  std::vector<const EffectInstance*> seen_;
};

// The two generators scripted, and the draws taken since.
class RandomScript {
 public:
  // rand_int32's next draws (rand_real2 draws the same words), then the generator's own words.
  void rand(std::initializer_list<uint32_t> draws);
  // rand_int32 from a seed.
  void seed(uint32_t seed);
  // Draws of rand_int32 since the script or seed (counted up to 623).
  uint32_t rand_draws() const;
  // In-place word w (0 = A, 1 = B, 2 = C): the word set so that its next step gives `next`.
  void fast(uint32_t next, uint32_t w = 0);
  // Steps word w took since fast() (a failure past a million).
  uint32_t fast_steps(uint32_t w = 0) const;

 private:
  uint32_t fast_start_[3] = {};
};

}  // namespace specialtest
