// End-to-end tests drive separate programs; Qt here only runs and watches those processes.
#include <QCoreApplication>

#include <gtest/gtest.h>

#include <clocale>
#include <csignal>

int main(int argc, char* argv[]) {
    std::signal(SIGPIPE, SIG_IGN);
    QCoreApplication app(argc, argv);
    // The tests read the numbers that tools print with a full stop, whatever the locale the
    // suite runs in (Qt has taken the caller's).
    std::setlocale(LC_NUMERIC, "C");
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
