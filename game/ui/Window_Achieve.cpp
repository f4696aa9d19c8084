/*
 * Fills an already opened window with one achievement, using a single key for both the sprite
 * lookup and the language lookup. Either widget may be unset in the template and is then skipped.
 */
#include "game/ui/Window_Achieve.h"

#include "engine/assets/Sprite.h"
#include "engine/templates/Reflection.h"
#include "game/core/AssetBundleManager.h"
#include "game/data/LanguageManager.h"

namespace quelt {

void Window_Achieve::Reflect(engine::Reflector& r) {
    WindowBase::Reflect(r);
    r.Field("m_AchieveIcon", m_AchieveIcon);
    r.Field("m_AchieveText", m_AchieveText);
    r.Method("OpenAchieve", &Window_Achieve::OpenAchieve);
}

void Window_Achieve::OpenAchieve(const std::string& ahcieveName) {
    if (m_AchieveIcon) {
        AssetBundleManager* abm = AssetBundleManager::Instance();
        engine::Sprite* sprite = abm ? abm->LoadAsset<engine::Sprite>(AssetBundleNames::textures, ahcieveName) : nullptr;
        // A missing picture leaves the frame empty rather than showing another achievement's.
        if (sprite) m_AchieveIcon->SetSprite(sprite);
        else m_AchieveIcon->ClearSprite();
        // Set on both paths, because the window is reused: a picture found now must switch the
        // image back on after an earlier miss.
        m_AchieveIcon->SetEnabled(sprite != nullptr);
    }
    if (m_AchieveText) m_AchieveText->SetText(LanguageManager::Instance().GetLanguage(ahcieveName));
}

}  // namespace quelt
