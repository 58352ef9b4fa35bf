// The spawners of family 4: the dissolve a dying enemy's last hit calls for, and the shell
// shatter of a living one.
#include "class/c_pause.h"
#include "class/c_system.h"
#include "game/effect/effect_services.h"
#include "game/effect/fx04_fields.h"

namespace fx04 {
namespace {

constexpr uint32_t kEventBit = 0x40000000;
constexpr uint32_t kSysFlags0Plain = 0x10;
constexpr uint32_t kDefaultSound = 0x1100050f;

// The defaults are a complete choice in themselves: branches of choose that change nothing give
// kind 2 from bank 6 with the default sound. The angle is an offset added to the direction away
// from the hit.
struct Choice {
  uint8_t bank = 6, kind = 2;
  uint32_t sound = kDefaultSound;
  uint8_t extra = 0;
  int32_t angle = 0;
};

// Leaves extra and angle as they were.
void plain(Choice& c) {
  c.bank = 0;
  c.kind = 0;
  c.sound = 0;
}

// The armour look breaks off: a plain dissolve for the kinds that wear it as their body.
void shell_rule(Choice& c, const Fx04Enemy& en) {
  if (en.enemy_kind_flags & 0x4001) {
    plain(c);
    return;
  }
  c.kind = 3;
  c.sound = 0;
  if (en.hit_state & 0x200) c.extra = 0x40;
}

// The tests run in priority order: a hit with flag bit 0 is judged by its attribute alone, and the
// later flags count only without that bit. The enemy kind is applied last and can override the
// result.
Choice choose(const Fx04Enemy& en) {
  Choice c;
  const bool event = state_word_a() & kEventBit;
  if (en.hit_flags & 0x1) {
    switch (en.hit_attr) {
      case 10:
        c.angle += 1024;
        break;
      case 31:
        c.bank = 2;
        c.kind = 1;
        c.sound = 0;
        break;
      case 32:
      case 33:
        c.kind = 4;
        c.sound = 0;
        break;
      case 63:
        c.extra = 10;
        break;
      case 59:
      case 60:
      case 109:
        shell_rule(c, en);
        break;
      default:
        if (en.hit_attr >= 34 && en.hit_attr <= 42) c.extra = 0x08;
        break;
    }
  } else if ((en.hit_state & 0x100) || (en.hit_flags & 0x40000000)) {
    shell_rule(c, en);
  } else if (en.hit_flags & (0x20000000 | 0x80000000) || (en.hit_flags2 & 1)) {
    // the defaults
  } else if (en.hit_flags & 0x2) {
    if ((state_word_0() & kSysFlags0Plain) && !event) {
      plain(c);
    } else {
      c.extra = 1;
      c.kind = en.hit_attr == 115 ? 8 : 2;
    }
  } else if (en.hit_kind == 7) {
    c.extra = 1;
  } else if (!(en.enemy_kind_flags & 0x100)) {
    plain(c);
  }
  switch (en.enemy_kind) {
    case 15:
    case 37:
      // Only a plain dissolve is replaced here, and it keeps bank 0 and no sound; kind 28 below is
      // replaced whatever was chosen.
      if (c.kind == 0) c.kind = 7;
      break;
    case 28:
      c.kind = 7;
      break;
    case 19:
    case 20:
    case 46:
    case 48:
      // Undoes any earlier choice of bank, kind and sound, but the extra mode bits and the angle
      // offset survive.
      c.bank = 6;
      c.kind = 2;
      c.sound = kDefaultSound;
      break;
    default:
      break;
  }
  return c;
}

}  // namespace
}  // namespace fx04

int32_t fx04_spawn_enemy_reaction(GameObject* enemy) {
  using namespace fx04;
  const uint32_t addr = emu::to_addr(enemy);
  const Fx04World& w = fx04_world();
  const Fx04Enemy* record = w.enemy ? w.enemy(addr) : nullptr;
  // An object without a record reads as all zeros, which leads choose to the plain dissolve and
  // row 0 of the kind table.
  const Fx04Enemy none{};
  const Fx04Enemy& en = record ? *record : none;
  Choice c = choose(en);
  // Half a turn from the direction to the hit's origin. If that direction is 512, then 512 - 2048
  // = -1536, which the mask below turns into 2560; attribute 10's quarter turn would make it 3584.
  const int32_t away = (w.angle_to_point ? w.angle_to_point(addr, en.hit_from) : 0) - 2048;
  c.angle = (c.angle + away) & 0xfff;
  EffectInstance* e =
      effect_create(uint32_t(c.kind) << 24 | uint32_t(kFamily) << 16 | c.bank, 0x8000000);
  if (!e) return 0;
  Fields f{e};
  const DissolveKindRow& row = dissolve_row(en.enemy_kind);
  e->angle_y = int16_t(c.angle);
  e->owner = enemy;
  // The hit's bits and the enemy kind's bits are merged, so 0x40 from a shell with a row mode of
  // 0x04 gives 0x44.
  f.mode() = c.extra | row.mode;
  f.set_sound(c.sound);
  f.set_pool_scale(row.pool_scale);
  f.size_step() = row.size_step;
  // With the event bit set, the effect leaves the category it was created in, and its children get
  // a matching one.
  if (state_word_a() & 0x40000000) {
    e->category = 0x40000000;
    f.set_child_category(0x40000402);
  } else {
    f.set_child_category(0x8000400);
  }
  return 1;
}

int32_t fx04_attach_to_model(GameObject* object, uint8_t mode) {
  using namespace fx04;
  const uint32_t addr = emu::to_addr(object);
  const Fx04World& w = fx04_world();
  Fx04Object o;
  // The class is a shift count below, so it is limited to 0 to 3; class 2 gives category 0x40400.
  if (!w.object || !w.object(addr, &o) || o.cls > 3) return 0;
  if (!o.joint_tables) return 0;
  if (w.clear_flags) w.clear_flags(addr, 0x800);
  EffectInstance* e =
      effect_create(12u << 24 | uint32_t(kFamily) << 16 | 6, (0x10000u << o.cls) | 0x400);
  if (!e) {
    // The flags have already been cleared by now, so a failed creation also resets the texture
    // bank before reporting 0.
    if (w.texture_bank_reset) w.texture_bank_reset(addr);
    return 0;
  }
  e->owner = object;
  Fields{e}.mode() = mode;
  return 1;
}
