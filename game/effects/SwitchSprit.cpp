/*
 * Drives a list of objects from two repeating timers: SwitchTick shows one and hides the one
 * before, AddTick shows one more each time. Both advance the same index, which neither starting
 * method nor Stop resets. SwitchTick calls Stop itself once count reaches repeatCount, while
 * AddTick only cancels its own timer.
 */
#include "game/effects/SwitchSprit.h"

#include "engine/core/Log.h"
#include "engine/templates/Reflection.h"

using namespace engine;

namespace quelt {

namespace {
constexpr const char* kSwitchTick = "switchSprit";
constexpr const char* kAddTick = "addSprit";
}  // namespace

void SwitchSprit::Reflect(Reflector& r) {
    r.Field("swicthGos", swicthGos);
    r.Field("startTime", startTime);
    r.Field("intervalTime", intervalTime);
    r.Field("repeatCount", repeatCount);
    r.Field("isDisappear", isDisappear);
    r.Field("indexSave", indexSave);
    r.Field("LastIndex", LastIndex);
    r.Method("switchSprit", &SwitchSprit::switchSprit);
    r.Method("addSprit", &SwitchSprit::addSprit);
    r.Method("Stop", &SwitchSprit::Stop);
    r.Method("allFalse", &SwitchSprit::allFalse);
}

void SwitchSprit::Start() {
    // The time of the tick that ends the last round: with a start of 0.5, an interval of 0.2, 3
    // objects and 2 rounds it is 1.7, the seventh tick.
    swicthTime = startTime + intervalTime * float(swicthGos.size()) * float(repeatCount);
}

void SwitchSprit::switchSprit() {
    // A repeated call restarts the timer instead of adding a second one.
    CancelInvoke(kSwitchTick);
    InvokeRepeating(kSwitchTick, startTime, intervalTime, [this] { SwitchTick(); });
}

void SwitchSprit::addSprit() {
    CancelInvoke(kAddTick);
    InvokeRepeating(kAddTick, startTime, intervalTime, [this] { AddTick(); });
}

void SwitchSprit::SwitchTick() {
    const int n = int(swicthGos.size());
    if (n == 0) {
        Log::Warning(Str("SwitchSprit on ", GetGameObject()->GetPath(), ": no objects to show"));
        CancelInvoke(kSwitchTick);
        return;
    }
    if (index < 0) index = 0;
    int previous;
    if (index > n - 1) {
        index = 0;
        ++count;
        previous = n - 1;
    } else {
        previous = index == 0 ? n - 1 : index - 1;
    }
    // Hide first, then show: with a single object both indices are 0, and the other order would
    // leave it hidden.
    SetShown(previous, false);
    SetShown(index, true);
    ++index;
    if (count == repeatCount) {
        count = 0;
        Stop();
    }
}

void SwitchSprit::AddTick() {
    const int n = int(swicthGos.size());
    if (index < 0) index = 0;
    if (index < n) {
        SetShown(index, true);
        ++index;
    }
    if (index >= n) CancelInvoke(kAddTick);
}

void SwitchSprit::Stop() {
    CancelInvoke(kSwitchTick);
    CancelInvoke(kAddTick);
    // Must be found before allFalse hides everything. If the third object is showing, LastIndex
    // grows by 2; if none is, it grows by the size of the list.
    int firstShown = 0;
    while (firstShown < int(swicthGos.size())) {
        GameObject* go = swicthGos[size_t(firstShown)].Get();
        if (go && go->ActiveSelf()) break;
        ++firstShown;
    }
    LastIndex += firstShown;
    allFalse();
    // When isDisappear is set, one object is shown again after all were hidden.
    if (isDisappear) {
        if (indexSave >= 0 && indexSave < int(swicthGos.size()))
            SetShown(indexSave, true);
        else
            Log::Warning(Str("SwitchSprit on ", GetGameObject()->GetPath(), ": indexSave ", indexSave,
                             " is outside the ", swicthGos.size(), " objects"));
    }
}

void SwitchSprit::allFalse() {
    for (int i = 0; i < int(swicthGos.size()); ++i) SetShown(i, false);
}

void SwitchSprit::SetShown(int i, bool shown) {
    if (i < 0 || i >= int(swicthGos.size())) return;
    if (GameObject* go = swicthGos[size_t(i)].Get()) go->SetActive(shown);
}

}  // namespace quelt
