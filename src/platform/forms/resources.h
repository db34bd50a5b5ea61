#pragma once
// Resources compiled into the executable, found by name without regard to case.

#include <optional>

#include <QString>

namespace tf {

// The resource path (":/NAME") of the resource named `name`, letter case ignored.
std::optional<QString> findResource(const QString& name);

}  // namespace tf
