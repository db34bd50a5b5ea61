#pragma once
// What a dataset tells the controls that show it, through its data sources.

#include <cstddef>

namespace tf {

class TField;

enum class DataEvent {
    ActiveChanged,  // opened or closed; the fields and the records are new
    StateChanged,   // browse, edit, insert
    RecordChanged,  // a field of the current record got a new value
    Scrolled,       // another record is current
    UpdateRecord,   // controls write their pending input into the fields now
};

// Rows as shown (the pending new record counts) that changed by one operation. The dataset has
// already changed when it tells; the current record may have moved with them.
enum class RowsChange {
    Changed,   // [first, first + count) hold other values: stored, or their changes dropped
    Inserted,  // [first, first + count) are new; the rows from `first` on moved down by count
    Removed,   // the rows that stood at [first, first + count) are gone; the rest moved up
    Arrived,   // [first, first + count) are rows of the result read since, after the last
               // one; nothing else moved, the current record stays. Told also with no rows
               // when the read ended.
};

// A control's link to a data source.
class TDataLink {
public:
    virtual ~TDataLink() = default;
    virtual void dataEvent(DataEvent event, const TField* field) = 0;
    virtual void rowsChanged(RowsChange /*change*/, std::size_t /*first*/, std::size_t /*count*/) {}
};

}  // namespace tf
