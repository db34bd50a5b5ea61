#pragma once
// TCustomADODataSet: a dataset whose records are an ADO-style recordset. It owns its command
// for its whole life and its recordset while open, and runs the steps that reach the database
// inside the dataset operations.
//
// A large result opens with its first rows; the rest is read in the background and joins the
// records on the user interface's thread as it arrives. A read that ended early (the memory
// budget, a failure of the engine) is reported once, as an escaped failure, and the records
// read stay.

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "platform/ado/command.h"
#include "platform/ado/recordset.h"
#include "platform/db/dataset.h"

namespace tf {

class TCustomADODataSet : public TDataSet {
public:
    explicit TCustomADODataSet(TComponent* owner);
    ~TCustomADODataSet() override;

    const std::string& connectionString() const { return connectionString_; }
    void setConnectionString(std::string value) { connectionString_ = std::move(value); }
    ado::CursorType cursorType() const { return cursorType_; }
    void setCursorType(ado::CursorType type) { cursorType_ = type; }

    const ado::Command& command() const { return *command_; }
    // The open recordset; null while closed.
    const ado::Recordset* recordset() const { return recordset_.get(); }

protected:
    ado::Command& mutableCommand() { return *command_; }

    void internalOpen() override;
    void internalClose() override;
    std::size_t internalRecordCount() const override;
    DbValueView internalValue(std::size_t record, std::size_t fieldNo) const override;
    bool internalCanModify() const override;
    std::string internalReadOnlyReason() const override;
    std::optional<std::size_t> internalPost(const PendingRecord& record) override;
    StoredMany internalPostMany(std::size_t at, std::size_t edited, std::size_t count,
                                const NextRecord& record) override;
    void internalDelete(std::size_t record) override;
    CatchUp internalCatchUp(std::size_t record) override;
    bool internalReading() const override;
    void internalReadToEnd() override;
    bool internalStoresWaitForRead() const override;

private:
    // Takes what the read brought, at most every kTakeEvery: each take tells the controls, and
    // a grid tells a screen reader, which more news a second would flood while a large table
    // loads. Sooner news waits on a timer of the user interface's for its turn.
    void takeArrivedRows();
    static constexpr std::chrono::milliseconds kTakeEvery{250};
    void joined(const ado::Recordset::Arrival& arrival);

    template <typename Step>
    static auto recordsetStep(Step step) -> decltype(step());

    std::unique_ptr<ado::Command> command_;
    std::unique_ptr<ado::Recordset> recordset_;
    // Lives while the recordset does: rows that arrive for a recordset since closed are not
    // taken.
    std::shared_ptr<const bool> open_;
    std::chrono::steady_clock::time_point lastTake_{};
    std::vector<std::size_t> fieldColumn_;  // field number -> recordset column
    std::string connectionString_;
    ado::CursorType cursorType_ = ado::CursorType::Keyset;
};

}  // namespace tf
