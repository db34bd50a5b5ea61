#pragma once
// What a dataset tells the controls that show it, through its data sources.

namespace tf {

class TField;

enum class DataEvent {
    ActiveChanged,   // opened or closed; the fields are new
    StateChanged,    // browse, edit, insert
    DataSetChanged,  // records added, removed or read again
    RecordChanged,   // a field of the current record got a new value
    Scrolled,        // another record is current
    UpdateRecord,    // controls write their pending input into the fields now
};

// A control's link to a data source.
class TDataLink {
public:
    virtual ~TDataLink() = default;
    virtual void dataEvent(DataEvent event, const TField* field) = 0;
};

}  // namespace tf
