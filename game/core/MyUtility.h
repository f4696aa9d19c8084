#pragma once
// The device: vibration and sharing through the host's helper class.
namespace quelt {

class MyUtility {
public:
    static float ScreenScale() { return 1; }
    // One short vibration when the player has vibration on ("Shake" absent counts as on).
    static void Shake(int type = 0);
    // Hands the screen root's saved screenshot to the host's share function.
    static void Share();
};

}  // namespace quelt
