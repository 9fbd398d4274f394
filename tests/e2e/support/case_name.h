#pragma once

#include <gtest/gtest.h>

#include <string>

namespace e2e {

// Names each case of a parameterised test after its `name` member.
struct CaseName {
    template <typename Case>
    std::string operator()(const testing::TestParamInfo<Case>& tested) const {
        return tested.param.name;
    }
};

} // namespace e2e
