// em17's charged orb attack: the charge glow with the sparks that run along the limbs into it,
// the flash and the sixteen orbs it releases, the orbs' flight, hover and strike, the ground
// markers, the lightning bolts, and the burst of arcs from an overloaded shard.
#include <algorithm>

#include "base/calc.h"
#include "game/effect/trail_buffer.h"
#include "game/object/obj_angle.h"
#include "game/object/object_manager.h"
#include "game/part/wpf_stones.h"
#include "game/sound/sound_services.h"
#include "game/special/em17_fx_internal.h"
#include "sdk/vu0_math.h"

namespace em17fx {

namespace {

constexpr Vec4 kChargePoint[4] = {
    {0, 91, 106, 1}, {-92, 60, 30, 1}, {0, 90, 60, 1}, {92, 60, 30, 1}};
constexpr uint8_t kSparkChain[4][10] = {{4, 3, 2, 1, 0, 9, 10, 11, 12, 12},
                                        {8, 7, 6, 5, 0, 9, 10, 11, 12, 12},
                                        {21, 20, 19, 19, 18, 17, 10, 11, 12, 12},
                                        {26, 25, 24, 24, 23, 22, 10, 11, 12, 12}};
constexpr uint16_t kHopScale[10] = {63, 63, 95, 127, 159, 175, 207, 239, 95, 95};
constexpr Vec4 kOrbPattern[12] = {{0, 500, 0, 0},      {0, 500, 100, 0},   {0, 500, 200, 0},
                                  {0, 500, 300, 0},    {-200, 500, 0, 0},  {200, 500, 100, 0},
                                  {-200, 500, 200, 0}, {200, 500, 300, 0}, {-200, 500, 0, 0},
                                  {-100, 500, 200, 0}, {100, 500, 200, 0}, {200, 500, 0, 0}};
constexpr float kBoltOffset[3][2] = {{0, 0}, {40, 0}, {-40, 0}};

constexpr uint8_t kShardKind = 0xf5;
constexpr uint8_t kShardOverloaded = 4;
constexpr float kStrikeReach = 150.0f;
constexpr uint32_t kSoundRelease = 0x17001702, kSoundOverload = 0x19001702,
                   kSoundStrike = 0x18001702;
constexpr uint32_t kArcTrail = 0x017f1012, kBoltTrail = 0x017f0a12;

constexpr uint8_t kSelBurst = 0xfe, kSelScatter = 0xff;

void sound(GameObject* owner, uint32_t id, const Vec4& at) {
  se_request(id, int32_t(emu::to_addr(owner)), &at, 0, 0, 0, 0);
}

float owner_y(const EffectInstance* e) {
  const GameObject* o = e->owner.get();
  return o ? o->position.y : e->position.y;
}

// The parent a child follows has ended: it set its end bit in this pass (a killed slot keeps its
// flags until it is handed out again), its slot is free (no update routine), or the slot was
// handed out again to an instance that is neither an orb nor an arc of this set.
bool parent_ended(EffectInstance* e) {
  const EffectInstance* p = parent_of(e);
  if (p == nullptr || (p->flags & kEffectKillAfter) != 0 || p->update == 0) return true;
  const uint8_t kind = em17fx_kind(p->id);
  return (p->id & 0x00ff0000u) != 0x00ff0000u || (kind != 12 && kind != 17);
}

EffectInstance* spark(GameObject* owner, uint8_t sel, int16_t timer, const Vec4* at) {
  EffectInstance* s = make_b(kBankBody, 13);
  if (s == nullptr) return nullptr;
  s->owner = owner;
  auto* p = em17fx_params<Em17FxB13Params>(s);
  p->sel = sel;
  p->timer = timer;
  if (at != nullptr) s->position = *at;
  return s;
}

EffectInstance* marker(EffectInstance* parent, uint8_t sel, const Vec4& at) {
  EffectInstance* m = make_b(kBankGlow, 9);
  if (m == nullptr) return nullptr;
  set_parent(m, parent);
  em17fx_params<Em17FxB9Params>(m)->sel = sel;
  m->position = at;
  return m;
}

// The jagged strip between pos and prev: a coin picks the end it starts from, a second one
// whether it is laid anew (the inner points jittered in x and z), then the trail takes it.
void redraw(EffectInstance* e, float jitter_by, bool pick_frames) {
  Vec4 a = e->position, b = e->prev_position;
  if (step() & 0x100) {
    std::swap(a, b);
    if (pick_frames) frames(e, 6 + bits(8, 1));
  }
  auto* t = emu::to_ptr<TrailBuffer>(e->buffer);
  if ((step() & 0x100) && t != nullptr) {
    const uint32_t n = t->n;
    Vec4* pts = t->points.get();
    for (uint32_t i = 0; i <= n && n != 0; ++i) {
      const float f = float(i) / float(n);
      Vec4 p{a.x + (b.x - a.x) * f, a.y + (b.y - a.y) * f, a.z + (b.z - a.z) * f, 1.0f};
      if (i != 0 && i != n) {
        p.x += jitter(jitter_by);
        p.z += jitter(jitter_by);
      }
      pts[i] = p;
    }
  }
  trail_push(e, 0);
}

void strip_look(EffectInstance* e, uint16_t scale) {
  show(e);
  e->blend = 0;
  e->draw_kind = kDrawStrip;
  e->colour = 0x3f7f7f7f;
  e->palette = 0;
  e->depth_bias = -20;
  e->scale = scale;
}

// The shard is put into its overloaded state with its timer cleared.
void overload(GameObject* shard) {
  shard->state = kShardOverloaded;
  if (auto* w = reinterpret_cast<StoneWork*>(shard->extra_work.get())) w->timer0 = 0;
}

void orb_strike(EffectInstance* e, Em17FxB12Params* p) {
  GameObject* owner = e->owner.get();
  const float y = owner_y(e);
  em17fx_phase(e) = 4;
  p->timer = 0;
  const Vec4 ground{e->position.x, y, e->position.z, e->position.w};
  marker(e, 1, ground);
  marker(e, 2, e->position);
  marker(e, 3, ground);
  for (GameObject* o = obj_first(4); o != nullptr; o = obj_next()) {
    if (!obj_is_valid(o) || o->kind != kShardKind || o->sub != 0) continue;
    const float dx = o->position.x - e->position.x, dz = o->position.z - e->position.z;
    if (Vu0SqrtAbs(dx * dx + dz * dz) >= kStrikeReach) continue;
    const Vec4 at{o->position.x, y + 200, o->position.z, o->position.w};
    em17fx_spawn_b16(o, at);
    em17fx_phase(e) = 5;
    em17fx_sub(e) = 0;
    em17fx_count(e) = 0;
    em17fx_variant(e) = 0;
    overload(o);
    if (Em17Work* w = work_of(owner)) w->shard_struck = 1;
    sound(owner, kSoundOverload, e->position);
    fx08_spawn_impact_group(&at, o, 0x400, 11);
  }
  sound(owner, kSoundStrike, e->position);
  for (uint8_t b = 0; b < 3; ++b) {
    EffectInstance* bolt = make_b(kBankGlow, 10);
    if (bolt == nullptr) continue;
    em17fx_params<Em17FxB10Params>(bolt)->sel = b;
    set_parent(bolt, e);
    bolt->position = e->position;
    bolt->position.x += kBoltOffset[b][0];
    bolt->position.z += kBoltOffset[b][1];
    bolt->prev_position = e->position;
    bolt->prev_position.y = y;
  }
}

}  // namespace

void b5_charge_start(EffectInstance* e) {
  if (em17fx_owner_gone(e)) return end(e);
  auto* p = em17fx_params<Em17FxB5Params>(e);
  if (em17fx_phase(e) == 0) {
    em17fx_phase(e) = 1;
    p->timer = 0;
    if (EffectInstance* c = make_b(kBankGlow, 7)) {
      c->owner = e->owner;
      auto* q = em17fx_params<Em17FxB7Params>(c);
      q->sel = 0;
      q->mode = p->mode;
      q->dist = p->dist;
    }
  }
  if (p->timer++ > 60) end(e);
}

void b7_charge(EffectInstance* e) {
  GameObject* owner = e->owner.get();
  if (owner != nullptr) {
    const Em17Work* w = work_of(owner);
    if (w == nullptr || w->charge_active == 0 || em17fx_owner_gone(e)) return end(e);
  }
  auto* p = em17fx_params<Em17FxB7Params>(e);
  if (em17fx_phase(e) == 0) {
    set_look(e, {kDrawSprite, 4, 32, 0, 0, 0x20a0a0a0});
    p->timer = 0;
    for (int16_t i = 0; i < 8; ++i)
      for (uint8_t c = 0; c < 4; ++c) spark(owner, c, int16_t(3 * i), nullptr);
  }
  if (em17fx_phase(e) == 1) {
    set_alpha(e, std::min<uint32_t>(alpha(e) + 1u, 0xc0));
    e->scale = uint16_t(std::min(e->scale + 4, 384));
    e->position = joint_apply(owner, 12, kChargePoint[p->sel & 3]);
    if (p->timer % 2 == 0) {
      const Vec4 at = e->position;
      count_loop([] { return 1 + rnd(3); },
                 [&] { spark(nullptr, kSelBurst, int16_t(rnd(7)), &at); });
    }
    if (p->timer++ > 90) {
      em17fx_phase(e) = 2;
      p->timer = 0;
      if (EffectInstance* f = make_b(kBankGlow, 11)) f->position = e->position;
      for (uint8_t g = 0; g < 4; ++g) {
        for (uint8_t c = 0; c < 4; ++c) {
          EffectInstance* o = make_b(kBankGlow, 12);
          if (o == nullptr) continue;
          o->owner = owner;
          o->position = e->position;
          auto* q = em17fx_params<Em17FxB12Params>(o);
          q->sel = c;
          q->mode = p->mode;
          q->dist = p->dist;
          q->timer = int16_t(2 * g);
          q->group = g;
        }
      }
      sound(owner, kSoundRelease, joint_at(owner, 12));
    }
    return;
  }
  const int32_t s = int32_t(e->scale) - 64;
  e->scale = uint16_t(s < 0 ? 0 : s);
  if (s < 64) end(e);
}

void b9_marker(EffectInstance* e) {
  struct Row {
    uint8_t draw_kind;
    uint16_t scale;
    int16_t depth;
    uint8_t list;
  };
  static constexpr Row kRows[7] = {{kDrawFlat, 1024, -10, 4},  {kDrawFlat, 2560, -20, 2},
                                   {kDrawFlat, 2048, -20, 5},  {kDrawSprite, 512, -20, 2},
                                   {kDrawSprite, 512, -20, 2}, {kDrawFlat, 1024, -20, 10},
                                   {kDrawSprite, 256, -20, 10}};
  auto* p = em17fx_params<Em17FxB9Params>(e);
  const uint8_t sel = p->sel;
  if (em17fx_phase(e) == 0) {
    const Row& r = kRows[sel < 7 ? sel : 0];
    set_look(e, {r.draw_kind, r.list, r.scale, 0, r.depth, 0x60808080});
    p->pulse = 0;
  }
  if (sel == 2) e->angle_y = int16_t(e->angle_y + 128);
  if (em17fx_phase(e) == 1) {
    if (++p->pulse < 8) {
      set_alpha(e, alpha(e) - 4u);
    } else {
      add_alpha(e, 4);
      if (p->pulse > 16) p->pulse = 0;
    }
    if (sel < 4) {
      if (const EffectInstance* parent = parent_of(e)) {
        e->position.x = parent->position.x;
        e->position.z = parent->position.z;
      }
    }
    if (parent_ended(e)) {
      if (sel == 0) return end(e);
      em17fx_phase(e) = 2;
    }
    return;
  }
  const int32_t a = int32_t(alpha(e)) - 8;
  set_alpha(e, uint32_t(a < 0 ? 0 : a));
  if (a < 8) end(e);
}

void b10_ground_bolt(EffectInstance* e) {
  if (em17fx_area_ended()) return end(e);
  if (em17fx_phase(e) == 0) {
    strip_look(e, 14336);
    frames(e, 6 + bits(8, 1));
    if (!trail_create(e, kBoltTrail)) return end(e);
    em17fx_phase(e) = 1;
    wpf6_spawn_at(e->prev_position, 15);
    em17fx_spawn_b30(e->prev_position, 1);
  }
  frames(e, 6 + bits(8, 1));
  if (parent_ended(e)) return end(e);
  redraw(e, 35.0f, true);
}

void b11_flash(EffectInstance* e) {
  if (em17fx_phase(e) == 0) {
    set_look(e, {kDrawSprite, 2, 384, 0, -20, 0x60808080});
  }
  const int32_t a = int32_t(alpha(e)) - 12;
  set_alpha(e, uint32_t(a < 0 ? 0 : a));
  e->scale = uint16_t(e->scale + 128);
  if (a < 12) end(e);
}

void b12_orb(EffectInstance* e) {
  if (em17fx_owner_gone(e) || em17fx_area_ended()) return end(e);
  GameObject* owner = e->owner.get();
  auto* p = em17fx_params<Em17FxB12Params>(e);
  if (em17fx_phase(e) == 0) {
    if (p->timer != 0) {
      --p->timer;
      e->flags &= uint16_t(~kEffectVisible);
      return;
    }
    set_look(e, {kDrawSprite, 4, 256, 0, 0, 0x60808080});
    if (p->group != 0) set_alpha(e, 0x60u - 16u * p->group);
    p->timer = 0;
    p->pulse = 0;
    const int16_t yaw = owner ? owner->angles.y : 0;
    e->angle_y = yaw;
    Mat4 m;
    calc_rot_matrix_y(m, yaw);
    Vec4 ahead, off;
    Vu0ApplyMatrix(ahead, m, Vec4{0, 0, p->dist, 0});
    Vu0ApplyMatrix(off, m, kOrbPattern[(p->sel + 4 * p->mode) % 12]);
    const Vec4 base = owner ? owner->position : Vec4{0, 0, 0, 1};
    p->goal = Vec4{base.x + ahead.x + off.x, base.y + ahead.y + off.y, base.z + ahead.z + off.z,
                   p->goal.w};
    if (p->group == 0) {
      Vec4 at = e->position;
      at.y = owner_y(e);
      marker(e, 0, at);
    }
    e->velocity = Vec4{0, 0, 20, 0};
  }
  switch (em17fx_phase(e)) {
    case 1: {
      if (++p->pulse < 8) {
        set_alpha(e, alpha(e) - 2u);
      } else {
        add_alpha(e, 2);
        if (p->pulse > 16) p->pulse = 0;
      }
      const Vec4 to{p->goal.x - e->position.x, p->goal.y - e->position.y, p->goal.z - e->position.z,
                    0};
      const uint32_t aim = calc_vec_to_angles(to);
      p->aim[0] = int16_t(aim);
      p->aim[1] = int16_t(aim >> 16);
      angle_step_toward(e->angle_x, p->aim[0], 256);
      angle_step_toward(e->angle_y, p->aim[1], 128);
      Mat4 m;
      calc_rot_matrix_xy(m, e->angle_x, e->angle_y);
      Vec4 d;
      Vu0ApplyMatrix(d, m, e->velocity);
      e->position.x += d.x;
      e->position.y += d.y;
      e->position.z += d.z;
      if (calc_vec_distance(e->position, p->goal) < 80) {
        if (p->group != 0) return end(e);
        em17fx_phase(e) = 2;
        e->rotation = 1024;
        p->timer = int16_t(30 * p->sel);
      }
      break;
    }
    case 2: {
      const Em17Work* w = work_of(owner);
      if (w != nullptr && w->shard_struck) return end(e);
      if (p->timer == 0) {
        em17fx_phase(e) = 3;
        e->scale = 256;
        frames(e, 3);
        break;
      }
      --p->timer;
      const int step_by = em17fx_sub(e) == 0 ? -4 : 4;
      e->scale = uint16_t(e->scale + step_by);
      if (p->pulse++ > 16) {
        em17fx_sub(e) = em17fx_sub(e) == 0 ? 1 : 0;
        p->pulse = 0;
      }
      break;
    }
    case 3:
      orb_strike(e, p);
      break;
    case 4:
      if (p->timer++ > 15) {
        end(e);
        em17fx_phase(e) = 5;
        const Vec4 at{e->position.x, owner_y(e), e->position.z, e->position.w};
        count_loop([] { return 7 + rnd(7); },
                   [&] { spark(nullptr, kSelScatter, int16_t(rnd(31)), &at); });
      }
      break;
    default:
      if (p->timer++ > 4) end(e);
      break;
  }
}

void b13_spark(EffectInstance* e) {
  auto* p = em17fx_params<Em17FxB13Params>(e);
  if (em17fx_phase(e) == 0) {
    if (p->timer != 0) {
      --p->timer;
      return;
    }
    const auto rotation = uint16_t(rnd(15) * 256);
    const bool scatter = p->sel == kSelScatter;
    const auto scale = uint16_t(scatter ? rnd(63) + 31 : 47);
    set_look(e, {kDrawSprite, kNoList, scale, rotation, int16_t(scatter ? -20 : -80), 0x702f5f7f});
    add_alpha(e, rnd(63));
    p->timer = 0;
    p->hop = 0;
    if (p->sel == kSelBurst) {
      e->scale = uint16_t(rnd(63) + 63);
      e->position.x += jitter(50);
      e->position.y += jitter(50);
      e->position.z += jitter(50);
    } else if (p->sel == kSelScatter) {
      e->position.x += jitter(100);
      e->position.y += u() * 50;
      e->position.z += jitter(100);
    }
  }
  if (p->sel >= kSelBurst) {
    frames(e, 3 + rnd(1));
    if (p->timer++ > 4) end(e);
    return;
  }
  if (em17fx_sub(e) == 0) {
    em17fx_sub(e) = 1;
    const uint32_t k = uint32_t(p->hop) < 10 ? uint32_t(p->hop) : 9;
    const uint8_t joint = kSparkChain[p->sel & 3][k];
    e->scale = kHopScale[k];
    const GameObject* owner = e->owner.get();
    e->position = k == 9 ? joint_apply(owner, joint, kChargePoint[0]) : joint_at(owner, joint);
    e->position.x += jitter(100);
    e->position.y += jitter(100);
    e->position.z += jitter(100);
    if (k == 8) e->position.y += u() * 100;
  }
  frames(e, 3 + rnd(1));
  if (p->timer++ > 2) {
    ++p->hop;
    p->timer = 0;
    em17fx_sub(e) = 0;
    if (p->hop > 9) end(e);
  }
}

void b16_shard_burst(EffectInstance* e) {
  auto* p = em17fx_params<Em17FxTimerParams>(e);
  if (em17fx_phase(e) == 0) {
    set_look(e, {kDrawSprite, 8, 512, 0, -20, 0x40808080});
    p->timer = 0;
    e->position.y += jitter(10);
    uint32_t a = rnd(0xfff);
    for (int i = 0; i < 8; ++i, a += 512) {
      EffectInstance* arc = make_b(kBankGlow, 17);
      if (arc == nullptr) continue;
      arc->owner = e->owner;
      arc->position = arc->prev_position = e->position;
      arc->prev_position.x += (u() * 300 + 700) * calc_sin(int32_t(a));
      arc->prev_position.y -= 200;
      arc->prev_position.z += (u() * 300 + 700) * calc_cos(int32_t(a));
    }
  }
  e->rotation = uint16_t(e->rotation + 32);
  if (p->timer < 16) e->scale = uint16_t(e->scale + 16);
  if (p->timer++ > 32) {
    const int32_t a = int32_t(alpha(e)) - 8;
    set_alpha(e, uint32_t(a < 0 ? 0 : a));
    if (a < 16) end(e);
  }
}

void b17_arc(EffectInstance* e) {
  auto* p = em17fx_params<Em17FxTimerParams>(e);
  if (em17fx_phase(e) == 0) {
    strip_look(e, 9216);
    p->timer = 0;
    frames(e, 9);
    if (!trail_create(e, kArcTrail)) return end(e);
    em17fx_phase(e) = 1;
    marker(e, 5, e->prev_position);
    marker(e, 6, e->prev_position);
    wpf6_spawn_from_to(e->position, e->prev_position, 60);
  }
  if (p->timer++ > 60) return end(e);
  redraw(e, 45.0f, false);
}

}  // namespace em17fx
