// The cast-shadow items (types 3 to 10): the casting models drawn from the light into the caster
// target between its begin and end packets, then the receivers drawn with the target as the
// projected texture. Types 3 to 6 cast the player, 7 to 10 the objects of the class lists.
#include <cmath>

#include "class/c_model.h"
#include "class/c_pause.h"
#include "class/c_system.h"
#include "class/c_system_gs.h"
#include "game/stage/area_state.h"
#include "game/stage/scene_casters.h"
#include "game/stage/scene_packets.h"
#include "game/stage/scene_passes.h"
#include "game/stage/shadow.h"

namespace sp = scene_packets;

namespace {

constexpr uint32_t kChainBytes = 1024;
constexpr uint32_t kReceiverCallBytes = 16;
constexpr uint32_t kChildSlots = 8;
// State word B.
constexpr uint32_t kBPlayerFrozen = 0x800, kBNoChildCasters = 0x10;
// Object flags.
constexpr uint16_t kVisible = 0x2, kCastsShadow = 0x40, kOwnJointShadow = 0x100;
constexpr uint32_t kModelNotDrawn = 0x8;
// The object lists in the order they cast, with the state-word-B bit that skips each.
constexpr struct {
  uint32_t class_id, skip;
} kObjectLists[] = {{2, 0x400}, {3, 0x80}, {5, 0x20}, {1, 0x40}};
// The light of types 5, 6, 9 and 10 stands above the item's point.
constexpr float kLightRise = 250.0f, kRangeSlack = 0.4f;
// Areas 0x202 and 0x022 swing the light behind the caster near this point.
constexpr float kSwingX = 3300.0f, kSwingZ = 7200.0f, kSwingFall = 0.0005f, kSwingZOffset = -768.0f;

const SceneCasterReader* g_reader = nullptr;

bool casts(const SceneCaster& c, bool needs_enabled, bool own_shadow_stops) {
  if (c.model == nullptr || c.shadow == nullptr || c.flags == nullptr) return false;
  if (needs_enabled && c.shadow->enabled == 0) return false;
  const uint16_t f = *c.flags;
  if ((f & (kCastsShadow | kVisible)) != (kCastsShadow | kVisible)) return false;
  if (own_shadow_stops && (f & kOwnJointShadow)) return false;
  return !(c.model->flags & (kModelFlagHidden | kModelNotDrawn));
}

// The light and its intensity for a caster at target; types counted as 3 to 6.
struct Light {
  Vec4 at;
  float intensity;
};
Light light_of(const SceneEffectItem& item, uint32_t type, const Vec4& target) {
  const float a = float(item.colour >> 24) / 128.0f;
  if (type == 3 || type == 4) {
    float oz = item.pos[2];
    const uint16_t area = g_AreaState.area;
    if (area == 0x202 || area == 0x022) {
      const float d = std::hypot(target.x - kSwingX, target.z - kSwingZ);
      const float f = std::fmax(0.0f, 1.0f - kSwingFall * d);
      oz = (1.0f - f) * oz + f * kSwingZOffset;
    }
    return {{target.x + item.pos[0], target.y + item.pos[1], target.z + oz, 1.0f}, a};
  }
  const Vec4 at{item.pos[0], item.pos[1] + kLightRise, item.pos[2], 1.0f};
  const float range = item.fov;
  // A range of 0 (or none at all) lights nothing rather than dividing by it.
  if (!(range > 0.0f) || !std::isfinite(range)) return {at, 0.0f};
  const float d =
      std::sqrt((at.x - target.x) * (at.x - target.x) + (at.y - target.y) * (at.y - target.y) +
                (at.z - target.z) * (at.z - target.z));
  const float i = ((range - d) / range + kRangeSlack) * a;
  return {at, std::fmin(1.0f, std::fmax(0.0f, i))};
}

// A next tag to the following quadword, which the caster's model draw re-points at its parts.
void caster(PacketBuilder* b, const SceneCaster& c) {
  PktCloseDmaTag(b);
  uint32_t* at = b->write;
  PktOpenDmaNext(b, emu::to_addr(at) + 16, 0);
  PktAddWord(b, 0);
  PktAddWord(b, 0);
  PktCloseDmaTag(b);
  model_draw_caster(c.model, reinterpret_cast<DmaTag*>(at), c.shadow->translucent_parts);
}

// One caster's chain: the owner and its child parts into the target, then the receivers.
void caster_chain(StageScene* s, const SceneEffectItem& item, uint32_t type, SceneCaster& owner,
                  bool own_shadow_stops, uint32_t buffer) {
  if (!casts(owner, owner.class_id != 0, own_shadow_stops)) return;
  const Vec4& target = owner.model->root.row[3];
  const Light light = light_of(item, type, target);
  const float strength = owner.shadow->strength * light.intensity;
  if (strength == 0.0f || !std::isfinite(strength)) return;
  ProjectorPass pass{};
  const float fov = projector_caster_fov(owner.class_id, owner.kind);
  if (!projector_caster_setup(&pass, light.at, target, fov, strength, item.colour)) return;
  PacketBuilder b;
  if (!sp::open(&b, kChainBytes + scene_receiver_parts(s) * kReceiverCallBytes)) return;
  const bool first_kind = type == 3 || type == 5;
  sp::call(&b, pass.packet[0]);
  sp::call(&b, pass.packet[1]);
  sp::call(&b, first_kind ? s->casters.begin_a[buffer] : s->casters.begin_b[buffer]);
  caster(&b, owner);
  if (!(state_word_b() & kBNoChildCasters) && g_reader->child != nullptr)
    for (uint32_t n = 0; n < kChildSlots; ++n) {
      SceneCaster part{};
      if (g_reader->child(owner, n, &part) && part.live && casts(part, true, false))
        caster(&b, part);
    }
  sp::call(&b, first_kind ? s->casters.end_c[buffer] : s->casters.end_d[buffer]);
  const GsAdItem restore{gsreg::kXyoffset_1, sysgs::kXyOffset};
  sp::ad(&b, &restore, 1);
  scene_receivers_draw(s, &b, &pass, item.key);
  DmaTag *first = nullptr, *closing = nullptr;
  sp::close(&b, &first, &closing);
  ot_link_chain(first, closing, kSceneItemLayer);
}

struct ObjectWalk {
  StageScene* scene;
  const SceneEffectItem* item;
  uint32_t type;
  uint32_t buffer;
};

void object_caster(SceneCaster& c, void* user) {
  const auto& w = *static_cast<ObjectWalk*>(user);
  if (c.model == nullptr || c.shadow == nullptr || c.flags == nullptr) return;
  // Area 0x014 makes every object with a caster record cast.
  if (g_AreaState.area == 0x014) {
    c.shadow->enabled = 1;
    *c.flags |= kCastsShadow;
  }
  caster_chain(w.scene, *w.item, w.type, c, true, w.buffer);
}

bool targets_ready(const StageScene* s, uint32_t buffer) {
  return s->caster_room && s->casters.begin_a[buffer] != 0 && s->casters.end_c[buffer] != 0;
}

}  // namespace

void scene_set_caster_reader(const SceneCasterReader* reader) { g_reader = reader; }

void scene_player_casters_draw(StageScene* s, const SceneEffectItem& item, uint32_t buffer) {
  if (s->cast_shadows_off || (state_word_b() & kBPlayerFrozen)) return;
  if (g_reader == nullptr || g_reader->player == nullptr || !targets_ready(s, buffer)) return;
  SceneCaster player{};
  if (!g_reader->player(&player)) return;
  caster_chain(s, item, item.type, player, true, buffer);
}

void scene_object_casters_draw(StageScene* s, const SceneEffectItem& item, uint32_t buffer) {
  if (s->cast_shadows_off || g_reader == nullptr || g_reader->each == nullptr) return;
  if (!targets_ready(s, buffer)) return;
  ObjectWalk walk{s, &item, item.type - 4, buffer};
  for (const auto& list : kObjectLists)
    if (!(state_word_b() & list.skip)) g_reader->each(list.class_id, object_caster, &walk);
}
