// The library's interfaces take narrow strings: UTF-8 on this platform, with Windows line breaks
// allowed.
#pragma once

#include <QString>

namespace dvdlgctrl {

inline QString FromNarrow(const char* text)
{
    return QString::fromUtf8(text ? text : "").replace(QLatin1String("\r\n"), QLatin1String("\n"));
}

}  // namespace dvdlgctrl
