#pragma once
// Small scene builders for the drawing tests. The orthographic camera sees 100 screen pixels per
// world unit on the 540 by 1170 test window, with the world origin at the screen's centre.
#include <memory>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/render/camera.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/sprite.h"
#include "engine/render/sprite_renderer.h"
#include "engine/render/texture.h"

namespace Engine::Testing {

inline Camera* MakeCamera(Color background, float depth = 0, float orthographicSize = 5.85f) {
    GameObject* go = GameObject::Create("Camera");
    go->GetTransform()->SetPosition(Vector3(0, 0, -10));
    auto* camera = go->AddComponent<Camera>();
    camera->SetOrthographic(true);
    camera->SetOrthographicSize(orthographicSize);
    camera->SetBackgroundColor(background);
    camera->SetDepth(depth);
    return camera;
}

// World point to screen pixel for MakeCamera's default view.
inline Vector2Int PixelOf(float x, float y) {
    return {static_cast<int>(x * 100 + 270), static_cast<int>(y * 100 + 585)};
}

inline std::shared_ptr<Texture2D> SolidTexture(int width, int height, Color32 color) {
    auto texture = Texture2D::Create(width, height);
    texture->SetFilterMode(FilterMode::Point);
    texture->Fill(color);
    texture->Apply();
    return texture;
}

inline SpriteRenderer* MakeSprite(const char* name, std::shared_ptr<Sprite> sprite, Vector3 position,
                                  Color tint = Color(1, 1, 1, 1)) {
    GameObject* go = GameObject::Create(name);
    go->GetTransform()->SetPosition(position);
    auto* renderer = go->AddComponent<SpriteRenderer>();
    renderer->SetSprite(std::move(sprite));
    renderer->SetColor(tint);
    return renderer;
}

// A square of side `size` facing the camera (clockwise seen from -z), one colour per corner: top
// left, top right, bottom right, bottom left.
inline std::shared_ptr<Mesh> QuadMesh(float size, std::vector<Color32> corners) {
    auto mesh = Mesh::Create("Quad");
    float h = size / 2;
    mesh->SetVertices({{-h, h, 0}, {h, h, 0}, {h, -h, 0}, {-h, -h, 0}});
    mesh->SetUv({{0, 1}, {1, 1}, {1, 0}, {0, 0}});
    mesh->SetColors32(std::move(corners));
    mesh->SetTriangles({0, 1, 2, 0, 2, 3});
    mesh->RecalculateNormals();
    return mesh;
}

inline MeshRenderer* MakeMesh(const char* name, std::shared_ptr<Mesh> mesh, Vector3 position,
                              std::shared_ptr<Material> material = nullptr) {
    GameObject* go = GameObject::Create(name);
    go->GetTransform()->SetPosition(position);
    go->AddComponent<MeshFilter>()->SetSharedMesh(std::move(mesh));
    auto* renderer =
        material ? go->AddComponent<MeshRenderer>(std::move(material)) : go->AddComponent<MeshRenderer>();
    return renderer;
}

}  // namespace Engine::Testing

#include "engine/render/font.h"
#include "engine/render/shader.h"

namespace Engine::Testing {

// One line of text as glyph quads on the font's atlas, drawn with the text shader; the pen starts at
// `origin` on the baseline, one world unit per 100 pixels. Returns the box the glyphs cover.
inline Rect MakeTextLine(Font& font, const std::string& text, int size, Vector3 origin, Color color) {
    std::u32string chars = Utf8ToUtf32(text);
    font.RequestCharacters(chars, size);
    std::vector<Vector3> vertices;
    std::vector<Vector2> uvs;
    std::vector<std::uint32_t> triangles;
    float pen = 0, minX = 1e9f, minY = 1e9f, maxX = -1e9f, maxY = -1e9f;
    for (char32_t c : chars) {
        GlyphInfo g;
        if (!font.GetCharacterInfo(c, g, size)) continue;
        if (g.glyphWidth > 0 && g.glyphHeight > 0) {
            auto n = static_cast<std::uint32_t>(vertices.size());
            float x0 = pen + g.minX, x1 = pen + g.maxX;
            vertices.insert(vertices.end(), {{x0 / 100, g.maxY / 100.0f, 0},
                                             {x1 / 100, g.maxY / 100.0f, 0},
                                             {x1 / 100, g.minY / 100.0f, 0},
                                             {x0 / 100, g.minY / 100.0f, 0}});
            uvs.insert(uvs.end(), {g.uvTopLeft, g.uvTopRight, g.uvBottomRight, g.uvBottomLeft});
            triangles.insert(triangles.end(), {n, n + 1, n + 2, n, n + 2, n + 3});
            minX = std::min(minX, x0);
            maxX = std::max(maxX, x1);
            minY = std::min(minY, static_cast<float>(g.minY));
            maxY = std::max(maxY, static_cast<float>(g.maxY));
        }
        pen += g.advance;
    }
    auto mesh = Mesh::Create("Text");
    mesh->SetVertices(std::move(vertices));
    mesh->SetUv(std::move(uvs));
    mesh->SetTriangles(std::move(triangles));
    // In the opaque queue on purpose: glyphs blend by their coverage whatever the queue.
    auto material = Material::Create(ShaderName::Text);
    material->SetMainTexture(font.Atlas());
    material->SetColor(color);
    MakeMesh("Text", mesh, origin, material);
    return Rect(origin.x * 100 + minX + 270, origin.y * 100 + minY + 585, maxX - minX, maxY - minY);
}

}  // namespace Engine::Testing
