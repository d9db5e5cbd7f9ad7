#pragma once
// The lines of one bill in grid order: grid row r (counted from 1 below the
// title row) is line r - 1. Lines live on the heap so that a line handed out by
// Add or Insert stays valid while the window fills further lines.
#include <memory>
#include <vector>

template <class TRecord> class TBillRecords
{
public:
    TBillRecords() = default;
    TBillRecords(const TBillRecords &other) { *this = other; }
    TBillRecords &operator=(const TBillRecords &other)
    {
        if (this == &other)
            return *this;
        m_items.clear();
        m_items.reserve(other.m_items.size());
        for (const auto &r : other.m_items)
            m_items.push_back(std::make_unique<TRecord>(*r));
        return *this;
    }
    TBillRecords(TBillRecords &&) noexcept = default;
    TBillRecords &operator=(TBillRecords &&) noexcept = default;

    // A new empty line at the end.
    TRecord &Add()
    {
        m_items.push_back(std::make_unique<TRecord>());
        return *m_items.back();
    }
    // A new empty line before the line at index (index == Count() appends).
    TRecord &Insert(int index)
    {
        auto it = m_items.insert(m_items.begin() + index, std::make_unique<TRecord>());
        return **it;
    }
    int Count() const { return static_cast<int>(m_items.size()); }
    TRecord &Items(int index) { return *m_items.at(static_cast<size_t>(index)); }
    const TRecord &Items(int index) const { return *m_items.at(static_cast<size_t>(index)); }
    void Delete(int index) { m_items.erase(m_items.begin() + index); }
    void Clear() { m_items.clear(); }

private:
    std::vector<std::unique_ptr<TRecord>> m_items;
};
