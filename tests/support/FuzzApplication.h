#pragma once
// The QApplication of a fuzz target whose code needs widgets: made on the first input and kept
// to the end of the process. It runs on the offscreen platform unless the environment names
// another (the replay tests and scripts/fuzz set offscreen).

#include <QApplication>

#include <cstdlib>

inline QApplication& FuzzApplication()
{
    static int argc = 1;
    static char name[] = "orbelane_fuzz";
    static char* argv[] = {name, nullptr};
    static QApplication* app = [] {
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        return new QApplication(argc, argv);
    }();
    return *app;
}
