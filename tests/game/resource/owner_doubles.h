#pragma once
// Recording doubles of the services the resource manager hands chunks to: every call is logged
// as "name(arg, ...)" with the arguments in hex.
#include <cstdint>
#include <string>
#include <vector>

namespace owners {

std::vector<std::string>& calls();
// Calls whose name is name.
std::vector<std::string> named(const std::string& name);
// The freeze word and the four pause sources as each type-28 chunk arrived.
std::vector<std::vector<uint32_t>>& freeze_at_e_block();

}  // namespace owners
