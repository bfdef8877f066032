#include <QApplication>
#include <QLabel>
#include <QVBoxLayout>
#include <QWidget>

#include "engine/FirstPaintTrace.h"

// The floor for the app's cold start: a plain widget window of the main window's size with
// one line of text, reporting its first paint the way the engine reports the app's.
int main(int argc, char **argv) {
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("Tandiro"));
    window.setGeometry(10, 10, 1280, 720);
    auto *layout = new QVBoxLayout(&window);
    auto *content = new QWidget(&window);
    auto *column = new QVBoxLayout(content);
    column->addWidget(new QLabel(QStringLiteral("Tandiro"), content), 0, Qt::AlignCenter);
    layout->addWidget(content);
    engine::FirstPaintTrace::watch(content);
    window.show();
    return app.exec();
}
