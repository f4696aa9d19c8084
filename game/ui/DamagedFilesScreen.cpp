#include "game/ui/DamagedFilesScreen.h"

#include "engine/scene/GameObject.h"
#include "engine/ui/Canvas.h"

namespace quelt {

namespace {
// Language numbers as the localisation counts them; index 0 stands for any other number.
const char* const kMessages[] = {
    "The game's files are damaged.\nPlease reinstall the game.",
    "游戏文件已损坏。\n请重新安装游戏。",
    "The game's files are damaged.\nPlease reinstall the game.",
    "ゲームのファイルが破損しています。\n再インストールしてください。",
    "게임 파일이 손상되었습니다.\n게임을 다시 설치해 주세요.",
    "Los archivos del juego están dañados.\nVuelve a instalar el juego.",
    "Les fichiers du jeu sont endommagés.\nVeuillez réinstaller le jeu.",
    "Файлы игры повреждены.\nПереустановите игру.",
};
const char* const kTraditionalChinese = "遊戲檔案已損壞。\n請重新安裝遊戲。";

// The regional glyph forms; Latin and Cyrillic come from the same font in every face.
engine::FontFace FaceFor(int language, bool traditional) {
    switch (language) {
        case 1: return traditional ? engine::FontFace::TraditionalChinese : engine::FontFace::SimplifiedChinese;
        case 3: return engine::FontFace::Japanese;
        case 4: return engine::FontFace::Korean;
        default: return engine::FontFace::SimplifiedChinese;
    }
}

void Stretch(engine::RectTransform* rt, float inset) {
    rt->SetAnchorMin({0, 0});
    rt->SetAnchorMax({1, 1});
    rt->SetOffsetMin({inset, inset});
    rt->SetOffsetMax({-inset, -inset});
}
}  // namespace

const char* DamagedFilesScreen::Message(int language, bool traditional) {
    if (language == 1 && traditional) return kTraditionalChinese;
    if (language < 1 || language >= int(std::size(kMessages))) language = 0;
    return kMessages[language];
}

DamagedFilesScreen* DamagedFilesScreen::Show(int language, bool traditional) {
    engine::GameObject* root = engine::GameObject::Create(kObjectName);
    auto* canvas = root->AddComponent<engine::Canvas>();
    canvas->SetSortingOrder(kSortingOrder);
    // The game's own reference layout, fitted to the width as the screen root does.
    auto* scaler = root->AddComponent<engine::CanvasScaler>();
    scaler->SetScaleMode(engine::CanvasScaler::ScaleMode::ScaleWithScreenSize);
    scaler->SetReferenceResolution({1080, 1920});
    auto* screen = root->AddComponent<DamagedFilesScreen>();

    // The panel covers the whole screen and takes every touch: there is nothing to reach below.
    engine::GameObject* panel = engine::GameObject::Create("Panel", root->GetTransform());
    Stretch(panel->GetRectTransform(), 0);
    screen->m_Panel = panel->AddComponent<engine::Image>();
    screen->m_Panel->SetColor({0.102f, 0.098f, 0.129f, 1});

    engine::GameObject* label = engine::GameObject::Create("Message", panel->GetTransform());
    Stretch(label->GetRectTransform(), 70);
    screen->m_Text = label->AddComponent<engine::Text>();
    screen->m_Text->SetText(Message(language, traditional));
    screen->m_Text->SetFace(FaceFor(language, traditional));
    screen->m_Text->SetFontSize(50);
    screen->m_Text->SetLineSpacing(1.3f);
    screen->m_Text->SetAlignment(engine::TextAnchor::MiddleCenter);
    screen->m_Text->SetColor({0.941f, 0.918f, 0.867f, 1});
    screen->m_Text->SetRaycastTarget(false);
    return screen;
}

}  // namespace quelt
