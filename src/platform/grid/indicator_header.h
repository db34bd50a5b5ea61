#pragma once
// The indicator column: a fixed cell left of each row, showing in the current record's row a
// glyph for the dataset's state (an arrow in browse, an I-beam in edit, an asterisk in insert).

#include <functional>

#include <QBitmap>
#include <QHeaderView>

#include "platform/db/dataset.h"

namespace tf {

// The glyph of a state, from the resources "DBGARROW", "DBEDIT" and "DBINSERT": a monochrome
// bitmap whose white pixels are transparent. Null for a closed dataset.
QBitmap indicatorGlyph(TDataSetState state);

class IndicatorHeader final : public QHeaderView {
public:
    // `current` tells which row is the current record and in which state; row -1 for none.
    struct Current {
        int row = -1;
        TDataSetState state = TDataSetState::dsInactive;
    };
    explicit IndicatorHeader(std::function<Current()> current);

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;

private:
    std::function<Current()> current_;
};

}  // namespace tf
