#pragma once
// What the player sees when the game's own files are unusable: a short notice, in the language the
// game would pick, that the files are damaged and the game must be reinstalled. Built in code from
// engine widgets (a canvas, a dark panel, a text) with texts held in code and the system font, so
// it needs nothing from any bundle. It stays until the app ends.
#include <string>

#include "engine/scene/Component.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Text.h"

namespace engine { class Reflector; }

namespace quelt {

class DamagedFilesScreen : public engine::Behaviour {
public:
    static constexpr const char* kObjectName = "DamagedFilesScreen";
    static constexpr int kSortingOrder = 30000;  // above any canvas the game may have left behind

    // The notice in language number `language` (the localisation's numbering, 1 to 7; any other
    // number gets English); `traditional` writes Chinese in traditional characters.
    static const char* Message(int language, bool traditional);
    // Builds the screen on a new root object.
    static DamagedFilesScreen* Show(int language, bool traditional);

    engine::Image* Panel() const { return m_Panel.Get(); }
    engine::Text* MessageText() const { return m_Text.Get(); }
    void Reflect(engine::Reflector&) {}

private:
    engine::Ref<engine::Image> m_Panel;
    engine::Ref<engine::Text> m_Text;
};

}  // namespace quelt
