// The consent flow: the service's answers, the screens' rules and paths, their texts and links.
#include <gtest/gtest.h>

#include "engine/platform/application.h"
#include "publisher_sdk/consent/consent_world.h"
#include "publisher_sdk/internal/storage/prefs_storage.h"

using namespace Qez;
using Internal::GDPR::SessionConsentResult;
using SdkTest::ConsentWorld;
using TestSupport::EncryptedReply;
using TestSupport::Reply;

namespace {

// An empty desc is still written as a key with an empty string, so the reply differs from one that
// leaves the key out. No other text keys are written, which lets a test see how a missing key is
// handled.
std::string TextsJson(const std::string& title, const std::string& desc = "") {
    return nlohmann::json{{"lang", "en"}, {"initial_text_title", title}, {"initial_text_desc", desc}}.dump();
}

// Builds the reply by joining strings, so text must already be valid JSON: an object from
// TextsJson, or the bare word null by default. Answer(true, false, false) gives
// {"needs_consent":true,"has_consent":false,"ads_consent":false,"text":null}.
std::string Answer(bool needs, bool has, bool ads, const std::string& text = "null") {
    return R"({"needs_consent":)" + std::string(needs ? "true" : "false") + R"(,"has_consent":)" +
           (has ? "true" : "false") + R"(,"ads_consent":)" + (ads ? "true" : "false") + R"(,"text":)" + text +
           "}";
}

// The one screen a row expects after the answer; None means the flow ends without asking the
// player anything.
enum class Shown { None, Initial, SupportBanner };

}  // namespace

TEST(SdkConsent, TheServiceAnswerDecidesTheResultAndTheScreen) {
    struct Row {
        const char* name;
        TestSupport::ScriptedAnswer answer;
        std::optional<SessionConsentResult> result;  // none: the flow waits for the screens
        Shown shown;
    };
    // In a result the first value follows needs_consent and the second is the ads consent. The
    // first row shows that has_consent wins over needs_consent: the flow completes at once, and
    // the missing ads consent only brings up the banner. A failed or late reply gives the same
    // result as "neither", {false, true}, so a broken service does not hold up the start.
    std::vector<Row> rows = {
        {"has consent without ads", EncryptedReply(Answer(true, true, false)),
         SessionConsentResult{true, false}, Shown::SupportBanner},
        {"has consent with ads", EncryptedReply(Answer(false, true, true)), SessionConsentResult{false, true},
         Shown::None},
        {"needs consent", EncryptedReply(Answer(true, false, false, TextsJson("Hello"))), std::nullopt,
         Shown::Initial},
        {"neither", EncryptedReply(Answer(false, false, false)), SessionConsentResult{false, true},
         Shown::None},
        {"HTTP 500", Reply(500, "broken"), SessionConsentResult{false, true}, Shown::None},
        {"time-out", Reply(200, "late", std::chrono::milliseconds(1500)), SessionConsentResult{false, true},
         Shown::None},
    };
    for (auto& row : rows) {
        SCOPED_TRACE(row.name);
        ConsentWorld sdk;
        // 0.3 seconds is well below the 1500 ms delay of the time-out row, so that request fails
        // before its reply arrives. It has to be set before StartWith sends the request.
        Components::RequestRunner::SetTimeoutOverride(Components::RequestType::GDPRGetConsent, 0.3);
        sdk.StartWith(row.answer);
        // Extra frames after the start, so that a second run of the continuation would show in the
        // count below.
        sdk.world.RunFrames(2);
        EXPECT_EQ(sdk.completed, row.result);
        EXPECT_EQ(sdk.completions, row.result ? 1 : 0);
        EXPECT_EQ(sdk.Flow().SessionConsentResult, row.result);
        EXPECT_EQ(sdk.Ui().InitialScreen->IsShown(), row.shown == Shown::Initial);
        EXPECT_EQ(sdk.Ui().SupportBanner->IsShown(), row.shown == Shown::SupportBanner);
        // Only the "needs consent" row carries texts, and they are expected in the preferences
        // under this key exactly when the initial screen shows.
        bool stored = Internal::Storage::PrefsStorage::Instance().HasKey("Qez.GDPR");
        EXPECT_EQ(stored, row.shown == Shown::Initial);
        auto types = sdk.Types();
        EXPECT_EQ(std::count(types.begin(), types.end(), "gdpr_consent_screen_show"),
                  row.shown == Shown::Initial ? 1 : 0);
        // The override is static and outlives this row's world, so it is cleared here. The checks
        // above are all EXPECTs, which do not leave the loop early on failure.
        Components::RequestRunner::SetTimeoutOverride(Components::RequestType::GDPRGetConsent, std::nullopt);
    }
}

TEST(SdkConsent, TheGetRequestCarriesTheDeviceAndTheGame) {
    ConsentWorld sdk;
    // Set before StartWith, because the request sent there already carries the device id.
    sdk.device->deviceUniqueId = "dev-7";
    sdk.StartWith(EncryptedReply(Answer(false, false, false)));
    auto requests = sdk.server.Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].path, "/consent/c");
    EXPECT_TRUE(requests[0].form.count("data"));
    // The whole decrypted body is compared as text, so the order of the keys counts as well as
    // their values.
    EXPECT_EQ(*requests[0].plaintext,
              R"({"idfa":"idfa-1","bundle_id":"com.example.kitchen","locale":"US","os":"android",)"
              R"("app_version":"2.4.1","sdk_version":"3.0.6","device_id":"dev-7","gdpr_version":"v3",)"
              R"("zov_id":"game-42"})");
}

TEST(SdkConsent, TheStartButtonNeedsThePrivacyAndTheAgeToggles) {
    ConsentWorld sdk;
    // Differs from the "idfa-1" that the get request carries in the test above, so the check on
    // the set request below can tell which source its id came from.
    sdk.Facade().SetAdvertisingIdentifier("idfa-from-analytics");
    sdk.StartWith(EncryptedReply(Answer(true, false, false, TextsJson("Hi"))));
    auto* screen = sdk.Ui().InitialScreen;
    ASSERT_TRUE(screen->IsShown());
    struct Row {
        bool privacy, ads, age, enabled;
    };
    // The button is enabled exactly when privacy and age are both on, whatever ads says. The order
    // matters: the row with all three on gives consent and completes the flow, so it must come
    // last for the zero completions checked in the row before it and for the checks after the
    // loop.
    for (Row row :
         {Row{false, false, false, false}, Row{true, false, false, false}, Row{false, true, true, false},
          Row{true, true, false, false}, Row{true, false, true, true}, Row{true, true, true, true}}) {
        SCOPED_TRACE(testing::Message() << row.privacy << row.ads << row.age);
        sdk.Ui().ActivateInitialScreen();  // every toggle starts off
        // One tap leaves ads on and a second puts it back off, so the rows without ads also cover
        // switching the toggle off again.
        sdk.Tap(screen->AdsToggle);
        if (!row.ads) sdk.Tap(screen->AdsToggle);
        if (row.privacy) sdk.Tap(screen->ZovPrivacyToggle);
        if (row.age) sdk.Tap(screen->AgeToggle);
        EXPECT_EQ(screen->ZovPrivacyToggle->State(), row.privacy);
        EXPECT_EQ(screen->AdsToggle->State(), row.ads);
        EXPECT_EQ(screen->AgeToggle->State(), row.age);
        EXPECT_EQ(screen->StartButton->Interactable(), row.enabled);
        sdk.Tap(screen->StartButton);
        if (!row.enabled) {
            EXPECT_TRUE(screen->IsShown()) << "a disabled start button does nothing";
            continue;
        }
        // The ads toggle alone decides between consent and the warning screen.
        EXPECT_EQ(sdk.Ui().WarningScreen->IsShown(), !row.ads);
        if (!row.ads) {
            EXPECT_FALSE(sdk.Ui().WarningScreen->AdConsentGiven);
            EXPECT_TRUE(sdk.Ui().WarningScreen->AnalyticConsentGiven);
            EXPECT_FALSE(sdk.Ui().WarningScreen->IsForFirstConsent);
            EXPECT_EQ(sdk.completions, 0);
        }
    }
    // The last row gave consent: every screen is down and the chain went on once.
    EXPECT_FALSE(screen->IsShown());
    // Consent came from the screens this time, and the first value is still true because the
    // service said consent was needed.
    EXPECT_EQ(sdk.completed, (SessionConsentResult{true, true}));
    EXPECT_EQ(sdk.completions, 1);
    // The set request goes out in the background, so frames are pumped until it is the second one
    // received, after the get request. ASSERT stops the test here, since at(1) below would throw
    // without it.
    ASSERT_TRUE(sdk.PumpUntil([&] { return sdk.server.RequestCount() == 2; }));
    auto set = sdk.server.Requests().at(1);
    EXPECT_EQ(set.path, "/consent/s");
    ASSERT_TRUE(set.plaintext);
    // The closing brace is part of the match, so "ac" must be the last key of the body.
    EXPECT_NE(set.plaintext->find(R"("gdpr_version":"v3","zov_id":"game-42","ac":true})"), std::string::npos)
        << *set.plaintext;
    // rfind from position 0 can only match at the very start, which makes this a prefix check.
    EXPECT_EQ(set.plaintext->rfind(R"({"idfa":"idfa-from-analytics",)", 0), 0u)
        << "the analytics record's id";
    EXPECT_EQ(sdk.Last().EventType(), "gdpr_gave_consent");
    EXPECT_EQ(SdkTest::DataOf(sdk.Last().EventData), (SdkTest::Pairs{{"consent", "1"}}));
    EXPECT_TRUE(sdk.PumpUntil([&] { return sdk.world.Log().Contains("GDPRSetConsent success"); }));
}

TEST(SdkConsent, DecliningThroughTheWarningAndLastScreenLeavesTheSupportBanner) {
    ConsentWorld sdk;
    sdk.StartWith(EncryptedReply(Answer(true, false, false, TextsJson("Hi"))));
    auto& ui = sdk.Ui();
    // Privacy and age enable the start button while ads stays off, which is the path to the
    // warning screen.
    sdk.Tap(ui.InitialScreen->ZovPrivacyToggle);
    sdk.Tap(ui.InitialScreen->AgeToggle);
    sdk.Tap(ui.InitialScreen->StartButton);
    ASSERT_TRUE(ui.WarningScreen->IsShown());
    EXPECT_FALSE(ui.InitialScreen->AdsToggle->State()) << "the initial screen's toggles go off when it hides";
    sdk.Tap(ui.WarningScreen->ConfirmButton);
    ASSERT_TRUE(ui.LastScreen->IsShown());
    EXPECT_FALSE(ui.LastScreen->AdConsentGiven);
    // Confirming the warning is not yet a decision; the flow completes only when the last screen
    // is confirmed too.
    EXPECT_EQ(sdk.completions, 0);
    sdk.Tap(ui.LastScreen->ConfirmButton);
    EXPECT_EQ(sdk.completed, (SessionConsentResult{true, false}));
    EXPECT_EQ(sdk.completions, 1);
    EXPECT_FALSE(ui.LastScreen->IsShown());
    EXPECT_TRUE(ui.SupportBanner->IsShown());

    // The banner's privacy button opens the "off" panel; its back buttons lead back to it.
    sdk.Tap(ui.SupportBanner->PrivacyButton);
    EXPECT_FALSE(ui.SupportBanner->IsShown());
    ASSERT_TRUE(ui.SettingsPanelOff->IsShown());
    // Nothing was switched on in the panel, so saving keeps ads refused and leads to the warning
    // again.
    sdk.Tap(ui.SettingsPanelOff->SaveButton);
    ASSERT_TRUE(ui.WarningScreen->IsShown());
    // True when coming from the settings panel, but false when coming from the initial screen, as
    // the start button test checks.
    EXPECT_TRUE(ui.WarningScreen->IsForFirstConsent);
    sdk.Tap(ui.WarningScreen->BackButton);
    EXPECT_TRUE(ui.SettingsPanelOff->IsShown());
}

TEST(SdkConsent, ALaterDecisionIsStoredAndRaisedButDoesNotRunTheContinuationAgain) {
    ConsentWorld sdk;
    sdk.StartWith(EncryptedReply(Answer(true, true, false)));
    ASSERT_EQ(sdk.completions, 1);
    std::vector<SessionConsentResult> changes;
    // Subscribed after the start has completed, so changes holds only the decisions made from here
    // on.
    sdk.Flow().ConsentChanged += [&](const SessionConsentResult& r) { changes.push_back(r); };

    // From the "off" panel: switching ads on and saving gives consent.
    sdk.Ui().ActivateSettingsPanel();
    auto* off = sdk.Ui().SettingsPanelOff;
    ASSERT_TRUE(off->IsShown());
    sdk.Tap(off->AdsToggle);
    sdk.Tap(off->SaveButton);
    EXPECT_FALSE(off->IsShown());
    EXPECT_EQ(sdk.Flow().SessionConsentResult, (SessionConsentResult{true, true}));
    EXPECT_EQ(sdk.completions, 1);
    ASSERT_EQ(changes.size(), 1u);

    // Now the "on" panel shows; its description's link asks to stop sharing, which leads to the
    // warning and, confirmed there, to a revoke.
    sdk.Ui().ActivateSettingsPanel();
    auto* on = sdk.Ui().SettingsPanelOn;
    ASSERT_TRUE(on->IsShown());
    // The link id is passed in directly. It only marks the panel and changes its texts; the stored
    // result stays as it is until the player saves and confirms both following screens.
    on->OnDescriptionLink("stop");
    EXPECT_TRUE(on->Marked());
    EXPECT_EQ(on->SaveButtonText->Text(), "Save my choice");
    EXPECT_NE(on->DescText->Text().find("\n\n\nYou will stop sharing information"), std::string::npos);
    sdk.Tap(on->SaveButton);
    ASSERT_TRUE(sdk.Ui().WarningScreen->IsShown());
    EXPECT_FALSE(on->Marked()) << "the mark clears when the panel hides";
    sdk.Tap(sdk.Ui().WarningScreen->ConfirmButton);
    sdk.Tap(sdk.Ui().LastScreen->ConfirmButton);
    EXPECT_EQ(sdk.Flow().SessionConsentResult, (SessionConsentResult{true, false}));
    ASSERT_EQ(changes.size(), 2u);
    EXPECT_FALSE(changes[1].AdsConsent);
    EXPECT_EQ(sdk.completions, 1);
}

TEST(SdkConsent, TheSettingsPanelBeforeAnyResultIsTheOffPanel) {
    ConsentWorld sdk;
    // StartWith was not called, so there is no result to choose a panel by.
    ASSERT_FALSE(sdk.Flow().SessionConsentResult);
    sdk.Ui().ActivateSettingsPanel();
    EXPECT_TRUE(sdk.Ui().SettingsPanelOff->IsShown());
    EXPECT_FALSE(sdk.Ui().SettingsPanelOn->IsShown());
}

TEST(SdkConsent, ServerTextsWithBackslashNBreakLinesAndEmptyTextsKeepTheBuiltInOnes) {
    ConsentWorld sdk;
    // The raw string holds a backslash and an n as two characters, and dump() escapes the
    // backslash, so they survive JSON parsing as two characters. The line break checked below is
    // therefore made when the text is shown.
    sdk.StartWith(EncryptedReply(Answer(true, false, false, TextsJson(R"(Play a\nb)", ""))));
    auto* screen = sdk.Ui().InitialScreen;
    ASSERT_TRUE(screen->IsShown());
    EXPECT_EQ(screen->TitleText->Text(), "Play a\nb");
    EXPECT_EQ(screen->TitleText->LineCount(), 2);
    EXPECT_EQ(screen->DescText->Text(), UI::GDPR::BuiltInText("initial_text_desc"))
        << "empty keeps the built-in";
    EXPECT_EQ(screen->AcceptButtonText->Text(), "Start playing") << "a key the server left out";

    // With no texts stored at all, the built-in title names the game.
    Internal::Storage::PrefsStorage::Instance().Delete("Qez.GDPR");
    // Going to another screen and back shows the initial screen afresh, now without stored texts.
    sdk.Ui().ActivateWarningScreen(false, true, false);
    sdk.Ui().ActivateInitialScreen();
    EXPECT_EQ(screen->TitleText->Text(), "Welcome to " + Engine::Application::ProductName());

    // Unreadable stored texts: the built-in ones, and an exception report.
    Internal::Storage::PrefsStorage::Instance().SetString("Qez.GDPR", "{not json");
    sdk.Ui().ActivateSupportBanner();
    EXPECT_EQ(sdk.Ui().SupportBanner->BannerText->Text(), "Support us by allowing data sharing");
    EXPECT_TRUE(sdk.world.Log().Contains("GDPRTexts"));
}

TEST(SdkConsent, LinksOpenThePrivacySitePagesAndTheDeleteScreenOpensOnlyThatSite) {
    ConsentWorld sdk;
    auto& ui = sdk.Ui();
    ui.ActivateInitialScreen();
    sdk.Tap(ui.InitialScreen->PrivacyLink);
    sdk.Tap(ui.InitialScreen->AdsLink);
    sdk.Tap(ui.InitialScreen->AnalyticsLink);
    ui.ActivateSettingsPanel();
    sdk.Tap(ui.SettingsPanelOff->ConsentLink);
    sdk.Tap(ui.SettingsPanelOff->AccessLink);
    // The list is in tap order. The consent page appears twice because the initial screen's ads
    // link and the panel's consent link both lead to it.
    EXPECT_EQ(sdk.opener->opened,
              (std::vector<std::string>{
                  "https://privacy.example.com/privacy", "https://privacy.example.com/consent",
                  "https://privacy.example.com/terms", "https://privacy.example.com/consent",
                  "https://privacy.example.com/request"}));
    sdk.Tap(ui.SettingsPanelOff->DeleteLink);
    ASSERT_TRUE(ui.DeletePanel->IsShown());

    struct Row {
        const char* id;
        bool opened;
    };
    for (Row row :
         {Row{"https://privacy.example.com/delete?u=1", true}, Row{"https://www.privacy.example.com/x", true},
          Row{"http://privacy.example.com/delete", false}, Row{"https://evil.example.org/", false},
          Row{"https://privacy.example.com.evil.org/", false},
          Row{"https://privacy.example.com@evil.org/", false}, Row{"file:///etc/passwd", false},
          Row{"delete_my_data", false}, Row{"--help", false}}) {
        SCOPED_TRACE(row.id);
        // Cleared for each row, so the count below covers this link alone.
        sdk.opener->opened.clear();
        ui.DeletePanel->OnDescriptionLink(row.id);
        EXPECT_EQ(sdk.opener->opened.size(), row.opened ? 1u : 0u);
    }
    sdk.Tap(ui.DeletePanel->BackButton);
    EXPECT_TRUE(ui.SettingsPanelOff->IsShown());
}
