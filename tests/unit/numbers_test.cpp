/*
 * Checks how text and doubles become numbers: a table of strings runs through the text parser, and
 * two plain tests cover rounding to 16 and 32 bits and the error raised when the result doesn't
 * fit.
 */
#include "host/runtime/numbers.h"

#include <gtest/gtest.h>

namespace {

struct LeadingCase {
    const char* text;
    double expected;
};

class LeadingNumber : public testing::TestWithParam<LeadingCase> {};

TEST_P(LeadingNumber, ReadsTheNumberTheTextBeginsWith) {
    EXPECT_DOUBLE_EQ(host::leadingNumber(QString::fromUtf8(GetParam().text)), GetParam().expected);
}

// Blanks, tabs and newlines are skipped even between digits, so "1\t2\n3" gives 123, while a comma
// or second point ends the number. An exponent without digits is dropped: "1E+" gives 1.
INSTANTIATE_TEST_SUITE_P(
    Cases, LeadingNumber,
    testing::Values(LeadingCase{"", 0}, LeadingCase{"abc", 0}, LeadingCase{"none", 0},
                    LeadingCase{"2 seconds", 2}, LeadingCase{"12 seconds", 12},
                    LeadingCase{" -3 ", -3}, LeadingCase{"1 2", 12}, LeadingCase{"1\t2\n3", 123},
                    LeadingCase{"&H1F", 31}, LeadingCase{"&h1f", 31}, LeadingCase{"&O17", 15},
                    LeadingCase{"&H", 0}, LeadingCase{"&X1", 0}, LeadingCase{"40px", 40},
                    LeadingCase{"123.", 123}, LeadingCase{"2.5", 2.5}, LeadingCase{".5", 0.5},
                    LeadingCase{"+7", 7}, LeadingCase{"- 3", -3}, LeadingCase{"-", 0},
                    LeadingCase{".", 0}, LeadingCase{"1E2", 100}, LeadingCase{"1d2", 100},
                    LeadingCase{"1E-2", 0.01}, LeadingCase{"1E", 1}, LeadingCase{"1E+", 1},
                    LeadingCase{"9E9", 9e9}, LeadingCase{"1,5", 1}, LeadingCase{"1.2.3", 1.2}));

TEST(RoundToInt, TiesGoToTheEvenNeighbour) {
    // 2.5 and 3.5 together tell ties-to-even from half-up, which would give 3 and 4.
    EXPECT_EQ(host::toInt16(2.5), 2);
    EXPECT_EQ(host::toInt16(3.5), 4);
    EXPECT_EQ(host::toInt16(-2.5), -2);
    EXPECT_EQ(host::toInt16(-172.33), -172);
    EXPECT_EQ(host::toInt32(97.93), 98);
    EXPECT_EQ(host::toInt32(0.5), 0);
}

TEST(RoundToInt, ValuesOutsideTheRangeAreAnOverflow) {
    // The range applies to the rounded value, so 32767.4 still fits.
    EXPECT_EQ(host::toInt16(32767.4), 32767);
    EXPECT_EQ(host::toInt16(-32768.0), -32768);
    EXPECT_THROW(host::toInt16(32767.5), host::Error); // rounds to 32768
    EXPECT_THROW(host::toInt16(9e9), host::Error);
    EXPECT_THROW(host::toInt32(3e9), host::Error);
    EXPECT_THROW(host::toInt32(std::nan("")), host::Error);
    // EXPECT_THROW checks only the type, so the number and text need a catch.
    try {
        host::toInt16(40000);
        FAIL() << "no overflow";
    } catch (const host::Error& e) {
        EXPECT_EQ(e.number(), 6);
        EXPECT_EQ(e.text(), QStringLiteral("Overflow"));
    }
}

} // namespace
