#pragma once
// A request form: text keys to texts (or none), in insertion order, which is the order on the wire.
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Vossa::EngineSDK::Core {

class RequestForm {
public:
    using Value = std::optional<std::string>;
    using Entry = std::pair<std::string, Value>;

    RequestForm() = default;
    RequestForm(std::initializer_list<Entry> entries) {
        for (const Entry& e : entries) Set(e.first, e.second);
    }

    // Replaces the value in place when the key exists, else appends.
    void Set(std::string_view key, Value value) {
        for (Entry& e : entries_) {
            if (e.first == key) {
                e.second = std::move(value);
                return;
            }
        }
        entries_.emplace_back(std::string(key), std::move(value));
    }
    // Moves the key to the end (appends it when absent).
    void Append(std::string_view key, Value value) {
        Remove(key);
        entries_.emplace_back(std::string(key), std::move(value));
    }
    bool Has(std::string_view key) const { return Find(key) != nullptr; }
    const Value* Find(std::string_view key) const {
        for (const Entry& e : entries_)
            if (e.first == key) return &e.second;
        return nullptr;
    }
    bool Remove(std::string_view key) {
        for (auto it = entries_.begin(); it != entries_.end(); ++it) {
            if (it->first == key) {
                entries_.erase(it);
                return true;
            }
        }
        return false;
    }
    const std::vector<Entry>& entries() const { return entries_; }
    size_t size() const { return entries_.size(); }
    bool empty() const { return entries_.empty(); }

private:
    std::vector<Entry> entries_;
};

}  // namespace Vossa::EngineSDK::Core
