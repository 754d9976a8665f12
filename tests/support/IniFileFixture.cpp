#include "IniFileFixture.h"

#include <QFile>

void IniFileTest::writeBytes(const QString &file, const QByteArray &bytes) const
{
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

QByteArray IniFileTest::readBytes(const QString &file) const
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QStringList IniFileTest::dump(const TIniFile &ini)
{
    QStringList out;
    for (const QString &sec : ini.ReadSections()) {
        out << QStringLiteral("[%1]").arg(sec);
        for (const QString &key : ini.ReadSection(sec))
            out << key + QLatin1Char('=') + ini.ReadString(sec, key, QStringLiteral("<absent>"));
    }
    return out;
}
