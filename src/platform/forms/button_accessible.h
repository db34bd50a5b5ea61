#pragma once
// What assistive technology sees of a button: a push button named by its caption whose one
// action presses it, as Qt's own; but while an operation waits (operation_scope.h) it offers no
// action, so that a press through the accessibility bus is refused there rather than starting a
// second operation.

namespace tf {

// Once, before the first button is made.
void installButtonAccessibility();

}  // namespace tf
