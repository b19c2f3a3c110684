#pragma once
// A call that must go up from a lower room: the lower room declares the interface I and its
// default (what answers while nothing is installed, usually a log line and a neutral answer);
// a room above installs its side at start-up. Main thread.
namespace Com::Vossa::Framework {

template <class I>
class Port {
public:
    // Null restores the default.
    static void Install(I* side) { installed_ = side; }
    static I& Get() { return installed_ ? *installed_ : Default(); }
    // Defined beside each port's interface.
    static I& Default();

private:
    static inline I* installed_ = nullptr;
};

}  // namespace Com::Vossa::Framework
