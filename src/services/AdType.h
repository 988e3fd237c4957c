/*
 * The ad kinds by which a caller says what to clear.
 */
#pragma once

namespace Corvane::Velomir {

enum class AdType { Banner = 0, Interstitial = 1, Rewarded = 2 };

} // namespace Corvane::Velomir
