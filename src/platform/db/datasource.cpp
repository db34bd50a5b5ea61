/*
 * Passes a dataset's events on to the links registered here, and a link's request to edit back to
 * the dataset. Attaching stores the dataset pointer and registers with that dataset, which then
 * calls the notify methods; these hand each event to the links unless the source is disabled.
 * Links and dataset are held as plain pointers and are not owned, so each side has to unregister
 * before it goes away.
 */
#include "datasource.h"

#include <algorithm>

#include "dataset.h"
#include "platform/system/stored_properties.h"

namespace tf {

TDataSource::TDataSource(TComponent* owner) : TComponent(owner) {}

TDataSource::~TDataSource() {
    // Takes this source off the dataset's list, so that no event reaches a destroyed object; links
    // still registered hear ActiveChanged.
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
    // A link added twice is held once, so it hears each event once.
    if (std::find(links_.begin(), links_.end(), link) == links_.end())
        links_.push_back(link);
}

void TDataSource::removeLink(TDataLink* link) {
    std::erase(links_, link);
}

void TDataSource::edit() {
    // In edit or insert a record is already pending, and a closed dataset has none to change, so
    // only browse passes the request on.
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

void TDataSource::notifyRows(RowsChange change, std::size_t first, std::size_t count) {
    if (!enabled_)
        return;
    auto links = links_;
    for (TDataLink* link : links)
        link->rowsChanged(change, first, count);
}

const ComponentProperties& TDataSource::storedProperties() const {
    static constexpr ComponentProperty kOwn[] = {
        stored("AutoEdit", [](TDataSource& s, bool on) { s.autoEdit_ = on; }),
        stored("Enabled", [](TDataSource& s, bool on) { s.enabled_ = on; }),
    };
    static const ComponentProperties kTable{kOwn, &TComponent::storedProperties()};
    return kTable;
}

bool TDataSource::setReference(std::string_view name, TComponent* target) {
    if (name != "DataSet")
        return TComponent::setReference(name, target);
    auto* ds = dynamic_cast<TDataSet*>(target);
    // A null target passes and detaches the dataset; a component of another kind is refused and
    // the present dataset stays.
    if (target && !ds)
        return false;
    setDataSet(ds);
    return true;
}

}  // namespace tf
