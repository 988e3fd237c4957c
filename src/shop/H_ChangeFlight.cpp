/*
 * Switches on the model whose index was sent and switches off the rest; an index outside the list
 * hides them all.
 */
#include "shop/H_ChangeFlight.h"

namespace Corvane::Velomir {

H_ChangeFlight::H_ChangeFlight() {
    onMessage("ChangeFlight", &H_ChangeFlight::ChangeFlight);
}

void H_ChangeFlight::ChangeFlight(int chosenIndex) {
    for (std::size_t i = 0; i < flights.size(); ++i)
        if (flights[i])
            flights[i]->setActive(static_cast<int>(i) == chosenIndex);
}

} // namespace Corvane::Velomir
