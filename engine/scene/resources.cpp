/*
 * Finds assets by path, either as files under a root folder or in the current context's maps of
 * in-memory JSON and template builders. LoadJson asks the memory map first and then goes through
 * LoadText and FilePath, where a refused or missing path turns into an empty optional. Both
 * Instantiate forms look up a builder and run it inside a BuildScope.
 */
#include "engine/scene/resources.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "engine/core/context.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/runtime/awaitables.h"

#ifndef TABLEWISE_DEFAULT_ASSETS_DIR
#define TABLEWISE_DEFAULT_ASSETS_DIR "assets"
#endif

namespace Engine {

namespace {
struct ResState {
    std::map<std::string, Resources::TemplateBuilder> templates;
    std::map<std::string, nlohmann::json> memory;
};
ResState& R() {
    return Context::Get<ResState>();
}
// The process's own, like the data folder: where the assets are does not change with a reset.
std::string& RootPath() {
    static auto* root = new std::string();
    return *root;
}
// Resource paths are relative names inside the assets folder.
bool SafeRelative(const std::string& path) {
    if (path.empty() || path.front() == '/') return false;
    // Compares whole path components, so "a/../b" is refused while a file named "a..b" passes.
    std::filesystem::path p(path);
    for (auto& part : p)
        if (part == "..") return false;
    return true;
}
}  // namespace

const std::string& Resources::Root() {
    std::string& root = RootPath();
    // The environment is read only while the root is empty, so a root given through SetRoot
    // beforehand wins; a variable set to an empty string counts as unset.
    if (root.empty()) {
        const char* env = std::getenv("TABLEWISE_ASSETS_DIR");
        root = (env && *env) ? env : TABLEWISE_DEFAULT_ASSETS_DIR;
    }
    return root;
}

void Resources::SetRoot(std::string root) {
    RootPath() = std::move(root);
}

std::optional<std::string> Resources::FilePath(const std::string& path) {
    if (!SafeRelative(path)) return std::nullopt;
    std::filesystem::path full = std::filesystem::path(Root()) / path;
    // With an error code, a file system failure reads as "not a file" instead of throwing.
    std::error_code ec;
    if (!std::filesystem::is_regular_file(full, ec)) return std::nullopt;
    return full.string();
}

std::optional<std::string> Resources::LoadText(const std::string& path) {
    auto file = FilePath(path);
    if (!file) return std::nullopt;
    std::ifstream in(*file, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

std::optional<nlohmann::json> Resources::LoadJson(const std::string& path) {
    // Memory keys carry no extension; ".json" is added only for the file lookup below.
    auto mem = R().memory.find(path);
    if (mem != R().memory.end()) return mem->second;
    auto text = LoadText(path + ".json");
    if (!text) return std::nullopt;
    // Exceptions are switched off here, so bad syntax comes back as a discarded value to test for.
    auto value = nlohmann::json::parse(*text, nullptr, false);
    if (value.is_discarded()) {
        Log::Warning("Asset " + path + " is not valid JSON.");
        return std::nullopt;
    }
    return value;
}

// The path is taken by value because the coroutine still needs it after the caller's string may be
// gone.
Task<std::optional<nlohmann::json>> Resources::LoadJsonAsync(std::string path) {
    co_await NextFrame();
    co_return LoadJson(path);
}

void Resources::RegisterTemplate(const std::string& path, TemplateBuilder builder) {
    R().templates[path] = std::move(builder);
}

bool Resources::HasTemplate(const std::string& path) {
    return R().templates.count(path) > 0;
}

GameObject* Resources::Build(const TemplateBuilder& builder, Transform* parent) {
    detail::BuildScope scope;
    return builder(parent);
}

GameObject* Resources::Instantiate(const std::string& path, Transform* parent) {
    auto it = R().templates.find(path);
    if (it == R().templates.end()) return nullptr;
    auto builder = it->second;  // a builder may register templates itself
    return Build(builder, parent);
}

GameObject* Resources::Instantiate(const std::string& path, Vector3 position, Quaternion rotation,
                                   Transform* parent) {
    auto it = R().templates.find(path);
    if (it == R().templates.end()) return nullptr;
    auto builder = it->second;
    // The scope stays open past the builder, so the created callbacks, deferred until it closes,
    // find the position and rotation already set.
    detail::BuildScope scope;
    GameObject* go = builder(parent);
    if (go) {
        go->GetTransform()->SetPosition(position);
        go->GetTransform()->SetRotation(rotation);
    }
    return go;
}

void Resources::SetJson(const std::string& path, nlohmann::json value) {
    R().memory[path] = std::move(value);
}

}  // namespace Engine
