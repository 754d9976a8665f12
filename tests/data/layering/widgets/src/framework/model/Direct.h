#pragma once
#include <QString>
#include <QLineEdit>
