/*
 * Tests for resolve_paths, which decides where the Node runtime, the service script, the model
 * fetch scripts, the bundled lite model and the data folder live. The installed layout is chosen
 * when the resource folder holds sidecar/dist/server.js. Otherwise paths point into the source
 * tree relative to OSKRA_NATIVE_DIR. OSKRA_NODE, OSKRA_SERVER_JS and OSKRA_DATA_DIR override parts
 * of the result. The data folder falls back to the app data folder, then to TMPDIR or /tmp,
 * whenever a candidate is absent, empty or relative.
 */
#include <gtest/gtest.h>

#include "core/paths/paths.hpp"
#include "test_support.hpp"

namespace oskra {
namespace {

using test::ScopedEnv;
using test::TempDir;

// Unsets the three override variables for a test, so values from the surrounding environment
// cannot steer which branch resolve_paths takes.
struct CleanEnv {
    ScopedEnv data{"OSKRA_DATA_DIR", std::nullopt};
    ScopedEnv node{"OSKRA_NODE", std::nullopt};
    ScopedEnv server{"OSKRA_SERVER_JS", std::nullopt};
};

TEST(Paths, InstalledLayout) {
    CleanEnv env;
    TempDir res;
    test::write_file(res / "sidecar/dist/server.js", "");
    test::FakeApp app;
    app.resources = res.path();
    app.app_data = "/home/u/.local/share/studio.mq.oskra";
    const std::string s = res.str() + "/sidecar";

    Paths p = resolve_paths(app);
    EXPECT_EQ(p.node, "node");  // no shipped runtime
    EXPECT_EQ(p.server_js, s + "/dist/server.js");
    EXPECT_EQ(p.fetch_full_script, s + "/scripts/fetch-full-model.mjs");
    EXPECT_EQ(p.fetch_pf_script, s + "/scripts/fetch-pf-model.mjs");
    EXPECT_EQ(p.fetch_ocr_script, s + "/scripts/fetch-ocr-models.mjs");
    EXPECT_EQ(p.lite, s + "/models/Xenova/bert-base-multilingual-cased-ner-hrl");
    EXPECT_EQ(p.data, "/home/u/.local/share/studio.mq.oskra");

    // A file named node inside the sidecar folder counts as a shipped runtime and replaces the
    // bare name "node".
    test::write_file(res / "sidecar/node", "");
    EXPECT_EQ(resolve_paths(app).node, s + "/node");

    // OSKRA_NODE wins over the shipped runtime. OSKRA_DATA_DIR is taken as given even when the
    // folder does not exist.
    ScopedEnv node("OSKRA_NODE", "/opt/node20/bin/node");
    ScopedEnv server("OSKRA_SERVER_JS", "/elsewhere/server.js");  // ignored in this layout
    ScopedEnv data("OSKRA_DATA_DIR", "/does/not/exist");
    p = resolve_paths(app);
    EXPECT_EQ(p.node, "/opt/node20/bin/node");
    EXPECT_EQ(p.server_js, s + "/dist/server.js");
    EXPECT_EQ(p.data, "/does/not/exist");
}

TEST(Paths, BuildTreeLayout) {
    CleanEnv env;
    TempDir res;  // a resource folder without the service script does not select the installed layout
    test::FakeApp app;
    app.resources = res.path();
    // Every build-tree path is a fixed relative walk from the compiled-in native folder, so the
    // expected strings keep their ".." parts unnormalised.
    const std::string native = OSKRA_NATIVE_DIR;
    const std::string service = native + "/../../../packages/server";

    Paths p = resolve_paths(app);
    EXPECT_EQ(p.node, "node");
    EXPECT_EQ(p.server_js, service + "/dist/server.js");
    EXPECT_EQ(p.fetch_full_script, service + "/scripts/fetch-full-model.mjs");
    EXPECT_EQ(p.fetch_pf_script, service + "/scripts/fetch-pf-model.mjs");
    EXPECT_EQ(p.fetch_ocr_script, service + "/scripts/fetch-ocr-models.mjs");
    EXPECT_EQ(p.lite, native + "/../../extension/public/models/Xenova/bert-base-multilingual-cased-ner-hrl");

    // An empty OSKRA_NODE passes through as an empty path rather than becoming "node". An empty
    // OSKRA_DATA_DIR, by contrast, is rejected in the later test.
    ScopedEnv node("OSKRA_NODE", "");
    ScopedEnv server("OSKRA_SERVER_JS", "/srv/x.js");
    p = resolve_paths(app);
    EXPECT_EQ(p.node, "");
    EXPECT_EQ(p.server_js, "/srv/x.js");
    EXPECT_EQ(p.fetch_full_script, service + "/scripts/fetch-full-model.mjs");  // not moved by OSKRA_SERVER_JS
}

TEST(Paths, DataDirectoryFallbacks) {
    CleanEnv env;
    test::FakeApp app;
    {
        // app_data is left at FakeApp's default here, so the data folder becomes $TMPDIR/oskra, or
        // /tmp/oskra when TMPDIR is unset.
        ScopedEnv tmp("TMPDIR", "/var/tmp");
        EXPECT_EQ(resolve_paths(app).data, "/var/tmp/oskra");
    }
    {
        ScopedEnv tmp("TMPDIR", std::nullopt);
        EXPECT_EQ(resolve_paths(app).data, "/tmp/oskra");
    }
    {
        ScopedEnv data("OSKRA_DATA_DIR", "/x\xff");  // not UTF-8: absent
        app.app_data = "/appdata";
        EXPECT_EQ(resolve_paths(app).data, "/appdata");
        // A value that is not valid UTF-8 is treated as never set, so no data_note is recorded.
        // The empty and relative cases below do get one.
        EXPECT_EQ(resolve_paths(app).data_note, std::nullopt);
    }
}

// An empty or relative data folder would put the stores, and what factory reset deletes, at the
// root or wherever the process runs.
TEST(Paths, EmptyOrRelativeDataDirectoryFallsBackToTheDefault) {
    CleanEnv env;
    test::FakeApp app;
    app.app_data = "/home/u/.local/share/studio.mq.oskra";
    // Each case gives an OSKRA_DATA_DIR value, the data folder expected, and whether a data_note
    // explaining the rejection is expected. Only the absolute path is kept.
    const struct {
        const char* value;
        const char* data;
        bool noted;
    } cases[] = {
        {"", "/home/u/.local/share/studio.mq.oskra", true},
        {"data", "/home/u/.local/share/studio.mq.oskra", true},
        {"./oskra", "/home/u/.local/share/studio.mq.oskra", true},
        {"/srv/oskra", "/srv/oskra", false},
    };
    for (const auto& c : cases) {
        ScopedEnv data("OSKRA_DATA_DIR", c.value);
        const Paths p = resolve_paths(app);
        EXPECT_EQ(p.data, c.data) << c.value;
        EXPECT_EQ(p.data_note.has_value(), c.noted) << c.value;
    }
    // With both the override and the app data folder unusable, resolution falls through to
    // $TMPDIR/oskra.
    app.app_data = "relative/share";  // a relative XDG folder is no data folder either
    ScopedEnv tmp("TMPDIR", "/var/tmp");
    EXPECT_EQ(resolve_paths(app).data, "/var/tmp/oskra");
}

TEST(Paths, DataPathsJoinOneWay) {
    // data_path joins with a single slash whether or not the folder already ends in one, and
    // leaves slashes inside the name alone.
    EXPECT_EQ(data_path("/d", "mappings.enc"), "/d/mappings.enc");
    EXPECT_EQ(data_path("/d/", "models/openai/privacy-filter"), "/d/models/openai/privacy-filter");
}

}  // namespace
}  // namespace oskra
