#pragma once
// The arithmetic of scaling a window at creation, and the screen resolution it scales to.

#include <optional>

namespace tf {

// number * numerator / denominator rounded to the nearest integer, halves away from zero;
// -1 when the denominator is 0 or the result does not fit in an int.
int mulDiv(int number, int numerator, int denominator);

// The logical resolution of the primary screen in pixels per inch.
int screenLogicalDpi();

// Pins the screen resolution that windows built meanwhile scale to, for tests.
class ScopedScreenDpi {
public:
    explicit ScopedScreenDpi(int dpi);
    ~ScopedScreenDpi();
    ScopedScreenDpi(const ScopedScreenDpi&) = delete;
    ScopedScreenDpi& operator=(const ScopedScreenDpi&) = delete;

private:
    std::optional<int> saved_;
};

}  // namespace tf
