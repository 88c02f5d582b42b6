/*
 * Stores shader properties by id and layers copy-on-write materials over that store. Getters go
 * through Values, ShaderName and RenderQueue, which forward to the source material while an
 * instance is still attached. Property, shader and queue setters call BeforeWrite first, which
 * detaches such an instance by copying the source's state and then raises the version. Default
 * materials live in the current context and are shared by whoever asks for them.
 */
#include "engine/render/material.h"

#include "engine/render/texture.h"
#include "engine/core/context.h"

namespace Engine {

// ---- MaterialValues

const MaterialValue* MaterialValues::Find(int id) const {
    // A linear search over a vector. The returned pointer goes stale once a later insertion
    // reallocates the list or Clear empties it.
    for (auto& v : _values)
        if (v.id == id) return &v;
    return nullptr;
}

// Finds or appends the entry, which keeps ids unique in the list. Use the reference before adding
// another property, as growth can move the entries.
MaterialValue& MaterialValues::Slot(int id) {
    for (auto& v : _values)
        if (v.id == id) return v;
    _values.push_back(MaterialValue{});
    _values.back().id = id;
    return _values.back();
}

// Transforms have their own list, so setting a scale before any texture creates an entry with zero
// offset, while Has still reports the property as missing.
TextureTransform& MaterialValues::TransformSlot(int id) {
    for (auto& t : _transforms)
        if (t.id == id) return t;
    _transforms.push_back(TextureTransform{});
    _transforms.back().id = id;
    return _transforms.back();
}

// The kind is rewritten with the value, so a property can change type. Fields of the other kinds
// keep their old contents, and readers choose the field by kind.
void MaterialValues::SetFloat(int id, float value) {
    auto& s = Slot(id);
    s.kind = MaterialValueKind::Float;
    s.number = value;
}
void MaterialValues::SetInt(int id, int value) {
    auto& s = Slot(id);
    s.kind = MaterialValueKind::Int;
    s.integer = value;
}
void MaterialValues::SetVector(int id, Vector4 value) {
    auto& s = Slot(id);
    s.kind = MaterialValueKind::Vector;
    s.vector = value;
}
void MaterialValues::SetTexture(int id, std::shared_ptr<Texture> texture) {
    auto& s = Slot(id);
    s.kind = MaterialValueKind::Texture;
    s.texture = std::move(texture);
}
void MaterialValues::SetTextureScale(int id, Vector2 scale) {
    TransformSlot(id).scale = scale;
}
void MaterialValues::SetTextureOffset(int id, Vector2 offset) {
    TransformSlot(id).offset = offset;
}

float MaterialValues::GetFloat(int id) const {
    const MaterialValue* v = Find(id);
    if (!v) return 0.0f;
    switch (v->kind) {
        case MaterialValueKind::Float:
            return v->number;
        case MaterialValueKind::Int:
            return static_cast<float>(v->integer);
        // A vector reads as its x component, so (0.5, 1, 1, 1) gives 0.5.
        case MaterialValueKind::Vector:
            return v->vector.x;
        case MaterialValueKind::Texture:
            return 0.0f;
    }
    return 0.0f;
}
int MaterialValues::GetInt(int id) const {
    const MaterialValue* v = Find(id);
    if (!v) return 0;
    switch (v->kind) {
        case MaterialValueKind::Float:
            // The cast truncates toward zero: 2.9 becomes 2 and -2.9 becomes -2.
            return static_cast<int>(v->number);
        case MaterialValueKind::Int:
            return v->integer;
        case MaterialValueKind::Vector:
            return static_cast<int>(v->vector.x);
        case MaterialValueKind::Texture:
            return 0;
    }
    return 0;
}
Vector4 MaterialValues::GetVector(int id) const {
    const MaterialValue* v = Find(id);
    if (!v) return Vector4(0, 0, 0, 0);
    switch (v->kind) {
        case MaterialValueKind::Float:
            // A plain number fills x alone, so 0.5 read as a colour is a half red with zero alpha.
            return Vector4(v->number, 0, 0, 0);
        case MaterialValueKind::Int:
            return Vector4(static_cast<float>(v->integer), 0, 0, 0);
        case MaterialValueKind::Vector:
            return v->vector;
        case MaterialValueKind::Texture:
            return Vector4(0, 0, 0, 0);
    }
    return Vector4(0, 0, 0, 0);
}
// Textures are not converted: a missing id and a property of another kind both give null.
std::shared_ptr<Texture> MaterialValues::GetTexture(int id) const {
    const MaterialValue* v = Find(id);
    return (v && v->kind == MaterialValueKind::Texture) ? v->texture : nullptr;
}
const TextureTransform* MaterialValues::FindTextureTransform(int id) const {
    for (auto& t : _transforms)
        if (t.id == id) return &t;
    return nullptr;
}
Vector2 MaterialValues::GetTextureScale(int id) const {
    const TextureTransform* t = FindTextureTransform(id);
    // Without an entry the scale is one, the neutral value for a multiplier.
    return t ? t->scale : Vector2(1, 1);
}
Vector2 MaterialValues::GetTextureOffset(int id) const {
    const TextureTransform* t = FindTextureTransform(id);
    return t ? t->offset : Vector2(0, 0);
}
void MaterialValues::Clear() {
    _values.clear();
    _transforms.clear();
}

// ---- Material

Material::Material(std::string shaderName) : _name(shaderName), _shaderName(std::move(shaderName)) {
    // Shader defaults go straight into the store as vectors, so the version stays at 0. In the
    // initialiser list _name is set first, being declared first, and copies the argument before
    // _shaderName moves from it.
    for (auto& [id, value] : Shader::Defaults(_shaderName)) _values.SetVector(id, value);
}

std::shared_ptr<Material> Material::Create(std::string shaderName) {
    return std::make_shared<Material>(std::move(shaderName));
}

// Reads through the accessors, so copying an attached instance captures the values in force. The
// result has no source, and its textures are shared by pointer rather than duplicated.
std::shared_ptr<Material> Material::Copy(const Material& source) {
    auto copy = std::make_shared<Material>(source.ShaderName());
    copy->_name = source._name;
    copy->_renderQueue = source.RenderQueue();
    copy->_values = source.Values();
    return copy;
}

std::shared_ptr<Material> Material::InstanceOf(std::shared_ptr<Material> source) {
    auto instance =
        std::make_shared<Material>(source ? source->ShaderName() : std::string(ShaderName::Unlit));
    // With no source the result is an ordinary unlit material that owns its values.
    if (!source) return instance;
    instance->_name = source->Name() + " (Instance)";
    // The constructor's defaults are discarded, since reads go to the source and the first write
    // replaces this store anyway.
    instance->_values.Clear();
    // Moved last because the name above is still read from the source.
    instance->_source = std::move(source);
    return instance;
}

const MaterialValues& Material::Values() const {
    // The source may itself be an attached instance, so the call follows the chain until it
    // reaches a material that owns its values.
    if (_source && !_detached) return _source->Values();
    return _values;
}

const std::string& Material::ShaderName() const {
    if (_source && !_detached) return _source->ShaderName();
    return _shaderName;
}

int Material::RenderQueue() const {
    if (_source && !_detached) return _source->RenderQueue();
    return _renderQueue;
}

void Material::BeforeWrite() {
    // The first write takes values, shader and queue together, so setting one float also cuts the
    // instance off from later changes to the source's queue. _source is kept, and IsInstance stays
    // true.
    if (_source && !_detached) {
        _values = _source->Values();
        _shaderName = _source->ShaderName();
        _renderQueue = _source->RenderQueue();
        _detached = true;
    }
    // Counts each write, even one that stores the same value again.
    ++_version;
}

void Material::SetShaderName(std::string shaderName) {
    // This call has to precede the assignment: on an attached instance it copies the source's
    // shader name, which would overwrite one set earlier. The other setters depend on the same
    // order.
    BeforeWrite();
    // Only the name changes; existing property values stay, and the new shader's defaults are not
    // loaded.
    _shaderName = std::move(shaderName);
}
void Material::SetRenderQueue(int queue) {
    BeforeWrite();
    _renderQueue = queue;
}
void Material::SetFloat(int id, float value) {
    BeforeWrite();
    _values.SetFloat(id, value);
}
void Material::SetInt(int id, int value) {
    BeforeWrite();
    _values.SetInt(id, value);
}
void Material::SetColor(int id, Engine::Color value) {
    BeforeWrite();
    // Stored as a vector in r, g, b, a order, so GetColor and GetVector see the same data.
    _values.SetVector(id, Vector4(value.r, value.g, value.b, value.a));
}
void Material::SetVector(int id, Vector4 value) {
    BeforeWrite();
    _values.SetVector(id, value);
}
void Material::SetTexture(int id, std::shared_ptr<Texture> texture) {
    BeforeWrite();
    _values.SetTexture(id, std::move(texture));
}
void Material::SetTextureScale(int id, Vector2 scale) {
    BeforeWrite();
    _values.SetTextureScale(id, scale);
}
void Material::SetTextureOffset(int id, Vector2 offset) {
    BeforeWrite();
    _values.SetTextureOffset(id, offset);
}

Engine::Color Material::GetColor(int id) const {
    // Goes through Values, so an attached instance reports its source's colour. A missing property
    // gives transparent black.
    Vector4 v = Values().GetVector(id);
    return {v.x, v.y, v.z, v.w};
}

namespace {
std::shared_ptr<Material> MakeDefault(const char* shader, const char* name, int queue) {
    auto m = Material::Create(shader);
    m->SetName(name);
    m->SetRenderQueue(queue);
    return m;
}
// Each context has fresh defaults, so nothing written to them carries over a reset.
struct Defaults {
    // Queue 2000 falls in the opaque range, while 3000 puts the other defaults among the
    // transparent materials drawn back to front.
    std::shared_ptr<Material> basic = MakeDefault(ShaderName::VertexColor, "Default-Material", 2000);
    std::shared_ptr<Material> sprite = MakeDefault(ShaderName::Sprite, "Sprites-Default", 3000);
    std::shared_ptr<Material> particle = MakeDefault(ShaderName::Particle, "Default-Particle", 3000);
    std::shared_ptr<Material> line = MakeDefault(ShaderName::Line, "Default-Line", 3000);
};
Defaults& D() {
    return Context::Get<Defaults>();
}
}  // namespace

// Returns a reference to the context's own pointer; copy it to keep the material beyond that
// context's life. Writing to the material affects everything that shares it, including instances
// still attached to it.
const std::shared_ptr<Material>& Material::Default() {
    return D().basic;
}
const std::shared_ptr<Material>& Material::DefaultSprite() {
    return D().sprite;
}
const std::shared_ptr<Material>& Material::DefaultParticle() {
    return D().particle;
}
const std::shared_ptr<Material>& Material::DefaultLine() {
    return D().line;
}

// Looks in the block alone, with no fallback to a material. A missing override reads as zeros, so
// use HasProperty to tell it from a real zero colour.
Engine::Color MaterialPropertyBlock::GetColor(int id) const {
    Vector4 v = _values.GetVector(id);
    return {v.x, v.y, v.z, v.w};
}

}  // namespace Engine
