#pragma once
// The maker's helper class on the host side (on a phone: a Java class the game calls by name).
// The desktop host: "Shake" rumbles a haptic device when SDL has one and otherwise reports a
// "vibrate" event; "Share" puts the file's path on the clipboard and logs it.
#include <functional>
#include <string>

namespace host {

class QueltTool {
public:
    static constexpr const char* kClassName = "com.tervolin.quelttool.QueltTool";
    static void Shake();
    static void Share(const std::string& title, const std::string& text, const std::string& filePath);
    // Tests and scenarios watch calls here instead of the device.
    static void SetObserver(std::function<void(const std::string& method, const std::string& arg)> observer);
};

}  // namespace host
