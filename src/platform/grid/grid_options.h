#pragma once
// The grid's option set: what it shows and what it lets the user do.

#include <string_view>

namespace tf {

// What each option does in TDBGrid (applied in TDBGrid::applyOptions and where noted):
enum TDBGridOption : unsigned {
    dgEditing = 1u << 0,              // cells take typing; Insert and Down past the end add records
    dgAlwaysShowEditor = 1u << 1,     // the cell editor opens on whatever cell becomes current
    dgTitles = 1u << 2,               // the row of column titles shows
    dgIndicator = 1u << 3,            // the indicator column shows
    dgColumnResize = 1u << 4,         // titles can be dragged to resize and move columns
    dgColLines = 1u << 5,             // lines between cells: Qt's view draws both kinds or neither,
    dgRowLines = 1u << 6,             //   so they show while either option is on
    dgTabs = 1u << 7,                 // stored only: Tab always walks the cells in this grid, the
                                      //   one rule for Tab the window has
    dgRowSelect = 1u << 8,            // the whole current row is highlighted, not just the cell
    dgAlwaysShowSelection = 1u << 9,  // the highlight stays while the focus is elsewhere
    dgConfirmDelete = 1u << 10,       // Ctrl+Delete asks "Delete record?" first
    dgCancelOnExit = 1u << 11,        // an untouched new record goes when the focus leaves
    dgMultiSelect = 1u << 12,         // stored only: nothing in this window acts on several
                                      //   records, so no selection of several rows is offered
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
