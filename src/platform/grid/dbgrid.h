#pragma once
// TDBGrid: shows the records of a data source's dataset, one column per field, and follows the
// dataset's current record. Its title font is the window's font.

#include "platform/forms/control.h"
#include "platform/forms/font.h"

namespace tf {

class TDataSource;
class DataSetModel;
class GridView;

class TDBGrid : public TControl {
public:
    static constexpr const char* kClassName = "TDBGrid";

    explicit TDBGrid(TComponent* owner);
    ~TDBGrid() override;

    TDataSource* dataSource() const;
    void setDataSource(TDataSource* source);
    const TFont& titleFont() const { return titleFont_; }
    void setTitleFont(TFont font);
    GridView* view() const { return view_; }

    bool isFocusable() const override { return true; }
    void parentFontChanged() override;
    bool setStoredProperty(std::string_view name, const StoredValue& value) override;
    bool setReference(std::string_view name, TComponent* target) override;
    void loaded() override;

protected:
    void notification(TComponent* removed) override;
    void nameChanged() override;

private:
    void showCurrentRecord();
    void cellChosen(const QModelIndex& index);

    GridView* view_;
    std::unique_ptr<DataSetModel> model_;
    TFont titleFont_;
    bool following_ = false;  // the view is being moved to the dataset's record
};

}  // namespace tf
