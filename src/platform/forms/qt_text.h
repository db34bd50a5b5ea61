#pragma once
// Texts of the program are byte strings in the ANSI code page; Qt speaks UTF-16.

#include <string>
#include <string_view>

#include <QString>

#include "platform/system/codepage.h"

namespace tf {

inline QString qtText(std::string_view ansi) {
    return QString::fromStdU16String(codepage::utf16FromAnsi(ansi));
}

inline std::string ansiText(const QString& text) {
    return codepage::ansiFromUtf16(text.toStdU16String());
}

}  // namespace tf
