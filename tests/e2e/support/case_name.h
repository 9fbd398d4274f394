#pragma once

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace e2e {

// Names each case of a parameterised test after its `name` member.
struct CaseName {
    template <typename Case>
    std::string operator()(const testing::TestParamInfo<Case>& tested) const {
        return tested.param.name;
    }
};

// Shows such a case by its name in failure messages.
template <typename Case>
requires requires(const Case& c) {
    std::string(c.name);
}
void PrintTo(const Case& tested, std::ostream* out) {
    *out << tested.name;
}

} // namespace e2e
