#pragma once
// TDataSource: links one dataset to the controls that show it, passing on its events and the
// controls' requests to edit.

#include <vector>

#include "datalink.h"
#include "platform/system/component.h"

namespace tf {

class TDataSet;

class TDataSource : public TComponent {
public:
    explicit TDataSource(TComponent* owner);
    ~TDataSource() override;

    TDataSet* dataSet() const { return dataSet_; }
    void setDataSet(TDataSet* dataSet);
    bool autoEdit() const { return autoEdit_; }
    bool enabled() const { return enabled_; }

    void addLink(TDataLink* link);
    void removeLink(TDataLink* link);

    // A control asks to change the current record: with AutoEdit, the dataset begins editing.
    void edit();

    // Called by the dataset.
    void notify(DataEvent event, const TField* field);
    void notifyRows(RowsChange change, std::size_t first, std::size_t count);

    bool setReference(std::string_view name, TComponent* target) override;

protected:
    const ComponentProperties& storedProperties() const override;

private:
    TDataSet* dataSet_ = nullptr;
    std::vector<TDataLink*> links_;
    bool autoEdit_ = true;
    bool enabled_ = true;
};

}  // namespace tf
