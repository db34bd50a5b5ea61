/*
 * Paints the vertical header's cells and, in the current row alone, the glyph of the dataset's
 * state. The header keeps nothing about the record: each paint asks the model again for its
 * current row and state, so a change of either shows only after a repaint. Glyph images are loaded
 * at first use and shared by the whole process.
 */
#include "indicator_header.h"

#include <QPainter>

#include "dataset_model.h"
#include "platform/forms/resources.h"

// Q_INIT_RESOURCE has to be used outside any namespace, hence a function of its own up here.
static void registerGridResources() {
    Q_INIT_RESOURCE(grid);
}

namespace tf {

QBitmap indicatorGlyph(TDataSetState state) {
    registerGridResources();
    const char* name = nullptr;
    switch (state) {
        case TDataSetState::dsBrowse:
            name = "DBGARROW";
            break;
        case TDataSetState::dsEdit:
            name = "DBEDIT";
            break;
        case TDataSetState::dsInsert:
            name = "DBINSERT";
            break;
        case TDataSetState::dsInactive:
            return {};
    }
    // Read once per state: they never change. Kept as images, which may outlive the
    // application object; a bitmap may not.
    static QImage glyphs[4];
    // The state's numeric value is the index, so a state that gets this far must be below 4.
    QImage& glyph = glyphs[static_cast<int>(state)];
    // A resource that is not found leaves the image null: the caller gets a null bitmap and the
    // next call looks again.
    if (glyph.isNull())
        if (auto path = findResource(QString::fromLatin1(name)))
            glyph = QImage(*path).convertToFormat(QImage::Format_Mono);
    return QBitmap::fromImage(glyph);
}

IndicatorHeader::IndicatorHeader() : QHeaderView(Qt::Vertical) {
    setSectionResizeMode(QHeaderView::Fixed);
    setSectionsClickable(false);
    setHighlightSections(false);
}

void IndicatorHeader::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const {
    painter->save();
    painter->fillRect(rect, palette().color(QPalette::Button));
    painter->setPen(palette().color(QPalette::Mid));
    painter->drawLine(rect.bottomLeft(), rect.bottomRight());
    painter->drawLine(rect.topRight(), rect.bottomRight());
    const auto* rows = dynamic_cast<const DataSetModel*>(model());
    if (rows && logicalIndex == rows->currentRow()) {
        const QBitmap glyph = indicatorGlyph(rows->state());
        if (!glyph.isNull()) {
            // A bitmap draws its set pixels in the pen's colour and leaves the others alone.
            painter->setPen(palette().color(QPalette::ButtonText));
            painter->setBackgroundMode(Qt::TransparentMode);
            // A cell 12 by 20 at (0, 0) has its centre at (5, 9); a glyph 6 by 10 would then start
            // at (2, 4).
            const QPoint at = rect.center() - QPoint(glyph.width() / 2, glyph.height() / 2);
            painter->drawPixmap(at, glyph);
        }
    }
    painter->restore();
}

}  // namespace tf
