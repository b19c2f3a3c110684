#include "core/PlatformPlugin.h"

#include <dlfcn.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <mutex>
#include <stdexcept>

#include "mylib/mylib.h"

#ifndef VOSSA_REQ_ALERT_ERROR
#error "VOSSA_REQ_ALERT_ERROR comes from the build settings (mylib/CMakeLists.txt)"
#endif

const std::string PlatformPlugin::reqAlertError = VOSSA_REQ_ALERT_ERROR;

namespace {

// Opens the library on first use and hands out its entry points.
class MylibLoader {
public:
    static MylibLoader& Instance() {
        static MylibLoader loader;
        return loader;
    }

    void SetPath(std::string path) {
        std::lock_guard lock(mutex_);
        Close();
        path_ = std::move(path);
    }

    template <class Fn>
    Fn* Entry(const char* name) {
        std::lock_guard lock(mutex_);
        if (!handle_) Open();
        dlerror();
        void* symbol = dlsym(handle_, name);
        if (!symbol) {
            const char* why = dlerror();
            throw std::runtime_error(std::string(PlatformPlugin::MYDLL) + " has no entry point " + name + ": " +
                                     (why ? why : "null symbol"));
        }
        return reinterpret_cast<Fn*>(symbol);
    }

private:
    ~MylibLoader() { Close(); }

    static std::string DefaultPath() {
        std::error_code ec;
        std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
        std::string file = "lib" + std::string(PlatformPlugin::MYDLL) + ".so";
        if (!ec) {
            auto beside = exe.parent_path().parent_path() / "lib" / file;
            if (std::filesystem::exists(beside, ec)) return beside.string();
        }
        return file;  // the dynamic loader's own search
    }

    void Open() {
        std::string path = path_.empty() ? DefaultPath() : path_;
        handle_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!handle_) {
            const char* why = dlerror();
            throw std::runtime_error("cannot load " + std::string(PlatformPlugin::MYDLL) + " (" + path + "): " +
                                     (why ? why : "unknown error"));
        }
    }

    void Close() {
        if (handle_) dlclose(handle_);
        handle_ = nullptr;
    }

    std::mutex mutex_;
    std::string path_;
    void* handle_ = nullptr;
};

std::vector<std::uint8_t> RunBlowfish(decltype(_BlowfishEncrypt)* fn, std::span<const std::uint8_t> key, int keyLen,
                                      std::span<const std::uint8_t> data, int len, PlatformPlugin::BlowfishMode mode) {
    if (keyLen < 0 || static_cast<size_t>(keyLen) > key.size()) throw std::invalid_argument("Blowfish key length beyond the key");
    if (len < 0 || static_cast<size_t>(len) > data.size()) throw std::invalid_argument("Blowfish data length beyond the data");
    const size_t n = static_cast<size_t>(len);
    const size_t padded = (n + 7) / 8 * 8;
    std::vector<std::uint8_t> out(padded, 0);
    const std::uint8_t* in = data.data();
    if (padded != n) {
        // The tail stays zero: the library gets the padded block in one buffer, as input and output.
        std::copy_n(data.data(), n, out.data());
        in = out.data();
    }
    fn(key.data(), static_cast<std::uint32_t>(keyLen), in, out.data(), static_cast<std::uint32_t>(padded),
       static_cast<std::int32_t>(mode));
    return out;
}

}  // namespace

void PlatformPlugin::Init() {
    reqAlertBytes.assign(reqAlertError.begin(), reqAlertError.end());
    reqAlertLen = static_cast<int>(reqAlertBytes.size());
}

std::vector<std::uint8_t> PlatformPlugin::GetDllVersion(std::span<const std::uint8_t> p, int len) {
    if (len < 0 || static_cast<size_t>(len) > p.size()) throw std::invalid_argument("seed length beyond the seed");
    auto* fn = MylibLoader::Instance().Entry<decltype(_GetDllVersion)>("_GetDllVersion");
    if (reqAlertLen == 0) Init();
    std::vector<std::uint8_t> out(static_cast<size_t>(len) + 2 * static_cast<size_t>(reqAlertLen), 0);
    fn(reqAlertBytes.data(), static_cast<std::uint32_t>(reqAlertLen), p.data(), static_cast<std::uint32_t>(len), out.data());
    return out;
}

std::vector<std::uint8_t> PlatformPlugin::BlowfishEncrypt(std::span<const std::uint8_t> key, int keyLen,
                                                          std::span<const std::uint8_t> data, int len, BlowfishMode mode) {
    return RunBlowfish(MylibLoader::Instance().Entry<decltype(_BlowfishEncrypt)>("_BlowfishEncrypt"), key, keyLen, data, len,
                       mode);
}

std::vector<std::uint8_t> PlatformPlugin::BlowfishDecrypt(std::span<const std::uint8_t> key, int keyLen,
                                                          std::span<const std::uint8_t> data, int len, BlowfishMode mode) {
    return RunBlowfish(MylibLoader::Instance().Entry<decltype(_BlowfishDecrypt)>("_BlowfishDecrypt"), key, keyLen, data, len,
                       mode);
}

std::int32_t PlatformPlugin::MyTest(std::int32_t i) { return MylibLoader::Instance().Entry<decltype(_MyTest)>("_MyTest")(i); }

void PlatformPlugin::SetLibraryPath(std::string path) { MylibLoader::Instance().SetPath(std::move(path)); }
