/*
 * Reads and writes whole files as bytes, without translating line ends.
 */
#include "TestFiles.h"

#include <QFile>

#include <gtest/gtest.h>

QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeAll(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    // A failed open returns from writeAll only; its caller carries on.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

QString fileStorage(const QString &path)
{
    return QStringLiteral("file://") + path;
}
