/*
 * Moves the active state from the previously selected aeroplane's object to the new one; a
 * repeated or out-of-range index changes nothing, and empty slots are skipped.
 */
#include "shop/CurrentSelect.h"

namespace Corvane::Velomir {

void CurrentSelect::UpdateCurrent(int index) {
    if (index == mCurrentIndex || index < 0 || index >= static_cast<int>(flights.size()))
        return;
    if (mCurrentIndex >= 0 && mCurrentIndex < static_cast<int>(flights.size()) && flights[mCurrentIndex])
        flights[mCurrentIndex]->setActive(false);
    if (flights[index])
        flights[index]->setActive(true);
    mCurrentIndex = index;
}

} // namespace Corvane::Velomir
