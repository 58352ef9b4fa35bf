#pragma once
// Recording doubles of the services area control calls: each call appends its name and its
// arguments to one log, so a test sees what ran and in which order.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct TriggerNode;

namespace area_test {

struct Call {
  std::string name;
  std::vector<double> args;
};

struct Doubles {
  std::vector<Call> log;
  std::function<void()> on_script;  // what the test script does when called
  TriggerNode* trigger = nullptr;  // what trigger_find answers
  int32_t group_move_result = 0;
};
extern Doubles g_doubles;

void reset();
// Installs the test script as the script of that area (none for 0xffff).
void set_script_area(uint16_t code);
// The names of the logged calls, in order.
std::vector<std::string> names();
// The first logged call of that name, or null.
const Call* find(const std::string& name);
size_t count(const std::string& name);

}  // namespace area_test
