/*
 * Hands byte access to the shared file helpers and flattens an INI content into lines, section by
 * section, in the order the content lists them.
 */
#include "IniFileFixture.h"

#include "TestFiles.h"

using namespace tarveno;

void IniFileTest::writeBytes(const QString &file, const QByteArray &bytes) const
{
    writeAll(file, bytes);
}

QByteArray IniFileTest::readBytes(const QString &file) const
{
    return readAll(file);
}

QStringList IniFileTest::dump(const TIniFile &ini)
{
    QStringList out;
    for (const QString &sec : ini.ReadSections()) {
        out << QStringLiteral("[%1]").arg(sec);
        // A listed key whose value cannot be found shows up as "<absent>" in the dump.
        for (const QString &key : ini.ReadSection(sec))
            out << key + QLatin1Char('=') + ini.ReadString(sec, key, QStringLiteral("<absent>"));
    }
    return out;
}
