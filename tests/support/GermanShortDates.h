#pragma once
// The controls write dates in the format settings' short date. A test
// program whose expected texts are German dates ("03.03.2014", a PERT node's
// "03.03") includes this header: it sets the German short date for all the
// program's tests and puts the settings back after them, whatever the
// machine's locale.

#include "DateTime.h"

#include <gtest/gtest.h>

class GermanShortDates : public ::testing::Environment {
public:
    void SetUp() override
    {
        saved = tarveno::FormatSettings();
        tarveno::FormatSettings().ShortDateFormat = QStringLiteral("dd.mm.yyyy");
        tarveno::FormatSettings().DateSeparator = QLatin1Char('.');
    }
    void TearDown() override { tarveno::FormatSettings() = saved; }

private:
    tarveno::TFormatSettings saved;
};

inline ::testing::Environment *const pmxGermanShortDates = ::testing::AddGlobalTestEnvironment(new GermanShortDates);
