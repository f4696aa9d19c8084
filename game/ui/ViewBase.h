#pragma once
// Every screen-sized piece of UI is a view: the seven windows and the levels. Init once, then
// Open and Close any number of times; the hooks OnInit, OnOpen, OnClose are for derived views.
#include <string>
#include <vector>

#include "engine/scene/Component.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Text.h"

namespace engine { class Reflector; }

namespace quelt {

class ViewBase : public engine::Behaviour {
public:
    void Init();
    void Open();
    void Close();
    virtual void RefreshLanguage();
    virtual void OnInit() {}
    virtual void OnOpen() {}
    virtual void OnClose() {}

    engine::RectTransform* RootTrans() const { return m_RootTrans.Get(); }
    void OnDestroy() override;
    void Reflect(engine::Reflector& r);

    // Set by the template.
    std::vector<engine::Ref<engine::RectTransform>> m_FullScreenSizeTrans;
    std::vector<engine::Ref<engine::RectTransform>> m_FullScreenScaleTrans;
    std::vector<engine::Ref<engine::Text>> m_LnaguageTexts;
    std::vector<std::string> m_LanguageTextID;
    bool m_PopOpen = false;
    bool m_CloseDestroy = false;

    int m_LanguageNow = -1;

protected:
    engine::Ref<engine::RectTransform> m_RootTrans;
    engine::Tween m_PopTweener;
};

}  // namespace quelt
