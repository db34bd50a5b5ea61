#pragma once
// The stored Left, Top, Width and Height of anything placed by its bounds: a control, a form.

#include <string_view>

namespace tf {

// Applies one of the four to `target` (anything with left(), top(), width(), height() and
// setBounds()); false for any other name.
template <typename Placed>
bool setBoundsProperty(Placed& target, std::string_view name, int n) {
    if (name == "Left")
        target.setBounds(n, target.top(), target.width(), target.height());
    else if (name == "Top")
        target.setBounds(target.left(), n, target.width(), target.height());
    else if (name == "Width")
        target.setBounds(target.left(), target.top(), n, target.height());
    else if (name == "Height")
        target.setBounds(target.left(), target.top(), target.width(), n);
    else
        return false;
    return true;
}

}  // namespace tf
