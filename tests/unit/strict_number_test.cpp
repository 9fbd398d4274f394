/*
 * Checks how text becomes a number in a given locale: strictNumber returns an empty optional for a
 * text that is not a number as a whole, while requireNumber throws host::Error. The table rows run
 * one by one through a parameterised test, and the throwing call has a test of its own.
 */
#include "host/runtime/numbers.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

struct StrictCase {
    const char* locale;
    const char* text;
    // Empty means the text must be refused, which is not the same as a row expecting 0.
    std::optional<double> expected;
};

class StrictNumber : public testing::TestWithParam<StrictCase> {};

TEST_P(StrictNumber, TakesTheWholeTextInTheLocale) {
    const StrictCase& c = GetParam();
    const std::optional<double> value =
        host::strictNumber(QString::fromUtf8(c.text), QLocale(QString::fromLatin1(c.locale)));
    // Ends the test on a mismatch, so *value below is never read from an empty optional.
    ASSERT_EQ(value.has_value(), c.expected.has_value()) << c.locale << " '" << c.text << "'";
    if (c.expected) {
        EXPECT_DOUBLE_EQ(*value, *c.expected) << c.locale << " '" << c.text << "'";
    }
}

// Blanks around a number are dropped, blanks inside are not: "  50 " gives 50, "1 2" nothing.
INSTANTIATE_TEST_SUITE_P(
    Cases, StrictNumber,
    testing::Values(
        StrictCase{"en_US", "100", 100}, StrictCase{"en_US", "  50 ", 50},
        StrictCase{"en_US", "\t3\t", 3}, StrictCase{"en_US", "-1.5", -1.5},
        StrictCase{"en_US", "2.5E1", 25}, StrictCase{"en_US", "0", 0},
        StrictCase{"en_US", "", std::nullopt}, StrictCase{"en_US", "   ", std::nullopt},
        StrictCase{"en_US", "abc", std::nullopt}, StrictCase{"en_US", "12abc", std::nullopt},
        StrictCase{"en_US", "1 2", std::nullopt}, StrictCase{"en_US", "&H10", std::nullopt},
        StrictCase{"en_US", "inf", std::nullopt}, StrictCase{"en_US", "nan", std::nullopt},
        // The decimal separator is the user's: a comma in German, a full stop in English.
        StrictCase{"de_DE", "1,5", 1.5}, StrictCase{"en_US", "1,5", std::nullopt},
        StrictCase{"de_DE", "1.5", std::nullopt}));

TEST(RequireNumber, FailsWithATypeMismatch) {
    EXPECT_DOUBLE_EQ(host::requireNumber(u" 75 ", QLocale(QLocale::English)), 75);
    try {
        host::requireNumber(u"abc", QLocale(QLocale::English));
        // Without this line a call that returned normally would pass.
        FAIL() << "no error for a text that is not a number";
    } catch (const host::Error& e) {
        EXPECT_EQ(e.number(), 13);
        EXPECT_EQ(e.text(), QStringLiteral("Type mismatch"));
    }
}

} // namespace
