#pragma once
// The consent screens' texts: the built-in English ones, the ones the consent service sent (stored as
// JSON under "Qez.GDPR"), and the rule that picks between them.
#include <optional>
#include <string>

#include "publisher_sdk/consent/consent_records.h"

namespace Qez::UI::GDPR {

using Data::Responses::GDPR::GDPRLocalization;

// The built-in English text of a screen-text key; empty for keys no label shows.
std::string BuiltInText(const std::string& key);
// The texts stored under a storage key; none when there are none or they do not read (the latter with
// an exception report).
std::optional<GDPRLocalization> StoredTexts(const std::string& storageKey);
// The stored text through StringUtils::GetValueOrOriginal (empty keeps the built-in text, \n and \r
// become line breaks); the built-in text when nothing is stored.
std::string ScreenText(const std::optional<GDPRLocalization>& stored, const std::string& key);
// "[REPLACE_GAME_NAME]" replaced by the application's product name.
std::string WithGameName(std::string text);

}  // namespace Qez::UI::GDPR
