#include "datasource.h"

#include <algorithm>

#include "dataset.h"

namespace tf {

TDataSource::TDataSource(TComponent* owner) : TComponent(owner) {}

TDataSource::~TDataSource() {
    setDataSet(nullptr);
}

void TDataSource::setDataSet(TDataSet* dataSet) {
    if (dataSet_ == dataSet)
        return;
    if (dataSet_)
        dataSet_->removeDataSource(this);
    dataSet_ = dataSet;
    if (dataSet_)
        dataSet_->addDataSource(this);
    notify(DataEvent::ActiveChanged, nullptr);
}

void TDataSource::addLink(TDataLink* link) {
    if (std::find(links_.begin(), links_.end(), link) == links_.end())
        links_.push_back(link);
}

void TDataSource::removeLink(TDataLink* link) {
    std::erase(links_, link);
}

void TDataSource::edit() {
    if (autoEdit_ && dataSet_ && dataSet_->state() == TDataSetState::dsBrowse)
        dataSet_->edit();
}

void TDataSource::notify(DataEvent event, const TField* field) {
    if (!enabled_)
        return;
    // A link may remove itself while it is told; work on a copy.
    auto links = links_;
    for (TDataLink* link : links)
        link->dataEvent(event, field);
}

bool TDataSource::setStoredProperty(std::string_view name, const StoredValue& value) {
    if (name == "AutoEdit" && std::holds_alternative<bool>(value)) {
        autoEdit_ = std::get<bool>(value);
        return true;
    }
    if (name == "Enabled" && std::holds_alternative<bool>(value)) {
        enabled_ = std::get<bool>(value);
        return true;
    }
    return TComponent::setStoredProperty(name, value);
}

bool TDataSource::setReference(std::string_view name, TComponent* target) {
    if (name != "DataSet")
        return TComponent::setReference(name, target);
    auto* ds = dynamic_cast<TDataSet*>(target);
    if (target && !ds)
        return false;
    setDataSet(ds);
    return true;
}

}  // namespace tf
