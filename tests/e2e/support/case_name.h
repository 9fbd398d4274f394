#pragma once

#include "tests/e2e/support/images.h"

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

// Names cases that differ by screen size "1024x768".
struct SizeName {
    std::string operator()(const testing::TestParamInfo<Size>& tested) const {
        return std::to_string(tested.param.width) + "x" + std::to_string(tested.param.height);
    }
};

inline void PrintTo(const Size& size, std::ostream* out) {
    *out << size.width << "x" << size.height;
}

// Shows such a case by its name in failure messages.
template <typename Case>
requires requires(const Case& c) {
    std::string(c.name);
}
void PrintTo(const Case& tested, std::ostream* out) {
    *out << tested.name;
}

} // namespace e2e
