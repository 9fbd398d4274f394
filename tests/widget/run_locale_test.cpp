// The suite runs a second time in a German locale (tests/widget/CMakeLists.txt): that run shows
// something only if the C library really took the locale, with its decimal comma.
#include <QByteArray>

#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <string>

namespace {

TEST(RunLocale, TheGermanRunHasADecimalComma) {
    const QByteArray asked = qgetenv("LC_ALL");
    if (!asked.startsWith("de_DE")) {
        GTEST_SKIP() << "not the German run";
    }
    const char* numeric = std::setlocale(LC_NUMERIC, nullptr);
    ASSERT_NE(numeric, nullptr);
    EXPECT_EQ(std::string(numeric), asked.toStdString())
        << "the C library fell back; is the locale generated (scripts/install-deps.sh --test)?";
    char written[16] = {};
    std::snprintf(written, sizeof written, "%.1f", 1.5);
    EXPECT_EQ(std::string(written), "1,5");
}

} // namespace
