#include "dbgrid.h"

#include <algorithm>
#include <utility>

#include <QApplication>
#include <QFontMetrics>
#include <QHeaderView>
#include <QItemSelectionModel>

#include "cell_delegate.h"
#include "cell_editor.h"
#include "dataset_model.h"
#include "grid_view.h"
#include "indicator_header.h"
#include "platform/db/base_table.h"
#include "platform/db/dataset.h"
#include "platform/db/datasource.h"
#include "platform/db/field_display.h"
#include "platform/forms/form.h"
#include "platform/forms/guard.h"
#include "platform/forms/qt_text.h"
#include "spoken_notice.h"

namespace tf {

TDBGrid::TDBGrid(TComponent* owner)
    : TControl(owner, new GridView(*this)),
      view_(static_cast<GridView*>(widget())),
      model_(std::make_unique<DataSetModel>(static_cast<GridControl&>(*this))),
      delegate_(std::make_unique<CellDelegate>(static_cast<GridControl&>(*this))),
      indicator_(new IndicatorHeader),
      editing_(*view_, static_cast<CellEditing::Host&>(*this)),
      options_(defaultGridOptions(startedInKorean())),
      news_([this](int row) { return rowWords(row); }) {
    setTabStop(true);
    setBounds(0, 0, 320, 120);
    view_->setVerticalHeader(indicator_);
    indicator_->setFixedWidth(12);
    view_->setItemDelegate(delegate_.get());
    applyOptions();
    focusWatch_ = QObject::connect(
        qApp, &QApplication::focusChanged, view_,
        [this](QWidget* old, QWidget* now) { guarded([&] { focusChanged(old, now); }); });
}

TDBGrid::~TDBGrid() {
    // The widget outlives this part of the grid; focus changes then are no longer ours.
    QObject::disconnect(focusWatch_);
    // The view lets go of the model and the delegate before they go.
    view_->setModel(nullptr);
    view_->setItemDelegate(nullptr);
    delete notice_.data();
}

void TDBGrid::setOptions(TDBGridOptions options) {
    options_ = options;
    applyOptions();
}

// The options the view carries itself; the rest are read where they act (grid_options.h).
void TDBGrid::applyOptions() {
    view_->horizontalHeader()->setVisible(options_ & dgTitles);
    indicator_->setVisible(options_ & dgIndicator);
    const bool resize = options_ & dgColumnResize;
    view_->horizontalHeader()->setSectionsMovable(resize);
    view_->horizontalHeader()->setSectionResizeMode(resize ? QHeaderView::Interactive
                                                           : QHeaderView::Fixed);
    view_->setShowGrid(options_ & (dgColLines | dgRowLines));
    view_->viewport()->update();
}

TDataSource* TDBGrid::dataSource() const {
    return model_->dataSource();
}

void TDBGrid::setDataSource(TDataSource* source) {
    model_->setDataSource(source);
    layOutColumns();
}

TDataSet* TDBGrid::dataSet() const {
    return model_->activeDataSet();
}

int TDBGrid::currentColumn() const {
    return std::clamp(column_, 0, std::max(0, model_->columnCount() - 1));
}

int TDBGrid::currentPosition() const {
    return view_->horizontalHeader()->visualIndex(currentColumn());
}

int TDBGrid::columnAt(int position) const {
    return view_->horizontalHeader()->logicalIndex(position);
}

TField* TDBGrid::currentField() const {
    TDataSet* ds = dataSet();
    const auto column = static_cast<std::size_t>(currentColumn());
    return ds && column < ds->fieldCount() ? &ds->field(column) : nullptr;
}

void TDBGrid::setTitleFont(TFont font) {
    titleFont_ = std::move(font);
    view_->horizontalHeader()->setFont(titleFont_.toQFont());
    QPalette palette = view_->horizontalHeader()->palette();
    palette.setColor(QPalette::ButtonText, titleFont_.color.resolve(palette));
    view_->horizontalHeader()->setPalette(palette);
    layOutColumns();
}

void TDBGrid::parentFontChanged() {
    if (TForm* form = parentForm())
        setTitleFont(form->font());
    view_->verticalHeader()->setDefaultSectionSize(QFontMetrics(view_->font()).height() + 4);
    layOutColumns();
}

// One column per field: as wide as the field's display width in the grid's font, and at least
// as wide as its title.
void TDBGrid::layOutColumns() {
    if (view_->model() != model_.get())
        return;
    QHeaderView* titles = view_->horizontalHeader();
    TDataSet* ds = dataSet();
    column_ = 0;
    if (!ds || ds->fieldCount() == 0) {
        titles->resizeSection(0, titles->defaultSectionSize());
        return;
    }
    const QFontMetrics cells(view_->font());
    const QFontMetrics titleText(titles->font());
    const int padding = 2 * view_->style()->pixelMetric(QStyle::PM_FocusFrameHMargin) + 8;
    for (std::size_t i = 0; i < ds->fieldCount(); ++i) {
        const TField& field = ds->field(i);
        const int data = displayWidth(field) * cells.horizontalAdvance(QLatin1Char('0'));
        const int title = titleText.horizontalAdvance(qtText(field.displayName()));
        titles->resizeSection(static_cast<int>(i), std::max(data, title) + padding);
    }
}

const ComponentProperties& TDBGrid::storedProperties() const {
    static constexpr ComponentProperty kOwn[] = {
        storedFont<TDBGrid, &TDBGrid::titleFont, &TDBGrid::setTitleFont>("TitleFont"),
    };
    static const ComponentProperties kTable{kOwn, &TControl::storedProperties()};
    return kTable;
}

bool TDBGrid::setReference(std::string_view name, TComponent* target) {
    if (name != "DataSource")
        return TControl::setReference(name, target);
    auto* source = dynamic_cast<TDataSource*>(target);
    if (target && !source)
        return false;
    setDataSource(source);
    return true;
}

void TDBGrid::loaded() {
    TControl::loaded();
    // Laid out now: one empty column until the dataset opens.
    view_->setModel(model_.get());
    layOutColumns();
    currentRecordChanged();
}

void TDBGrid::notification(TComponent* removed) {
    if (removed && removed == dataSource())
        setDataSource(nullptr);
}

void TDBGrid::nameChanged() {
    nameView();
}

// A person knows the grid by the table it shows; by the component's name only while it shows
// none, or rows of several tables.
void TDBGrid::nameView() {
    const TDataSet* ds = dataSet();
    const std::string table = ds ? baseTableName(*ds) : std::string();
    const QString name = table.empty() ? QString::fromStdString(this->name()) : qtText(table);
    if (view_->accessibleName() != name)
        view_->setAccessibleName(name);
}

void TDBGrid::columnsChanged() {
    TDataSet* ds = dataSet();
    news_.reset(ds ? ds->state() : TDataSetState::dsInactive, ds && ds->reading(),
                ds ? ds->recordCount() : 0);
    selection_.reset();
    dragFrom_.reset();
    layOutColumns();
    nameView();
}

void TDBGrid::currentRecordChanged() {
    moveTo(static_cast<int>(currentRecord()), currentColumn(), MoveReason::Dataset);
}

void TDBGrid::currentValuesChanged() {
    if (editing_.open()) {
        editing_.handle(CellEditing::Event::ValuesChanged);
        return;
    }
    // The value the cell holds now is heard, such as the one Esc brought back.
    view_->reportCurrentCell(QAccessible::NameChanged);
}

// Rows about to go: an editor on one of them is closed the proper way (keeping the focus in the
// grid) before the view would drop it, and opens again on the record that is current after.
void TDBGrid::rowsLeaving(int first, int last) {
    // A selection would stand over other rows once these are gone.
    selection_.reset();
    dragFrom_.reset();
    if (QItemSelectionModel* selected = view_->selectionModel())
        selected->clearSelection();
    const int row = editing_.cell().row();
    if (editing_.open() && row >= first && row <= last)
        editing_.handle(CellEditing::Event::RowsLeaving);
}

// While rows are still being read, the pointer over the rows says so: work goes on, and more
// is coming.
//
// A reader hears it in the current cell's description and the table's, and the end of the read
// as news.
void TDBGrid::readingChanged() {
    TDataSet* ds = dataSet();
    const bool reading = ds && ds->reading();
    if (reading)
        view_->viewport()->setCursor(Qt::BusyCursor);
    else
        view_->viewport()->unsetCursor();
    tell(news_.readingChanged(reading, ds ? ds->recordCount() : 0));
    if (news_.loadingDue(reading))
        describeCurrentCell();
}

void TDBGrid::writePendingInput() {
    editing_.handle(CellEditing::Event::Write);
    if (TDataSet* ds = dataSet())
        news_.inputWritten(ds->state(), ds->modified());
}

std::size_t TDBGrid::currentRecord() const {
    TDataSet* ds = dataSet();
    return ds ? ds->recNo() : 0;
}

void TDBGrid::moveTo(int row, int column, MoveReason why) {
    TDataSet* ds = dataSet();
    if (!ds || view_->model() != model_.get())
        return;
    if (why == MoveReason::Dataset) {
        showCurrentCell();
        return;
    }
    if (column < 0 || column >= model_->columnCount())
        return;
    const auto current = static_cast<std::ptrdiff_t>(ds->recNo());
    const bool otherRecord = !ds->isEmpty() && row != current;
    if (!otherRecord && column == currentColumn()) {
        // A click on the current cell opens its editor; choosing the cell one is on does nothing.
        if (why == MoveReason::Click && !ds->isEmpty())
            openEditor();
        return;
    }
    const int before = column_;
    try {
        // The editor's text goes to the field of the cell it was on; a click closes it too.
        editing_.handle(why == MoveReason::Click ? CellEditing::Event::Close
                                                 : CellEditing::Event::Write);
        column_ = column;
        if (otherRecord)
            ds->moveBy(row - current);  // settling; the dataset's news moves the view
    } catch (...) {
        column_ = before;
        // The view shows where the dataset really is before the failure is reported.
        showCurrentCell();
        throw;
    }
    showCurrentCell();
}

void TDBGrid::showCurrentCell() {
    TDataSet* ds = dataSet();
    const bool shown = ds && ds->recordCount() > 0;
    const QModelIndex cell =
        shown ? model_->index(static_cast<int>(ds->recNo()), currentColumn()) : QModelIndex();
    if (cell != view_->currentIndex())
        note_.clear();  // a refusal is news of the cell it happened in
    editing_.handle(CellEditing::Event::Follow, cell);
    indicator_->viewport()->update();
}

// Someone other than the grid chose a cell: the same road as any other move.
void TDBGrid::cellChosen(const QModelIndex& index) {
    if (index.isValid())
        moveTo(index.row(), index.column(), MoveReason::AssistiveTechnology);
}

}  // namespace tf
