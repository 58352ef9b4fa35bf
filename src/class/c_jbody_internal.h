#pragma once
// What the joint-body files share: the report sites, the records carved once for every set, and
// the checks a record passes before it is used.
#include "class/c_jbody.h"
#include "class/c_motion_services.h"

namespace jbody {

inline constexpr const char* kModule = "class\\c_jbody";
// Report sites (one report each per run).
inline constexpr int kLineBadParent = 101;     // a parent not before its child
inline constexpr int kLineBadVertices = 102;   // part vertices outside memory
inline constexpr int kLineBadHull = 201;       // hull or point arrays outside memory
inline constexpr int kLineHullOverflow = 202;  // more points than the record has room for
inline constexpr int kLineBadMass = 203;       // zero or negative mass or inertia
// The model's matrices or the set's records outside memory.
inline constexpr int kLineBadArrays = 204;

// Carved once in the static region for all sets: the default box and the probe the segment tests
// run on.
struct alignas(16) JointBodyShared {
  Vec4 hull[kJointBodyDefaultHullPoints];
  CollisionBody probe;
};
// Null when the static region is full.
JointBodyShared* shared();

inline JointBodyRecord* record_of(JointBodySet* set, uint32_t joint) {
  return set->records.get() + joint;
}
inline RigidBody* body_of(JointBodySet* set, uint32_t joint) { return set->bodies.get() + joint; }

// True when the record's hull and point arrays lie in memory and hold its point count, and its
// body has mass and inertia; otherwise reports (once a site) and the joint is left alone.
bool record_usable(const JointBodyRecord* r, const RigidBody* b);

}  // namespace jbody
