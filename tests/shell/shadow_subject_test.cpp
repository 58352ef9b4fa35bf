// The joint shadow's view of an object as the program's hooks give it: the ground plane in the
// motion controller's form (normal x, 1 / normal y, normal z, d).
#include <gtest/gtest.h>

#include <cstring>

#include "class/c_motion.h"
#include "class/c_motion_services.h"
#include "emu/memory/console_memory.h"
#include "game/object/collision_world.h"
#include "game/object/game_object.h"
#include "game/stage/shadow.h"
#include "shell/system_hooks.h"

namespace {

// Places in the emulated console memory. The body refers to its floor by such a 32-bit address,
// not by a pointer, so the polygon must live there.
constexpr uint32_t kObjectAt = 0x00200000;
constexpr uint32_t kBodyAt = 0x00201000;
constexpr uint32_t kFloorAt = 0x00202000;
constexpr uint32_t kControllerAt = 0x00203000;

TEST(ShadowSubject, GroundPlaneIsTheControllersElseTheFloorsInItsForm) {
  emu::mem_clear_all();
  AppInstallSystemHooks();
  auto* o = emu::to_ptr<ActorObject>(kObjectAt);
  std::memset(static_cast<void*>(o), 0, sizeof *o);
  o->class_id = 1;
  o->body = emu::to_ptr<CollisionBody>(kBodyAt);
  o->body->floor = kFloorAt;
  // A floor rising along -z: unit normal (0, 0.8, 0.6).
  emu::to_ptr<CollisionPolygon>(kFloorAt)->plane = Vec4{0, 0.8f, 0.6f, -5};
  auto* c = emu::to_ptr<MotionController>(kControllerAt);
  std::memset(static_cast<void*>(c), 0, sizeof *c);
  // Already in the controller's form, so the 2.0 must come through as it is, not inverted to 0.5.
  // All four numbers differ from the floor's, which makes a wrong source show.
  c->plane[0] = 0.1f, c->plane[1] = 2.0f, c->plane[2] = 0.3f, c->plane[3] = 7.0f;
  struct Case {
    const char* what;
    bool controller;
    // Zero marks the controller's plane as usable and -1 as absent, the reverse of what a flag of
    // this name suggests.
    int32_t plane_valid;
    // For the floor only y is converted: 1 / 0.8 = 1.25, while x, z and d pass unchanged.
    Vec4 want;
  } cases[] = {
      {"no controller: the floor's plane", false, 0, {0, 1.25f, 0.6f, -5}},
      {"a controller without a plane: the floor's", true, -1, {0, 1.25f, 0.6f, -5}},
      {"the controller's plane", true, 0, {0.1f, 2.0f, 0.3f, 7.0f}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    // Both links are set alike, so the case does not depend on which one is read.
    o->motion_links.motion = k.controller ? c : nullptr;
    o->motion_links.motion_current = k.controller ? c : nullptr;
    c->plane_valid = k.plane_valid;
    ShadowSubject s{};
    ASSERT_TRUE(shadow_read_subject(o, &s));
    EXPECT_EQ(s.on_ground, 1);
    EXPECT_FLOAT_EQ(s.plane.x, k.want.x);
    EXPECT_FLOAT_EQ(s.plane.y, k.want.y);
    EXPECT_FLOAT_EQ(s.plane.z, k.want.z);
    EXPECT_FLOAT_EQ(s.plane.w, k.want.w);
  }
}

}  // namespace
