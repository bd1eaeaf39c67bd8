// How the service's environment follows the settings, the installed models and persistence.
#include <algorithm>
#include <clocale>
#include <cstdlib>

#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "core/service/child_process.hpp"
#include "core/service/country_codes.hpp"
#include "core/service/environment.hpp"
#include "core/service/intensity.hpp"
#include "core/service/ocr_langs.hpp"
#include "core/service/presence.hpp"
#include "core/service/supervisor.hpp"
#include "test_support.hpp"

namespace oskra {
namespace {

using nlohmann::json;
using test::TempDir;
using test::write_file;

// Which assets install lays down before a case runs; all default to absent.
struct Installed {
    bool lite = false, model = false, pf = false, ocr = false;
};

// Writes the files whose presence marks each asset as installed: the lite model's tokenizer and
// quantized weights in the lite folder, and under the data folder the document model's weights and
// tokenizer, the privacy filter's three files and the OCR worker script. Files are empty, so only
// presence matters here.
void install(const TempDir& data, const TempDir& lite, Installed what) {
    if (what.lite) {
        write_file(lite / "tokenizer.json", "{}");
        write_file(lite / "onnx/model_quantized.onnx", "");
    }
    if (what.model) {
        write_file(data / "models/onnx-community/gliner_multi_pii-v1/onnx/model.onnx", "");
        write_file(data / "models/onnx-community/gliner_multi_pii-v1/tokenizer.json", "");
    }
    if (what.pf) {
        for (const char* f : {"onnx/model_quantized.onnx", "onnx/model_quantized.onnx_data", "tokenizer.json"})
            write_file(data / (std::string("models/openai/privacy-filter/") + f), "");
    }
    if (what.ocr) write_file(data / "tesseract/worker.min.js", "");
}

// Renders an environment list as NAME=value rows. A value starting with the data folder has that
// prefix replaced by <data>, and a value equal to the lite folder becomes <lite>, so expected rows
// need no temporary paths. Order is kept, so comparisons also check row order.
std::vector<std::string> rows(const EnvList& env, const std::string& data, const std::string& lite) {
    std::vector<std::string> out;
    for (auto [name, value] : env) {
        if (value.starts_with(data)) value = "<data>" + value.substr(data.size());
        else if (value == lite) value = "<lite>";
        out.push_back(name + "=" + value);
    }
    return out;
}

// One table row: a trace label, the settings file contents, the assets to install, whether a store
// path and key are passed, and the exact rows expected in order.
struct EnvCase {
    const char* name;
    json settings;
    Installed installed;
    bool persist;
    std::vector<std::string> expected;
};

TEST(ServiceEnv, ComposedRowsFollowSettingsModelsAndPersistence) {
    // Row order across the cases: audit database, tier, model folder and threshold, privacy filter
    // folder, OCR assets and languages, linkage, then the persistence path, key and lifetime,
    // followed by either the country list or the unmask rows. OSKRA_TTL_MS 2592000000 is 30 × 24 ×
    // 3600 × 1000 ms.
    const std::vector<EnvCase> cases = {
        {"fresh install with the lite model",
         json::object(),
         {.lite = true},
         true,
         {"OSKRA_AUDIT_DB=<data>/audit.db", "OSKRA_TIER=lite", "OSKRA_MODEL_DIR=<lite>", "OSKRA_LINKAGE=1",
          "OSKRA_PERSIST_PATH=<data>/mappings.enc", "OSKRA_PERSIST_PASS=secret-key", "OSKRA_TTL_MS=2592000000"}},
        {"high without the lite model runs the rules only",
         json::object(),
         {},
         false,
         {"OSKRA_AUDIT_DB=<data>/audit.db", "OSKRA_TIER=regex"}},
        {"maximum with only the lite model runs high",
         {{"intensity", "maximum"}},
         {.lite = true},
         false,
         {"OSKRA_AUDIT_DB=<data>/audit.db", "OSKRA_TIER=lite", "OSKRA_MODEL_DIR=<lite>", "OSKRA_LINKAGE=1"}},
        {"maximum with the document model",
         {{"intensity", "maximum"}},
         {.lite = true, .model = true},
         false,
         {"OSKRA_AUDIT_DB=<data>/audit.db", "OSKRA_TIER=full",
          "OSKRA_MODEL_DIR=<data>/models/onnx-community/gliner_multi_pii-v1", "OSKRA_FULL_THRESHOLD=0.55",
          "OSKRA_LINKAGE=1"}},
        {"maximum with both models, OCR and countries",
         {{"intensity", "maximum"}, {"countries", {"es", "gb"}}},
         {.model = true, .pf = true, .ocr = true},
         true,
         {"OSKRA_AUDIT_DB=<data>/audit.db", "OSKRA_TIER=full",
          "OSKRA_MODEL_DIR=<data>/models/onnx-community/gliner_multi_pii-v1", "OSKRA_FULL_THRESHOLD=0.55",
          "OSKRA_PF_MODEL_DIR=<data>/models/openai/privacy-filter", "OSKRA_OCR_ASSETS_DIR=<data>/tesseract",
          "OSKRA_OCR_LANGS=spa,cat,eus,glg,eng", "OSKRA_LINKAGE=1", "OSKRA_PERSIST_PATH=<data>/mappings.enc",
          "OSKRA_PERSIST_PASS=secret-key", "OSKRA_TTL_MS=2592000000", "OSKRA_COUNTRIES=es,gb"}},
        {"standard: no model, OCR or linkage rows even when installed",
         {{"intensity", "standard"}, {"countries", {"XX"}}},
         {.lite = true, .model = true, .ocr = true},
         false,
         {"OSKRA_AUDIT_DB=<data>/audit.db", "OSKRA_TIER=regex", "OSKRA_COUNTRIES=XX"}},
        {"country entries that are not codes are passed over, in OCR languages too",
         {{"countries", {" es", "ESP", "", "e1", "\xC3\xA9s", "fr", "GB"}}},
         {.lite = true, .ocr = true},
         false,
         {"OSKRA_AUDIT_DB=<data>/audit.db", "OSKRA_TIER=lite", "OSKRA_MODEL_DIR=<lite>",
          "OSKRA_OCR_ASSETS_DIR=<data>/tesseract", "OSKRA_OCR_LANGS=fra,eng", "OSKRA_LINKAGE=1",
          "OSKRA_COUNTRIES=fr,GB"}},
        {"no usable country means all of them",
         {{"intensity", "standard"}, {"countries", {"e s"}}},
         {},
         false,
         {"OSKRA_AUDIT_DB=<data>/audit.db", "OSKRA_TIER=regex"}},
        {"upper-case HIGH is not a level",
         {{"intensity", "HIGH"}},
         {.lite = true},
         false,
         {"OSKRA_AUDIT_DB=<data>/audit.db", "OSKRA_TIER=regex"}},
        {"high with OCR and no countries: every language",
         json::object(),
         {.lite = true, .ocr = true},
         false,
         {"OSKRA_AUDIT_DB=<data>/audit.db", "OSKRA_TIER=lite", "OSKRA_MODEL_DIR=<lite>",
          "OSKRA_OCR_ASSETS_DIR=<data>/tesseract", "OSKRA_OCR_LANGS=spa,cat,eus,glg,fra,deu,tur,ita,afr,eng",
          "OSKRA_LINKAGE=1"}},
        {"agent surface in receipt mode adds the unmask root, then the mode the service enforces",
         {{"intensity", "standard"}, {"agentSurface", true}, {"agentUnmaskMode", "receipt"}},
         {},
         true,
         {"OSKRA_AUDIT_DB=<data>/audit.db", "OSKRA_TIER=regex", "OSKRA_PERSIST_PATH=<data>/mappings.enc",
          "OSKRA_PERSIST_PASS=secret-key", "OSKRA_TTL_MS=2592000000", "OSKRA_UNMASK_ROOT=<data>/unmask",
          "OSKRA_AGENT_UNMASK_MODE=receipt"}},
        {"agent surface in full mode",
         {{"intensity", "standard"}, {"agentSurface", true}, {"agentUnmaskMode", "full"}},
         {},
         false,
         {"OSKRA_AUDIT_DB=<data>/audit.db", "OSKRA_TIER=regex", "OSKRA_AGENT_UNMASK_MODE=full"}},
        {"agent surface stored as text does not count",
         {{"intensity", "standard"}, {"agentSurface", "true"}, {"agentUnmaskMode", "receipt"}},
         {},
         false,
         {"OSKRA_AUDIT_DB=<data>/audit.db", "OSKRA_TIER=regex"}},
        {"agent surface on in local mode",
         {{"intensity", "standard"}, {"agentSurface", true}},
         {},
         false,
         {"OSKRA_AUDIT_DB=<data>/audit.db", "OSKRA_TIER=regex", "OSKRA_AGENT_UNMASK_MODE=local"}},
    };
    // Fresh folders per case, so assets and settings from one case cannot leak into the next.
    for (const EnvCase& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir data, lite;
        write_file(data / "oskra-settings.json", c.settings.dump());
        install(data, lite, c.installed);
        // With no pair passed, the three persistence rows are left out, as the cases with persist
        // false show.
        std::optional<PersistPair> persist;
        if (c.persist) persist = PersistPair{data.str() + "/mappings.enc", "secret-key"};
        EXPECT_EQ(rows(compose_env(data.str(), lite.str(), persist), data.str(), lite.str()), c.expected);
        // compose_env also creates the unmask folder, which must exist exactly when the unmask
        // root row is emitted.
        const bool wants_unmask_root = std::ranges::any_of(
            c.expected, [](const std::string& row) { return row.starts_with("OSKRA_UNMASK_ROOT"); });
        EXPECT_EQ(std::filesystem::is_directory(data / "unmask"), wants_unmask_root);
    }
}

// A damaged countries entry once made every start fail with E2BIG: one value past the kernel's
// 128 KiB per string, or a list of codes that never ends.
TEST(ServiceEnv, DamagedCountriesStillLetTheServiceStart) {
    TempDir data, lite;
    // One 300 KiB entry plus 100000 copies of "ES" gives 100001 entries.
    json countries = json::array({std::string(300 * 1024, 'E')});
    for (int i = 0; i < 100000; ++i) countries.push_back("ES");
    write_file(data / "oskra-settings.json", json{{"intensity", "standard"}, {"countries", countries}}.dump());
    const EnvList env = compose_env(data.str(), lite.str(), std::nullopt);
    const auto row = std::ranges::find(env, std::string("OSKRA_COUNTRIES"), &EnvList::value_type::first);
    ASSERT_NE(row, env.end());
    // The row holds at most kMaxCountries two-letter codes joined by commas, so its length is 3 ×
    // count − 1. The log below reports 99937 of 100001 passed over, leaving 64 codes and a
    // 191-character row.
    EXPECT_EQ(row->second.size(), kMaxCountries * 3 - 1);

    const char* const base[] = {"PATH=/usr/bin:/bin", nullptr};
    // Launching a real child with the composed environment shows the row is small enough for the
    // exec to succeed.
    auto child = spawn_child("true", {}, compose_environ(base, env));
    ASSERT_TRUE(child) << child.error();
    ::close(child->stdout_fd);
    ::close(child->stderr_fd);
    // pidfd is closed only when nonnegative, since a negative value means none was obtained.
    if (child->pidfd >= 0) ::close(child->pidfd);
    int status = 0;
    ASSERT_EQ(::waitpid(child->pid, &status, 0), child->pid);
    EXPECT_NE(test::slurp(data / "oskra-desktop.log")
                  .find("[oskra-desktop] countries setting: 99937 of 100001 entries passed over (not country codes, or "
                        "more than 64)\n"),
              std::string::npos);
}

TEST(ServiceEnv, RecomposeSwapsTheListIntoSidecar) {
    TempDir data, lite;
    install(data, lite, {.lite = true});
    Sidecar sidecar("bridge", "agent", 9);
    sidecar.set_dir(data.str());
    sidecar.set_lite(lite.str());
    recompose_env(sidecar);
    // With only the lite model and no settings, the first composition has four rows: audit
    // database, lite tier, model folder and linkage.
    ASSERT_EQ(sidecar.env().size(), 4u);
    write_file(data / "oskra-settings.json", R"({"intensity":"standard","countries":["fr"]})");
    // Recomposing replaces the whole list rather than merging, so the lite rows disappear under
    // standard intensity.
    recompose_env(sidecar);
    EXPECT_EQ(rows(sidecar.env(), data.str(), lite.str()),
              (std::vector<std::string>{"OSKRA_AUDIT_DB=<data>/audit.db", "OSKRA_TIER=regex", "OSKRA_COUNTRIES=fr"}));
}

TEST(ServiceEnv, OcrLanguagesFollowCountries) {
    // An empty list means every language. Otherwise each recognised code adds its languages in
    // list order, duplicates count once, and case is ignored, so "ES" after "es" adds nothing.
    // Every result here includes eng, placed where a code first brings it, or appended last
    // otherwise.
    const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
        {{}, "spa,cat,eus,glg,fra,deu,tur,ita,afr,eng"},
        {{"XX"}, "eng"},
        {{"fr", "es", "ES"}, "fra,spa,cat,eus,glg,eng"},
        {{"us", "de"}, "eng,deu"},
        {{"uk", "gb", "za", "it", "tr"}, "eng,afr,ita,tur"},
        {{" es"}, "eng"},  // no trimming
        {{"esp"}, "eng"},  // two letters only
        {{""}, "eng"},
    };
    for (const auto& [countries, expected] : cases) EXPECT_EQ(ocr_langs_for(countries), expected);
    // Ten three-letter codes joined by nine commas: 10 × 3 + 9 = 39 characters.
    EXPECT_EQ(all_ocr_langs_text().size(), 39u);
}

// GTK sets the process locale from the user's; under a Turkish one a locale-aware upper case turns
// "it" into "İT" and Italian drops out.
TEST(ServiceEnv, CountryCodesAreUpperCasedTheSameUnderEveryLocale) {
    test::ScopedEnv locpath("LOCPATH", OSKRA_TEST_LOCALES);  // compiled by the build
    if (!std::setlocale(LC_ALL, "tr_TR.UTF-8")) GTEST_SKIP() << "no Turkish locale could be built (package locales)";
    const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
        {{"it"}, "ita,eng"},
        {{"tr", "it"}, "tur,ita,eng"},
        {{"\u0131t"}, "ita,eng"},  // dotless i is I in Unicode upper case
    };
    for (const auto& [countries, expected] : cases) EXPECT_EQ(ocr_langs_for(countries), expected) << countries[0];
    // Returns to the C locale so later tests in the same process do not run under the Turkish one.
    std::setlocale(LC_ALL, "C");
}

TEST(ServiceEnv, EffectiveIntensityTable) {
    // stored is the intensity setting; model and lite say which models are installed.
    struct Case {
        const char* stored;  // nullptr: no setting
        bool model, lite;
        const char* expected;
    };
    // A missing setting means high and an unknown or differently cased name means standard. The
    // level is then capped by what is installed: maximum needs the document model, and high needs
    // the lite model. Maximum without the document model drops to high, and without the lite model
    // further to standard.
    const std::vector<Case> cases = {
        {nullptr, false, true, "high"},        {nullptr, false, false, "standard"},
        {"high", true, true, "high"},          {"high", true, false, "standard"},
        {"maximum", true, false, "maximum"},   {"maximum", false, true, "high"},
        {"maximum", false, false, "standard"}, {"standard", true, true, "standard"},
        {"Maximum", true, true, "standard"},   {"turbo", true, true, "standard"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored ? c.stored : "(none)");
        TempDir data, lite;
        if (c.stored) write_file(data / "oskra-settings.json", json{{"intensity", c.stored}}.dump());
        install(data, lite, {.lite = c.lite, .model = c.model});
        EXPECT_EQ(intensity_name(effective_intensity(data.str(), lite.str())), c.expected);
    }
}

TEST(ServicePresence, MissingOcrLanguagesAndPartialModels) {
    TempDir data, lite;
    // Language files in plain or .gz form both count, so spa and eng are not reported missing once
    // the worker script exists.
    write_file(data / "tesseract/lang/spa.traineddata.gz", "");
    write_file(data / "tesseract/lang/eng.traineddata", "");
    EXPECT_TRUE(missing_ocr_langs(data.str()).empty()) << "no OCR assets, nothing to top up";
    write_file(data / "tesseract/worker.min.js", "");
    EXPECT_EQ(missing_ocr_langs(data.str()),
              (std::vector<std::string>{"cat", "eus", "glg", "fra", "deu", "tur", "ita", "afr"}));

    write_file(data / "models/openai/privacy-filter/onnx/model_quantized.onnx", "");
    write_file(data / "models/openai/privacy-filter/tokenizer.json", "");
    EXPECT_FALSE(pf_present(data.str())) << "the weights' data file is still missing";
    std::filesystem::create_directories(lite.path() / "onnx");
    std::filesystem::create_symlink(lite / "nowhere", lite / "tokenizer.json");
    write_file(lite / "onnx/model_quantized.onnx", "");
    EXPECT_FALSE(lite_present(lite.str())) << "a dangling link is not a file";
}

TEST(ServicePresence, AModelFolderMustMatchTheManifestItsDownloadLeft) {
    const std::string kDir = "models/onnx-community/gliner_multi_pii-v1";
    struct Case {
        const char* name;
        std::string manifest;
        // The message model_damage should return, or none when the folder is sound.
        std::optional<std::string> damage;
    };
    // A manifest's files map gives relative paths and byte sizes, and the folder is checked
    // against it file by file. A path leaving the folder, or text that is not JSON, makes the
    // manifest count as unreadable.
    const std::vector<Case> cases = {
        {"no manifest: laid out by hand", "", std::nullopt},
        {"matches", R"({"files":{"onnx/model.onnx":{"size":3},"tokenizer.json":{"size":2}}})", std::nullopt},
        {"a size differs", R"({"files":{"onnx/model.onnx":{"size":4},"tokenizer.json":{"size":2}}})",
         "onnx/model.onnx is 3 bytes, its manifest says 4"},
        {"a listed file is gone", R"({"files":{"tokenizer.json":{"size":2},"gliner_config.json":{"size":9}}})",
         "gliner_config.json is missing"},
        {"a path outside the folder", R"({"files":{"../../x":{"size":1}}})", "oskra-manifest.json cannot be read"},
        {"not a manifest", "{", "oskra-manifest.json cannot be read"},
    };
    for (const Case& c : cases) {
        TempDir data;
        write_file(data / kDir / "onnx/model.onnx", "abc");
        write_file(data / kDir / "tokenizer.json", "{}");
        if (!c.manifest.empty()) write_file(data / kDir / "oskra-manifest.json", c.manifest);
        EXPECT_EQ(model_damage(data.str()), c.damage) << c.name;
        // model_present must be the negation of damage, so a folder with both files and no
        // manifest counts as present.
        EXPECT_EQ(model_present(data.str()), !c.damage) << c.name;
    }
    TempDir data;
    // Unlike the missing-file case above, the weights file is absent as well, and then a missing
    // listed file is not reported.
    write_file(data / kDir / "oskra-manifest.json", R"({"files":{"tokenizer.json":{"size":2}}})");
    EXPECT_EQ(model_damage(data.str()), std::nullopt) << "a download under way is not damage";
}

TEST(ServiceLaunchEnv, FixedEntriesThenComposedThenTierFallback) {
    Sidecar sidecar("bridge-tok", "agent-tok", 8123);
    const EnvList composed{{"OSKRA_AUDIT_DB", "/d/audit.db"}, {"OSKRA_TIER", "lite"}};
    // Six fixed rows come first: port, both tokens, NODE_ENV, the pseudonym flag and the parent
    // pid. The composed list follows unchanged.
    EXPECT_EQ(service_env_entries(sidecar, composed, "full", 42), (EnvList{{"OSKRA_PORT", "8123"},
                                                                           {"OSKRA_TOKEN", "bridge-tok"},
                                                                           {"OSKRA_AGENT_TOKEN", "agent-tok"},
                                                                           {"NODE_ENV", "production"},
                                                                           {"OSKRA_PERSON_PSEUDO", "1"},
                                                                           {"OSKRA_PARENT_PID", "42"},
                                                                           {"OSKRA_AUDIT_DB", "/d/audit.db"},
                                                                           {"OSKRA_TIER", "lite"}}));
    // The tier comes from the composed list, overriding the application's own tier argument.
    EXPECT_EQ(service_tier(composed, "full"), "lite");

    // Before the first composition: the application's own tier passes through, else "regex".
    EXPECT_EQ(service_env_entries(sidecar, {}, "full", 42).size(), 6u);
    EXPECT_EQ(service_tier({}, "full"), "full");
    // With an own tier, no tier row is added and there are six rows in all. Without one, a seventh
    // row sets regex.
    EXPECT_EQ(service_env_entries(sidecar, {}, std::nullopt, 42).back(),
              (std::pair<std::string, std::string>{"OSKRA_TIER", "regex"}));
    EXPECT_EQ(service_tier({}, std::nullopt), "regex");
}

TEST(ServiceLaunchEnv, EntriesGoOnTopOfTheOwnEnvironment) {
    const char* base[] = {"PATH=/bin", "OSKRA_TIER=full", "HOME=/h", "OSKRA_TIER=shadow", nullptr};
    // An entry replaces the first matching variable in place and drops its later duplicates. New
    // names are appended, and among repeated entries the last wins.
    EXPECT_EQ(compose_environ(base, {{"OSKRA_TIER", "lite"}, {"NEW", "1"}, {"NEW", "2"}}),
              (std::vector<std::string>{"PATH=/bin", "OSKRA_TIER=lite", "HOME=/h", "NEW=2"}));
}

TEST(ServiceReadiness, OnlyTheExactPrefixAtLineStartCounts) {
    // Only the exact upper-case prefix at the very start counts. The value is trimmed of ASCII and
    // Unicode spaces at both ends and may end up empty.
    EXPECT_EQ(readiness_token("OSKRA_TOKEN=abc"), "abc");
    EXPECT_EQ(readiness_token("OSKRA_TOKEN=   abc \t"), "abc");
    EXPECT_EQ(readiness_token("OSKRA_TOKEN=\xC2\xA0"
                              "abc\xE3\x80\x80"),
              "abc");  // no-break and ideographic spaces
    EXPECT_EQ(readiness_token("OSKRA_TOKEN="), "");
    EXPECT_EQ(readiness_token(" OSKRA_TOKEN=abc"), std::nullopt);
    EXPECT_EQ(readiness_token("oskra_token=abc"), std::nullopt);
    EXPECT_EQ(readiness_token("OSKRA_TOKEN"), std::nullopt);
}

}  // namespace
}  // namespace oskra
