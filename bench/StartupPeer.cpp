// The start-up peer: the least a Qt Widgets program with the main window's frame does, a main
// window of 597 by 477 pixels with a menu bar, a tab widget and a status bar
// (bench/jobs/startup.sh preloads the probe that times it).
#include <QApplication>
#include <QMainWindow>
#include <QMenuBar>
#include <QStatusBar>
#include <QTabWidget>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Orbelane for Windows 95\\NT"));
    for (const char* title : {"&File", "&Edit", "&View", "&Window", "&Help"})
        window.menuBar()
            ->addMenu(QString::fromLatin1(title))
            ->addAction(QStringLiteral("&Exit"), &app, &QApplication::quit);
    auto* tabs = new QTabWidget(&window);
    tabs->addTab(new QWidget(tabs), QStringLiteral("&Search"));
    window.setCentralWidget(tabs);
    window.statusBar()->showMessage(QString());
    window.resize(597, 477);
    window.show();
    return app.exec();
}
