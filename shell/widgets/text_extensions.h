#pragma once
#include "engine/core/math.h"

namespace Vorlane::UI {

class Text;

class TextExtensions {
public:
    // The text's colour with its alpha replaced.
    static void SetAlpha(Text* text, float alpha);
};

}  // namespace Vorlane::UI
