#pragma once
// Frame times, as the frame loop sets them at the start of each frame. Main thread, except
// realtimeSinceStartup, which any thread may read.
namespace engine {

class Time {
public:
    // Scaled seconds since the previous frame (unscaled × timeScale).
    static float deltaTime();
    static float unscaledDeltaTime();
    // Scaled and unscaled seconds since start-up, at the start of this frame.
    static double time();
    static double unscaledTime();
    // Real seconds since start-up, read now. On the virtual clock it follows the clock.
    static double realtimeSinceStartup();
    static float timeScale();
    // Negative values are taken as 0.
    static void set_timeScale(float scale);
    // Frames begun since start-up; the first frame is 1.
    static int frameCount();
};

}  // namespace engine
