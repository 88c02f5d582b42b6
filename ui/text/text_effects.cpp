// Shadow and outline copies of the text mesh, and the scene objects of inline images.
#include <algorithm>

#include "engine/core/log.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/sprite.h"
#include "engine/render/texture.h"
#include "ui/text/text.h"

namespace Vorlane::UI {

namespace {
void SetLayerRecursive(Engine::GameObject* go, int layer) {
    // The layer goes to each object the hierarchy call returns, so the copy is on the same layer
    // as the text it belongs to.
    for (Engine::GameObject* child : go->Hierarchy(true)) child->SetLayer(layer);
}

bool SameColor(Engine::Color a, Engine::Color b) {
    const float dr = a.r - b.r, dg = a.g - b.g, db = a.b - b.b, da = a.a - b.a;
    return dr * dr + dg * dg + db * db + da * da < 1e-10f;
}
}  // namespace

// ---- MeshObject ----

MeshObject::MeshObject(Engine::GameObject* parent, std::shared_ptr<Engine::Material> material,
                       const std::string& name) {
    auto* go = Engine::GameObject::Create(name);
    _sceneObject = go;
    _meshFilter = go->AddComponent<Engine::MeshFilter>();
    _meshRenderer = go->AddComponent<Engine::MeshRenderer>(std::move(material));
    // Rotation and scale are reset after parenting, so the copy follows the text's own transform
    // exactly. Its position is left to DrawShadowMesh and DrawOutlineMesh, which set it at every
    // rebuild.
    go->GetTransform()->SetParent(parent->GetTransform(), false);
    go->GetTransform()->SetLocalRotation(Engine::Quat::Identity());
    go->GetTransform()->SetLocalScale({1, 1, 1});
    SetLayerRecursive(go, parent->Layer());
}

Engine::MeshFilter* MeshObject::MeshFilter() const { return _meshFilter.Get(); }
Engine::MeshRenderer* MeshObject::MeshRenderer() const { return _meshRenderer.Get(); }

void FitIndexFormat(Engine::Mesh& mesh, std::size_t vertexCount) {
    // A 16-bit index reaches no further than 65535. At four vertices a character, 16383 characters
    // (65532 vertices) still use the short format and 16384 (65536) switch to the long one. Call
    // it before the triangles are set.
    mesh.SetIndexFormat(vertexCount >= 65536 ? Engine::IndexFormat::UInt32 : Engine::IndexFormat::UInt16);
}

void MeshObject::Destroy() {
    if (auto* go = _sceneObject.Get()) Engine::DestroyImmediate(go);
    // With the reference reset, SceneObject() no longer yields the destroyed object.
    _sceneObject.Reset();
}

// ---- effects ----

void Text::RebuildEffects() {
    std::vector<Engine::Vector3> shadowVerts, outlineVerts;
    std::vector<std::uint32_t> shadowTris, outlineTris;
    std::vector<Engine::Vector2> shadowUv, outlineUv;
    std::vector<Engine::Color32> shadowColors, outlineColors;
    bool characterShadow = false;
    bool characterOutline = false;
    const std::uint8_t alpha = _color.a;

    auto append = [&](std::vector<Engine::Vector3>& verts, std::vector<std::uint32_t>& tris,
                      std::vector<Engine::Vector2>& uv, std::vector<Engine::Color32>& colors, std::size_t slot,
                      Engine::Vector3 move, Engine::Color color) {
        // The four corners are appended at index n and joined as two triangles sharing a diagonal.
        // The second quad starts at n = 4 and gives 4, 5, 6 and 4, 6, 7.
        const auto n = static_cast<std::uint32_t>(verts.size());
        for (std::size_t k = 0; k < 4; ++k) {
            verts.push_back(_endVerts[slot + k] + move);
            uv.push_back(_endUv[slot + k]);
        }
        tris.insert(tris.end(), {n, n + 1, n + 2, n, n + 2, n + 3});
        Engine::Color32 c = Engine::Color32::From(color);
        // The text's alpha replaces the effect colour's own, so the copies fade with the text.
        // UpdateAlphaMesh relies on this when it sets one alpha for all of them.
        c.a = alpha;
        colors.insert(colors.end(), 4, c);
    };

    // Without a shadow or outline, on the text or from a tag, no record needs a look.
    const std::size_t n = Shadow || Outline || _anyEffect
                              ? std::min({_hyphenedText.size(), _info.size(), _endVerts.size() / 4})
                              : 0;
    for (std::size_t i = 0; i < n; ++i) {
        const TextInfo& r = _info[i];
        // Spaces and images get no copy, but they still have their four vertices in _endVerts, so
        // the index of later characters is not shifted.
        if (_hyphenedText[i] == u' ' || r.QuadData) continue;
        if (r.ShadowData() || Shadow) {
            const UI::ShadowData* sd = r.ShadowData() ? r.ShadowData().get() : ShadowData().get();
            if (r.ShadowData()) characterShadow = true;
            // The shadow's offset goes into the vertices, so each tagged character can have its
            // own within a single mesh. A tag's shadow comes before the text's. The shrink factor
            // keeps the offset in proportion to the letters.
            const Engine::Vector3 move = Engine::Vector3(sd->Offset.x, sd->Offset.y, 0) * _factorSize;
            append(shadowVerts, shadowTris, shadowUv, shadowColors, 4 * i, move, sd->Color);
        }
        if (r.OutlineData() || Outline) {
            Engine::Color color;
            // Here the text's own outline comes before a tag's, the reverse of the shadow.
            if (Outline) {
                color = OutlineData()->Color;
            } else {
                color = r.OutlineData()->Color;
                // DrawOutlineMesh moves whole copies of one mesh, so position and offset hold for
                // the entire text and the last tagged character sets them. Only the colour is kept
                // per character.
                OutlineData()->Position = r.OutlineData()->Position;
                OutlineData()->Offset = r.OutlineData()->Offset;
                characterOutline = true;
            }
            append(outlineVerts, outlineTris, outlineUv, outlineColors, 4 * i, {0, 0, 0}, color);
        }
    }
    // Kept as members, unlike the other lists, so that UpdateAlphaMesh can change the alpha
    // without walking the records again.
    _shadowColors = std::move(shadowColors);
    _outlineColors = std::move(outlineColors);

    if (characterShadow || Shadow) {
        if (!_shadowMesh) {
            _shadowMesh = Engine::Mesh::Create("Shadow");
            _shadowMesh->MarkDynamic();
        }
        // Cleared first, so that no triangle of a longer former text points past the new vertices.
        _shadowMesh->Clear();
        FitIndexFormat(*_shadowMesh, shadowVerts.size());
        _shadowMesh->SetVertices(std::move(shadowVerts));
        _shadowMesh->SetTriangles(std::move(shadowTris), 0);
        _shadowMesh->SetUv(std::move(shadowUv));
        _shadowMesh->SetColors32(_shadowColors);
        DrawShadowMesh();
    } else if (_shadowObject) {
        // Only the scene object goes. The mesh stays and is filled again if a shadow returns.
        _shadowObject->Destroy();
        _shadowObject.reset();
    }

    if (characterOutline || Outline) {
        if (!_outlineMesh) {
            _outlineMesh = Engine::Mesh::Create("Outline");
            _outlineMesh->MarkDynamic();
        }
        _outlineMesh->Clear();
        FitIndexFormat(*_outlineMesh, outlineVerts.size());
        _outlineMesh->SetVertices(std::move(outlineVerts));
        _outlineMesh->SetTriangles(std::move(outlineTris), 0);
        _outlineMesh->SetUv(std::move(outlineUv));
        _outlineMesh->SetColors32(_outlineColors);
        DrawOutlineMesh();
    } else {
        while (!_outlineObjects.empty()) {
            _outlineObjects.back()->Destroy();
            _outlineObjects.pop_back();
        }
    }
}

void Text::DrawShadowMesh() {
    // The object is made on first use, and again if its scene object is gone. A new renderer takes
    // over _isVisible, because SetVisible reaches only objects that exist at the time of the call.
    if (!_shadowObject || !_shadowObject->SceneObject()) {
        _shadowObject = std::make_unique<MeshObject>(GetGameObject(), _material, "Shadow");
        _shadowObject->MeshRenderer()->SetEnabled(_isVisible);
    }
    _shadowObject->MeshFilter()->SetSharedMesh(_shadowMesh);
    _shadowObject->MeshRenderer()->SetSharedMaterial(_material);
    // A small step in depth keeps the shadow from lying in the same plane as the text.
    _shadowObject->SceneObject()->GetTransform()->SetLocalPosition(Engine::Vector3(0, 0, 0.01f) * _factorSize);
}

void Text::DrawOutlineMesh() {
    const float e = OutlineData()->Offset;
    // The outline is eight copies of one mesh set around the text. Dividing by 1.5 brings the
    // diagonal copies to nearly the same distance as the straight ones: an offset of 0.03 gives d
    // = 0.02, and the diagonal is then about 0.028 long.
    const float d = e / 1.5f;
    const Engine::Vector3 directions[8] = {{-e, 0, 0}, {-d, d, 0}, {0, e, 0},  {d, d, 0},
                                           {e, 0, 0},  {d, -d, 0}, {0, -e, 0}, {-d, -d, 0}};
    for (int k = 0; k < 8; ++k) {
        // Copies are added only up to the eighth and reused by later rebuilds, which just move
        // them and set the mesh and material again.
        if (static_cast<int>(_outlineObjects.size()) <= k) {
            _outlineObjects.push_back(std::make_unique<MeshObject>(GetGameObject(), _material, "Outline"));
            _outlineObjects.back()->MeshRenderer()->SetEnabled(_isVisible);
        }
        MeshObject& o = *_outlineObjects[k];
        if (!o.SceneObject()) continue;
        o.MeshFilter()->SetSharedMesh(_outlineMesh);
        o.MeshRenderer()->SetSharedMaterial(_material);
        // Position shifts the whole ring, and the shrink factor scales shift and radius together:
        // at a factor of 0.5 an offset of 0.03 acts as 0.015.
        o.SceneObject()->GetTransform()->SetLocalPosition((directions[k] + OutlineData()->Position) * _factorSize);
    }
}

void Text::UpdateAlphaMesh(std::uint8_t alpha) {
    if (_shadowMesh) {
        for (auto& c : _shadowColors) c.a = alpha;
        _shadowMesh->SetColors32(_shadowColors);
    }
    if (_outlineMesh) {
        for (auto& c : _outlineColors) c.a = alpha;
        _outlineMesh->SetColors32(_outlineColors);
    }
}

// ---- Quad ----

std::map<std::uint64_t, std::shared_ptr<Engine::Material>>& Quad::Materials() {
    // Created once and never deleted, so it stays usable while other statics are destroyed at
    // exit. Images from the same texture share one material, and ApplyMaterials makes a missing
    // entry again.
    static auto* materials = new std::map<std::uint64_t, std::shared_ptr<Engine::Material>>();
    return *materials;
}

Quad::Quad(const TextInfo& record, Engine::Transform* parent, int layer, bool visible) : _textInfo(record) {
    CreateSceneObject(parent, layer, visible);
}

Quad::~Quad() = default;

void Quad::CreateSceneObject(Engine::Transform* parent, int layer, bool visible) {
    // A former object is removed first, so a quad never leaves two in the scene. The new renderer
    // has no material until ApplyMaterials gives it one.
    if (auto* old = _sceneObject.Get()) Engine::DestroyImmediate(old);
    const std::string name = _textInfo.QuadData ? _textInfo.QuadData->Name : std::string("Quad");
    auto* go = Engine::GameObject::Create(name);
    _sceneObject = go;
    _meshFilter = go->AddComponent<Engine::MeshFilter>();
    _meshRenderer = go->AddComponent<Engine::MeshRenderer>();
    _meshRenderer->SetEnabled(visible);
    go->GetTransform()->SetParent(parent, false);
    go->GetTransform()->SetLocalRotation(Engine::Quat::Identity());
    go->GetTransform()->SetLocalScale({1, 1, 1});
    go->SetLayer(layer);
}

Engine::MeshRenderer* Quad::MeshRenderer() const { return _meshRenderer.Get(); }

void Quad::Rebuild(const TextInfo& record, Engine::Color color, Engine::Vector3 offset) {
    _textInfo = record;
    Rebuild(color, offset);
}

void Quad::Rebuild(Engine::Color color, Engine::Vector3 offset) {
    _color = color;
    auto* go = _sceneObject.Get();
    if (!go) {
        Engine::Log::Error("[Quad] The scene object of the image is missing.");
        return;
    }
    // This sets the position afresh, and PrepareVerticesAndUv then adds to it. Without the reset
    // each rebuild would move the image further. The color is stored before, as CreateMesh reads
    // it.
    go->GetTransform()->SetLocalPosition(offset + Engine::Vector3(0, 0, -0.1f));
    PrepareVerticesAndUv();
    CreateMesh();
    ApplyMaterials();
}

void Quad::PrepareVerticesAndUv() {
    const QuadData* quad = _textInfo.QuadData.get();
    // Without a sprite the lists are emptied, so CreateMesh uploads an empty mesh and no earlier
    // image remains.
    if (!quad || !quad->Sprite) {
        _vertices.clear();
        _uv.clear();
        _tris.clear();
        return;
    }
    const auto& sprite = *quad->Sprite;
    const auto& spriteVerts = sprite.Vertices();
    _uv = sprite.Uv();
    _tris.assign(sprite.Triangles().begin(), sprite.Triangles().end());
    if (spriteVerts.empty()) {
        _vertices.clear();
        return;
    }
    float minX = spriteVerts[0].x, maxX = minX, minY = spriteVerts[0].y, maxY = minY;
    for (const auto& v : spriteVerts) {
        minX = std::min(minX, v.x), maxX = std::max(maxX, v.x);
        minY = std::min(minY, v.y), maxY = std::max(maxY, v.y);
    }
    const Engine::Vector2 size = quad->Size;
    const float w = (maxX - minX) * size.x;
    const float h = (maxY - minY) * size.y;
    const float longest = std::max(w, h);
    // Scales the sprite so that its longer side equals the longer side of the requested size,
    // keeping the ratio. A sprite 2 wide and 1 high with size (1, 1) has w = 2 and h = 1, so k is
    // 0.5 and the image becomes 1 by 0.5. A sprite without extent gets 0 in place of a division by
    // zero.
    const float k = longest != 0 ? std::max(size.x, size.y) / longest : 0.0f;
    const float s = _textInfo.Size();
    _vertices.clear();
    _vertices.reserve(spriteVerts.size());
    for (const auto& v : spriteVerts) {
        // Continuing that example with a sprite centred on its origin, x runs from -0.5 to 0.5 and
        // y from 0 to 0.5. A side of size zero is flattened to 0, since the formula divides by it.
        const float x = size.x != 0 ? size.x * (k * v.x + 0.5f - k * w / (2 * size.x)) : 0.0f;
        const float y = size.y != 0 ? size.y * (k * v.y + 0.5f - k * h / (2 * size.y)) : 0.0f;
        _vertices.emplace_back(x * s, y * s, 0.0f);
    }
    auto* t = _sceneObject->GetTransform();
    // Adds half the fitted image, here (0.5, 0.25), so x covers 0 to 1 and y covers 0.25 to 0.75:
    // the image sits in the middle of its 1 by 1 box. The box, the image's own offset and the
    // vertices are all scaled by s, the record's size.
    t->SetLocalPosition(t->LocalPosition() + _textInfo.Position +
                        (Engine::Vector3(k * w / 2, k * h / 2, 0) + quad->Offset) * s);
}

void Quad::CreateMesh() {
    if (!_mesh) {
        _mesh = Engine::Mesh::Create("Quad");
        _mesh->MarkDynamic();
    }
    _mesh->Clear();
    _mesh->SetVertices(_vertices);
    _mesh->SetUv(_uv);
    _mesh->SetTriangles(_tris, 0);
    Engine::Color color = _color;
    // An image that is not marked as coloured keeps its own colours: its tint is white and only
    // the text's alpha is applied.
    if (!_textInfo.QuadData || !_textInfo.QuadData->IsColored) color = {1, 1, 1, _color.a};
    _colors.assign(_vertices.size(), Engine::Color32::From(color));
    _mesh->SetColors32(_colors);
    if (auto* filter = _meshFilter.Get()) filter->SetSharedMesh(_mesh);
}

void Quad::ApplyMaterials() {
    const QuadData* quad = _textInfo.QuadData.get();
    if (!quad || !quad->Sprite) return;
    const auto& texture = quad->Sprite->GetTexture();
    if (!texture) return;
    // The look-up inserts an empty entry for a new texture, and the reference lets the lines below
    // fill it in place.
    auto& material = Materials()[texture->InstanceId()];
    if (!material) {
        material = Engine::Material::Create(ShaderName);
        material->SetMainTexture(texture);
    }
    if (auto* r = _meshRenderer.Get()) r->SetSharedMaterial(material);
}

void Quad::SetVisible(bool visible) {
    if (auto* r = _meshRenderer.Get()) r->SetEnabled(visible);
}

void Quad::Destroy() {
    _mesh.reset();
    if (auto* go = _sceneObject.Get()) Engine::DestroyImmediate(go);
    // After this the quad has no scene object, and a Rebuild only logs the error and returns.
    _sceneObject.Reset();
}

void Quad::SetColor(Engine::Color color) {
    if (SameColor(color, _color)) return;
    _color = color;
    // The kept vertices are uploaded again with the new colour. The transform is not touched, so
    // the image stays where the last Rebuild put it.
    CreateMesh();
}

}  // namespace Vorlane::UI
