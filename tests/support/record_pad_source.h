#pragma once
// Stands for the application's input device where the pad library reads it: hands out a record
// the test sets.
#include <cstring>

#include "sdk/pad2.h"

namespace test {

class RecordPadSource : public Pad2Source {
 public:
  int GetPadRecord(uint8_t* out) override {
    std::memcpy(out, &record, sizeof record);
    return 0;
  }
  InputPadRecord record = {0, 128, 128, 128, 128, {}};
};

}  // namespace test
