// The flash, spark-line, ring and emitter kinds of family 5.
#include <cmath>
#include <initializer_list>

#include "base/calc.h"
#include "game/effect/effect_draw.h"
#include "game/effect/effect_services.h"
#include "game/effect/fx05_kinds.h"

namespace fx05 {

namespace {

// Updates the flash, the spark line, the ring and the emitter, each as a small state machine whose
// state 0 does the set-up. Flash and spark line throw bursts through fx00_spawn_burst, the ring
// widens a shape held in its draw buffer, and the emitter creates other kinds of the family.
// Parameter bytes and vectors are reused between phases: the index that a spawner passes in is
// read during set-up and then becomes a counter in the flash and the spark line.
constexpr uint32_t kSparkColour = 0x7f3080ff;
constexpr uint32_t kBurstDrawWord = 0x01000000;

uint32_t burst_counts(uint32_t count, uint32_t type, uint32_t frames, uint32_t fade) {
  // One byte per value, so each must stay below 256: counts of 1, 2, 8 and 4 pack to 0x04080201.
  return count | type << 8 | frames << 16 | fade << 24;
}

Vec4 normalised(const Vec4& v) {
  const float len = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
  // A zero vector stays zero instead of being divided by its length.
  if (len == 0) return Vec4{0, 0, 0, 0};
  return Vec4{v.x / len, v.y / len, v.z / len, 0};
}

}  // namespace

void flash(EffectInstance* e) {
  Step s = step_of(e);
  if (!begin(s, true, true)) return;
  const Fields& f = s.f;
  switch (s.state()) {
    case 0: {
      e->flags |= kEffectFrameStep | kEffectHoldFirst | kEffectMove | kEffectFirstMove;
      setup_defaults(e);
      e->draw_kind = 1;
      e->colour = 0x7fffcfbf;
      e->blend = 0;
      f.toggle() = uint8_t(s.rand.next() & 1);
      take_list(e, 5 + f.toggle());
      e->scale = uint16_t((s.rand.next() & 0x5f) + 95);
      e->rotation = uint16_t(s.rand.next() & 0x7ff);
      e->depth_bias = -100;
      // The masked draw is 0, 2, 4 or 6, so the flash waits 18, 24, 30 or 36 updates before it
      // shows.
      f.set_timer(int32_t(((s.rand.next() & 6) + 6) * 3));
      const Vec4 j = s.joint_pos();
      const float x = (s.rand.r() - 0.5f) * 10, y = (s.rand.r() - 0.5f) * 10,
                  z = (s.rand.r() - 0.5f) * 10;
      e->position = Vec4{j.x + x, j.y + y, j.z + z, 1};
      // Index 1 marks the flash on the hit joint, which gets double size. It must be read before
      // the index becomes the four-update flicker counter below.
      if (f.index() == 1)
        e->scale = uint16_t(e->scale * 2);
      else
        e->scale = uint16_t(e->scale + (s.rand.next() & 31));
      f.index() = 4;
      s.state() = 1;
      break;
    }
    case 1:
      f.set_timer(f.timer() - 1);
      if (f.timer() <= 0) {
        s.state() = 2;
        e->flags |= kEffectVisible;
        f.set_timer(int32_t((s.rand.next() & 6) + 6));
        const uint32_t angles = calc_vec_to_angles(normalised(s.joint->row[2]));
        e->acceleration = Vec4{0, -0.4f, 0, 0};
        const uint32_t count = (s.rand.next() & 3) + 6;
        // The position is still the one stored at the end of the previous update.
        fx00_spawn_burst(e->position, e->acceleration, e->category, kSparkColour,
                         burst_counts(count, 2, 2, 6), 0x07ff07ff, angles, kBurstDrawWord, 6.0f,
                         10.0f);
      }
      break;
    default:
      f.set_timer(f.timer() - 1);
      if (f.timer() <= 0) {
        kill(e);
        break;
      }
      // Every fourth update picks a new rotation and swaps lists 5 and 6. A visible time of 6
      // allows one change, and a time of 10 allows two.
      if (--f.index() == 0) {
        e->rotation = uint16_t((s.rand.next() & 0xfff) - 800);
        f.toggle() ^= 1;
        take_list(e, 5 + f.toggle());
        f.index() = 4;
      }
      break;
  }
  // Runs after every state, so the flash follows its joint as the model moves.
  e->position = s.joint_pos();
}

void spark_line(EffectInstance* e) {
  const bool at_point = base_kind(kind_of(e)) == 36;
  Step s = step_of(e);
  // Kinds 36 and 37 start from the position their spawner gave them and need neither owner nor
  // joint.
  if (!begin(s, !at_point, !at_point)) return;
  const Fields& f = s.f;
  if (s.setup()) {
    Vec4 p{0, 75, 50, 0}, q{0, -75, 90, 0};
    const uint8_t roll = f.roll() & 15;
    // These rolls use two instances that share a start point; index 0 runs towards y -75 and index
    // 1 towards y 75.
    if (roll == 0 || roll == 5) {
      p = Vec4{0, 0, 50, 0};
      if (f.index() == 1) q = Vec4{0, 75, 90, 0};
    }
    Vec4 base = e->position;
    const Mat4* turn = nullptr;
    if (!at_point) {
      // The line lies in the frame of joint 9 and starts at the struck joint.
      turn = joint_matrix(s.owner, 9);
      if (!turn) {
        kill(e);
        return;
      }
      base = s.joint_pos();
    }
    for (Vec4* v : {&p, &q}) {
      *v = turn_y(turn_z(*v, HitRollAngles[roll]), e->angle_y);
      if (turn) *v = rotate(*turn, *v);
      *v = plus(*v, base);
      // The turns and plus keep the w of 0, so the finished point needs its 1 set here.
      v->w = 1;
    }
    e->position = p;
    // From here on this field holds the line from start to end, not an earlier position.
    e->prev_position = minus(q, p);
    e->prev_position.w = 0;
    e->flags |= kEffectVisible;
    e->draw_kind = 0;
    e->scale = 0;
    f.index() = 0;
    f.set_timer(1);
    e->acceleration = Vec4{0, -0.3f, 0, 0};
    s.state() = 1;
  } else {
    f.set_timer(f.timer() - 1);
    if (f.timer() <= 0) {
      f.set_timer(1);
      const Vec4 line = e->prev_position;
      const uint32_t angles = calc_vec_to_angles(normalised(line));
      for (int i = 0; i < 2; ++i) {
        // The steps add up: indices 0 to 15 sum to 120, so the last burst sits at 1.08 of the
        // line. Two bursts an update make eight updates.
        e->position = plus(e->position, scaled(line, float(f.index()) * 0.009f));
        fx00_spawn_burst(e->position, e->acceleration, e->category, kSparkColour,
                         burst_counts(1, 2, 8, 4), 0x03ff03ff, angles, kBurstDrawWord, 6.0f,
                         3.0f);
        ++f.index();
      }
    }
  }
  if (f.index() >= 16) kill(e);
}

void ring(EffectInstance* e) {
  Step s = step_of(e);
  if (!begin(s, true, false)) return;
  if (s.setup()) {
    if (!effect_draw_buffer_create(e, 12)) {
      kill(e);
      return;
    }
    auto* r = emu::to_ptr<RingBuffer>(e->buffer);
    r->segment_exponent = 5;
    r->inner_radius = 0.1f;
    r->width = 10.0f;
    take_list(e, 17);
    e->angle_x = 0;
    e->angle_y = s.owner.yaw;
    e->angle_z = 0;
    e->flags = kEffectVisible;
    e->colour = 0x387f7f7f;
    // The turn offsets of both forms come from the main word.
    Rand main_word{word_for(28)};
    if (s.f.index() == 1)
      e->angle_y = int16_t(e->angle_y + int32_t((main_word.next() & 127) + 127));
    else if (s.f.index() == 2)
      e->angle_y = int16_t(e->angle_y - int32_t((main_word.next() & 127) + 127));
    e->acceleration = Vec4{4.0f, 15.0f, 0, 0};
    s.state() = 1;
    return;
  }
  if (alpha(e) == 0) {
    kill(e);
    return;
  }
  // The start alpha 0x38 is a multiple of 4 and reaches 0 after 14 updates. Another start could
  // step past 0 and wrap to a high alpha.
  set_alpha(e, alpha(e) - 4);
  if (auto* r = emu::to_ptr<RingBuffer>(e->buffer)) {
    r->inner_radius += e->acceleration.x;
    r->width += e->acceleration.y;
  }
  // Here x and y are the growth of radius and width, 4 and 15 at first, then 3.6 and 13.5.
  e->acceleration = scaled(e->acceleration, 0.9f);
}

void emitter(EffectInstance* e) {
  Step s = step_of(e);
  const Fields& f = s.f;
  const bool event = (e->category & kEventCategory) != 0;
  auto emit = [&](uint8_t kind, uint8_t bank) {
    EffectInstance* k = create(kind, bank, e->category, e->owner.addr);
    if (!k) return;
    const Fields g{k};
    k->angle_y = e->angle_y;
    g.joint() = f.joint();
    g.roll() = f.roll();
    g.set_word(f.word());
    g.set_timer(5);
  };
  emit(event ? 24 : 10, 0);
  if (s.rand.next() & 1) emit(event ? 14 : 0, 2);
  // Counted after emitting, so a timer of 5 gives five updates with children, the last one
  // included.
  f.set_timer(f.timer() - 1);
  if (f.timer() <= 0) kill(e);
}

}  // namespace fx05
