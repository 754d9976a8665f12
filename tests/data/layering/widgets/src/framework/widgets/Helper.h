#pragma once
#  include <QtWidgets/qcombobox.h>
