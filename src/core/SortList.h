#pragma once
// A list kept in the order of its comparer (negative: before, 0: equal, positive: after). An item
// equal to one already held goes right after the equal item the binary search meets.
#include <cstddef>
#include <functional>
#include <utility>
#include <vector>

namespace Com::Vossa::Framework::Utils {

template <class T>
class SortList {
public:
    using Compare = std::function<int(const T&, const T&)>;

    explicit SortList(Compare comparer) : comparer_(std::move(comparer)) {}

    const Compare& Comparer() const { return comparer_; }

    void Add(T item) {
        std::size_t start = 0;
        std::size_t end = items_.size();
        while (start != end) {
            const std::size_t mid = (start + end) / 2;
            const int c = comparer_(item, items_[mid]);
            if (c > 0) {
                start = mid + 1;
            } else if (c == 0) {
                start = end = mid + 1;
            } else {
                end = mid;
            }
        }
        items_.insert(items_.begin() + static_cast<std::ptrdiff_t>(start), std::move(item));
    }

    std::size_t Count() const { return items_.size(); }
    const T& operator[](std::size_t i) const { return items_[i]; }
    const std::vector<T>& Items() const { return items_; }
    void RemoveAt(std::size_t i) { items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(i)); }
    void Clear() { items_.clear(); }

private:
    Compare comparer_;
    std::vector<T> items_;
};

}  // namespace Com::Vossa::Framework::Utils
