// The application's main window that the dialogs fall back on, shown and exposed.
#pragma once

#include <QMainWindow>
#include <QTest>

#include <memory>

inline std::unique_ptr<QMainWindow> ShowMainWindow()
{
    auto window = std::make_unique<QMainWindow>();
    window->resize(800, 600);
    window->show();
    if (!QTest::qWaitForWindowExposed(window.get()))
        qFatal("the main window was not exposed");
    return window;
}
