#pragma once
// The stored Left, Top, Width and Height of anything placed by its bounds: a control, a form.

#include <cstdint>

#include "platform/system/stored_properties.h"

namespace tf {

// The widest coordinate or size a definition may store: beyond any screen, and far from where
// sums of them could overflow.
inline constexpr std::int64_t kMaxStoredCoordinate = 100000;

namespace bounds_detail {
// Sets left, top, width or height (`Edge` 0 to 3), keeping the other three.
template <int Edge, typename Placed>
bool setStoredBound(Placed& target, std::int64_t stored) {
    if (stored < -kMaxStoredCoordinate || stored > kMaxStoredCoordinate)
        return false;
    int bounds[] = {target.left(), target.top(), target.width(), target.height()};
    bounds[Edge] = static_cast<int>(stored);
    target.setBounds(bounds[0], bounds[1], bounds[2], bounds[3]);
    return true;
}
}  // namespace bounds_detail

// The four as a table of stored properties of `Placed` (anything with left(), top(), width(),
// height() and setBounds()); its own table chains to one over these.
template <typename Placed>
inline constexpr ComponentProperty kStoredBounds[] = {
    stored("Left",
           [](Placed& p, std::int64_t n) { return bounds_detail::setStoredBound<0>(p, n); }),
    stored("Top", [](Placed& p, std::int64_t n) { return bounds_detail::setStoredBound<1>(p, n); }),
    stored("Width",
           [](Placed& p, std::int64_t n) { return bounds_detail::setStoredBound<2>(p, n); }),
    stored("Height",
           [](Placed& p, std::int64_t n) { return bounds_detail::setStoredBound<3>(p, n); }),
};

}  // namespace tf
