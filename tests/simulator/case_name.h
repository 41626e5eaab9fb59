// Names parameterized cases after their "name" field, so a failure says which row.
#pragma once

#include <gtest/gtest.h>

#include <string>

namespace tessik::sim::testing {

struct CaseName {
  template <typename Case>
  std::string operator()(const ::testing::TestParamInfo<Case>& testCase) const {
    return testCase.param.name;
  }
};

}  // namespace tessik::sim::testing
