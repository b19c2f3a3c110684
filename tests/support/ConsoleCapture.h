#pragma once
// Captures every console line (any thread) while alive.
#include <mutex>
#include <string>
#include <vector>

#include "platform/engine/Console.h"

namespace testsupport {

class ConsoleCapture {
public:
    struct Line {
        engine::LogType type;
        std::string text;
    };
    explicit ConsoleCapture(bool echo = false);
    ~ConsoleCapture();
    std::vector<Line> Lines() const;
    std::vector<std::string> Texts() const;
    // Whether any captured line contains the fragment.
    bool Contains(const std::string& fragment) const;
    void Clear();

private:
    mutable std::mutex mutex_;
    std::vector<Line> lines_;
    int id_;
};

}  // namespace testsupport
