/*
 * Lets the player drag balls from a tray onto a three-by-three board and judges the layout once
 * four are placed. A press stores the ball and its starting place, a drag moves it by the
 * pointer's travel, and a release either hands it to Judge or sends it back. Judge keeps posBool
 * (taken cells) and ballPosIndex (each ball's cell) in step, and number counts the balls that have
 * left the tray. Arrived then settles the ball's look. A wrong layout ends with the tableware
 * falling.
 */
#include "game/levels/Level52.h"

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/templates/Reflection.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/RectTransformUtility.h"

namespace quelt {

namespace Tweens = engine::Tweens;
using engine::Ease;
using engine::Vector2;

namespace {
constexpr float kTrayBelow = -175;
constexpr float kLifted = 1.15f;  // scale of a ball being carried

bool InTray(Vector2 p) { return p.y < kTrayBelow; }

// Grid bands: on a shared bound the upper row and the left column win.
int Band(float v, bool rows) {
    if (v < -180 || v > 180) return -1;
    // The y axis points up, so row 0 is the top one: y = 60 gives row 0 and y = -60 row 1. For
    // columns, x = -60 gives 0 and x = 60 gives 1.
    if (rows) return v >= 60 ? 0 : v >= -60 ? 1 : 2;
    return v <= -60 ? 0 : v <= 60 ? 1 : 2;
}
}  // namespace

void Level52::Reflect(engine::Reflector& r) {
    LevelBase::Reflect(r);
    r.Required("balls", balls);
    r.Required("shadows", shadows);
    r.Field("setPos", setPos);
    r.Required("cups", cups);
    r.Required("knifeAndFork", knifeAndFork);
    r.Required("plates", plates);
    r.Field("correctIndex", correctIndex);
    // OnInit binds no pointer events; these handlers are registered by name instead, and
    // PointerDown's index says which ball was pressed.
    r.Method("PointerDown", &Level52::PointerDown);
    r.Method("Drag", &Level52::Drag);
    r.Method("PointerUp", &Level52::PointerUp);
}

// Cells count row by row from the top left: (100, -100) is row 2, column 2, so cell 8. A point off
// the grid on either axis gives -1.
int Level52::CellAt(Vector2 p) {
    int row = Band(p.y, true), col = Band(p.x, false);
    return row < 0 || col < 0 ? -1 : 3 * row + col;
}

void Level52::OnInit() {
    LevelBase::OnInit();
    for (int c = 0; c < 9; ++c) posBool[c] = false;
    // Wrong sizes are logged, not repaired. A missing cell position leaves the ball where it was
    // dropped, and an answer list of another size makes Verdict fail.
    if (setPos.size() != 9) engine::Log::Error("Level52: setPos needs the 9 cell positions");
    if (correctIndex.size() != 4) engine::Log::Error("Level52: correctIndex needs the 4 answer cells");
}

bool Level52::PointerInDoor(Vector2 screen, Vector2& local) const {
    return engine::RectTransformUtility::ScreenPointToLocalPointInRectangle(m_DoorClose->GetRectTransform(), screen,
                                                                           &local);
}

void Level52::PointerDown(engine::PointerEventData& data, int index) {
    if (index < 0 || size_t(index) >= balls.size()) {
        engine::Log::Warning("Level52: no ball " + std::to_string(index));
        // With no current ball, the Drag and PointerUp that follow do nothing.
        currentBall = -1;
        return;
    }
    PlaySound(SoundName::effect_click);
    currentBall = index;
    engine::Image* ball = balls[size_t(index)].Get();
    ball->SetFillAmount(1);
    ball->GetTransform()->SetAsLastSibling();
    // Lifted off the tray while carried: it grows a little and loses its shadow.
    Tweens::Scale(ball->GetTransform(), kLifted, 0.08f).SetTarget(ball->GetTransform());
    // Read before any drag moves the ball, since this serves three uses: the base for dragging,
    // the place to return to, and Judge's test for whether the ball came from the tray.
    ballPos = ball->GetRectTransform()->GetAnchoredPosition();
    PointerInDoor(data.position, originPos);
    inActiveShadow = index;
    if (size_t(index) < shadows.size()) shadows[size_t(index)]->SetActive(false);
}

void Level52::Drag(engine::PointerEventData& data, int) {
    if (currentBall < 0) return;
    if (!PointerInDoor(data.position, currentPos)) return;
    // Measured from the press, not from the last event, so a skipped event loses no movement. A
    // press at (10, 20) now at (40, 5) shifts the ball by (30, -15).
    offset = currentPos - originPos;
    balls[size_t(currentBall)]->GetRectTransform()->SetAnchoredPosition(ballPos + offset);
}

void Level52::PointerUp(engine::PointerEventData&, int) {
    if (currentBall < 0) return;
    int ball = currentBall;
    currentBall = -1;
    Vector2 at = balls[size_t(ball)]->GetRectTransform()->GetAnchoredPosition();
    int cell = CellAt(at);
    if (cell >= 0) {
        // Judge reads the ball from currentBall, so it is put back just for that call.
        currentBall = ball;
        Judge(cell);
        currentBall = -1;
        if (number == 4) Verdict();
        return;
    }
    // The ball cannot be grabbed on its way back; Arrived makes it pressable again.
    balls[size_t(ball)]->SetRaycastTarget(false);
    MoveBall(ball, ballPos);
}

void Level52::MoveBall(int ball, Vector2 to) {
    engine::Image* image = balls[size_t(ball)].Get();
    // The ball's index is captured by value because currentBall is already cleared when the move
    // ends.
    Tweens::AnchorPos(image->GetRectTransform(), to, 0.1f).OnComplete([this, ball] { Arrived(ball); });
}

// One rule wherever a ball comes to rest: a ball in the right-hand column sits partly behind the
// board's rim; a ball back in the tray gets its shadow back.
void Level52::Arrived(int ball) {
    engine::Image* image = balls[size_t(ball)].Get();
    Vector2 at = image->GetRectTransform()->GetAnchoredPosition();
    image->SetRaycastTarget(true);
    Tweens::Scale(image->GetTransform(), 1.f, 0.08f).SetTarget(image->GetTransform());
    if (InTray(at)) {
        image->SetFillAmount(1);
        if (size_t(ball) < shadows.size()) shadows[size_t(ball)]->SetActive(true);
        return;
    }
    auto it = ballPosIndex.find(ball);
    // Cells 2, 5 and 8 form the right-hand column.
    image->SetFillAmount(it != ballPosIndex.end() && it->second % 3 == 2 ? 0.9f : 1.f);
}

void Level52::Judge(int cell) {
    int ball = currentBall;
    // This also catches a drop on the ball's own cell, which is still marked as taken: it just
    // slides back into place.
    if (posBool[cell]) {
        MoveBall(ball, ballPos);
        return;
    }
    if (InTray(ballPos)) {
        ++number;
    } else if (auto it = ballPosIndex.find(ball); it != ballPosIndex.end()) {
        // A ball moved across the board frees its old cell and leaves number as it was; going from
        // cell 4 to 5 clears 4, then marks 5.
        posBool[it->second] = false;
    }
    posBool[cell] = true;
    ballPosIndex[ball] = cell;
    if (size_t(cell) < setPos.size())
        MoveBall(ball, setPos[size_t(cell)]);
    else
        Arrived(ball);
}

void Level52::Verdict() {
    bool all = correctIndex.size() == 4;
    // Only the cells matter, not which ball lies in each. The count test makes an index outside 0
    // to 8 fail without adding it to the map.
    for (int c : correctIndex) all = all && posBool.count(c) && posBool[c];
    if (all) {
        Success(0);
        return;
    }
    Failed(0, 1);
    PlaySound(SoundName::effect_chaos);
    ThrowTableware();
}

void Level52::ThrowTableware() {
    // Takes a random item out of the list itself, so no piece is thrown twice. An empty list gives
    // an empty Ref, which each caller tests for.
    auto pick = [](auto& list) {
        using T = typename std::decay_t<decltype(list)>::value_type;
        if (list.empty()) return T{};  // a template with less tableware than throws
        size_t k = size_t(engine::Random::Range(0, int(list.size())));
        T item = list[k];
        list.erase(list.begin() + long(k));
        return item;
    };
    engine::Sequence knives = Tweens::NewSequence().SetTarget(this);
    // One piece every 0.05 s, the last at 0.55 s. Each is picked when its callback runs.
    for (int i = 0; i < 12; ++i)
        knives.InsertCallback(0.05f * float(i), [this, pick] {
            engine::Ref<engine::Image> k = pick(knifeAndFork);
            if (!k) return;
            engine::RectTransform* rt = k->GetRectTransform();
            Tweens::LocalRotate(rt, {0, 0, 90}, 0.5f).SetEase(Ease::InQuart);
            Tweens::AnchorPosY(rt, rt->GetAnchoredPosition().y - 1070, 1).SetEase(Ease::InQuart).OnComplete([k] {
                if (k) k->SetFillAmount(0.9f);
            });
        });
    engine::Sequence rest = Tweens::NewSequence().SetTarget(this);
    for (float t : {0.05f, 0.1f})
        rest.InsertCallback(t, [this, pick] {
            engine::Ref<engine::GameObject> c = pick(cups);
            if (!c) return;
            engine::RectTransform* rt = c->GetRectTransform();
            Tweens::AnchorPosY(rt, rt->GetAnchoredPosition().y - 1070, 1).SetEase(Ease::InQuart);
        });
    for (float t : {0.f, 0.05f})
        rest.InsertCallback(t, [this, pick] {
            engine::Ref<engine::GameObject> p = pick(plates);
            if (!p) return;
            engine::RectTransform* rt = p->GetRectTransform();
            engine::Vector3 e = rt->GetEulerAngles();
            // One and a half turns about x; FullTurns keeps the whole turn that a shortest-path
            // rotation would drop.
            Tweens::Rotate(rt, {e.x + 540, e.y, e.z}, 1, engine::RotateMode::FullTurns).SetEase(Ease::InQuart);
            Tweens::AnchorPosY(rt, rt->GetAnchoredPosition().y - 1070, 1).SetEase(Ease::InQuart);
        });
}

}  // namespace quelt
