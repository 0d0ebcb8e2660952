/*
 * Decides when the wanted state reaches isPresented. A new wanted value is applied at once only
 * while the pointer is outside the window; leaving the window or a fresh layout applies the latest
 * value.
 */
#include "shell/model/HiddenTrayBarPlacement.h"

#include "app/AssignIfChanged.h"

namespace marrowby {

void HiddenTrayBarPlacement::setWanted(bool wanted) {
    m_isWanted = wanted;
    if (!m_isPointerInWindow)
        present(wanted);
}

void HiddenTrayBarPlacement::setPointerInWindow(bool inside) {
    m_isPointerInWindow = inside;
    if (!inside)
        present(m_isWanted);
}

void HiddenTrayBarPlacement::windowLaidOutAnew() {
    present(m_isWanted);
}

void HiddenTrayBarPlacement::present(bool presented) {
    assignIfChanged(this, m_isPresented, presented, &HiddenTrayBarPlacement::isPresentedChanged);
}

} // namespace marrowby
