#pragma once
// The indicator column: a fixed cell left of each row, showing in the current record's row a
// glyph for the dataset's state (an arrow in browse, an I-beam in edit, an asterisk in insert).
// It reads the current record and the state from the view's model, a DataSetModel.

#include <QBitmap>
#include <QHeaderView>

#include "platform/db/dataset.h"

namespace tf {

// The glyph of a state, from the resources "DBGARROW", "DBEDIT" and "DBINSERT": a monochrome
// bitmap whose white pixels are transparent. Null for a closed dataset.
QBitmap indicatorGlyph(TDataSetState state);

class IndicatorHeader final : public QHeaderView {
public:
    IndicatorHeader();

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;
};

}  // namespace tf
