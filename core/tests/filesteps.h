// Crash tests of the file layer: an operation ended after each step it
// names through CoreSeams.Tests.FileStep, in a child process.
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/seams.h"

namespace qor::test {

// Runs Prepare and Body once, noting the steps Body names (their number
// goes to StepCount). Then for each step: Prepare, Body in a forked child
// that ends there, and Check(Step) in this process.
inline void KillAtEveryStep(const std::function<void()>& Prepare, const std::function<void()>& Body,
                            const std::function<void(const std::string&)>& Check, std::size_t& StepCount) {
  static std::vector<std::string> steps;
  static std::string killAt;
  struct Restore {
    ~Restore() { CoreSeams.Tests = {}; }
  } restore;
  steps.clear();
  Prepare();
  CoreSeams.Tests.FileStep = [](std::string_view Step) { steps.emplace_back(Step); };
  Body();
  CoreSeams.Tests = {};
  const std::vector<std::string> noted = steps;
  StepCount = noted.size();
  for (const auto& step : noted) {
    Prepare();
    killAt = step;
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      CoreSeams.Tests.FileStep = [](std::string_view Step) {
        if (Step == killAt) _exit(0);
      };
      Body();
      _exit(1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "not ended at " << step;
    Check(step);
  }
}

}  // namespace qor::test
