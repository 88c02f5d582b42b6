/*
 * Tags an ad as banner, interstitial or rewarded, for example in analytics calls.
 */
#pragma once

namespace Qez::Ads {

enum class AdUnitType { Banner = 0, Interstitial = 1, Rewarded = 2 };

}  // namespace Qez::Ads
