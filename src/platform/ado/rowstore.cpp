#include "rowstore.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace tf::ado {

RowStore::RowStore(std::size_t columns) : columns_(columns) {}

std::size_t RowStore::appendRow()
{
    if (rows_ % kRowsPerBlock == 0) {
        std::size_t cells = kRowsPerBlock * std::max<std::size_t>(columns_, 1);
        Block b{std::make_unique<std::uint64_t[]>(cells), std::make_unique<StorageClass[]>(cells)};
        blocks_.push_back(std::move(b));
    }
    return rows_++;
}

void RowStore::set(std::size_t slot, std::size_t column, const DbValueView& value)
{
    Block& b = blocks_[slot / kRowsPerBlock];
    std::size_t cell = (slot % kRowsPerBlock) * columns_ + column;
    b.kind[cell] = value.kind;
    switch (value.kind) {
        case StorageClass::Null:
            b.payload[cell] = 0;
            break;
        case StorageClass::Integer:
            b.payload[cell] = static_cast<std::uint64_t>(value.integer);
            break;
        case StorageClass::Real:
            b.payload[cell] = std::bit_cast<std::uint64_t>(value.real);
            break;
        case StorageClass::Text:
        case StorageClass::Blob:
            b.payload[cell] = storeBytes(value.bytes);
            break;
    }
}

DbValueView RowStore::get(std::size_t slot, std::size_t column) const
{
    const Block& b = blocks_[slot / kRowsPerBlock];
    std::size_t cell = (slot % kRowsPerBlock) * columns_ + column;
    DbValueView v;
    v.kind = b.kind[cell];
    switch (v.kind) {
        case StorageClass::Null:
            break;
        case StorageClass::Integer:
            v.integer = static_cast<std::int64_t>(b.payload[cell]);
            break;
        case StorageClass::Real:
            v.real = std::bit_cast<double>(b.payload[cell]);
            break;
        case StorageClass::Text:
        case StorageClass::Blob:
            v.bytes = loadBytes(b.payload[cell]);
            break;
    }
    return v;
}

// A reference is the chunk number in the high 24 bits and the offset in the low 40; the bytes
// are preceded by their length. A value larger than a chunk gets a chunk of its own.
std::uint64_t RowStore::storeBytes(std::string_view bytes)
{
    const std::size_t need = sizeof(std::uint32_t) + bytes.size();
    if (chunks_.empty() || chunkUsed_ + need > chunkSizes_.back()) {
        std::size_t size = std::max(kArenaChunk, need);
        chunks_.push_back(std::make_unique_for_overwrite<char[]>(size));
        chunkSizes_.push_back(size);
        chunkUsed_ = 0;
    }
    char* at = chunks_.back().get() + chunkUsed_;
    auto len = static_cast<std::uint32_t>(bytes.size());
    std::memcpy(at, &len, sizeof len);
    if (!bytes.empty())
        std::memcpy(at + sizeof len, bytes.data(), bytes.size());
    std::uint64_t ref = (static_cast<std::uint64_t>(chunks_.size() - 1) << 40) | chunkUsed_;
    chunkUsed_ += need;
    return ref;
}

std::string_view RowStore::loadBytes(std::uint64_t ref) const
{
    const char* at = chunks_[ref >> 40].get() + (ref & ((std::uint64_t{1} << 40) - 1));
    std::uint32_t len = 0;
    std::memcpy(&len, at, sizeof len);
    return {at + sizeof len, len};
}

std::size_t RowStore::bytesHeld() const
{
    std::size_t total = blocks_.size() * kRowsPerBlock * std::max<std::size_t>(columns_, 1) *
                        (sizeof(std::uint64_t) + sizeof(StorageClass));
    for (std::size_t s : chunkSizes_)
        total += s;
    return total;
}

}  // namespace tf::ado
