#pragma once
// The snapshot's memory: every cell packed into 8 bytes plus a 1-byte storage class, texts and
// blobs beside them after their length (7 bits a byte, so a short text's length takes one).
// Everything lives in a few large regions, so that growing never copies what is held and a million
// rows cost a handful of allocations. Regions are the process's own memory, or pieces of a
// spill file (spill_file.h) once the store has one.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/system/dbvalue.h"

namespace tf::ado {

class SpillFile;

class RowStore {
public:
    // `firstRegion` is the size of the first region taken; later ones double up to 2 MiB.
    explicit RowStore(std::size_t columns, std::size_t firstRegion = 64 * 1024);
    RowStore(RowStore&&) noexcept = default;
    RowStore& operator=(RowStore&&) noexcept = default;

    std::size_t columnCount() const { return columns_; }
    std::size_t rowCount() const { return rows_; }
    // The memory the store has taken, all of it: cells, texts and room not used yet.
    std::size_t bytesHeld() const { return held_; }
    // False when the rows held are only the first ones of their result: reading stopped at the
    // memory budget (snapshot_budget.h).
    bool complete() const { return complete_; }
    void setIncomplete() { complete_ = false; }

    // Adds an empty row (every cell null) and returns its slot.
    std::size_t appendRow();
    // Gives back the newest row's slot; only for a row nothing refers to yet.
    void removeLastRow();
    void set(std::size_t slot, std::size_t column, const DbValueView& value);
    DbValueView get(std::size_t slot, std::size_t column) const;

    // Makes room so that setting texts and blobs of `bytes` in all allocates nothing more: after
    // this, set() cannot fail for them.
    void reserveBytes(std::size_t bytes);
    // What a text or blob of `size` bytes takes in the store.
    static std::size_t bytesFor(std::size_t size) { return lengthBytes(size) + size; }

    // Bulk loading: a row whose every cell the caller writes in place, without a per-cell
    // dispatch and without clearing it first.
    std::size_t appendRowForOverwrite();
    struct RowCells {
        std::uint64_t* payload;
        StorageClass* kind;
    };
    RowCells cellsOf(std::size_t slot);
    // Copies bytes into the store; the result is what a Text or Blob cell's payload holds.
    std::uint64_t storeBytes(std::string_view bytes);

    // Takes every row of `more` after the rows held, without copying a cell: its regions become
    // this store's. The rows held must fill whole blocks (a multiple of rowsPerBlock()), which
    // holds for every batch a reader hands over but its last.
    void append(RowStore&& more);
    // Adds null rows up to the next whole block, so that append may follow rows added one by
    // one; the rows added are never shown.
    void padToWholeBlock();
    static constexpr std::size_t rowsPerBlock() { return kRowsPerBlock; }
    // Gives the pages of the newest region that nothing uses back to the system: a batch that
    // is complete keeps only what it holds.
    void trimUnused();

    // Memory mapped for a store, given back with munmap(base, size); a piece of the store's
    // spill file where `fileOffset` says where in it.
    struct Mapping {
        char* base = nullptr;
        std::size_t size = 0;
        std::optional<std::size_t> fileOffset;
    };
    // Maps `size` bytes the way a store's regions are mapped (huge pages from 2 MiB on).
    static Mapping mapRegion(std::size_t size);
    // Where the store takes its regions from: mapped on the spot unless a supplier, asked for
    // `size` bytes, hands over a mapping of that size (one another thread has already faulted
    // in, say). It hands back an empty one when it has none.
    using RegionSupplier = std::function<Mapping(std::size_t size)>;
    void setRegionSupplier(RegionSupplier supplier) { supplier_ = std::move(supplier); }
    // New regions come from `file` from now on. Stores whose rows are joined share one file.
    void spillTo(std::shared_ptr<SpillFile> file);
    const SpillFile* spill() const { return spill_.get(); }

private:
    static constexpr std::size_t kRowsPerBlock = 1024;

    struct Unmap {
        std::size_t size = 0;
        void operator()(char* p) const;
    };
    struct Region {
        std::unique_ptr<char, Unmap> base;
        std::size_t size = 0;
        std::optional<std::size_t> fileOffset;
    };
    struct Block {
        std::uint64_t* payload;
        StorageClass* kind;
    };

    // Bump allocation from the newest region; returns the region number and the offset.
    std::pair<std::size_t, std::size_t> allocate(std::size_t bytes, std::size_t align);
    void addRegion(std::size_t atLeast);
    static std::string_view loadBytes(std::uint64_t ref);
    // The bytes a length takes before its text: 7 bits of it in each.
    static constexpr std::size_t lengthBytes(std::size_t size) {
        std::size_t n = 1;
        for (; size >= 0x80; size >>= 7)
            ++n;
        return n;
    }

    std::size_t columns_;
    std::size_t firstRegion_;
    std::size_t rows_ = 0;
    // Before the regions, so that it outlives every mapping of it.
    std::shared_ptr<SpillFile> spill_;
    std::vector<Block> blocks_;
    std::vector<Region> regions_;
    std::size_t used_ = 0;  // bytes used in the newest region
    std::size_t held_ = 0;  // bytes of every region
    bool complete_ = true;
    RegionSupplier supplier_;
};

}  // namespace tf::ado
