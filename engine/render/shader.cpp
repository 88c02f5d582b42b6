/*
 * Interns property names to integer ids and keeps a table of shaders with their default property
 * values. Both tables live for the whole process, each behind its own mutex. Shader defaults are
 * stored by property id, so filling the shader table goes through the property table first.
 */
#include "engine/render/shader.h"

#include <mutex>
#include <unordered_map>

namespace Engine {

namespace {
struct PropertyTable {
    std::mutex mutex;
    std::unordered_map<std::string, int> ids;
    std::vector<std::string> names{""};  // id 0 is never handed out
};
PropertyTable& Properties() {
    // Allocated once and not deleted, so the table can still be used while other static objects
    // are being destroyed.
    static auto* table = new PropertyTable();
    return *table;
}

struct ShaderTable {
    std::mutex mutex;
    std::unordered_map<std::string, std::vector<std::pair<int, Vector4>>> shaders;
    ShaderTable() {
        const Vector4 white(1, 1, 1, 1);
        // These lookups take the property table's lock. The constructor runs inside Shaders(),
        // before a caller can lock the shader table.
        for (const char* name :
             {ShaderName::Unlit, ShaderName::UnlitTexture, ShaderName::VertexColor, ShaderName::Sprite,
              ShaderName::Text, ShaderName::Particle, ShaderName::Line, ShaderName::Canvas})
            shaders[name] = {{Shader::PropertyId("_Color"), white}};
    }
};
ShaderTable& Shaders() {
    static auto* table = new ShaderTable();
    return *table;
}
}  // namespace

int Shader::PropertyId(std::string_view name) {
    auto& t = Properties();
    std::lock_guard lock(t.mutex);
    std::string key(name);
    auto it = t.ids.find(key);
    if (it != t.ids.end()) return it->second;
    // The id is the index the name is about to get, so ids count up from 1 and names[id] finds the
    // name again.
    int id = static_cast<int>(t.names.size());
    t.names.push_back(key);
    t.ids.emplace(std::move(key), id);
    return id;
}

const std::string& Shader::PropertyName(int id) {
    auto& t = Properties();
    std::lock_guard lock(t.mutex);
    if (id <= 0 || id >= static_cast<int>(t.names.size())) return t.names[0];
    return t.names[id];
}

bool Shader::Exists(std::string_view name) {
    auto& t = Shaders();
    std::lock_guard lock(t.mutex);
    return t.shaders.count(std::string(name)) > 0;
}

void Shader::Register(std::string name, std::vector<std::pair<std::string, Vector4>> defaults) {
    std::vector<std::pair<int, Vector4>> byId;
    // Names are resolved before the shader lock is taken, so the two locks are not held together
    // here.
    for (auto& [prop, value] : defaults) byId.emplace_back(PropertyId(prop), value);
    auto& t = Shaders();
    std::lock_guard lock(t.mutex);
    // Registering a name again replaces its defaults.
    t.shaders[std::move(name)] = std::move(byId);
}

std::vector<std::pair<int, Vector4>> Shader::Defaults(std::string_view name) {
    auto& t = Shaders();
    std::lock_guard lock(t.mutex);
    auto it = t.shaders.find(std::string(name));
    if (it == t.shaders.end()) return {};
    return it->second;
}

namespace ShaderProperty {
int Color() {
    // Ids don't change once given, so one locked lookup can serve all later calls.
    static const int id = Shader::PropertyId("_Color");
    return id;
}
int MainTexture() {
    static const int id = Shader::PropertyId("_MainTex");
    return id;
}
}  // namespace ShaderProperty

}  // namespace Engine
