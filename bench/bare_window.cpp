// The floor of start-up: a Qt window that shows one label, and nothing else. The process
// benchmark times its launch beside the program's and reads its memory. Its steps are traced
// in the program's trace category, so that the benchmark can set them beside the program's.
#include <QApplication>
#include <QLabel>
#include <QLoggingCategory>

namespace {
Q_LOGGING_CATEGORY(lcTrace, "skrimo.trace", QtInfoMsg)
}

int main(int argc, char* argv[]) {
    qCDebug(lcTrace, "start: main entered");
    QApplication app(argc, argv);
    qCDebug(lcTrace, "start: toolkit ready");
    QLabel label(QStringLiteral("A bare Qt window"));
    label.setWindowTitle(QStringLiteral("Bare Qt window"));
    qCDebug(lcTrace, "start: label made");
    label.show();
    qCDebug(lcTrace, "start: window shown");
    return QApplication::exec();
}
