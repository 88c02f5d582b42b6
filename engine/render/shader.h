#pragma once
// Shader property names interned to small integer ids, and the registry of known shaders with the
// property defaults a new material of that shader starts with.
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/math.h"

namespace Engine {

class Shader {
public:
    // The same name always gives the same id for the life of the process (ids survive engine resets, so
    // a class may keep the id it computed once).
    static int PropertyId(std::string_view name);
    // The name an id was made from; empty for an id that was never handed out.
    static const std::string& PropertyName(int id);

    // Shaders the engine knows by name. Materials may name any shader; an unknown name only means no
    // defaults and a warning from the backend that has to draw it.
    static bool Exists(std::string_view name);
    static void Register(std::string name, std::vector<std::pair<std::string, Vector4>> defaults = {});
    // Defaults of a known shader as (property id, value); colours are stored as vectors.
    static std::vector<std::pair<int, Vector4>> Defaults(std::string_view name);
};

// Ids of the properties the engine itself uses.
namespace ShaderProperty {
int Color();        // "_Color": the main colour
int MainTexture();  // "_MainTex": the main texture
}  // namespace ShaderProperty

// Shader names of the engine's own materials.
namespace ShaderName {
inline constexpr const char* Unlit = "Engine/Unlit";
inline constexpr const char* UnlitTexture = "Engine/UnlitTexture";
inline constexpr const char* VertexColor = "Engine/VertexColor";
inline constexpr const char* Sprite = "Engine/Sprite";
inline constexpr const char* Text = "Engine/Text";
inline constexpr const char* Particle = "Engine/Particle";
inline constexpr const char* Line = "Engine/Line";
inline constexpr const char* Canvas = "Engine/Canvas";
// A sprite shown over a share of a turn: "_Value" (0..1) clockwise from "_StartAngle" (degrees,
// counter-clockwise from the right).
inline constexpr const char* RadialFill = "Engine/RadialFill";
}  // namespace ShaderName

}  // namespace Engine
