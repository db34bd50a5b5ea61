#pragma once
// The snapshot's memory: every cell packed into 8 bytes plus a 1-byte storage class, texts and
// blobs in a chunked arena. Rows live in blocks so that growing never copies what is held.

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/system/dbvalue.h"

namespace tf::ado {

class RowStore {
public:
    explicit RowStore(std::size_t columns);
    RowStore(RowStore&&) noexcept = default;
    RowStore& operator=(RowStore&&) noexcept = default;

    std::size_t columnCount() const { return columns_; }
    std::size_t rowCount() const { return rows_; }

    // Adds an empty row (every cell null) and returns its slot.
    std::size_t appendRow();
    void set(std::size_t slot, std::size_t column, const DbValueView& value);
    DbValueView get(std::size_t slot, std::size_t column) const;

    // Bytes allocated for cells and text, for the benchmark's accounting.
    std::size_t bytesHeld() const;

private:
    static constexpr std::size_t kRowsPerBlock = 1024;
    static constexpr std::size_t kArenaChunk = 1 << 20;

    struct Block {
        std::unique_ptr<std::uint64_t[]> payload;
        std::unique_ptr<StorageClass[]> kind;
    };

    std::uint64_t storeBytes(std::string_view bytes);
    std::string_view loadBytes(std::uint64_t ref) const;

    std::size_t columns_;
    std::size_t rows_ = 0;
    std::vector<Block> blocks_;
    std::vector<std::unique_ptr<char[]>> chunks_;
    std::vector<std::size_t> chunkSizes_;
    std::size_t chunkUsed_ = 0;
};

}  // namespace tf::ado
