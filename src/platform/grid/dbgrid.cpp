#include "dbgrid.h"

#include <QFontMetrics>
#include <QHeaderView>

#include "dataset_model.h"
#include "grid_view.h"
#include "platform/db/dataset.h"
#include "platform/db/datasource.h"
#include "platform/forms/form.h"

namespace tf {

TDBGrid::TDBGrid(TComponent* owner)
    : TControl(owner, new GridView),
      view_(static_cast<GridView*>(widget())),
      model_(std::make_unique<DataSetModel>()) {
    setTabStop(true);
    setBounds(0, 0, 320, 120);
    model_->setCurrentRecordListener([this] { showCurrentRecord(); });
    view_->setCurrentCellListener([this](const QModelIndex& index) { cellChosen(index); });
}

TDBGrid::~TDBGrid() {
    // The view lets go of the model before the model goes.
    view_->setModel(nullptr);
}

TDataSource* TDBGrid::dataSource() const {
    return model_->dataSource();
}

void TDBGrid::setDataSource(TDataSource* source) {
    model_->setDataSource(source);
}

void TDBGrid::setTitleFont(TFont font) {
    titleFont_ = std::move(font);
    view_->horizontalHeader()->setFont(titleFont_.toQFont());
    QPalette palette = view_->horizontalHeader()->palette();
    palette.setColor(QPalette::ButtonText, titleFont_.color.resolve(palette));
    view_->horizontalHeader()->setPalette(palette);
}

void TDBGrid::parentFontChanged() {
    if (TForm* form = parentForm())
        setTitleFont(form->font());
    view_->verticalHeader()->setDefaultSectionSize(QFontMetrics(view_->font()).height() + 4);
}

bool TDBGrid::setStoredProperty(std::string_view name, const StoredValue& value) {
    if (name.starts_with("TitleFont.")) {
        TFont changed = titleFont_;
        if (!changed.setStored(name.substr(10), value))
            return false;
        setTitleFont(changed);
        return true;
    }
    return TControl::setStoredProperty(name, value);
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
    showCurrentRecord();
}

void TDBGrid::notification(TComponent* removed) {
    if (removed && removed == dataSource())
        setDataSource(nullptr);
}

void TDBGrid::nameChanged() {
    view_->setAccessibleName(QString::fromStdString(name()));
}

void TDBGrid::showCurrentRecord() {
    if (view_->model() != model_.get())
        return;
    TDataSet* ds = model_->activeDataSet();
    if (!ds || ds->recordCount() == 0)
        return;
    int column = std::max(0, view_->currentIndex().column());
    following_ = true;
    view_->setCurrentIndex(model_->index(static_cast<int>(ds->recNo()), column));
    following_ = false;
}

void TDBGrid::cellChosen(const QModelIndex& index) {
    TDataSet* ds = model_->activeDataSet();
    if (following_ || !ds || !index.isValid())
        return;
    auto row = static_cast<std::ptrdiff_t>(index.row());
    auto current = static_cast<std::ptrdiff_t>(ds->recNo());
    if (row == current)
        return;
    try {
        ds->moveBy(row - current);
    } catch (...) {
        // The view shows where the dataset really is before the failure is reported.
        showCurrentRecord();
        throw;
    }
}

}  // namespace tf
