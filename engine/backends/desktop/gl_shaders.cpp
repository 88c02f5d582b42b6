/*
 * Builds the backend's four GL programs from one shared vertex shader and a fragment shader per
 * kind. The constructor compiles them all up front and gives the uniforms that need one a starting
 * value; Get then hands them out by kind. GL calls run during construction, so a context must
 * already be current. The remaining uniforms are left for the drawing code to set.
 */
#include "engine/backends/desktop/gl_shaders.h"

namespace Engine {

namespace {

// Texture coordinates are scaled before the offset is added: scale (0.5, 0.5) with offset (0.5, 0)
// takes (1, 1) to (1, 0.5). The normal is passed on unnormalised.
const char* VertexSource = R"(#version 330 core
in vec3 aPosition;
in vec3 aNormal;
in vec2 aUv;
in vec4 aColor;
uniform mat4 uMvp;
uniform mat3 uNormalMatrix;
uniform vec4 uTextureTransform;  // scale in xy, offset in zw
out vec2 vUv;
out vec4 vColor;
out vec3 vNormal;
void main() {
    gl_Position = uMvp * vec4(aPosition, 1.0);
    vUv = aUv * uTextureTransform.xy + uTextureTransform.zw;
    vColor = aColor;
    vNormal = uNormalMatrix * aNormal;
}
)";

// Colour times (optionally) vertex colour times (optionally) texture.
const char* ColorFragment = R"(#version 330 core
in vec2 vUv;
in vec4 vColor;
in vec3 vNormal;
uniform vec4 uColor;
uniform sampler2D uTexture;
uniform float uUseTexture;
uniform float uUseVertexColor;
uniform float uAlphaCutoff;  // sprite masks keep only what is above it
out vec4 outColor;
void main() {
    vec4 c = uColor * mix(vec4(1.0), vColor, uUseVertexColor);
    outColor = c * mix(vec4(1.0), texture(uTexture, vUv), uUseTexture);
    if (outColor.a <= uAlphaCutoff) discard;
}
)";

// The same, shaded by one directional light over an ambient floor.
const char* LitFragment = R"(#version 330 core
in vec2 vUv;
in vec4 vColor;
in vec3 vNormal;
uniform vec4 uColor;
uniform sampler2D uTexture;
uniform float uUseTexture;
uniform float uUseVertexColor;
uniform vec3 uLightDirection;  // the way the light travels
uniform float uAmbient;
out vec4 outColor;
void main() {
    vec4 c = uColor * mix(vec4(1.0), vColor, uUseVertexColor);
    c *= mix(vec4(1.0), texture(uTexture, vUv), uUseTexture);
    float n = length(vNormal) > 0.0 ? max(dot(normalize(vNormal), -uLightDirection), 0.0) : 1.0;
    outColor = vec4(c.rgb * (uAmbient + (1.0 - uAmbient) * n), c.a);
}
)";

// Glyph coverage is the atlas's alpha; the colour comes from the text and its vertices.
const char* TextFragment = R"(#version 330 core
in vec2 vUv;
in vec4 vColor;
in vec3 vNormal;
uniform vec4 uColor;
uniform sampler2D uTexture;
uniform float uUseTexture;
uniform float uUseVertexColor;
out vec4 outColor;
void main() {
    vec4 c = uColor * mix(vec4(1.0), vColor, uUseVertexColor);
    float coverage = mix(1.0, texture(uTexture, vUv).a, uUseTexture);
    outColor = vec4(c.rgb, c.a * coverage);
}
)";

// A sprite cut to a share of a turn about its centre, clockwise from the start angle.
const char* RadialFillFragment = R"(#version 330 core
in vec2 vUv;
in vec4 vColor;
in vec3 vNormal;
uniform vec4 uColor;
uniform sampler2D uTexture;
uniform float uUseTexture;
uniform float uUseVertexColor;
uniform vec4 uFillRect;     // the sprite's texture rectangle: min in xy, max in zw
uniform float uFill;        // share of the turn shown, 0..1
uniform float uStartAngle;  // degrees, counter-clockwise from the right
out vec4 outColor;
void main() {
    vec2 p = (vUv - uFillRect.xy) / max(uFillRect.zw - uFillRect.xy, vec2(1e-6)) - 0.5;
    float turn = fract((uStartAngle - degrees(atan(p.y, p.x))) / 360.0);
    if (uFill <= 0.0 || (uFill < 1.0 && turn > uFill)) discard;
    vec4 c = uColor * mix(vec4(1.0), vColor, uUseVertexColor);
    outColor = c * mix(vec4(1.0), texture(uTexture, vUv), uUseTexture);
}
)";

}  // namespace

GLPrograms::GLPrograms() {
    // These names must match the vertex shader's inputs. Fixed locations let one vertex layout
    // serve every program.
    const std::vector<std::pair<GLuint, const char*>> attributes = {{PositionAttribute, "aPosition"},
                                                                    {NormalAttribute, "aNormal"},
                                                                    {UvAttribute, "aUv"},
                                                                    {ColorAttribute, "aColor"}};
    _programs[static_cast<int>(GLProgramKind::Color)] =
        std::make_unique<GLProgram>(VertexSource, ColorFragment, attributes);
    // The shader does not normalise uLightDirection, so it must have unit length. With ambient 0.2
    // and a facing term of 0.5, colour is scaled by 0.2 + 0.8 * 0.5 = 0.6. A zero normal counts as
    // fully lit.
    _programs[static_cast<int>(GLProgramKind::Lit)] =
        std::make_unique<GLProgram>(VertexSource, LitFragment, attributes);
    _programs[static_cast<int>(GLProgramKind::Text)] =
        std::make_unique<GLProgram>(VertexSource, TextFragment, attributes);
    // With a start angle of 90, a point straight right of the centre has turn (90 - 0) / 360 =
    // 0.25, so it shows once uFill reaches 0.25.
    _programs[static_cast<int>(GLProgramKind::RadialFill)] =
        std::make_unique<GLProgram>(VertexSource, RadialFillFragment, attributes);
    // Every kind before Count needs its program by now, as each entry is dereferenced.
    for (auto& program : _programs) {
        // glUniform calls write to the program in use, so this comes first.
        program->Use();
        glUniform1i(program->Uniform("uTexture"), 0);
        // Fragments are discarded at or below the cutoff, so GL's initial 0 would drop fully
        // transparent ones; -1 keeps them.
        glUniform1f(program->Uniform("uAlphaCutoff"), -1.0f);
    }
    glUseProgram(0);
}

}  // namespace Engine
