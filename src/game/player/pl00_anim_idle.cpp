// The hero's three procedural idle channels: channel 1 sways joints 27 and 28 and changes its
// sway every 200-327 frames; channels 2 (joint 26) and 3 (joint 29) wait, then play one of three
// tabled gestures of eased steps and waits.
#include <cmath>

#include "base/calc.h"
#include "base/rand.h"
#include "class/c_model.h"
#include "class/c_pause.h"
#include "diag/dbg_output.h"
#include "emu/memory/console_memory.h"
#include "game/object/game_object.h"
#include "game/player/pl00_anim.h"
#include "game/player/player_services.h"

namespace {

constexpr uint32_t kPausedClass0 = 0x8000000;
constexpr uint32_t kPausedClass3 = 0x800000;
constexpr uint32_t kSwayJointA = 27, kSwayJointB = 28;
constexpr uint32_t kNodJoint = 26, kHeadJoint = 29, kHeadChild = 30;
constexpr int32_t kFadeFrames = 16;
constexpr double kPi = 3.14159265358979323846;

enum Axis : uint8_t { kX, kY, kZ };

// Gives 200 to 327 frames, since the mask leaves 0 to 127.
int32_t wait_draw() { return 200 + int32_t(rand_int32() & 127); }

// ---- Channels 2 and 3: each gesture a list of steps, ended by kEnd.
enum StepKind : uint8_t { kEase, kWait, kEndHalfTheTime, kEnd };
struct Move {
  Axis axis;
  int16_t amount;  // signed: the ease's total and its direction
};
// A step turns one joint about one or two axes at once; move_count tells how many of the moves are
// used.
struct Step {
  StepKind kind;
  uint8_t frames;  // an ease's frames, a wait's base length
  uint8_t random_mask;
  Move moves[2];
  uint8_t move_count;
};
constexpr Step ease1(uint8_t n, Axis a, int16_t v) { return {kEase, n, 0, {{a, v}, {kX, 0}}, 1}; }
constexpr Step ease2(uint8_t n, Axis a, int16_t v, Axis b, int16_t w) {
  return {kEase, n, 0, {{a, v}, {b, w}}, 2};
}
constexpr Step wait(uint8_t n, uint8_t mask = 0) { return {kWait, n, mask, {}, 0}; }
constexpr Step kHalfEnd = {kEndHalfTheTime, 0, 0, {}, 0};
constexpr Step kStop = {kEnd, 0, 0, {}, 0};

// In each gesture the amounts per axis add up to 0, also up to the half-time end, so the joint
// finishes near rest: -400 + 800 - 800 + 800 - 400 = 0. A list must end in kStop within its ten
// places, because enter_step walks on until it finds an end.
constexpr Step kGestures[2][3][10] = {
    {
        {ease1(10, kX, -500), wait(50, 31), ease1(10, kX, 500), kStop},
        {ease1(2, kY, -400), ease1(4, kY, 800), ease1(4, kY, -800), ease1(4, kY, 800),
         ease1(2, kY, -400), kStop},
        {ease2(50, kX, 500, kY, -400), wait(80, 63), ease2(20, kX, -500, kY, 400), kStop},
    },
    {
        {ease2(30, kX, -128, kY, -912), wait(20), ease2(20, kX, 128, kY, 912), kHalfEnd,
         ease2(10, kX, -128, kY, -912), wait(70), ease2(40, kX, 128, kY, 912), kStop},
        {ease1(20, kZ, -300), ease1(40, kZ, 600), ease1(40, kZ, -600), ease1(40, kZ, 600),
         ease1(20, kZ, -300), kStop},
        {ease1(40, kX, 300), ease1(40, kX, -300), ease1(40, kX, 300), ease1(40, kX, -300), kStop},
    },
};

int16_t add16(int16_t v, int32_t d) { return int16_t(int32_t(v) + d); }

void gesture_end(Pl00IdleChannel& c) {
  // The angles stay as they are here; gesture_channel clears them on its next call, in mode 0.
  c.counter = int16_t(wait_draw());
  c.mode = 0;
  c.sub = 0;
}

// Moves to step `sub` of the gesture: a wait takes its length, the half-time end decides here.
void enter_step(Pl00IdleChannel& c, const Step* steps, uint8_t sub) {
  for (;;) {
    // sub counts from 1, as 0 means the gesture has not begun; hence the - 1.
    const Step& s = steps[sub - 1];
    c.sub = sub;
    c.counter = 0;
    // wait(50, 31) lasts 50 to 81 calls.
    if (s.kind == kWait) c.counter = int16_t(s.frames + int32_t(rand_int32() & s.random_mask));
    if (s.kind == kEnd) return gesture_end(c);
    if (s.kind != kEndHalfTheTime) return;
    // One bit of the draw decides: clear ends the gesture, set goes on with the step after the
    // half-time mark.
    if ((rand_int32() & 16) == 0) return gesture_end(c);
    ++sub;
  }
}

void gesture_step(Pl00IdleChannel& c, const Step* steps) {
  if (c.sub == 0) {
    // The first call only enters step 1 and moves nothing. It draws no wait length, so a gesture
    // must begin with an ease.
    c.sub = 1;
    c.counter = 0;
    return;
  }
  const Step& s = steps[c.sub - 1];
  if (s.kind == kWait) {
    if (--c.counter <= 0) enter_step(c, steps, uint8_t(c.sub + 1));
    return;
  }
  ++c.counter;
  for (uint8_t i = 0; i < s.move_count; ++i) {
    const Move& m = s.moves[i];
    // The ease works on the size of the amount and returns no negative values; the sign is put
    // back when it is added.
    const int16_t e = pl00_ease_step(c.counter, s.frames, std::abs(m.amount));
    c.angles[0][m.axis] = add16(c.angles[0][m.axis], m.amount < 0 ? -e : e);
  }
  if (c.counter >= s.frames) enter_step(c, steps, uint8_t(c.sub + 1));
}

void gesture_channel(Pl00IdleChannel& c, uint32_t which) {
  if (c.mode == 0) {
    c.angles[0][kX] = c.angles[0][kY] = c.angles[0][kZ] = 0;
    if (--c.counter <= 0) {
      // Modes 1 to 3 pick the gesture; 0 is kept for the wait between gestures.
      c.mode = uint8_t(1 + rand_int32() % 3);
      c.sub = 0;
    }
    return;
  }
  if (c.mode > 3) {  // a record written by something else: start over
    DbgReportOnce("game\\player\\pl00_anim_idle", __LINE__);
    return gesture_end(c);
  }
  gesture_step(c, kGestures[which][c.mode - 1]);
}

// ---- Channel 1.
void sway_step(Pl00IdleChannel& c, int32_t n, int32_t a, Axis axis, int32_t sign_a, int32_t sign_b,
               uint8_t next) {
  ++c.counter;
  const int32_t e = pl00_ease_step(c.counter, n, a);
  c.angles[0][axis] = add16(c.angles[0][axis], sign_a * e);
  c.angles[1][axis] = add16(c.angles[1][axis], sign_b * e);
  if (c.counter >= n) {
    // The counter restarts with each new sub-step, so the next ease begins at frame 1 again.
    c.sub = next;
    c.counter = 0;
  }
}

void sway_channel(Pl00IdleChannel& c, bool may_move) {
  if (c.period == 0) {
    // Each change of mode also sets sub to 0, so the new sway first fades the joints from wherever
    // they stand instead of jumping.
    c.mode = c.mode == 0 ? 1 : 0;
    c.sub = 0;
    c.period = wait_draw();
  } else {
    --c.period;
  }
  // The period above has already counted, so the mode can change while the joints are held.
  if (!may_move) return;
  if (c.sub == 0) {
    c.sub = 1;
    c.counter = 0;
  }
  if (c.sub == 1) {
    // The call with counter 0 only saves the angles; counts 1 to 16 bring them to 0. The fade thus
    // takes 17 calls.
    pl00_angle_fade(c.angles[0], c.saved[0], c.counter, kFadeFrames);
    pl00_angle_fade(c.angles[1], c.saved[1], c.counter, kFadeFrames);
    if (++c.counter > kFadeFrames) {
      c.sub = 2;
      c.counter = 0;
    }
    return;
  }
  if (c.mode == 1) {
    // Sub-step 2 brings joint 27 to about -400 alone. Sub-steps 3 and 4 then alternate, moving the
    // two joints in opposite directions between there and 0.
    if (c.sub == 2)
      sway_step(c, 8, 400, kX, -1, 0, 3);
    else if (c.sub == 3)
      sway_step(c, 8, 400, kX, 1, -1, 4);
    else
      sway_step(c, 8, 400, kX, -1, 1, 3);
  } else {
    // The first swing covers half the way, 250 in 16 frames, and puts the joints on opposite
    // sides. The swings of 500 then carry them from one side to the other around the middle.
    if (c.sub == 2)
      sway_step(c, 16, 250, kZ, 1, -1, 3);
    else if (c.sub == 3)
      sway_step(c, 32, 500, kZ, -1, 1, 4);
    else
      sway_step(c, 32, 500, kZ, 1, -1, 3);
  }
}

void joint_rows(Model* m, uint32_t j, const int16_t* a) {
  ModelJoint* joint = m ? model_joint(m, j) : nullptr;
  if (joint == nullptr) return;
  calc_rot_matrix3_xyz(joint->local, AngleVec{a[0], a[1], a[2]});
}

Pl00IdleChannel* g_channels = nullptr;
uint32_t g_generation = 0;

}  // namespace

Pl00IdleChannel* pl00_idle_channels() {
  // The cached pointer holds for one generation of console memory only, so it is fetched again
  // when the generation number changes.
  if (g_channels == nullptr || g_generation != emu::console_static_generation()) {
    g_channels = emu::console_static<Pl00IdleChannel>(3);
    g_generation = emu::console_static_generation();
  }
  return g_channels;
}

int16_t pl00_ease_step(int32_t t, int32_t n, int32_t a) {
  if (t <= 0 || n <= 0) return 0;
  const double d = std::cos(kPi * t / n) - std::cos(kPi * (t - 1) / n);
  // The cosine runs from 1 to -1, a total of 2, hence the halving. For n = 8 and a = 400 the steps
  // are 15, 43, 64, 76, 76, 64, 43, 15. Truncation makes that 396, but an opposite ease of the
  // same length cancels it exactly.
  return int16_t(int32_t(std::fabs(d) * a) / 2);
}

void pl00_angle_fade(int16_t* current, int16_t* saved, int32_t t, int32_t n) {
  for (int i = 0; i < 3; ++i) {
    if (t == 0) {
      saved[i] = current[i];
    } else if (n != 0) {
      const int32_t v = int32_t(saved[i]) * (n - t);
      // Plain division would round negative values towards 0. With saved -100, t 5 and n 16, v is
      // -1100 and the result is -69, not -68.
      current[i] = int16_t(v >= 0 ? v / n : -((-v + n - 1) / n));  // rounding down
    }
  }
}

bool pl00_idle_may_move(const GameObject* object) {
  if (object == nullptr) return false;
  if (object->class_id == 0) return (state_word_b() & kPausedClass0) == 0;
  if (object->class_id == 3) return (state_word_b() & kPausedClass3) == 0;
  // Only classes 0 and 3 have a pause bit here; other objects may move at any time.
  return true;
}

void pl00_idle_channels_step(GameObject* object) {
  Pl00IdleChannel* c = pl00_idle_channels();
  if (object == nullptr || c == nullptr) return;
  Model* m = object->model.get();
  // Only the sway gets the pause test. The two gesture channels advance on each call, so a caller
  // that respects the pause must test it first.
  sway_channel(c[0], pl00_idle_may_move(object));
  joint_rows(m, kSwayJointA, c[0].angles[0]);
  joint_rows(m, kSwayJointB, c[0].angles[1]);
  gesture_channel(c[1], 0);
  joint_rows(m, kNodJoint, c[1].angles[0]);
  gesture_channel(c[2], 1);
  joint_rows(m, kHeadJoint, c[2].angles[0]);
}

void pl00_idle_motion_reset(GameObject* object) {
  Pl00IdleChannel* c = pl00_idle_channels();
  if (object == nullptr || c == nullptr) return;
  for (int i = 0; i < 3; ++i) c[i] = Pl00IdleChannel{};
  // Each channel gets its own draw, so they do not all start together. Mode 0 means swaying
  // sideways for the first channel but waiting for the other two.
  c[0].period = wait_draw();
  c[1].counter = int16_t(wait_draw());
  c[2].counter = int16_t(wait_draw());
  Model* m = object->model.get();
  ModelJoint* child = m ? model_joint(m, kHeadChild) : nullptr;
  ModelJoint* head = m ? model_joint(m, kHeadJoint) : nullptr;
  Mat4* head_world = m ? model_world_matrix(m, kHeadJoint) : nullptr;
  // The channels are already reset at this point, even if the model lacks the joints.
  if (child == nullptr || head == nullptr || head_world == nullptr) return;
  child->parent_matrix = emu::to_addr(head_world);
  // Joint 30 now hangs on joint 29, so its offset must be relative to it: 5 under the old parent
  // with the head at 3 becomes 2. Each call subtracts again, so the joint must hold its original
  // offset when this runs.
  child->local.row[3].x -= head->local.row[3].x;
  child->local.row[3].y -= head->local.row[3].y;
  child->local.row[3].z -= head->local.row[3].z;
}

void pl00_idle_motion_update(GameObject* object) {
  if (object == nullptr || !pl00_idle_may_move(object)) return;
  // pl00_idle_may_move also accepts other classes, so they are turned away here.
  if (object->class_id != 0 && object->class_id != 3) return;
  pl00_idle_channels_step(object);
}
