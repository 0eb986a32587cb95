#pragma once
// A table of host objects addressed by 32-bit handles. A handle holds the
// slot index in its low 20 bits and the slot's generation (1 to 4095) in the
// high 12, so a handle of a removed object never finds a later one; 0 is
// never a handle.
#include <memory>
#include <vector>

#include "HOST/HOST_Types.h"

template <class T>
class HOST_HandleTable {
public:
    static constexpr ASUns32 kIndexBits = 20;
    static constexpr ASUns32 kIndexMask = (1u << kIndexBits) - 1;

    // Returns 0 when the table is full.
    ASUns32 Add(std::unique_ptr<T> item) {
        ASUns32 index;
        if (!m_free.empty()) {
            index = m_free.back();
            m_free.pop_back();
        } else {
            if (m_slots.empty()) m_slots.emplace_back();  // index 0 is never used
            if (m_slots.size() > kIndexMask) return 0;
            index = static_cast<ASUns32>(m_slots.size());
            m_slots.emplace_back();
        }
        Slot& s = m_slots[index];
        s.generation = s.generation % 4095 + 1;
        s.item = std::move(item);
        ++m_live;
        return (s.generation << kIndexBits) | index;
    }

    T* Find(ASUns32 handle) const {
        ASUns32 index = handle & kIndexMask;
        if (index == 0 || index >= m_slots.size()) return nullptr;
        const Slot& s = m_slots[index];
        if (!s.item || s.generation != (handle >> kIndexBits)) return nullptr;
        return s.item.get();
    }

    std::unique_ptr<T> Remove(ASUns32 handle) {
        if (!Find(handle)) return nullptr;
        ASUns32 index = handle & kIndexMask;
        std::unique_ptr<T> item = std::move(m_slots[index].item);
        m_free.push_back(index);
        --m_live;
        return item;
    }

    size_t Count() const { return m_live; }

    template <class F>
    void ForEach(F f) const {
        for (ASUns32 i = 1; i < m_slots.size(); ++i)
            if (m_slots[i].item) f((m_slots[i].generation << kIndexBits) | i, *m_slots[i].item);
    }

private:
    struct Slot {
        std::unique_ptr<T> item;
        ASUns32 generation = 0;
    };
    std::vector<Slot> m_slots;
    std::vector<ASUns32> m_free;
    size_t m_live = 0;
};
