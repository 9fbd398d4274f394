#include "app/session.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    if (!Session::prepareProcess()) {
        return 1;
    }
    QApplication app(argc, argv);
    Session session;
    return QApplication::exec();
}
