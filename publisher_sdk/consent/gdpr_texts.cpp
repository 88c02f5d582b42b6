/*
 * Supplies the words for the consent screens by key. A fixed table holds the English defaults, and
 * a set of texts read from preferences can override them key by key. Screens first resolve a text
 * through ScreenText and, where a title carries the game-name marker, pass the result through
 * WithGameName. Nothing is cached from storage, so each lookup of the stored set reflects what was
 * last written.
 */
#include "publisher_sdk/consent/gdpr_texts.h"

#include <map>

#include "engine/platform/application.h"
#include "publisher_sdk/components/log.h"
#include "publisher_sdk/internal/storage/prefs_storage.h"
#include "publisher_sdk/internal/utils/utils.h"

namespace Qez::UI::GDPR {

namespace {
const std::map<std::string, std::string>& BuiltIns() {
    // Built on the first call and kept for the whole run, which makes the returned reference valid
    // at any time. The keys must match those the screens pass when they build their labels. The
    // name marker occurs only in initial_text_title and learn_more_title, whose screens replace
    // it; in another text it would be shown as it stands. The link markup in privacy_desc needs a
    // label with rich text on.
    static const std::map<std::string, std::string> texts = {
        {"initial_text_title", "Welcome to [REPLACE_GAME_NAME]"},
        {"initial_text_desc",
         "We care about your privacy. Please confirm the points below to start playing. You can change "
         "your choices at any time in the privacy settings."},
        {"initial_text_privacy_policy", "I have read and accept the Privacy Policy"},
        {"initial_text_ads_consent", "I agree to personalised advertising"},
        {"initial_text_analytics", "I am 16 years old or older"},
        {"initial_text_accept_button", "Start playing"},
        {"learn_more_title", "[REPLACE_GAME_NAME] and your data"},
        {"learn_more_desc", "This game is free to play because it shows ads. Here is how we use your data:"},
        {"learn_more_row_1", "We show ads that fit your interests."},
        {"learn_more_row_2", "We measure how the game is played to make it better."},
        {"learn_more_row_3", "You decide what you share, and you can change it at any time."},
        {"learn_more_accept_button", "Accept"},
        {"learn_more_privacy_settings", "Privacy settings"},
        {"warning_title", "Are you sure?"},
        {"warning_desc",
         "Without personalised ads we earn less from each ad, and the ads you see will be less relevant "
         "to you."},
        {"warning_accept_button", "Back"},
        {"warning_confirm", "Confirm my choice"},
        {"warning_result_title", "You did not share your data"},
        {"warning_result_desc",
         "You will still see ads, but they will not be personalised. You can change this in the privacy "
         "settings."},
        {"warning_result_accept_button", "Back"},
        {"warning_result_confirm", "Continue"},
        {"privacy_title", "Privacy settings"},
        {"privacy_desc_off", "You are not sharing data for personalised advertising."},
        {"privacy_desc",
         "You are sharing data for personalised advertising. <link=\"stop\">Stop sharing</link>"},
        {"privacy_desc_button", "Save my choice"},
        {"privacy_button_first_phase", "Close"},
        {"privacy_row_1", "Personalised advertising"},
        {"am_title", "Access or modify my data"},
        {"am_back_btn", "Back"},
        {"delete_title", "Delete my data"},
        {"delete_desc", "To have your data deleted, please send us a request through our website."},
        {"banner_desc", "Support us by allowing data sharing"},
    };
    return texts;
}
}  // namespace

std::string BuiltInText(const std::string& key) {
    auto it = BuiltIns().find(key);
    // An unknown key gives an empty string and not an exception, so a mistyped key shows up as a
    // blank label.
    return it == BuiltIns().end() ? std::string() : it->second;
}

std::optional<GDPRLocalization> StoredTexts(const std::string& storageKey) {
    auto& storage = Internal::Storage::PrefsStorage::Instance();
    if (!storage.HasKey(storageKey)) return std::nullopt;
    // Reading and parsing share one handler. The stored value is left in place after a failure, so
    // it is reported again on the next read.
    try {
        return Json::Deserialize<GDPRLocalization>(storage.GetString(storageKey));
    } catch (const std::exception& e) {
        Components::Log::Instance().Exception(e, "GDPRTexts");
        return std::nullopt;
    }
}

std::string ScreenText(const std::optional<GDPRLocalization>& stored, const std::string& key) {
    // Fetched first because it serves both ways: as the whole answer without stored texts, and as
    // the fallback for a stored text that is empty.
    std::string builtIn = BuiltInText(key);
    if (!stored) return builtIn;
    return Internal::Utils::StringUtils::GetValueOrOriginal(stored->Get(key), builtIn);
}

std::string WithGameName(std::string text) {
    static const std::string marker = "[REPLACE_GAME_NAME]";
    const std::string& name = Engine::Application::ProductName();
    // The search resumes after the inserted name, so a name that itself contains the marker cannot
    // cause an endless loop. With the name "Abc", "Welcome to [REPLACE_GAME_NAME]" matches at 11,
    // becomes "Welcome to Abc", and the next search starts at 14, the end of the text.
    for (auto at = text.find(marker); at != std::string::npos; at = text.find(marker, at + name.size()))
        text.replace(at, marker.size(), name);
    return text;
}

}  // namespace Qez::UI::GDPR
