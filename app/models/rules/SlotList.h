/*
 * Holds slots in a vector whose own size serves as the capacity while m_size counts the slots in
 * use, so emptying and refilling the list allocates nothing until it outgrows the buffer.
 */
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <type_traits>
#include <vector>

#include "Node.h"

namespace rules::detail {

// Slots in a buffer that only grows, kept from row to row: a slot is added by a store.
class SlotList {
public:
    static_assert(std::is_trivially_copyable_v<NodeSlot>);
    std::size_t size() const { return m_size; }
    const NodeSlot *data() const { return m_items.data(); }
    NodeSlot &operator[](std::size_t at) { return m_items[at]; }
    NodeSlot &push() {
        if (m_size == m_items.size()) [[unlikely]] {
            grow(m_size + 1);
        }
        NodeSlot &slot = m_items[m_size++];
        // The buffer may still hold a slot from before a clear() or shrink(), so the reused one is
        // reset.
        slot = NodeSlot();
        return slot;
    }
    // `from` must not point into this list: growing may move the buffer before the copy.
    void append(const NodeSlot *from, std::size_t count) {
        if (m_size + count > m_items.size()) {
            grow(m_size + count);
        }
        std::memcpy(static_cast<void *>(m_items.data() + m_size), from, count * sizeof(NodeSlot));
        m_size += count;
    }
    void reserve(std::size_t size) {
        if (m_items.size() < size) {
            m_items.resize(size);
        }
    }
    void clear() { m_size = 0; }
    void shrink(std::size_t size) { m_size = size; }

private:
    // From empty the buffer grows to 64, 192, then 448 slots; references from push() do not
    // outlive a growth.
    void grow(std::size_t least) { m_items.resize(std::max(least, 2 * m_items.size() + 64)); }
    std::vector<NodeSlot> m_items;
    std::size_t m_size = 0;
};

}  // namespace rules::detail
