// The baseline of the start-up benchmark: the smallest Qt Widgets program
// that shows a phone-sized window with one label.

#include <QApplication>
#include <QLabel>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QLabel label("Civora");
    label.resize(375, 667);
    label.show();
    return app.exec();
}
