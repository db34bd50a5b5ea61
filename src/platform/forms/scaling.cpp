/*
 * Rounds scaled lengths in 64-bit arithmetic and supplies the resolution to scale by. One
 * process-wide optional overrides the screen's own value; each guard saves and restores it, so
 * nested guards must end in reverse order.
 */
#include "scaling.h"

#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include <QGuiApplication>
#include <QScreen>

namespace tf {
namespace {
std::optional<int>& pinnedDpi() {
    static std::optional<int> dpi;
    return dpi;
}
}  // namespace

int mulDiv(int number, int numerator, int denominator) {
    if (denominator == 0)
        return -1;
    std::int64_t product = static_cast<std::int64_t>(number) * numerator;
    bool negative = (product < 0) != (denominator < 0);
    // Half the divisor is added before the truncating division: 5 * 3 / 2 gives (15 + 1) / 2 = 8,
    // and -5 gives -8.
    std::int64_t magnitude =
        (std::llabs(product) + std::llabs(denominator) / 2) / std::llabs(denominator);
    std::int64_t result = negative ? -magnitude : magnitude;
    if (result > INT_MAX || result < INT_MIN)
        return -1;
    return static_cast<int>(result);
}

int screenLogicalDpi() {
    if (pinnedDpi())
        return *pinnedDpi();
    if (QScreen* screen = QGuiApplication::primaryScreen())
        return static_cast<int>(std::lround(screen->logicalDotsPerInchY()));
    return 96;
}

ScopedScreenDpi::ScopedScreenDpi(int dpi) : saved_(pinnedDpi()) {
    pinnedDpi() = dpi;
}
ScopedScreenDpi::~ScopedScreenDpi() {
    pinnedDpi() = saved_;
}

}  // namespace tf
