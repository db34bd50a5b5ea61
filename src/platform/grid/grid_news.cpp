// What the grid tells assistive technology of what just happened to the records (record_news.h
// decides what), and the words for a whole row.
#include <QStringList>

#include "dataset_model.h"
#include "dbgrid.h"
#include "grid_speech.h"
#include "grid_view.h"
#include "spoken_notice.h"

namespace tf {

void TDBGrid::rowsReported(RowsChange change, int first) {
    news_.rowsChanged(change, first);
}

void TDBGrid::tell(const QString& news) {
    if (news.isEmpty())
        return;
    // It lives in the window, among the controls a reader looks through, not in the table.
    if (!notice_)
        notice_ = new SpokenNotice(view_->window());
    notice_->say(news);
}

// Each value with its column's title, in the order the columns stand on screen.
QString TDBGrid::rowWords(int row) const {
    QStringList words;
    for (int position = 0; position < model_->columnCount(); ++position) {
        const int column = columnAt(position);
        words << titledValue(model_->headerData(column, Qt::Horizontal).toString(),
                             model_->data(model_->index(row, column)).toString());
    }
    return words.join(QStringLiteral(", "));
}

}  // namespace tf
