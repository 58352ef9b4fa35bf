/*
 * Builds a game object in one block: a node, the object's work record, then the optional pieces
 * its descriptor row and asset set call for. obj_create gets the byte count from obj_size_of,
 * takes a pool slot or a work-heap block, zeroes that many bytes and has obj_layout place the
 * pieces through a Cursor bounded by the block's end. Sizing and layout read the same descriptor
 * fields, so a piece added to one must be added to the other. An object joins its class list only
 * after the whole layout succeeded; otherwise its parts and block are released.
 */
#include <cstring>

#include "base/heap.h"
#include "class/c_asset.h"
#include "class/c_cloth.h"
#include "class/c_jbody.h"
#include "class/c_jiggle.h"
#include "class/c_motion.h"
#include "class/c_pchain.h"
#include "class/c_sequence.h"
#include "class/c_vram.h"
#include "diag/dbg_output.h"
#include "game/flow/heap.h"
#include "game/object/collision_sphere.h"
#include "game/object/hit_volume.h"
#include "game/object/object_assets.h"
#include "game/object/object_descriptor.h"
#include "game/object/object_manager.h"
#include "game/object/object_pool.h"
#include "game/stage/area_state.h"
#include "game/stage/shadow.h"

namespace {

constexpr const char* kModule = "game\\object";
constexpr uint16_t kAreaA02 = 0xA02;
constexpr uint32_t kFallbackTexture = 266;

// Needs a to be a power of two: 0x1005 aligned to 16 becomes 0x1010. Near the top of the address
// range the sum wraps to a small value, which Cursor::take catches as p < at.
constexpr uint32_t align_up(uint32_t v, uint32_t a) { return (v + a - 1) & ~(a - 1); }

// Places the pieces of an object one after the other inside [at, end]; nothing is placed (and
// nothing written) once a piece would pass the end.
struct Cursor {
  uint32_t at;
  uint32_t end;
  bool ok = true;
  uint32_t take(uint32_t size, uint32_t align) {
    const uint32_t p = align_up(at, align);
    // end is the last usable byte, so 0x20 bytes at 0x1010 fit when end is at least 0x102F. The
    // 64-bit sum cannot wrap, and once ok is false each later take fails too, even for a piece
    // that would fit.
    if (!ok || p < at || uint64_t(p) + size - 1 > end) {
      ok = false;
      return 0;
    }
    at = p + size;
    return p;
  }
};

const AssetSet* set_of(uint8_t cls, uint8_t kind, uint8_t sub, uint8_t key) {
  return asset_find(cls, kind, sub, key);
}

// A zeroed sub-block: inside the slot for pool objects, from the work heap for heap objects.
uint32_t sub_block(Cursor& c, uint32_t size, bool heap_object) {
  // These blocks lie outside the cursor's range, so callers store each address in the object at
  // once, where the failure path of obj_create can still reach it.
  if (heap_object) {
    void* p = heap_alloc(game_heap(), size, 16);
    if (p == nullptr) return 0;
    std::memset(p, 0, size);
    return emu::to_addr(p);
  }
  const uint32_t p = c.take(size, 16);
  if (p) std::memset(emu::to_ptr<uint8_t>(p), 0, size);
  return p;
}

// The model's secondary pieces; false when one of them has no room.
bool layout_model_parts(GameObject* o, Model* model, TextureRecord* texture,
                        const ObjectDescriptor& d, Cursor& c, bool heap_object) {
  const uint32_t shadow = sub_block(c, sizeof(MeshShadow), heap_object);
  if (shadow == 0) return false;
  o->mesh_shadow = emu::cptr<MeshShadow>(shadow);
  shadow_mesh_init(o->mesh_shadow.get(), model, texture, c.end);
  o->mesh_shadow->enabled = d.shadow_records != 0 ? 1 : 0;

  if (const int32_t n = cloth_measure_parts(model); n > 0) {
    const uint32_t at = sub_block(c, sizeof(ClothSet) + uint32_t(n), heap_object);
    if (at == 0) return false;
    o->cloth = emu::cptr<ClothSet>(at);
    cloth_setup(o->cloth.get(), at + sizeof(ClothSet), model, o->class_id, o->kind, o->sub);
  }
  if (const int32_t n = pchain_buffer_size(o->class_id, o->kind); n > 0) {
    const uint32_t at = sub_block(c, sizeof(PointChain) + uint32_t(n), heap_object);
    if (at == 0) return false;
    o->point_chains = emu::cptr<PointChain>(at);
    pchain_setup(o->point_chains.get(), align_up(at + sizeof(PointChain), 16), model, o->class_id,
                 o->kind, o->sub);
  }
  if (const uint32_t n = jbody_buffer_size(model); n > 0) {
    // The set's own record, then the buffer its records are laid out in.
    const uint32_t at = sub_block(c, sizeof(JointBodySet) + n, heap_object);
    if (at == 0) return false;
    o->joint_bodies = emu::cptr<JointBodySet>(at);
    jbody_setup(obj_joint_bodies(o), at + sizeof(JointBodySet), model, o->class_id, o->kind);
  }
  return true;
}

// The Model record and the model built on the asset set's model data.
bool layout_model(GameObject* o, const ObjectDescriptor& d, Cursor& c, uint32_t texture_area,
                  uint8_t key, bool heap_object) {
  const uint32_t at = c.take(sizeof(Model), 16);
  if (at == 0 || !asset_bind_object(o, key)) return false;
  // A set without model data is no failure: the object keeps the set's motion data and simply gets
  // no model, although room for the Model record is already taken.
  if (o->model_data == 0) return true;
  // The block was sized by model_buffer_size: a chunk it cannot size (no parts, or not skinned)
  // got no room, and one whose layout passes the block's end is never laid out.
  const uint32_t need = model_buffer_size(o->model_data);
  const uint32_t buffer = need != 0 ? c.take(need, 16) : 0;
  if (buffer == 0) {
    DbgReportOnce(kModule, __LINE__);
    return false;
  }
  TextureRecord* texture = asset_find_texture(o, texture_area, key);
  if (texture == nullptr) texture = vram_find_texture(0, kFallbackTexture);
  auto* model = emu::to_ptr<Model>(at);
  model_init(model, o->model_data, texture, buffer, 0);
  o->model = model;
  return layout_model_parts(o, model, texture, d, c, heap_object);
}

}  // namespace

// Gives 0 when the pair has no descriptor row. The mesh shadow, cloth, point chains and joint
// bodies are not counted: a heap object gets them as separate allocations, while a pool object
// must find room for them between the counted pieces and the end of its slot.
uint32_t obj_size_of(uint8_t cls, uint8_t kind, uint8_t sub, uint8_t asset_key, uint32_t flags) {
  const ObjectDescriptor* d = obj_descriptor_find(cls, kind);
  if (d == nullptr) return 0;
  uint32_t size = sizeof(ObjectNode) + d->work_size;
  // Rounded so that the next piece stays on a 16-byte boundary: 20 bytes count as 32.
  if (d->extra_size) size += align_up(d->extra_size, 16);
  size += d->spheres * uint32_t(sizeof(CollisionSphere));
  // Eight bytes of slack behind the shadow records as listed; the sequence players' 16-byte
  // boundary and the controller's 64-byte one can each cost more than that, so the size carries
  // their worst padding too.
  size += d->shadow_records * uint32_t(sizeof(ShadowRecord)) + 8;
  if (d->sequence_players) size += d->sequence_players * uint32_t(sizeof(SequencePlayer)) + 15;
  if (d->motion_kind)
    size += motion_controller_size(d->motion_kind, d->motion_layers, d->motion_records,
                                   d->motion_options) +
            63;
  if (const uint32_t j = jiggle_buffer_size(cls, kind)) size += j + 15;
  if (flags & kCreateBuildModel) {
    size += sizeof(Model) + 15;
    if (const AssetSet* s = set_of(cls, kind, sub, asset_key); s && s->model)
      size += model_buffer_size(s->model);
  }
  return size;
}

// Expects the counted bytes to be zeroed already, since it does not clear the object, its spheres
// or its shadow records itself. A false return leaves a partly built object, which the caller must
// release.
bool obj_layout(ObjectNode* node, uint32_t end, uint8_t cls, uint8_t kind, uint8_t sub,
                uint32_t texture_area, uint8_t asset_key, uint8_t pool, uint32_t flags) {
  const ObjectDescriptor* d = obj_descriptor_find(cls, kind);
  if (d == nullptr) return false;
  const bool heap_object = pool == 0;
  const uint32_t block = emu::to_addr(node);
  node->next = nullptr;
  node->object = emu::cptr<GameObject>(block + sizeof(ObjectNode));
  node->pool = pool;
  node->removed = 0;

  Cursor c{block + uint32_t(sizeof(ObjectNode)), end};
  // The object's address was fixed above as block + sizeof(ObjectNode). It matches what take
  // returns only while the block is 16-byte aligned and the node's size is a multiple of 16.
  if (c.take(d->work_size, 16) == 0) return false;
  GameObject* o = node->object.get();
  if (d->extra_size) {
    const uint32_t at = c.take(d->extra_size, 16);
    if (at == 0) return false;
    std::memset(emu::to_ptr<uint8_t>(at), 0, d->extra_size);
    o->extra_work = emu::cptr<uint8_t>(at);
  }

  o->alive = 1;
  o->class_id = cls;
  o->kind = kind;
  o->sub = sub;
  o->routine = kRoutineInit;
  o->flags = area_current_code() == kAreaA02 ? kObjActive | kObjAreaA02 : kObjActive;
  o->target_class = 3;

  if (hit_volume_attach(o, d->hit_volumes) != 0) return false;
  collision_spheres_clear(o);

  if (d->spheres) {
    const uint32_t at = c.take(d->spheres * uint32_t(sizeof(CollisionSphere)), 16);
    if (at == 0) return false;
    o->spheres = emu::cptr<CollisionSphere>(at);
  }
  if (d->shadow_records) {
    const uint32_t at = c.take(d->shadow_records * uint32_t(sizeof(ShadowRecord)), 4);
    if (at == 0) return false;
    o->shadow_records = emu::cptr<ShadowRecord>(at);
  }
  if (d->sequence_players) {
    const uint32_t at = c.take(d->sequence_players * uint32_t(sizeof(SequencePlayer)), 16);
    if (at == 0) return false;
    o->sequence = emu::cptr<SequencePlayer>(at);
    for (uint32_t i = 0; i < d->sequence_players; ++i) seq_init(o->sequence.get() + i);
  }
  if (d->motion_kind) {
    const uint32_t need = motion_controller_size(d->motion_kind, d->motion_layers,
                                                 d->motion_records, d->motion_options);
    const uint32_t at = c.take(need, 64);
    if (at == 0) return false;
    // The controller has to come before the assets are bound: asset_bind_object copies the motion
    // banks into it only if motion_links already names one.
    motion_controller_create(at, &o->motion_links, d->motion_kind, d->motion_layers,
                             d->motion_records, d->motion_options);
  }

  if (flags & kCreateBuildModel) {
    if (!layout_model(o, *d, c, texture_area, asset_key, heap_object)) return false;
  } else {
    // Without kCreateBuildModel a missing asset set is tolerated, whereas layout_model fails the
    // whole creation for it.
    asset_bind_object(o, asset_key);
  }

  // Comes after the model step because jiggle_setup is handed the object's model.
  if (const uint32_t need = jiggle_buffer_size(cls, kind)) {
    const uint32_t at = c.take(need, 16);
    if (at == 0) return false;
    jiggle_setup(o->jiggle, at, o->model.get(), cls, kind);
  }
  return c.ok;
}

GameObject* obj_create(ObjectCreateParams p) {
  const uint8_t cls = uint8_t(p.cls), kind = uint8_t(p.kind), sub = uint8_t(p.sub);
  const int32_t list = obj_list_of(cls);
  if (list < 0 || p.pool >= kObjPoolCount || obj_descriptor_find(cls, kind) == nullptr) {
    // A pair without a row has no defined object.
    DbgReportOnce(kModule, __LINE__);
    return nullptr;
  }
  const uint32_t size = obj_size_of(cls, kind, sub, uint8_t(p.asset_key), p.flags);
  uint32_t block = 0, end = 0;
  if (p.pool != 0) {
    block = obj_pool_alloc(p.pool, size, &end);
  } else if (void* b = heap_alloc(game_heap(), size, 16)) {
    block = emu::to_addr(b);
    // Inclusive, as Cursor expects: 0x100 bytes at 0x1000 end at 0x10FF.
    end = block + size - 1;
  }
  if (block == 0) return nullptr;
  // Only the counted bytes are cleared; sub_block clears the pieces that go further into a pool
  // slot.
  std::memset(emu::to_ptr<uint8_t>(block), 0, size);
  auto* node = emu::to_ptr<ObjectNode>(block);
  if (!obj_layout(node, end, cls, kind, sub, p.texture_area, uint8_t(p.asset_key), uint8_t(p.pool),
                  p.flags)) {
    GameObject* o = emu::to_ptr<GameObject>(block + sizeof(ObjectNode));
    o->alive = 0;
    // Runs before the block is freed, because the addresses of the parts are stored in the object
    // inside it. The flag tells whether this is a heap object, whose secondary pieces are
    // allocations of their own.
    obj_release_parts(o, p.pool == 0);
    if (p.pool != 0)
      obj_pool_free(p.pool, block);
    else
      heap_free(game_heap(), node);
    return nullptr;
  }
  obj_list_append(uint32_t(list), node);
  return node->object.get();
}
