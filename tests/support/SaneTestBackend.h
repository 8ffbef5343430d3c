// SANE's test backend as the only scanner: a private configuration folder whose dll.conf
// names "test" alone (so no other backend, the network one above all, ever loads), and
// scanimage's frames for the same options as the reference.
#pragma once

#include <QImage>
#include <QList>
#include <QPair>
#include <QString>

namespace sanetest {

using Options = QList<QPair<QString, QString>>;   // name, value, in the order they are set

// Points SANE_CONFIG_DIR at the run's own folder: with the test backend (one device,
// "test:0", 50 dpi, 10 x 10 mm) or, with backend false, an empty dll.conf.
void Install(bool backend = true);
// The test backend's settings with this first line (the number of devices).
void WriteTestConf(const QByteArray& devices);
// scanimage's page for these options on test:0, as a QImage (Mono for 1 bit, Grayscale8 for
// grey, RGB888 for colour; 16-bit samples reduced to their high byte). Null on failure.
QImage Reference(const Options& options);
// Both as 32-bit pixels, equal when every pixel matches.
bool SamePixels(const QImage& a, const QImage& b);
}
