/*
 * Registers a console sink that copies each line into a list, and lets tests read or search that
 * list. One mutex guards the list, since lines may arrive from other threads while a test reads,
 * so readers get copies.
 */
#include "ConsoleCapture.h"

namespace testsupport {

ConsoleCapture::ConsoleCapture(bool echo) {
    engine::Console::SetEcho(echo);
    id_ = engine::Console::AddSink([this](engine::LogType type, std::string_view text) {
        std::lock_guard lock(mutex_);
        lines_.push_back({type, std::string(text)});
    });
}

ConsoleCapture::~ConsoleCapture() {
    // The sink holds this object's address, so it's removed before the list and mutex are
    // destroyed.
    engine::Console::RemoveSink(id_);
    engine::Console::SetEcho(true);
}

std::vector<ConsoleCapture::Line> ConsoleCapture::Lines() const {
    std::lock_guard lock(mutex_);
    return lines_;
}

std::vector<std::string> ConsoleCapture::Texts() const {
    std::lock_guard lock(mutex_);
    std::vector<std::string> out;
    for (const auto& l : lines_) out.push_back(l.text);
    return out;
}

bool ConsoleCapture::Contains(const std::string& fragment) const {
    std::lock_guard lock(mutex_);
    for (const auto& l : lines_)
        if (l.text.find(fragment) != std::string::npos) return true;
    return false;
}

void ConsoleCapture::Clear() {
    std::lock_guard lock(mutex_);
    lines_.clear();
}

}  // namespace testsupport
