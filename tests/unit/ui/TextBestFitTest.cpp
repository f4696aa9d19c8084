// Best fit of Text: the size a text is laid out at in its rect, when that size is worked out again,
// and the same on the real font with CJK wrapping.
#include <filesystem>
#include <functional>
#include <string>

#include "UiTestSupport.h"
#include "engine/render/TtfTextRenderer.h"

namespace {
using namespace uitest;

// The fixed-width fake, counting measurements (fitting measures; drawing renders).
class CountingRenderer : public FakeTextRenderer {
public:
    Vector2 Measure(const TextRequest& r) override {
        ++measured;
        return FakeTextRenderer::Measure(r);
    }
    int measured = 0;
};

class TextBestFit : public UiFixture {
protected:
    CountingRenderer fake;
    void SetUp() override {
        UiFixture::SetUp();
        Text::SetRenderer(&fake);
    }
    void TearDown() override {
        Text::SetRenderer(nullptr);
        Text::SetDefaultFace(FontFace::SimplifiedChinese);
    }

    // 40 px down to 20 px in 200 x 100. The fake's glyphs are size/2 wide, its lines size tall.
    Text* FittedText(const std::string& s, Vector2 size = {200, 100}) {
        auto* text = Box("Label", {0, 0}, size)->AddComponent<Text>();
        text->SetFontSize(40);
        text->SetMinFontSize(20);
        text->SetBestFit(true);
        text->SetText(s);
        return text;
    }
    // Height of the drawn block in screen pixels, and the size it was rendered at.
    float Draw(Vector2 screen = {1080, 1920}) {
        DrawList dl;
        canvas->BuildDrawList(dl, screen);
        if (dl.Vertices().size() != 4) return -1;
        return dl.Vertices()[0].y - dl.Vertices()[1].y;
    }
};

struct FitCase {
    const char* name;
    std::string text;
    bool wrap;
    int size;       // laid out at
    float drawnH;   // drawn block height at scale 1
};

void PrintTo(const FitCase& c, std::ostream* os) { *os << c.name; }

class TextBestFitCases : public TextBestFit, public ::testing::WithParamInterface<FitCase> {};

TEST_P(TextBestFitCases, LaysOutAtTheLargestSizeThatFits) {
    const FitCase& c = GetParam();
    Text* text = FittedText(c.text);
    if (!c.wrap) text->SetHorizontalOverflow(Text::HorizontalOverflow::Overflow);
    EXPECT_EQ(text->GetLaidOutFontSize(), c.size);
    EXPECT_FLOAT_EQ(Draw(), c.drawnH);
    ASSERT_FALSE(fake.requests.empty());
    EXPECT_FLOAT_EQ(fake.requests.back().pixelSize, float(c.size));
}

// 30 glyphs: at 40 px 10 a line, 3 lines of 40 (120 > 100); at 34 px 11 a line, 3 of 34 (102);
// at 33 px 12 a line, 3 of 33 (99). 200 glyphs need 10 lines even at 20 px: the minimum, and
// the five lines that fit. Unwrapped, 16 glyphs are 8 px a point wide: 25 px fills 200.
INSTANTIATE_TEST_SUITE_P(
    Sizes, TextBestFitCases,
    ::testing::Values(FitCase{"short text keeps its size", "abc", true, 40, 40},
                      FitCase{"long text shrinks", std::string(30, 'a'), true, 33, 99},
                      FitCase{"too long stops at the minimum and truncates", std::string(200, 'a'), true, 20, 100},
                      FitCase{"unwrapped text shrinks to the width", std::string(16, 'a'), false, 25, 25},
                      FitCase{"explicit lines count", "a\nb\nc", true, 33, 99}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

TEST_F(TextBestFit, OffKeepsTheFontSizeAndPreferredSizeIgnoresTheFit) {
    Text* text = FittedText(std::string(30, 'a'));
    Vector2 preferred = text->GetPreferredSize();
    EXPECT_FLOAT_EQ(preferred.y, 120);  // at 40 px, wrapped to the rect
    text->SetBestFit(false);
    EXPECT_EQ(text->GetLaidOutFontSize(), 40);
    EXPECT_FLOAT_EQ(Draw(), 80);  // truncated to the two whole lines that fit
    // A minimum at or above the font size leaves nothing to fit.
    text->SetBestFit(true);
    text->SetMinFontSize(40);
    EXPECT_EQ(text->GetLaidOutFontSize(), 40);
}

TEST_F(TextBestFit, FitIsWorkedOutOnlyWhenSomethingItDependsOnChanges) {
    Text* text = FittedText(std::string(30, 'a'));
    Draw();
    int afterFirst = fake.measured;
    EXPECT_GT(afterFirst, 0);
    for (int frame = 0; frame < 5; ++frame) Draw();
    EXPECT_EQ(fake.measured, afterFirst) << "drawing again measured again";

    struct Change {
        const char* what;
        std::function<void()> apply;
        int size;  // laid out at afterwards
    };
    RectTransform* rect = text->GetRectTransform();
    const Change changes[] = {
        {"wider rect", [&] { rect->SetSizeDelta({400, 100}); }, 40},  // 20 a line: 2 lines of 40
        {"back to the first rect", [&] { rect->SetSizeDelta({200, 100}); }, 33},
        {"shorter rect", [&] { rect->SetSizeDelta({200, 60}); }, 26},  // 15 a line: 2 lines of 26
        {"shorter text", [&] { text->SetText(std::string(10, 'a')); }, 40},
        {"line spacing", [&] { text->SetLineSpacing(2); }, 30},  // one line of 30 * 2
        {"font size", [&] { text->SetFontSize(28); }, 28},
        {"minimum", [&] { text->SetLineSpacing(4); text->SetMinFontSize(10); }, 15},
        {"default face", [&] { Text::SetDefaultFace(FontFace::Japanese); }, 15},
        {"own face", [&] { text->SetFace(FontFace::Korean); }, 15},
    };
    for (const Change& c : changes) {
        int before = fake.measured;
        c.apply();
        Draw();
        EXPECT_GT(fake.measured, before) << c.what << ": not fitted again";
        EXPECT_EQ(text->GetLaidOutFontSize(), c.size) << c.what;
        before = fake.measured;
        Draw();
        EXPECT_EQ(fake.measured, before) << c.what << ": fitted again without a change";
    }
}

TEST_F(TextBestFit, FitsAtTheCanvasPixelScale) {
    auto* scaler = canvasGo->AddComponent<CanvasScaler>();
    scaler->SetMatchWidthOrHeight(0);
    FittedText(std::string(30, 'a'));
    EXPECT_FLOAT_EQ(Draw({2160, 3840}), 198);  // 33 px at scale 2: three lines of 66 target pixels
    EXPECT_FLOAT_EQ(fake.requests.back().pixelSize, 66);
    EXPECT_EQ(fake.requests.back().wrapWidth, 400);
}

// On the real font, where CJK runs break between characters: a long text shrinks to a size at
// which its block fits and one pixel more does not.
TEST_F(UiFixture, TextBestFitOnTheRealFontWrapsCjk) {
    if (!std::filesystem::exists(TtfTextRenderer::kDefaultFontPath)) GTEST_SKIP() << "no CJK font";
    TtfTextRenderer ttf;
    Text::SetRenderer(&ttf);
    struct Case {
        const char* name;
        const char* text;
        FontFace face;
        bool shrinks;
    };
    const Case cases[] = {
        {"short Chinese", "拉绳子。", FontFace::SimplifiedChinese, false},
        {"long Chinese", "墙上的牌子写着拉绳的顺序：从上往下，每行亮着的圆点就是要拉的绳子。用两根手指同时按住两根绳子，再一根一根松开。",
         FontFace::SimplifiedChinese, true},
        {"long Japanese", "壁のプレートが順番を示している。上の段から、光っている丸のロープを引こう。棒でつながった二つは同時に引いて、片方ずつ離す。",
         FontFace::Japanese, true},
        {"long Korean", "벽의 판이 순서를 알려 준다. 윗줄부터, 불이 켜진 점의 줄을 당기자. 막대로 이어진 두 점은 동시에 당기고 하나씩 놓는다.",
         FontFace::Korean, true},
    };
    auto* text = Box("Label", {0, 0}, {500, 160})->AddComponent<Text>();
    text->SetFontSize(48);
    text->SetMinFontSize(24);
    text->SetBestFit(true);
    for (const Case& c : cases) {
        text->SetFace(c.face);
        text->SetText(c.text);
        int size = text->GetLaidOutFontSize();
        EXPECT_EQ(size < 48, c.shrinks) << c.name << ": laid out at " << size;
        EXPECT_GE(size, 24) << c.name;
        Vector2 block = ttf.Measure(text->MakeRequest(1));
        EXPECT_LE(block.y, 160) << c.name << " at " << size;
        EXPECT_LE(block.x, 500) << c.name << " at " << size;
        if (size < 48) {
            TextRequest larger = text->MakeRequest(1);
            larger.pixelSize = float(size + 1);
            EXPECT_GT(ttf.Measure(larger).y, 160) << c.name << ": " << size + 1 << " fits too";
        }
    }
    Text::SetRenderer(nullptr);
}

}  // namespace
