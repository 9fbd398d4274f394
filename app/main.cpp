#include "app/session.h"

#include <QApplication>

#include <cstdio>

int main(int argc, char* argv[]) {
    const QString problem = Session::prepareProcess();
    if (!problem.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(problem));
        return 1;
    }
    QApplication app(argc, argv);
    Session session;
    return QApplication::exec();
}
