#pragma once
// The grid's option set: what it shows and what it lets the user do.

#include <string_view>

namespace tf {

enum TDBGridOption : unsigned {
    dgEditing = 1u << 0,
    dgAlwaysShowEditor = 1u << 1,
    dgTitles = 1u << 2,
    dgIndicator = 1u << 3,
    dgColumnResize = 1u << 4,
    dgColLines = 1u << 5,
    dgRowLines = 1u << 6,
    dgTabs = 1u << 7,
    dgRowSelect = 1u << 8,
    dgAlwaysShowSelection = 1u << 9,
    dgConfirmDelete = 1u << 10,
    dgCancelOnExit = 1u << 11,
    dgMultiSelect = 1u << 12,
};
using TDBGridOptions = unsigned;

// The options a grid gives itself when it is made. Where Korean is the language at start-up,
// the cell editor always shows, so that any click on a data cell opens it.
TDBGridOptions defaultGridOptions(bool korean);

// Whether a locale name ("ko_KR.UTF-8", "ko") names Korean as its language.
bool isKoreanLocale(std::string_view localeName);

// The same for the program's own locale, read once at start-up.
bool startedInKorean();

}  // namespace tf
