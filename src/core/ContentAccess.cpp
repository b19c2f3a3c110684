/*
 * Supplies the content port's default: an object that logs each request it cannot serve and
 * answers with nothing or an empty string, so early callers get a defined result.
 */
#include "core/ContentAccess.h"

#include "core/Debugger.h"

namespace Com::Vossa::Framework {

namespace {

class NoContent final : public IContentAccess {
public:
    std::optional<std::vector<uint8_t>> LoadLuaBytes(const std::string& fileName) override {
        Debugger::Log("LoadLuaBytes({0}): no content loader", false, fileName);
        return std::nullopt;
    }
    std::string RealPath(const std::string& path) override {
        Debugger::Log("RealPath({0}): no content loader", false, path);
        return {};
    }
    std::string StreamingDataPath() override {
        Debugger::Log("StreamingDataPath: no content loader");
        return {};
    }
};

}  // namespace

template <>
IContentAccess& Port<IContentAccess>::Default() {
    // Built on first use, so initialization order between source files does not matter.
    static NoContent none;
    return none;
}

}  // namespace Com::Vossa::Framework
