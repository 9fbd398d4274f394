// End-to-end tests drive separate programs; Qt here only runs and watches those processes.
#include <QCoreApplication>

#include <gtest/gtest.h>

#include <csignal>

int main(int argc, char* argv[]) {
    std::signal(SIGPIPE, SIG_IGN);
    QCoreApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
