#pragma once
// The built-in table of joint-constraint rows: which point chains an object of a class, kind
// and costume variant gets, their chain types, joints and constraint callbacks.
#include <cstdint>

struct Model;
struct JointConstraintRecord;
struct PointChainHeader;

// Called for each point of a chain just moved in a step: moves that point (and may change its
// velocity) in place; the return value is not used.
using JointConstraintFn = int32_t (*)(Model* model, const JointConstraintRecord* row,
                                      PointChainHeader* header, int32_t point);

struct JointConstraintRecord {
  uint8_t cls;
  uint8_t kind;
  int32_t type;   // chain type 0-14; above 14 the chain is never stepped
  int32_t first;  // first joint (below 48), or kJcrListBase + the index of a joint list
  uint8_t last;   // last joint, or the list's length
  uint8_t variant;
  JointConstraintFn callback;  // null: the simulation alone
};

inline constexpr int32_t kJcrListBase = 48;
inline constexpr int32_t kJcrRowCount = 329;

int32_t jcr_count();
const JointConstraintRecord* jcr_row(int32_t index);  // null outside the table
int32_t jcr_index(const JointConstraintRecord* row);  // -1 for a row not of the table

int32_t pchain_joint_count(const JointConstraintRecord* row);
// Joint i of the row (0 <= i < pchain_joint_count); 0 outside.
int32_t pchain_joint_of(const JointConstraintRecord* row, int32_t i);
