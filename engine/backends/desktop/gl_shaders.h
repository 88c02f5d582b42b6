#pragma once
// The backend's own shaders, few and small: unlit colour (optionally textured and vertex-coloured),
// the same lit by one directional light, and text coverage from a glyph atlas.
#include <memory>

#include "engine/backends/desktop/gl_objects.h"

namespace Engine {

// Attribute locations shared by every program.
enum GLAttribute : GLuint { PositionAttribute = 0, NormalAttribute = 1, UvAttribute = 2, ColorAttribute = 3 };

enum class GLProgramKind { Color, Lit, Text, RadialFill, Count };

// Shader name of the lit material the backend also draws (not one of the engine's own names).
inline constexpr const char* LitShaderName = "Engine/Lit";

class GLPrograms {
public:
    GLPrograms();
    GLProgram& Get(GLProgramKind kind) { return *_programs[static_cast<int>(kind)]; }

private:
    std::unique_ptr<GLProgram> _programs[static_cast<int>(GLProgramKind::Count)];
};

}  // namespace Engine
