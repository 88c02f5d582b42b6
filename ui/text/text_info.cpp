/*
 * Places the corners of a character's box around its pen position, scaled to the record's size.
 */
#include "ui/text/text_info.h"

namespace Vorlane::UI {

Engine::Vector3 TextInfo::RelativePosition(int x, int y) const {
    const int p = CharacterInfo.size;
    if (p == 0) return {0, 0, 0};
    const float s = Size();
    // With Size() 2 and a glyph size of 32, x = 16 lands 1 unit right of Position.
    return Position + Engine::Vector3(static_cast<float>(x), static_cast<float>(y), 0) * s / static_cast<float>(p);
}

Engine::Vector3 TextInfo::TopRightVert() const {
    // Image measures are multiples of Size(), so no pixel size divides them.
    if (QuadData) {
        const float s = Size();
        return Position + Engine::Vector3(QuadData->Size.x + QuadData->Offset.x, QuadData->Size.y + QuadData->Offset.y,
                                          QuadData->Offset.z) *
                              s;
    }
    return RelativePosition(CharacterInfo.maxX, CharacterInfo.maxY);
}

}  // namespace Vorlane::UI
