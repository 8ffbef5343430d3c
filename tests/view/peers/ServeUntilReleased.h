// How a test program that put something on the clipboard keeps it there: on X11 the data
// lives in the program that offers it, so it says "ready" and serves requests until the test
// closes its standard input (status 0), or until time runs out (status 2).
#pragma once

#include <QCoreApplication>
#include <QSocketNotifier>
#include <QTimer>

#include <cstdio>
#include <unistd.h>

inline int ServeUntilReleased(int timeoutMs)
{
    std::fputs("ready\n", stdout);
    std::fflush(stdout);
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, [&input] {
        char buffer[64];
        if (::read(STDIN_FILENO, buffer, sizeof buffer) <= 0) {
            input.setEnabled(false);
            QCoreApplication::exit(0);
        }
    });
    QTimer::singleShot(timeoutMs, [] { QCoreApplication::exit(2); });
    return QCoreApplication::exec();
}
