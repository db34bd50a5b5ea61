#pragma once
// Texts of the program are byte strings in the ANSI code page; Qt speaks UTF-16.

#include <cstddef>
#include <string>
#include <string_view>

#include <QLocale>
#include <QString>

#include "platform/system/codepage.h"

namespace tf {

inline QString qtText(std::string_view ansi) {
    if (!codepage::isUtf8())
        return QString::fromStdU16String(codepage::utf16FromAnsi(ansi));
    // Decoded straight into the string: a copy of a million rows is one text.
    QString text(static_cast<qsizetype>(ansi.size()), Qt::Uninitialized);
    text.truncate(static_cast<qsizetype>(
        codepage::decodeUtf8Into(ansi, reinterpret_cast<char16_t*>(text.data()))));
    return text;
}

inline std::string ansiText(const QString& text) {
    return codepage::ansiFromUtf16(text.toStdU16String());
}

// A count as the person reads numbers: 1,234,567 (or 1.234.567) in their locale.
inline QString countText(std::size_t n) {
    return QLocale().toString(static_cast<qulonglong>(n));
}

}  // namespace tf
