/*
 * Replaces only the alpha of a text's colour; the text must not be null.
 */
#include "shell/widgets/text_extensions.h"

#include "ui/text/text.h"

namespace Vorlane::UI {

void TextExtensions::SetAlpha(Text* text, float alpha) {
    Engine::Color color = text->Color();
    color.a = alpha;
    text->SetColor(color);
}

}  // namespace Vorlane::UI
