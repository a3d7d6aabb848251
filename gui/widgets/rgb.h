// The core's colours as Qt's.
#pragma once

#include "base/colours.h"

#include <QColor>

inline QColor ColourOf(qtm::Rgb c)
{
    return {c.r, c.g, c.b};
}
