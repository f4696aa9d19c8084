/*
 * Gives a view its life cycle: Init fits it and prepares the opening animation, Open and Close
 * show and hide it, and the OnInit, OnOpen and OnClose hooks run last in each. Init needs a live
 * UIRoot, or the fitting is skipped, and must come before the first Open. Texts are refreshed on
 * opening, only when the language differs from the one last applied.
 */
#include "game/ui/ViewBase.h"

#include "engine/core/EventLog.h"
#include "engine/scene/GameObject.h"
#include "engine/templates/Reflection.h"
#include "engine/tween/Tweens.h"
#include "game/data/LanguageManager.h"
#include "game/ui/UIRoot.h"
#include "game/ui/WindowBase.h"

namespace quelt {

void ViewBase::Reflect(engine::Reflector& r) {
    r.Field("m_FullScreenSizeTrans", m_FullScreenSizeTrans);
    r.Field("m_FullScreenScaleTrans", m_FullScreenScaleTrans);
    r.Field("m_LnaguageTexts", m_LnaguageTexts);
    r.Field("m_LanguageTextID", m_LanguageTextID);
    r.Field("m_PopOpen", m_PopOpen);
    r.Field("m_CloseDestroy", m_CloseDestroy);
}

void ViewBase::Init() {
    UIRoot* root = UIRoot::Instance();
    for (auto& t : m_FullScreenSizeTrans)
        if (t && root) t->SetSizeDelta({root->m_FullScreenSize.x, root->m_FullScreenSize.y});
    for (auto& t : m_FullScreenScaleTrans)
        if (t && root) t->SetLocalScale({root->m_FullScreenScale.x, root->m_FullScreenScale.y, 0});
    // Only the child named Root pops when there is one, so siblings beside it keep their size;
    // that child must have a RectTransform, as the cast is unchecked.
    engine::Transform* child = GetTransform()->Find("Root");
    m_RootTrans = child ? static_cast<engine::RectTransform*>(child) : GetRectTransform();
    if (m_PopOpen) {
        m_RootTrans->SetLocalScale({0, 0, 0});
        m_PopTweener = engine::Tweens::Scale(m_RootTrans.Get(), engine::Vector3{1, 1, 1}, 0.15f)
                           .SetEase(engine::Ease::OutBack)
                           .SetUpdate(true)
                           .SetAutoKill(false);
        m_PopTweener.Pause();
    }
    OnInit();
}

void ViewBase::Open() {
    if (!GetGameObject()->ActiveInHierarchy()) GetGameObject()->SetActive(true);
    GetTransform()->SetAsLastSibling();
    if (m_LanguageNow != LanguageManager::Instance().m_LanguageNow) RefreshLanguage();
    if (m_PopOpen) m_PopTweener.Restart();
    OnOpen();
}

void ViewBase::Close() {
    // Read before hiding, because afterwards it would be false. A view already hidden emits no
    // event but still gets OnClose.
    bool wasShown = GetGameObject()->ActiveInHierarchy();
    if (wasShown) GetGameObject()->SetActive(false);
    if (auto* w = dynamic_cast<WindowBase*>(this); w && wasShown)
        engine::EventLog::Emit("window_closed", {{"name", WindowNameText(w->GetWindowName())}});
    OnClose();
}

void ViewBase::RefreshLanguage() {
    for (size_t i = 0; i < m_LnaguageTexts.size(); ++i) {
        // Texts beyond the last ID keep what they have.
        if (i >= m_LanguageTextID.size()) break;
        std::string raw = LanguageManager::Instance().GetLanguage(m_LanguageTextID[i]);
        // The table writes line breaks as the two characters backslash and n.
        std::string text;
        text.reserve(raw.size());
        for (size_t k = 0; k < raw.size(); ++k) {
            // The pair becomes one line break and both characters are consumed; a backslash before
            // anything else, or at the end, is kept.
            if (raw[k] == '\\' && k + 1 < raw.size() && raw[k + 1] == 'n') {
                text.push_back('\n');
                ++k;
            } else {
                text.push_back(raw[k]);
            }
        }
        if (m_LnaguageTexts[i]) m_LnaguageTexts[i]->SetText(text);
    }
    m_LanguageNow = LanguageManager::Instance().m_LanguageNow;
}

void ViewBase::OnDestroy() { m_PopTweener.Kill(); }

}  // namespace quelt
