// The floor of start-up: a Qt window that shows one label, and nothing else. The process
// benchmark times its launch beside the program's and reads its memory.
#include <QApplication>
#include <QLabel>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QLabel label(QStringLiteral("A bare Qt window"));
    label.setWindowTitle(QStringLiteral("Bare Qt window"));
    label.show();
    return QApplication::exec();
}
