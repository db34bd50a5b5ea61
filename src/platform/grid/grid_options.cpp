/*
 * Builds the grid's starting options and tells from the C library's character locale whether
 * Korean is in use.
 */
#include "grid_options.h"

#include <clocale>
#include <string>

namespace tf {

TDBGridOptions defaultGridOptions(bool korean) {
    TDBGridOptions options = dgEditing | dgTitles | dgIndicator | dgColumnResize | dgColLines |
                             dgRowLines | dgTabs | dgConfirmDelete | dgCancelOnExit;
    if (korean)
        options |= dgAlwaysShowEditor;
    return options;
}

bool isKoreanLocale(std::string_view name) {
    // The size test guards name[2]; "kok_IN" fails on its third character.
    return name.substr(0, 2) == "ko" && (name.size() == 2 || name[2] == '_' || name[2] == '.' ||
                                         name[2] == '@' || name[2] == '-');
}

bool startedInKorean() {
    static const bool korean = [] {
        // Null only queries the locale; the first answer is kept, so later changes go unseen.
        const char* name = std::setlocale(LC_CTYPE, nullptr);
        return isKoreanLocale(name ? name : "");
    }();
    return korean;
}

}  // namespace tf
