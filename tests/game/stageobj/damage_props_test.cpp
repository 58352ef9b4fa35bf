// The breakables that do more than shatter: the gate's falling wings, the jar's hops and crack,
// the pillars that topple whole or lose their top, the stone pillar's halves and flicker.
#include <gtest/gtest.h>

#include <algorithm>

#include "game/flow/item_inventory.h"
#include "game/object/object_manager.h"
#include "game/stageobj/damage_props.h"
#include "sdk/vu0_math.h"
#include "shatter_world.h"

namespace {

using shattertest::kAt;
using sotest::FrameRecord;
using sotest::KindCase;

class DamageProps : public shattertest::Shatter {
 protected:
  // The damage is written after strike(), so this value stands whatever strike() put into
  // last_hit.
  static void blow(GameObject* o, int32_t damage, uint32_t flags = 0) {
    strike(o, flags);
    o->last_hit.damage = damage;
  }
  // A blow from the point `ahead` units in front of the object (behind when negative); its yaw
  // is 0, so it faces +z.
  static void blow_from(GameObject* o, float ahead, uint8_t swing, uint32_t flags = 0) {
    // The position decides from which side the blow came and the swing code its direction. Both
    // are written after strike() so that they are what the object reads.
    strike(o, flags);
    o->last_hit.direction = swing;
    o->last_hit.attacker_position = Vec4{o->position.x, o->position.y, o->position.z + ahead, 1.0f};
  }
  static bool shown(GameObject* o, uint32_t part) {
    return (model_part(o->model.get(), part)->flags & kPartHidden) == 0;
  }
  // The points live in ActorObject, so this is for objects of that type only.
  static int32_t hp(GameObject* o) { return static_cast<ActorObject*>(o)->hp; }
  // Flattens the sounds of a run into one list in frame order, so tests can compare or count them
  // without caring about the frame.
  static std::vector<uint32_t> sounds(const std::vector<FrameRecord>& f) {
    std::vector<uint32_t> out;
    for (const FrameRecord& r : f)
      for (const sotest::SoundCall& s : r.sounds) out.push_back(s.id);
    return out;
  }
  static bool has(const std::vector<uint32_t>& v, uint32_t id) {
    return std::find(v.begin(), v.end(), id) != v.end();
  }
};

// Points go from 336 to 286, still at or above 272, so the jar hops; then to 236, where it cracks;
// then 186, 136, 86, 36; then -14, where it breaks. Part 0 is the whole jar, part 1 the cracked
// one, part 2 a piece shown after the break.
TEST_F(DamageProps, JarHopsThenCracksBelow272ThenBreaksBelow0AndDrops) {
  KindCase c = at_floor(0x69);
  c.keys[0] = 720;
  c.keys[1] = 721;  // the crack flag
  c.keys[3] = 1;
  c.keys[4] = 120;
  GameObject* o = place(c, shell(4, 3));
  ASSERT_NE(o, nullptr);
  // The first frame sets the object up; points and parts are not read before it.
  run(o, 1);
  EXPECT_EQ(hp(o), 336);
  EXPECT_TRUE(shown(o, 0));
  EXPECT_FALSE(shown(o, 1));
  blow(o, 50);
  std::vector<FrameRecord> f = run(o, 1);
  EXPECT_EQ(hp(o), 286);
  EXPECT_EQ(sounds(f), std::vector<uint32_t>{0x6905});
  EXPECT_EQ(key(o, 2), 1) << "it hops";
  EXPECT_TRUE(shown(o, 0)) << "286 only hops";
  EXPECT_FALSE(game_flag_test(721));
  blow(o, 50);
  f = run(o, 1);
  EXPECT_EQ(hp(o), 236);
  EXPECT_EQ(sounds(f), std::vector<uint32_t>{0x6905});
  EXPECT_FALSE(shown(o, 0));
  EXPECT_TRUE(shown(o, 1)) << "cracked";
  EXPECT_TRUE(game_flag_test(721));
  // Counted before the break, so the check afterwards asks for exactly one more pick-up whatever
  // the world already held.
  const uint32_t pickups = obj_count(5, 0xa3, kObjMatchAny);
  for (int32_t left : {186, 136, 86, 36}) {
    blow(o, 50);
    f = run(o, 1);
    EXPECT_EQ(hp(o), left);
    EXPECT_EQ(f[0].state, 0) << left;
  }
  EXPECT_FALSE(game_flag_test(720));
  blow(o, 50);
  f = run(o, 1);
  EXPECT_EQ(hp(o), -14);
  EXPECT_EQ(f[0].state, 1);
  // at(0) throws on an empty list, so a missing sound fails the test instead of reading past the
  // end. The break sound is the hop's 0x6905 with 1 in the top byte.
  EXPECT_EQ(sounds(f).at(0), 0x01006905u);
  EXPECT_TRUE(game_flag_test(720));
  EXPECT_EQ(obj_count(5, 0xa3, kObjMatchAny), pickups + 1);
  EXPECT_EQ(o->target_class, 0);
  EXPECT_FALSE(shown(o, 1));
  EXPECT_TRUE(shown(o, 2));
  // Without a floor the lid never lands: the flight lasts its 192 frames, then the end.
  f = run(o, 400);
  // Records are numbered from 0, so 191 is the 192nd frame of this run.
  EXPECT_EQ(first_state(f, 2), 191);
  EXPECT_NE(end_frame(f), -1);
}

// 272 - 272 leaves 0 points, which still stands; 272 - 273 = -1 breaks. The crack flag is set
// before placing, so the jar loads with part 1 shown and the lower points.
TEST_F(DamageProps, JarLoadedCrackedHas272Points) {
  struct Case {
    int32_t damage;
    bool breaks;
  } cases[] = {{273, true}, {272, false}};
  for (const Case& k : cases) {
    progress_init();
    game_flag_set(722);
    KindCase c = at_floor(0x69);
    c.keys[1] = 722;
    GameObject* o = place(c, shell(4, 3));
    run(o, 1);
    EXPECT_EQ(hp(o), 272);
    EXPECT_FALSE(shown(o, 0));
    EXPECT_TRUE(shown(o, 1));
    blow(o, k.damage);
    std::vector<FrameRecord> f = run(o, 1);
    EXPECT_EQ(f[0].state, k.breaks ? 1 : 0) << k.damage;
    EXPECT_EQ(sounds(f).at(0), k.breaks ? 0x01006905u : 0x6905u);
    obj_destroy(o);
    obj_remove_marked_all();
  }
}

// Flag 0x1000 marks a heavy blow, which the gate drops without even counting it in hits_taken. An
// ordinary blow of 1 opens it.
TEST_F(DamageProps, GateIgnoresHeavyBlowsAndItsWingsBounceOnceBeforeLyingFlat) {
  KindCase c = at_floor(0x68);
  c.keys[0] = 723;
  GameObject* o = place(c, shell(5, 5));
  ASSERT_NE(o, nullptr);
  run(o, 1);
  // With 4096 to the turn, 3840 is the same as -256, a lean of 22.5 degrees.
  EXPECT_EQ(o->angles.x, 3840);
  EXPECT_EQ(o->target_class, 3);
  blow(o, 1, 0x1000);
  std::vector<FrameRecord> f = run(o, 1);
  EXPECT_EQ(f[0].state, 0);
  EXPECT_EQ(o->hits_taken, 0);
  blow(o, 1);
  f = run(o, 1);
  EXPECT_EQ(f[0].state, 1);
  EXPECT_EQ(sounds(f), std::vector<uint32_t>{0x6805});
  EXPECT_TRUE(game_flag_test(723));
  EXPECT_FALSE(shown(o, 0));
  f = run(o, 600);
  const std::vector<uint32_t> s = sounds(f);
  // Two wings with one bounce each give two sounds in total. The count is taken over the whole run
  // because the wings need not land in the same frame.
  EXPECT_EQ(std::count(s.begin(), s.end(), 0x01006805u), 2) << "each wing bounces back once";
  EXPECT_EQ(std::count(s.begin(), s.end(), 0x02006805u), 2) << "then lies flat";
  // The end angle is kept unwrapped: 5088 is 4096 + 992, close to a quarter turn past the full
  // one.
  for (uint32_t j = 1; j <= 2; ++j) EXPECT_EQ(model_joint(o->model.get(), j)->angles[0], 5088) << j;
  EXPECT_NE(end_frame(f), -1);
}

// The heavy flag picks state 2, where joint 0 carries the whole pillar down; without it state 1
// drops joint 1, the top. The side of the attacker sets the sign: a blow from the front gives a
// negative x angle, one from behind a positive one.
TEST_F(DamageProps, PillarTopplesWholeOnAHeavyBlowElseLosesItsTop) {
  struct Case {
    uint32_t flags;
    float ahead;
    uint8_t state;
    uint32_t sound;
    uint32_t joint;  // the joint that falls about x
    int sign;        // of its x angle once falling
  } cases[] = {
      {0x1000, 100.0f, 2, 0x03006b05, 0, -1},
      {0x1000, -100.0f, 2, 0x03006b05, 0, 1},
      {0, 100.0f, 1, 0x6b05, 1, -1},
      {0, -100.0f, 1, 0x6b05, 1, 1},
  };
  for (const Case& k : cases) {
    progress_init();
    GameObject* o = place(at_floor(0x6b), shell(3, 3));
    ASSERT_NE(o, nullptr);
    run(o, 1);
    blow_from(o, k.ahead, 1, k.flags);
    std::vector<FrameRecord> f = run(o, 1);
    EXPECT_EQ(f[0].state, k.state) << k.flags << " " << k.ahead;
    EXPECT_EQ(sounds(f).at(0), k.sound);
    EXPECT_EQ(shown(o, 0), k.flags != 0) << "only the whole topple keeps part 0";
    f = run(o, 10);
    // Ten frames are enough for the fall to show in the angle, early enough that a bounce has not
    // blurred its direction.
    const int16_t ax = model_joint(o->model.get(), k.joint)->angles[0];
    EXPECT_EQ(ax > 0 ? 1 : -1, k.sign) << k.flags << " " << k.ahead;
    if (k.flags != 0) {
      f = run(o, 600);
      EXPECT_TRUE(has(sounds(f), 0x04006b05u)) << "the second bounce";
      // 1024 is a quarter turn, so more than 1023 either way means that the pillar lies flat.
      EXPECT_EQ(std::abs(model_joint(o->model.get(), 0)->angles[0]) > 1023, true);
      EXPECT_NE(end_frame(f), -1);
    }
    // Destroying and then removing the marked objects clears the world, so the next case is not
    // struck or counted together with this object.
    obj_destroy(o);
    obj_remove_marked_all();
  }
}

// ---- The splitting pillar.

class SplitPillar : public DamageProps {
 protected:
  // Key 0 is the flag that the split sets. The one frame run here finishes the set-up, so a blow
  // can follow at once.
  GameObject* standing() {
    KindCase c = at_floor(0x1f);
    c.keys[0] = 777;
    GameObject* o = place(c, shell(7, 7));
    run(o, 1);
    return o;
  }
  // The first of the two halves shown; 0 when part 0 (the whole) is the one shown.
  static uint32_t shown_pair(GameObject* o) {
    // Parts 1 to 6 are the halves, and the answer names a pair by its lower part: 1, 3 or 5. A
    // count other than 0 or 2 fails the test, since a lone half would mean a broken choice.
    uint32_t first = 0, count = 0;
    for (uint32_t p = 1; p < 7; ++p)
      if (shown(o, p)) {
        if (count++ == 0) first = p;
      }
    if (count == 0) return 0;
    EXPECT_EQ(count, 2u);
    return first;
  }
  static float grey(GameObject* o, uint32_t part) {
    // The grey is read from the part's material packet, float 24, which is byte 96.
    return reinterpret_cast<const float*>(model_part(o->model.get(), part)->material_packet)[24];
  }
};

// Swings 1, 3, 7 and 9 swap pairs 3 and 5 when the blow comes from behind: swing 1 gives 5 from
// the front and 3 from behind. Swings 4, 5 and 6 give pair 1 from either side, and so do 0 and 12,
// which lie outside the codes 1 to 9.
TEST_F(SplitPillar, SwingAndSideChooseThePair) {
  // Pairs by swing code 0-10 from the front and from behind; 0: either random pair.
  struct Case {
    uint8_t swing;
    uint32_t front, behind;
  } cases[] = {{1, 5, 3}, {2, 0, 0}, {3, 3, 5}, {4, 1, 1}, {5, 1, 1}, {6, 1, 1},
               {7, 3, 5}, {8, 0, 0}, {9, 5, 3}, {0, 1, 1}, {12, 1, 1}};
  for (const Case& k : cases)
    for (bool behind : {false, true}) {
      progress_init();
      GameObject* o = standing();
      blow_from(o, behind ? -100.0f : 100.0f, k.swing);
      std::vector<FrameRecord> f = run(o, 1);
      EXPECT_EQ(sounds(f).at(0), 0x1001f05u);
      // Key 1 holds the outcome of the blow: 2 for split, 1 for knocked over whole.
      EXPECT_EQ(key(o, 1), 2);
      EXPECT_FALSE(shown(o, 0));
      EXPECT_TRUE(game_flag_test(777));
      const uint32_t pair = shown_pair(o);
      const uint32_t want = behind ? k.behind : k.front;
      // A want of 0 stands for a random choice, so either pair passes. Pair 1 would still fail
      // here.
      if (want != 0)
        EXPECT_EQ(pair, want) << int(k.swing) << " behind " << behind;
      else
        EXPECT_TRUE(pair == 3 || pair == 5) << int(k.swing) << " behind " << behind;
      obj_destroy(o);
      obj_remove_marked_all();
    }
}

// The same swings that split the pillar above leave it whole once the heavy flag is set: part 0
// stays shown and no half appears.
TEST_F(SplitPillar, HeavyBlowNeverSplitsIt) {
  for (uint8_t swing = 1; swing <= 9; ++swing) {
    progress_init();
    GameObject* o = standing();
    blow_from(o, 100.0f, swing, 0x1000);
    std::vector<FrameRecord> f = run(o, 1);
    EXPECT_EQ(sounds(f).at(0), 0x1f05u);
    EXPECT_EQ(key(o, 1), 1);
    EXPECT_TRUE(shown(o, 0));
    EXPECT_EQ(shown_pair(o), 0u) << int(swing);
    obj_destroy(o);
    obj_remove_marked_all();
  }
}

TEST_F(SplitPillar, KnockedOverItTipsThenFlickersDarkerAndEndsAfter180Frames) {
  // The blow comes from behind with the heavy flag, so the pillar falls as one piece and part 0
  // can be watched to the end.
  GameObject* o = standing();
  blow_from(o, -100.0f, 5, 0x1000);
  run(o, 1);
  int tipped = -1;
  // Waits for state 2 with a limit of 60 frames. tipped stays -1 if the state never comes, and the
  // assertion after the loop then stops the test.
  for (int i = 0; i < 60 && tipped < 0; ++i) {
    std::vector<FrameRecord> f = run(o, 1);
    if (f[0].state == 2) {
      tipped = i;
      EXPECT_EQ(sounds(f), std::vector<uint32_t>{0x2001f05});
    }
  }
  ASSERT_GE(tipped, 0);
  // The fall ends at exactly a quarter turn, 1024, before the flicker begins.
  EXPECT_EQ(model_joint(o->model.get(), 0)->angles[0], 1024);
  // Remaining count r before each flicker frame: period and grey of its row.
  struct Probe {
    int remaining;
    bool hidden;
    float grey;
  } probes[] = {{180, true, 80}, {179, false, 80}, {121, false, 61},
                {120, true, 50}, {119, false, 50}, {61, false, 21},
                {60, true, 25},  {59, false, 25},  {1, false, 1}};
  // Mirrors the object's countdown. The inner loop runs the frames between two probes, so going
  // from the probe at 179 to the one at 121 takes 57 plain frames, and the object must not end in
  // any of them.
  int remaining = 180;
  for (const Probe& p : probes) {
    while (remaining > p.remaining) {
      ASSERT_EQ(end_frame(run(o, 1)), -1) << remaining;
      --remaining;
    }
    std::vector<FrameRecord> f = run(o, 1);
    --remaining;
    // The part is hidden on the first frame of each row, at 180, 120 and 60, and again when the
    // count reaches 0.
    EXPECT_EQ(!shown(o, 0), p.hidden || remaining == 0) << p.remaining;
    // The rows do not join smoothly: grey falls to 61 at 121 and starts at 50 at 120, then falls
    // to 21 at 61 and starts at 25 at 60. It is not read after the last frame, when the object has
    // ended.
    if (remaining != 0) EXPECT_EQ(grey(o, 0), p.grey) << p.remaining;
    EXPECT_EQ(end_frame(f), remaining == 0 ? 0 : -1) << p.remaining;
  }
}

// ---- The damage-graph barricades.

class Barricade : public DamageProps {
 protected:
  // The number chooses the state in the damage graph from which the barricade starts. Two frames
  // are run, one for the set-up and one for the start list.
  GameObject* placed(uint8_t kind, uint8_t number) {
    KindCase c = at_floor(kind);
    c.number = number;
    GameObject* o = place(c, shell(16, 16));
    if (o != nullptr) run(o, 2);  // its start list runs on its first main frame
    return o;
  }
  static void by_part(GameObject* o, uint8_t part_kind, uint8_t swing, uint32_t flags = 0) {
    // One weapon object in console memory is reused and blanked by each call, so a blow must be
    // run before the next one is dealt. Its kind decides whether the barricade takes the blow.
    static GameObject* weapon = emu::console_static<GameObject>(1);
    *weapon = GameObject{};
    weapon->class_id = 4;
    weapon->kind = part_kind;
    blow_from(o, 100.0f, swing, flags);
    // Set after blow_from(), whose strike() comes first.
    o->last_hit.attacker = weapon;
  }
};

// Each graph state has points of its own. Three blows take state 0 from 3 to 0; the third moves
// sub_state to 1, which starts over with 2 points and shows other pieces.
TEST_F(Barricade, ThirdBlowFromTheFrontRunsList3IntoState1) {
  GameObject* o = placed(0xda, 0);
  ASSERT_NE(o, nullptr);
  EXPECT_EQ(hp(o), 3);
  EXPECT_TRUE(shown(o, 0)) << "its start list shows piece 0";
  for (int32_t left : {2, 1}) {
    by_part(o, 1, 1);
    std::vector<FrameRecord> f = run(o, 1);
    EXPECT_EQ(sounds(f), std::vector<uint32_t>{0xda05});
    EXPECT_EQ(hp(o), left);
    EXPECT_EQ(o->sub_state, 0);
  }
  by_part(o, 1, 1);
  std::vector<FrameRecord> f = run(o, 1);
  EXPECT_EQ(o->sub_state, 1);
  EXPECT_EQ(hp(o), 2);
  EXPECT_EQ(sounds(f), std::vector<uint32_t>{0xda05}) << "piece 0 drops with sound 1";
  EXPECT_FALSE(shown(o, 0));
  EXPECT_TRUE(shown(o, 2));
  EXPECT_TRUE(shown(o, 4));
  EXPECT_EQ(model_joint(o->model.get(), 4)->angles[0], 40) << "angle row 1";
  // The new state also resizes the hit volume, so later blows meet the shape that is left.
  EXPECT_EQ(o->hit_volumes[0].get()->start_radius, 70.0f);
}

// Six part kinds are ignored outright; the last case uses kind 1, which counts elsewhere, and is
// ignored for its heavy flag alone.
TEST_F(Barricade, BlowsItIgnoresChangeNothing) {
  struct Case {
    uint8_t part_kind;
    uint32_t flags;
  } cases[] = {{6, 0}, {126, 0}, {129, 0}, {165, 0}, {171, 0}, {209, 0}, {1, 0x1000}};
  for (const Case& k : cases) {
    GameObject* o = placed(0xda, 0);
    by_part(o, k.part_kind, 1, k.flags);
    std::vector<FrameRecord> f = run(o, 1);
    EXPECT_EQ(hp(o), 3) << int(k.part_kind);
    EXPECT_TRUE(sounds(f).empty());
    obj_destroy(o);
    obj_remove_marked_all();
  }
}

// Swing 0 leads out of the graph: after the third blow sub_state is 255, the destroyed state, and
// the object stops being a target. It lives on until its pieces are done.
TEST_F(Barricade, BlowWithoutSwingDestroysItAndItEndsOnceItsPiecesAreDone) {
  GameObject* o = placed(0xda, 0);
  for (int i = 0; i < 3; ++i) {
    by_part(o, 1, 0);
    run(o, 1);
  }
  EXPECT_EQ(o->sub_state, 255);
  EXPECT_EQ(o->target_class, 0);
  std::vector<FrameRecord> f = run(o, 10);
  EXPECT_NE(end_frame(f), -1);
}

// 300 frames without a blow must not wear a barricade down or end it.
TEST_F(Barricade, PlacedBarricadeWithoutAHitStillStands) {
  for (uint8_t kind : {0xda, 0xf2}) {
    GameObject* o = placed(kind, 0);
    ASSERT_NE(o, nullptr);
    std::vector<FrameRecord> f = run(o, 300);
    EXPECT_EQ(end_frame(f), -1) << int(kind);
    EXPECT_EQ(o->state, 0);
    obj_destroy(o);
    obj_remove_marked_all();
  }
}

// For kind 0xda, number 1 starts in state 2 and number 2 in state 4, past the states where several
// blows are needed. One hit is enough to reach 255.
TEST_F(Barricade, PlacedFurtherDownItsGraphTheFirstHitGetsThrough) {
  struct Case {
    uint8_t kind, number, state;
    float radius;
  } cases[] = {{0xda, 1, 2, 70}, {0xda, 2, 4, 70}, {0xf2, 0, 0, 30}};
  for (const Case& k : cases) {
    GameObject* o = placed(k.kind, k.number);
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->sub_state, k.state);
    EXPECT_EQ(o->hit_volumes[0].get()->start_radius, k.radius);
    by_part(o, 1, 1);
    run(o, 1);
    EXPECT_EQ(o->sub_state, 255) << int(k.kind) << " " << int(k.number);
    // Its pieces swing and fall loose, bounce and fade, then it ends.
    floor();
    std::vector<FrameRecord> f = run(o, 600);
    EXPECT_NE(end_frame(f), -1);
    obj_destroy(o);
    obj_remove_marked_all();
  }
  KindCase c = at_floor(0xda);
  c.number = 3;
  GameObject* o = place(c, shell(16, 16));
  // Number 3 has no start state, so the object ends in its very first frame instead of standing
  // without pieces.
  EXPECT_EQ(end_frame(run(o, 1)), 0) << "no start state for number 3";
}

TEST_F(Barricade, OffScreenInItsAreaItNeitherCollidesNorCanBeStruck) {
  const Mat4 view = Vu0ClipPlaneMatrix;
  // One plane that counts: x = edge, the far side out of view.
  const auto edge = [](float x) {
    // Row 0 passes x through and row 3 subtracts the edge, so a point is out of view when x - edge
    // is above 0. The other three planes get -1e9, which no position here can reach.
    Vu0ClipPlaneMatrix = Mat4{};
    Vu0ClipPlaneMatrix.row[0] = Vec4{1, 0, 0, 0};
    Vu0ClipPlaneMatrix.row[3] = Vec4{-x, -1e9f, -1e9f, -1e9f};
  };
  struct Case {
    uint16_t area;
    float edge;
    bool off;
  } cases[] = {{0xc0d, 300, true}, {0xc0d, 450, false}, {0xc0c, 300, false}};
  for (const Case& k : cases) {
    // Area and clip plane are set before placing, because the frames that placed() runs already
    // use them.
    g_AreaState.area = k.area;
    edge(k.edge);
    GameObject* o = placed(0xda, 0);
    ASSERT_NE(o, nullptr);
    run(o, 1);
    // Only area 0xc0d takes the test: with the same edge of 300 the object stays solid in 0xc0c.
    // The sphere bit and the hit volume's flag must agree, so that it can neither block nor be
    // struck.
    EXPECT_EQ((o->sphere_flags & 0x1) != 0, k.off) << k.area << " " << k.edge;
    EXPECT_EQ((o->hit_volumes[0].get()->flags & kHitDisabled) != 0, k.off);
    obj_destroy(o);
    obj_remove_marked_all();
  }
  // The matrix is global, so later tests need the saved one back.
  Vu0ClipPlaneMatrix = view;
}

// ---- The second set of struck props.

class StruckProps : public DamageProps {
 protected:
  void TearDown() override {
    // The statue test registers a player of its own; it is taken out before the base class clears
    // the world.
    obj_player_set(nullptr);
    DamageProps::TearDown();
  }
  // Key 0 is the flag the prop sets when it breaks. Key 1 matters to the rubble and keeps the
  // value 640 elsewhere.
  GameObject* placed(uint8_t kind, uint16_t flag, uint8_t number = 0, uint16_t key1 = 640) {
    KindCase c = at_floor(kind);
    c.keys[0] = flag;
    c.keys[1] = key1;
    c.number = number;
    GameObject* o = place(c, shell(6, 6));
    if (o != nullptr) run(o, 1);
    return o;
  }
  // A blow by a class-4 part of the kind with its key byte, owned by an object of the class.
  static void by(GameObject* o, uint8_t part_kind, uint8_t part_key, uint8_t owner_class,
                 int32_t damage = 2) {
    // Like the barricade's weapon this is one shared object, blanked on each call, but a
    // PartObject, since these props also look at its key byte.
    static PartObject* weapon = emu::console_static<PartObject>(1);
    *weapon = PartObject{};
    weapon->class_id = 4;
    weapon->kind = part_kind;
    weapon->part_key = part_key;
    blow(o, damage);
    o->last_hit.attacker = weapon;
    o->last_hit.owner_class = owner_class;
  }
};

// The lid, 0x9d, breaks to part kind 1 when the owner class is 0 and not when it is 3. The
// crystal, 0xb8, needs part kind 0xd9 together with key 3; a wrong kind or key leaves it and its
// flag alone.
TEST_F(StruckProps, OnlyTheirOwnBlowsBreakTheLidAndTheCrystal) {
  struct Case {
    uint8_t kind, part_kind, part_key, owner_class;
    bool breaks;
  } cases[] = {
      {0x9d, 1, 0, 0, true},    {0x9d, 1, 0, 3, false},    {0x9d, 0xd9, 3, 2, false},
      {0xb8, 0xd9, 3, 0, true}, {0xb8, 0xd9, 2, 0, false}, {0xb8, 0xd8, 3, 0, false},
      {0xb8, 1, 0, 0, false},
  };
  for (const Case& k : cases) {
    progress_init();
    GameObject* o = placed(k.kind, 730);
    ASSERT_NE(o, nullptr);
    by(o, k.part_kind, k.part_key, k.owner_class);
    std::vector<FrameRecord> f = run(o, 1);
    EXPECT_EQ(f[0].state, k.breaks ? 1 : 0)
        << int(k.kind) << " " << int(k.part_kind) << " " << int(k.part_key);
    EXPECT_EQ(game_flag_test(730), k.breaks);
    if (k.breaks) EXPECT_EQ(sounds(f).at(0), k.kind == 0x9d ? 0x9d05u : 0xb805u);
    obj_destroy(o);
    obj_remove_marked_all();
  }
}

// Each failing case changes one value of the passing one: the section's number, the owner's kind,
// its state or its sub-state.
TEST_F(StruckProps, WallSectionBreaksOnlyToItsOwnersBlowInItsStrikingState) {
  struct Case {
    uint8_t number, owner_kind, state, sub_state;
    bool breaks;
  } cases[] = {{1, 16, 4, 4, true},
               {1, 16, 4, 3, false},
               {1, 16, 3, 4, false},
               {1, 15, 4, 4, false},
               {0, 16, 4, 4, false}};
  auto* owner = emu::console_static<GameObject>(1);
  for (const Case& k : cases) {
    progress_init();
    GameObject* o = placed(0xbc, 789, k.number);
    ASSERT_NE(o, nullptr);
    *owner = GameObject{};
    owner->kind = k.owner_kind;
    owner->state = k.state;
    owner->sub_state = k.sub_state;
    by(o, 1, 0, 2);
    // The owner is linked after by(), which blanks the weapon on each call and would drop the
    // link. attacker gives a pointer to const, hence the cast.
    const_cast<GameObject*>(o->last_hit.attacker.get())->owner = owner;
    std::vector<FrameRecord> f = run(o, 1);
    EXPECT_EQ(f[0].state, k.breaks ? 1 : 0)
        << int(k.number) << " " << int(k.owner_kind) << " " << int(k.state);
    EXPECT_EQ(game_flag_test(789), k.breaks);
    obj_destroy(o);
    obj_remove_marked_all();
  }
}

// State 2 begins 200 frames into the run, at index 199, and within 70 more the object rests in
// state 3 with part 1 alone left of the parts checked.
TEST_F(StruckProps, CrystalLeavesItsStumpAndStaysAsItOnTheNextVisit) {
  GameObject* o = placed(0xb8, 731);
  by(o, 0xd9, 3, 0);
  run(o, 1);
  std::vector<FrameRecord> f = run(o, 200 + 70);
  EXPECT_EQ(first_state(f, 2), 199);
  EXPECT_EQ(o->state, 3);
  EXPECT_TRUE(shown(o, 1)) << "the stump";
  for (uint32_t p : {0, 2, 3, 5}) EXPECT_FALSE(shown(o, p)) << p;
  obj_destroy(o);
  obj_remove_marked_all();
  // Progress is not reset here, so flag 731 is still set and the new object goes straight to the
  // stump.
  o = placed(0xb8, 731);
  run(o, 3);
  EXPECT_EQ(o->state, 3);
  EXPECT_TRUE(shown(o, 1));
  EXPECT_FALSE(shown(o, 0));
}

// Keys 0, 1 and 2 wait for flags 3074, 3075 and 3076, that is 3074 plus the key. A neighbouring
// flag must not set it off, and key 3 does not answer to 3076.
TEST_F(StruckProps, RubbleCollapsesOnTheEventFlagsOfItsKey) {
  struct Case {
    uint16_t key1;
    uint32_t flag;
    bool collapses;
  } cases[] = {{0, 3074, true},  {1, 3074, false}, {1, 3075, true},
               {2, 3075, false}, {2, 3076, true},  {3, 3076, false}};
  for (const Case& k : cases) {
    progress_init();
    GameObject* o = placed(0x9e, 640, 0, k.key1);
    ASSERT_NE(o, nullptr);
    game_flag_set(k.flag);
    std::vector<FrameRecord> f = run(o, 1);
    EXPECT_EQ(f[0].state, k.collapses ? 1 : 0) << k.key1 << " " << k.flag;
    if (k.collapses) EXPECT_EQ(sounds(f).at(0), 0x3205u);
    obj_destroy(o);
    obj_remove_marked_all();
  }
  // The event's end flag ends every rubble without pieces.
  progress_init();
  // Key 1 is the default 640 here, outside the keys above, yet flag 3073 still ends the object in
  // its first frame, without a sound and with its own flag set.
  GameObject* o = placed(0x9e, 684);
  game_flag_set(3073);
  std::vector<FrameRecord> f = run(o, 1);
  EXPECT_EQ(end_frame(f), 0);
  EXPECT_TRUE(f[0].sounds.empty());
  EXPECT_TRUE(game_flag_test(684));
}

// The count needs the item 375, flag 468 and the player 150 units in front of the statue; 150
// behind is outside.
TEST_F(StruckProps, StatueDoneFlagNeeds900FramesInARowOfTheKeeperStanding) {
  auto* player = emu::console_static<CharacterObject>(1);
  player->alive = 1;
  player->class_id = 0;
  player->state = 7;  // a state of class 2
  obj_player_set(player);
  item_add(2, 375, 1);
  game_flag_set(468);
  GameObject* o = placed(0xa8, 685);
  ASSERT_NE(o, nullptr);
  const Vec4 inside{o->position.x, o->position.y, o->position.z + 150.0f, 1.0f};
  const Vec4 outside{o->position.x, o->position.y, o->position.z - 150.0f, 1.0f};
  run(o, 2);  // it wakes, then makes its sparkles
  player->position = inside;
  // One frame short of 900. If the single frame outside did not reset the count, the first frame
  // back inside would already complete it.
  run(o, 899);
  EXPECT_FALSE(game_flag_test(562));
  player->position = outside;
  run(o, 1);
  player->position = inside;
  run(o, 899);
  EXPECT_FALSE(game_flag_test(562)) << "stepping out starts the count again";
  run(o, 1);
  EXPECT_TRUE(game_flag_test(562));
  EXPECT_EQ(o->state, 0) << "intact";
}

// 16 - 10 = 6 and 6 - 6 = 0 leave the statue standing; the next point takes it to -1, and it
// breaks.
TEST_F(StruckProps, StatueBreaksBelow0PointsAndSoundsEveryBlow) {
  GameObject* o = placed(0xa8, 686);
  EXPECT_EQ(hp(o), 16);
  blow(o, 10);
  std::vector<FrameRecord> f = run(o, 1);
  EXPECT_EQ(sounds(f), std::vector<uint32_t>{0xa805});
  EXPECT_EQ(f[0].state, 0);
  blow(o, 6);
  EXPECT_EQ(run(o, 1)[0].state, 0) << "0 points left";
  blow(o, 1);
  f = run(o, 1);
  EXPECT_EQ(f[0].state, 1);
  EXPECT_TRUE(game_flag_test(686));
}

TEST_F(StruckProps, BoardBarricadeKeepsItsFixedBoardsAndHoldsItsLateOnes) {
  KindCase c = at_floor(0xb7);
  c.keys[0] = 732;
  c.number = 1;
  GameObject* o = place(c, shell(41, 41));
  ASSERT_NE(o, nullptr);
  run(o, 1);
  blow(o, 2);
  std::vector<FrameRecord> f = run(o, 1);
  EXPECT_EQ(f[0].state, 1);
  Model* m = o->model.get();
  // Positions are taken after the breaking frame, so the comparison covers movement from then on.
  // Boards 7, 20 and 5 stand for the fixed, the late and the flying ones.
  const Vec4 fixed_at = model_joint(m, 7)->local.row[3];
  const Vec4 late_at = model_joint(m, 20)->local.row[3];
  const Vec4 flying_at = model_joint(m, 5)->local.row[3];
  run(o, 100);
  EXPECT_FLOAT_EQ(model_joint(m, 7)->local.row[3].y, fixed_at.y) << "fixed board 7";
  EXPECT_FLOAT_EQ(model_joint(m, 20)->local.row[3].y, late_at.y) << "late board 20 waits";
  EXPECT_NE(model_joint(m, 5)->local.row[3].y, flying_at.y) << "board 5 flies";
  // Broken on an earlier visit only the fixed boards stand.
  obj_destroy(o);
  obj_remove_marked_all();
  // The same keys are used again, so flag 732 from the first break is found set and the object
  // loads in state 2.
  o = place(c, shell(41, 41));
  run(o, 1);
  EXPECT_EQ(o->state, 2);
  for (uint32_t p : {7u, 19u, 27u, 29u, 30u, 40u, 8u, 9u}) EXPECT_TRUE(shown(o, p)) << p;
  for (uint32_t p : {0u, 1u, 5u, 20u, 31u}) EXPECT_FALSE(shown(o, p)) << p;
}

// ---- The armour debris.

class ArmourDebris : public DamageProps {
 protected:
  // An enemy whose joints stand apart, turned by a quarter.
  GameObject* source() {
    auto* e = emu::console_static<GameObject>(1);
    *e = GameObject{};
    e->model = shell(40, 42);
    e->position = Vec4{100, 0, 200, 1};
    e->angles.y = 1024;
    Model* m = e->model.get();
    // Joint j is put at (j, 10 * j, 0), so a piece's position tells which joint it was taken from.
    // The matrices are written directly, so the enemy's own position of (100, 0, 200) is not part
    // of them.
    for (uint32_t j = 0; j < m->joint_count; ++j)
      model_world_matrix(m, j)->row[3] = Vec4{float(j), 10.0f * float(j), 0, 1};
    return e;
  }
  GameObject* debris(GameObject* enemy, uint32_t group) {
    KindCase c;
    c.kind = 0xc7;
    GameObject* o = place(c, shell(40, 42));
    // The pose is applied right after placing, before the object has run a frame.
    if (o != nullptr) sobj5_c7_pose(o, enemy, group);
    return o;
  }
};

TEST_F(ArmourDebris, GroupPiecesShowAtTheEnemysPoseAndTheObjectEndsOnIts301stFrame) {
  GameObject* enemy = source();
  GameObject* o = debris(enemy, 8);
  ASSERT_NE(o, nullptr);
  // Group 8 stands for parts 16 and 17; the other 38 parts must be hidden.
  for (uint32_t p = 0; p < 40; ++p) EXPECT_EQ(shown(o, p), p == 16 || p == 17) << p;
  // Joint 18 of the enemy at (18, 180, 0); the offset (-45, 30, -5) turned a quarter.
  const Vec4 at = model_joint(o->model.get(), 16)->local.row[3];
  Mat4 yaw;
  calc_rot_matrix_y(yaw, 1024);
  Vec4 turned;
  Vu0ApplyMatrix(turned, yaw, Vec4{-45, 30, -5, 1});
  EXPECT_FLOAT_EQ(at.x, 18.0f + turned.x);
  // A turn about y leaves the height alone, so y is 180 + 30 = 210, while the offset's 45 and 5
  // change places between x and z.
  EXPECT_FLOAT_EQ(at.y, 180.0f + 30.0f);
  EXPECT_FLOAT_EQ(at.z, turned.z);
  EXPECT_EQ(o->sub, 8);
  EXPECT_EQ(static_cast<ActorObject*>(o)->target.get(), enemy);
  // The enemy turning away leaves the pieces where they are.
  enemy->angles.y = 0;
  // The pose is taken once, so turning the enemy after that must not drag the pieces along.
  std::vector<FrameRecord> f = run(o, 400);
  EXPECT_FLOAT_EQ(model_joint(o->model.get(), 16)->local.row[3].x, at.x);
  // Index 0 is the init frame, so the 301st main frame has index 301.
  EXPECT_EQ(end_frame(f), 301) << "init, then 301 main frames";
}

// Groups run up to 9. Creating from group 10 adds no object, and posing an existing one with it
// returns without hiding a part.
TEST_F(ArmourDebris, GroupAbove9MakesNothing) {
  GameObject* enemy = source();
  const uint32_t before = count(5);
  sobj5_c7_create_from(enemy, 10);
  EXPECT_EQ(count(5), before);
  GameObject* o = debris(enemy, 10);
  for (uint32_t p = 0; p < 40; ++p) EXPECT_TRUE(shown(o, p)) << "left as made";
}

}  // namespace
