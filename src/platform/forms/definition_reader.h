#pragma once
// Builds a window from its parsed definition: creates the components in definition order,
// applies their settings in stored order, binds events at once, resolves references once the
// whole tree is read, scales the window and completes every component in list order.

#include "definition_parser.h"

namespace tf {

class TForm;

// Throws on the first failure. The component being read then is destroyed; the components read
// before it stay with the window.
void readDefinitionInto(TForm& form, const DefinitionObject& root);

}  // namespace tf
