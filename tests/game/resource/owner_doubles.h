#pragma once
// Recording doubles of the services the resource manager hands chunks to: every call is logged
// as "name(arg, ...)" with the arguments in hex.
#include <string>
#include <vector>

namespace owners {

std::vector<std::string>& calls();
// Calls whose name is name.
std::vector<std::string> named(const std::string& name);

}  // namespace owners
