/*
 * Packs a result's cells, texts and blobs into a few mapped regions by bump allocation. A row that
 * starts a new block takes its cells from the newest region, and texts go there too, so both
 * advance `used_`. Blocks and text cells hold plain addresses, so a region's memory must stay
 * where it is even when another store takes it over. A removed row or an overwritten text leaves
 * its bytes behind in the region. Joining stores hands over blocks and regions, and trimming
 * touches the newest region only.
 */
#include "rowstore.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cassert>
#include <cstdint>
#include <cstring>
#include <new>

#include "platform/system/exception.h"
#include "spill_file.h"

namespace tf::ado {
namespace {
// Regions of this size and above ask for huge pages: a large table then costs a few hundred
// page faults instead of tens of thousands.
constexpr std::size_t kHugeRegion = 2 * 1024 * 1024;
}  // namespace

void RowStore::Unmap::operator()(char* p) const {
    ::munmap(p, size);
}

RowStore::RowStore(std::size_t columns, std::size_t firstRegion)
    : columns_(std::max<std::size_t>(columns, 1)), firstRegion_(firstRegion) {}

RowStore::Mapping RowStore::mapRegion(std::size_t size) {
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
        // A size of 4 MiB maps 6 MiB. If the base lies 0.5 MiB past a boundary, the head is 1.5
        // MiB and the tail 0.5 MiB. An aligned base has no head, and munmap refuses a length of 0,
        // hence the test; the tail is never empty, as the head stays below 2 MiB.
        std::size_t head = (kHugeRegion - address % kHugeRegion) % kHugeRegion;
        if (head)
            ::munmap(base, head);
        ::munmap(base + head + size, mapped - head - size);
        base += head;
        ::madvise(base, size, MADV_HUGEPAGE);
    }
    return {base, size, std::nullopt};
}

void RowStore::addRegion(std::size_t atLeast) {
    // By default regions grow from 64 KiB to 128 KiB and on up to 2 MiB. A larger request gets a
    // region of its own size, rounded up to 2 MiB units, and the one after it falls back to 2 MiB.
    std::size_t size =
        regions_.empty() ? firstRegion_ : std::min(regions_.back().size * 2, kHugeRegion);
    size = std::max(size, atLeast);
    const std::size_t unit = size >= kHugeRegion ? kHugeRegion : SpillFile::pageSize();
    size = (size + unit - 1) / unit * unit;
    // The supplier is asked first, then the spill file, then the system; an empty base passes the
    // request on.
    Mapping m = supplier_ ? supplier_(size) : Mapping{};
    if (!m.base && spill_) {
        const SpillFile::Extent e = spill_->map(size);
        m = {e.base, e.size, e.offset};
    }
    if (!m.base)
        m = mapRegion(size);
    assert(m.size == size);
    assert(!m.fileOffset || spill_);
    regions_.push_back({std::unique_ptr<char, Unmap>(m.base, Unmap{m.size}), m.size, m.fileOffset});
    held_ += m.size;
    used_ = 0;
}

std::pair<std::size_t, std::size_t> RowStore::allocate(std::size_t bytes, std::size_t align) {
    assert(std::has_single_bit(align));
    // With 13 bytes used and an alignment of 8, the next piece starts at 16. Aligning the offset
    // aligns the address too, because a mapping starts on a page boundary.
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
    // With 3 columns, slot 2050 is row 2 of block 2, so its cells start at index 6.
    Block& b = blocks_[slot / kRowsPerBlock];
    std::size_t first = (slot % kRowsPerBlock) * columns_;
    return {b.payload + first, b.kind + first};
}

std::size_t RowStore::appendRow() {
    std::size_t slot = appendRowForOverwrite();
    // A new row is all null until its cells are set.
    RowCells cells = cellsOf(slot);
    // The memory may not be fresh: a slot given back by removeLastRow still holds its old cells,
    // so both arrays are cleared.
    std::fill_n(cells.payload, columns_, 0);
    std::fill_n(cells.kind, columns_, StorageClass::Null);
    return slot;
}

std::size_t RowStore::appendRowForOverwrite() {
    if (rows_ % kRowsPerBlock == 0) {
        const std::size_t cells = kRowsPerBlock * columns_;
        // Payloads come first because they need the 8-byte alignment; the one-byte kinds follow.
        // With 3 columns a block takes 1024 * 3 * 9 = 27648 bytes, and its kinds start at 24576.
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
    // A block left empty goes too: the next row appended takes a block of its own, and the
    // blocks must stay one for every kRowsPerBlock rows (its memory stays in its region).
    if (rows_ % kRowsPerBlock == 0)
        blocks_.pop_back();
    assert(blocks_.size() == (rows_ + kRowsPerBlock - 1) / kRowsPerBlock);
}

void RowStore::reserveBytes(std::size_t bytes) {
    // The whole sum must fit in one region, as room left in an older one is not used again. Append
    // the row before reserving: a new block would take from the same room.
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

// A reference is the address of the bytes' length, which the bytes follow. Regions never move,
// so the address holds for the store's life, and for the life of a store that took them.
std::uint64_t RowStore::storeBytes(std::string_view bytes) {
    // The length is kept to four bytes' worth; a longer value is refused, never cut.
    if (bytes.size() > UINT32_MAX)
        throw EOleException("A value longer than 4 GiB cannot be held; nothing was read",
                            static_cast<std::int32_t>(0x8007000E));
    const std::size_t prefix = lengthBytes(bytes.size());
    auto [region, offset] = allocate(prefix + bytes.size(), 1);
    auto* at = reinterpret_cast<unsigned char*>(regions_[region].base.get() + offset);
    std::size_t len = bytes.size();
    // The low 7 bits go first, with the top bit set while more bytes follow: a length of 300 is
    // written as 0xAC, 0x02 and read back as 44 + (2 << 7).
    for (std::size_t i = 0; i + 1 < prefix; ++i, len >>= 7)
        at[i] = static_cast<unsigned char>(0x80 | (len & 0x7f));
    at[prefix - 1] = static_cast<unsigned char>(len);
    if (!bytes.empty())
        std::memcpy(at + prefix, bytes.data(), bytes.size());
    return reinterpret_cast<std::uintptr_t>(at);
}

std::string_view RowStore::loadBytes(std::uint64_t ref) {
    const auto* at = reinterpret_cast<const unsigned char*>(static_cast<std::uintptr_t>(ref));
    assert(at != nullptr);
    std::size_t len = 0;
    unsigned shift = 0;
    while (*at & 0x80) {
        len |= static_cast<std::size_t>(*at++ & 0x7f) << shift;
        shift += 7;
    }
    len |= static_cast<std::size_t>(*at++) << shift;
    return {reinterpret_cast<const char*>(at), len};
}

void RowStore::spillTo(std::shared_ptr<SpillFile> file) {
    // A store keeps to one file: its regions record only offsets, and trimUnused releases them
    // through `spill_`.
    assert(!spill_ || spill_ == file);
    spill_ = std::move(file);
}

void RowStore::append(RowStore&& more) {
    assert(more.columns_ == columns_);
    if (more.spill_)
        spillTo(more.spill_);
    // A slot finds its block by dividing by 1024. With 1000 rows held, slot 1000 would be looked
    // up in block 0, though the first joined row sits in block 1.
    assert(rows_ % kRowsPerBlock == 0);
    if (more.rows_ == 0)
        return;
    blocks_.insert(blocks_.end(), more.blocks_.begin(), more.blocks_.end());
    regions_.reserve(regions_.size() + more.regions_.size());
    for (Region& r : more.regions_)
        regions_.push_back(std::move(r));
    // Allocation goes on in the newest region, which is now the other store's.
    used_ = more.used_;
    rows_ += more.rows_;
    held_ += more.held_;
    more.blocks_.clear();
    more.regions_.clear();
    more.rows_ = 0;
    more.held_ = 0;
    more.used_ = 0;
}

void RowStore::padToWholeBlock() {
    while (rows_ % kRowsPerBlock != 0)
        appendRow();
}

void RowStore::trimUnused() {
    if (regions_.empty())
        return;
    Region& newest = regions_.back();
    if (used_ == 0) {
        held_ -= newest.size;
        // Copied out first, as pop_back ends both the region and its mapping; the piece of the
        // file is released only after that.
        const std::optional<std::size_t> offset = newest.fileOffset;
        const std::size_t size = newest.size;
        regions_.pop_back();
        if (offset)
            spill_->release(*offset, size);
        used_ = regions_.empty() ? 0 : regions_.back().size;  // no room left there
        return;
    }
    const std::size_t page = SpillFile::pageSize();
    // With 4 KiB pages, 70000 bytes used keep 18 pages, or 73728 bytes, so a 128 KiB region gives
    // back 57344. The rest of the last page stays usable.
    const std::size_t kept = (used_ + page - 1) / page * page;
    if (kept >= newest.size)
        return;
    ::munmap(newest.base.get() + kept, newest.size - kept);
    if (newest.fileOffset)
        spill_->release(*newest.fileOffset + kept, newest.size - kept);
    held_ -= newest.size - kept;
    newest.size = kept;
    // The deleter must shrink too, or it would later unmap addresses that another mapping may have
    // taken since.
    newest.base.get_deleter().size = kept;
}

}  // namespace tf::ado
