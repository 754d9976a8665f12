#pragma once
// Small file helpers shared by the tests that load, save and compare plans.

#include <QByteArray>
#include <QString>

// The whole file; empty when it cannot be read.
QByteArray readAll(const QString &path);
// Writes `bytes` over `path`; a failure to open fails the calling test.
void writeAll(const QString &path, const QByteArray &bytes);
// The data source's storage string of a plan file.
QString fileStorage(const QString &path);
