/*
 * Checks that the named plan faces, Arial in either case, resolve to Liberation Sans through
 * pmxMappedFace and through Qt's own font lookup, while Courier New keeps its name.
 */
#include <QFontInfo>
#include <QFont>
#include <gtest/gtest.h>

#include "FontMap.h"

using namespace tarveno;

TEST(FontMap, PlanFacesResolveToTheMetricCompatibleFace)
{
    for (const char *face : {"Arial", "MS Sans Serif", "Tahoma", "arial"}) {
        EXPECT_EQ(pmxMappedFace(QString::fromLatin1(face)), QStringLiteral("Liberation Sans")) << face;
        QFont f(QString::fromLatin1(face));
        EXPECT_EQ(QFontInfo(f).family(), QStringLiteral("Liberation Sans")) << face;
    }
    EXPECT_EQ(pmxMappedFace(QStringLiteral("Courier New")), QStringLiteral("Courier New"));
}
