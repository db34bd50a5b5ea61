#include "rowstore.h"

#include <sys/mman.h>

#include <algorithm>
#include <bit>
#include <cassert>
#include <cstdint>
#include <cstring>
#include <new>

#include "platform/system/exception.h"

namespace tf::ado {
namespace {
constexpr std::size_t kFirstRegion = 64 * 1024;
// Regions of this size and above ask for huge pages: a large table then costs a few hundred
// page faults instead of tens of thousands.
constexpr std::size_t kHugeRegion = 2 * 1024 * 1024;
}  // namespace

void RowStore::Unmap::operator()(char* p) const {
    ::munmap(p, size);
}

RowStore::RowStore(std::size_t columns) : columns_(std::max<std::size_t>(columns, 1)) {}

void RowStore::addRegion(std::size_t atLeast) {
    std::size_t size =
        regions_.empty() ? kFirstRegion : std::min(regions_.back().size * 2, kHugeRegion);
    size = std::max(size, atLeast);
    const bool huge = size >= kHugeRegion;
    if (huge)
        size = (size + kHugeRegion - 1) / kHugeRegion * kHugeRegion;
    // Huge pages need 2 MiB alignment: map more, then give back the unaligned ends.
    const std::size_t mapped = huge ? size + kHugeRegion : size;
    void* raw = ::mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED)
        throw std::bad_alloc();
    auto* base = static_cast<char*>(raw);
    if (huge) {
        auto address = reinterpret_cast<std::uintptr_t>(base);
        std::size_t head = (kHugeRegion - address % kHugeRegion) % kHugeRegion;
        if (head)
            ::munmap(base, head);
        ::munmap(base + head + size, mapped - head - size);
        base += head;
        ::madvise(base, size, MADV_HUGEPAGE);
    }
    regions_.push_back({std::unique_ptr<char, Unmap>(base, Unmap{size}), size});
    held_ += size;
    used_ = 0;
}

std::pair<std::size_t, std::size_t> RowStore::allocate(std::size_t bytes, std::size_t align) {
    assert(std::has_single_bit(align));
    std::size_t at = (used_ + align - 1) / align * align;
    if (regions_.empty() || at + bytes > regions_.back().size) {
        addRegion(bytes);
        at = 0;
    }
    used_ = at + bytes;
    assert(used_ <= regions_.back().size);
    return {regions_.size() - 1, at};
}

RowStore::RowCells RowStore::cellsOf(std::size_t slot) {
    assert(slot < rows_);
    Block& b = blocks_[slot / kRowsPerBlock];
    std::size_t first = (slot % kRowsPerBlock) * columns_;
    return {b.payload + first, b.kind + first};
}

std::size_t RowStore::appendRow() {
    std::size_t slot = appendRowForOverwrite();
    // A new row is all null until its cells are set.
    RowCells cells = cellsOf(slot);
    std::fill_n(cells.payload, columns_, 0);
    std::fill_n(cells.kind, columns_, StorageClass::Null);
    return slot;
}

std::size_t RowStore::appendRowForOverwrite() {
    if (rows_ % kRowsPerBlock == 0) {
        const std::size_t cells = kRowsPerBlock * columns_;
        auto [region, offset] = allocate(cells * (sizeof(std::uint64_t) + sizeof(StorageClass)),
                                         alignof(std::uint64_t));
        char* at = regions_[region].base.get() + offset;
        blocks_.push_back({reinterpret_cast<std::uint64_t*>(at),
                           reinterpret_cast<StorageClass*>(at + cells * sizeof(std::uint64_t))});
    }
    return rows_++;
}

void RowStore::removeLastRow() {
    assert(rows_ > 0);
    --rows_;
}

void RowStore::reserveBytes(std::size_t bytes) {
    if (regions_.empty() || used_ + bytes > regions_.back().size)
        addRegion(bytes);
}

void RowStore::set(std::size_t slot, std::size_t column, const DbValueView& value) {
    assert(column < columns_);
    RowCells cells = cellsOf(slot);
    cells.kind[column] = value.kind;
    switch (value.kind) {
        case StorageClass::Null:
            cells.payload[column] = 0;
            break;
        case StorageClass::Integer:
            cells.payload[column] = static_cast<std::uint64_t>(value.integer);
            break;
        case StorageClass::Real:
            cells.payload[column] = std::bit_cast<std::uint64_t>(value.real);
            break;
        case StorageClass::Text:
        case StorageClass::Blob:
            cells.payload[column] = storeBytes(value.bytes);
            break;
    }
}

DbValueView RowStore::get(std::size_t slot, std::size_t column) const {
    assert(slot < rows_ && column < columns_);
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

// A reference is the region number in the high 24 bits and the offset in the low 40; the
// bytes are preceded by their length.
std::uint64_t RowStore::storeBytes(std::string_view bytes) {
    // The length is kept in four bytes; a longer value is refused, never cut.
    if (bytes.size() > UINT32_MAX)
        throw EOleException("A value longer than 4 GiB cannot be held; nothing was read",
                            static_cast<std::int32_t>(0x8007000E));
    auto len = static_cast<std::uint32_t>(bytes.size());
    auto [region, offset] = allocate(sizeof len + bytes.size(), 1);
    // A reference keeps the region in 24 bits and the offset in 40.
    assert(region < (std::size_t{1} << 24) && offset < (std::uint64_t{1} << 40));
    char* at = regions_[region].base.get() + offset;
    std::memcpy(at, &len, sizeof len);
    if (!bytes.empty())
        std::memcpy(at + sizeof len, bytes.data(), bytes.size());
    return (static_cast<std::uint64_t>(region) << 40) | offset;
}

std::string_view RowStore::loadBytes(std::uint64_t ref) const {
    const std::size_t region = ref >> 40;
    const std::size_t offset = ref & ((std::uint64_t{1} << 40) - 1);
    assert(region < regions_.size() && offset + sizeof(std::uint32_t) <= regions_[region].size);
    const char* at = regions_[region].base.get() + offset;
    std::uint32_t len = 0;
    std::memcpy(&len, at, sizeof len);
    assert(offset + sizeof len + len <= regions_[region].size);
    return {at + sizeof len, len};
}

}  // namespace tf::ado
