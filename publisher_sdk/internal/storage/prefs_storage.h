#pragma once
// Key-value storage over the engine's player preferences; every write is saved at once.
#include <memory>
#include <string>

#include "publisher_sdk/components/auto_singleton.h"

namespace Qez::Internal::Storage {

class PrefsStorage : public Components::AutoSingleton<PrefsStorage> {
public:
    void SetString(const std::string& key, std::string value);
    void SetInt(const std::string& key, int value);
    void SetFloat(const std::string& key, float value);
    void Delete(const std::string& key);
    std::string GetString(const std::string& key, const std::string& fallback = "") const;
    // The stored string itself, shared rather than copied (the offline buffers run to megabytes).
    std::shared_ptr<const std::string> GetSharedString(const std::string& key,
                                                       const std::string& fallback = "") const;
    int GetInt(const std::string& key, int fallback = 0) const;
    float GetFloat(const std::string& key, float fallback = 0.0f) const;
    bool HasKey(const std::string& key) const;

private:
    friend class Components::AutoSingleton<PrefsStorage>;
    PrefsStorage() = default;
};

}  // namespace Qez::Internal::Storage
