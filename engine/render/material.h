#pragma once
// Materials: a shader name and properties by interned id. A renderer's own material is an instance
// that reads through to the shared material it came from until its first write, when it takes its
// own copy of the values. Property blocks override values per renderer without any copy.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/render/shader.h"

namespace Engine {

class Texture;

enum class MaterialValueKind { Float, Int, Vector, Texture };

// One property of a material or a property block. Colours are kept as vectors (r, g, b, a).
struct MaterialValue {
    int id = 0;
    MaterialValueKind kind = MaterialValueKind::Float;
    float number = 0;
    int integer = 0;
    Vector4 vector{0, 0, 0, 0};
    std::shared_ptr<Texture> texture;
};

// A texture property's scale and offset (kept apart from the texture so either may come first).
struct TextureTransform {
    int id = 0;
    Vector2 scale{1, 1};
    Vector2 offset{0, 0};
};

// The value store shared by materials and property blocks.
class MaterialValues {
public:
    const MaterialValue* Find(int id) const;
    bool Has(int id) const { return Find(id) != nullptr; }
    void SetFloat(int id, float value);
    void SetInt(int id, int value);
    void SetVector(int id, Vector4 value);
    void SetTexture(int id, std::shared_ptr<Texture> texture);
    void SetTextureScale(int id, Vector2 scale);
    void SetTextureOffset(int id, Vector2 offset);

    // Reads convert between the number kinds; a missing property reads as zero (scale one).
    float GetFloat(int id) const;
    int GetInt(int id) const;
    Vector4 GetVector(int id) const;
    std::shared_ptr<Texture> GetTexture(int id) const;
    const TextureTransform* FindTextureTransform(int id) const;
    Vector2 GetTextureScale(int id) const;
    Vector2 GetTextureOffset(int id) const;

    const std::vector<MaterialValue>& Values() const { return _values; }
    const std::vector<TextureTransform>& TextureTransforms() const { return _transforms; }
    bool Empty() const { return _values.empty() && _transforms.empty(); }
    void Clear();

private:
    MaterialValue& Slot(int id);
    TextureTransform& TransformSlot(int id);
    std::vector<MaterialValue> _values;
    std::vector<TextureTransform> _transforms;
};

class Material : public Object {
public:
    explicit Material(std::string shaderName);
    // A new material with the same shader, queue and values as `source` (not an instance).
    static std::shared_ptr<Material> Create(std::string shaderName);
    static std::shared_ptr<Material> Copy(const Material& source);
    // An instance for a renderer: reads through to `source` until its first write.
    static std::shared_ptr<Material> InstanceOf(std::shared_ptr<Material> source);

    const std::string& Name() const override { return _name; }
    void SetName(std::string name) { _name = std::move(name); }
    const std::string& ShaderName() const;
    void SetShaderName(std::string shaderName);
    // Draw order among materials: up to 2500 opaque (front to back), above it transparent (back to front).
    int RenderQueue() const;
    void SetRenderQueue(int queue);

    bool HasProperty(int id) const { return Values().Has(id); }
    bool HasProperty(std::string_view name) const { return HasProperty(Shader::PropertyId(name)); }

    void SetFloat(int id, float value);
    void SetInt(int id, int value);
    void SetColor(int id, Engine::Color value);
    void SetVector(int id, Vector4 value);
    void SetTexture(int id, std::shared_ptr<Texture> texture);
    void SetTextureScale(int id, Vector2 scale);
    void SetTextureOffset(int id, Vector2 offset);
    float GetFloat(int id) const { return Values().GetFloat(id); }
    int GetInt(int id) const { return Values().GetInt(id); }
    Engine::Color GetColor(int id) const;
    Vector4 GetVector(int id) const { return Values().GetVector(id); }
    std::shared_ptr<Texture> GetTexture(int id) const { return Values().GetTexture(id); }
    Vector2 GetTextureScale(int id) const { return Values().GetTextureScale(id); }
    Vector2 GetTextureOffset(int id) const { return Values().GetTextureOffset(id); }

    void SetFloat(std::string_view name, float v) { SetFloat(Shader::PropertyId(name), v); }
    void SetInt(std::string_view name, int v) { SetInt(Shader::PropertyId(name), v); }
    void SetColor(std::string_view name, Engine::Color v) { SetColor(Shader::PropertyId(name), v); }
    void SetVector(std::string_view name, Vector4 v) { SetVector(Shader::PropertyId(name), v); }
    void SetTexture(std::string_view name, std::shared_ptr<Texture> t) {
        SetTexture(Shader::PropertyId(name), std::move(t));
    }
    float GetFloat(std::string_view name) const { return GetFloat(Shader::PropertyId(name)); }
    int GetInt(std::string_view name) const { return GetInt(Shader::PropertyId(name)); }
    Engine::Color GetColor(std::string_view name) const { return GetColor(Shader::PropertyId(name)); }
    Vector4 GetVector(std::string_view name) const { return GetVector(Shader::PropertyId(name)); }
    std::shared_ptr<Texture> GetTexture(std::string_view name) const {
        return GetTexture(Shader::PropertyId(name));
    }

    // The main colour ("_Color") and main texture ("_MainTex") with its scale and offset.
    Engine::Color GetColor() const { return GetColor(ShaderProperty::Color()); }
    void SetColor(Engine::Color value) { SetColor(ShaderProperty::Color(), value); }
    std::shared_ptr<Texture> MainTexture() const { return GetTexture(ShaderProperty::MainTexture()); }
    void SetMainTexture(std::shared_ptr<Texture> t) {
        SetTexture(ShaderProperty::MainTexture(), std::move(t));
    }
    Vector2 MainTextureScale() const { return GetTextureScale(ShaderProperty::MainTexture()); }
    void SetMainTextureScale(Vector2 s) { SetTextureScale(ShaderProperty::MainTexture(), s); }
    Vector2 MainTextureOffset() const { return GetTextureOffset(ShaderProperty::MainTexture()); }
    void SetMainTextureOffset(Vector2 o) { SetTextureOffset(ShaderProperty::MainTexture(), o); }

    // Made for a renderer from a shared material.
    bool IsInstance() const { return static_cast<bool>(_source); }
    // An instance that has taken its own copy of the values (on its first write).
    bool HasOwnValues() const { return !_source || _detached; }
    const std::shared_ptr<Material>& Source() const { return _source; }

    // The values in force (the source's while an instance has not been written to).
    const MaterialValues& Values() const;
    // Rises on every change of this material's own values (not the source's).
    std::uint64_t Version() const { return _version; }

    // The engine's default materials, shared and made on first use.
    static const std::shared_ptr<Material>& Default();        // unlit, vertex colours
    static const std::shared_ptr<Material>& DefaultSprite();  // sprites, transparent
    static const std::shared_ptr<Material>& DefaultParticle();
    static const std::shared_ptr<Material>& DefaultLine();

private:
    void BeforeWrite();
    std::string _name;
    std::string _shaderName;
    int _renderQueue = 2000;
    MaterialValues _values;
    std::shared_ptr<Material> _source;
    bool _detached = false;
    std::uint64_t _version = 0;
};

// Per-renderer overrides, read by the backend before the material's own values.
class MaterialPropertyBlock {
public:
    void SetFloat(int id, float value) { _values.SetFloat(id, value); }
    void SetInt(int id, int value) { _values.SetInt(id, value); }
    void SetColor(int id, Engine::Color c) { _values.SetVector(id, Vector4(c.r, c.g, c.b, c.a)); }
    void SetVector(int id, Vector4 value) { _values.SetVector(id, value); }
    void SetTexture(int id, std::shared_ptr<Texture> texture) { _values.SetTexture(id, std::move(texture)); }
    float GetFloat(int id) const { return _values.GetFloat(id); }
    int GetInt(int id) const { return _values.GetInt(id); }
    Engine::Color GetColor(int id) const;
    Vector4 GetVector(int id) const { return _values.GetVector(id); }
    std::shared_ptr<Texture> GetTexture(int id) const { return _values.GetTexture(id); }
    bool HasProperty(int id) const { return _values.Has(id); }
    bool IsEmpty() const { return _values.Empty(); }
    void Clear() { _values.Clear(); }
    const MaterialValues& Values() const { return _values; }

private:
    MaterialValues _values;
};

}  // namespace Engine
