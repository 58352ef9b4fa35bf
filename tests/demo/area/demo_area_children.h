#pragma once
// The running case run again as children, each in a process of its own (the program starts once
// per process), a few at a time, each with an environment of the case's choosing.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "demo_area_program.h"
#include "program_run.h"

namespace demo_area_test {

class DemoAreaChildren : public DemoArea {
 protected:
  using Env = std::map<std::string, std::string>;
  // One child per environment, `parallel` at a time. Each child's data folder goes inside this
  // run's, which is removed with it.
  std::vector<program_run::Result> run_children(const std::vector<Env>& envs, size_t parallel,
                                                double limit_seconds) {
    const testing::TestInfo* t = testing::UnitTest::GetInstance()->current_test_info();
    const std::string filter = std::string(t->test_suite_name()) + "." + t->name();
    std::vector<program_run::Result> results(envs.size());
    for (size_t first = 0; first < envs.size(); first += parallel) {
      std::vector<program_run::Child> running;
      for (size_t i = first; i < envs.size() && i < first + parallel; ++i) {
        Env env = envs[i];
        env["GTEST_FILTER"] = filter;
        env[kFolderBase] = folder_.string();
        running.push_back(
            program_run::start("/proc/self/exe", env, folder_, "child" + std::to_string(i)));
      }
      for (size_t k = 0; k < running.size(); ++k)
        results[first + k] = program_run::finish(running[k], limit_seconds);
    }
    return results;
  }
};

}  // namespace demo_area_test
