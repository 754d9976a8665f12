#pragma once
// A platform header with a name of its own outside the namespace.

#include <QString>

struct TBare {
    QString name;
};
