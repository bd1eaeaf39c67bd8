// The download commands against stand-in fetch scripts (shell scripts run by "sh" in place of
// node): stages, events, log lines, presence checks, failures, and the restart onto new models.
#include <gtest/gtest.h>

#include <mutex>

#include "core/commands/registry.hpp"
#include "core/service/fetch.hpp"
#include "test_support.hpp"

namespace oskra {
// Registers download_model, download_pf_model, topup_ocr_langs and ocr_lang_status; the fixture
// calls their handlers directly.
void register_download_commands(Registry& registry);

namespace {

using nlohmann::json;
using test::slurp;
using test::TempDir;
using test::write_file;

// Model folders relative to the data folder; install_model and the environment checks build paths
// from them.
const std::string kGliner = "models/onnx-community/gliner_multi_pii-v1";
const std::string kPf = "models/openai/privacy-filter";
// Every OCR language, in the order the full download passes them in OSKRA_OCR_LANGS.
const std::vector<std::string> kAllLangs = {"spa", "cat", "eus", "glg", "fra", "deu", "tur", "ita", "afr", "eng"};

// Scripts that install what the real ones would, and note the environment they were given.
const std::string kInstallGliner =
    "echo \"gliner: 42% (0.5 of 1.2 MB)\"\n"
    "d=\"$OSKRA_MODEL_OUT_DIR/onnx-community/gliner_multi_pii-v1\"; mkdir -p \"$d/onnx\"\n"
    "touch \"$d/onnx/model.onnx\" \"$d/tokenizer.json\"\n";
// Writes the three files a privacy-filter install leaves (the quantized model, its data file and
// the tokenizer) after one progress line.
const std::string kInstallPf =
    "echo \"pf: 100%\"\n"
    "d=\"$OSKRA_MODEL_OUT_DIR/openai/privacy-filter\"; mkdir -p \"$d/onnx\"\n"
    "touch \"$d/onnx/model_quantized.onnx\" \"$d/onnx/model_quantized.onnx_data\" \"$d/tokenizer.json\"\n";
// Appends "languages|only-flag" to ocr-runs, one level above the OCR folder, so a test can read
// what each run was asked for. worker.min.js is written only when OSKRA_OCR_LANGS_ONLY is empty,
// and one pack is written per listed language.
const std::string kInstallOcr =
    "mkdir -p \"$OSKRA_OCR_OUT_DIR/lang\"\n"
    "echo \"$OSKRA_OCR_LANGS|${OSKRA_OCR_LANGS_ONLY:-}\" >> \"$OSKRA_OCR_OUT_DIR/../ocr-runs\"\n"
    "echo \"ocr: 100%\"\n"
    "[ -n \"${OSKRA_OCR_LANGS_ONLY:-}\" ] || touch \"$OSKRA_OCR_OUT_DIR/worker.min.js\"\n"
    "for l in $(echo \"$OSKRA_OCR_LANGS\" | tr , ' '); do touch \"$OSKRA_OCR_OUT_DIR/lang/$l.traineddata.gz\"; done\n";
// Two lines on standard error, then exit status 1: this checks that standard error reaches the log
// behind "[fetch]" and that a non-zero exit fails the stage.
const std::string kFails = "echo 'cannot reach the mirror' >&2\necho 'giving up' >&2\nexit 1\n";

// Records each event as "name: payload". The payload must be a JSON string, or get throws. The
// mutex guards events against emits from other threads.
struct EventLog : test::FakeApp {
    std::mutex mu;
    std::vector<std::string> events;
    void emit(std::string_view event, const json& payload) override {
        std::lock_guard lock(mu);
        events.push_back(std::string(event) + ": " + payload.get<std::string>());
    }
};

// Members are built in declaration order, so both temporary folders exist before data_env reads
// data.str(). Setting OSKRA_NODE to sh makes the .mjs scripts run as shell scripts.
class Downloads : public ::testing::Test {
protected:
    // Writes an empty server.js under the resources folder and gives each fetch script an
    // installing body. The sidecar's folder becomes the temporary data folder, and its lite path
    // is set to a folder the test never creates.
    void SetUp() override {
        app.resources = res.path();
        write_file(res / "sidecar/dist/server.js", "");
        script("full", kInstallGliner);
        script("pf", kInstallPf);
        script("ocr", kInstallOcr);
        sidecar = std::make_shared<Sidecar>("b", "a", 1);
        sidecar->set_dir(data.str());
        sidecar->set_lite(data.str() + "/no-lite");
        register_download_commands(registry);
        ctx.sidecar = sidecar;
        ctx.app = &app;
    }
    // Maps "full" and "pf" to their script names and any other name to the OCR script.
    void script(const std::string& which, const std::string& body) {
        const char* name = which == "full" ? "fetch-full-model.mjs"
                           : which == "pf" ? "fetch-pf-model.mjs"
                                           : "fetch-ocr-models.mjs";
        write_file(res / "sidecar/scripts" / name, body);
    }
    std::string script_path(const std::string& name) const { return (res / "sidecar/scripts" / name).string(); }
    // Calls the handler directly with empty Args, bypassing the dispatcher and its argument
    // checks.
    [[nodiscard]] Result<json> run(const std::string& name) { return registry.find(name)->handler(ctx, Args()); }
    std::string log() const { return slurp(data / "oskra-desktop.log"); }
    // Requiring the trailing newline makes this match a whole line, not a prefix of a longer one.
    bool logged(const std::string& line) const { return log().find(line + "\n") != std::string::npos; }
    void install_model() {
        // Makes the document model look installed by creating its model.onnx and tokenizer.json
        // under the data folder.
        write_file(data / kGliner / "onnx/model.onnx", ""), write_file(data / kGliner / "tokenizer.json", "");
    }

    TempDir data, res;
    test::ScopedEnv node{"OSKRA_NODE", "sh"};
    test::ScopedEnv data_env{"OSKRA_DATA_DIR", data.str()};
    EventLog app;
    std::shared_ptr<Sidecar> sidecar;
    Registry registry;
    CommandContext ctx;
};

// With all three scripts succeeding, events follow the stage order and end in "done". The OCR
// stage gets every language with no only-flag, and the sidecar environment gains OSKRA_TIER=full
// and the privacy-filter folder.
TEST_F(Downloads, FullDownloadRunsEveryStageThenRecomposesForTheNewModels) {
    write_file(data / "oskra-settings.json", R"({"intensity":"maximum"})");
    EXPECT_EQ(run("download_model"), json(nullptr));
    EXPECT_EQ(app.events, (std::vector<std::string>{
                              "model-progress: downloading document model (~1.2 GB)…",
                              "model-progress: gliner: 42% (0.5 of 1.2 MB)",
                              "model-progress: downloading source-file model (~1.7 GB)…",
                              "model-progress: pf: 100%",
                              "model-progress: downloading OCR assets…",
                              "model-progress: ocr: 100%",
                              "model-progress: done",
                          }));
    EXPECT_EQ(slurp(data / "ocr-runs"), "spa,cat,eus,glg,fra,deu,tur,ita,afr,eng|\n");
    const std::string l = log();
    // The download's start and finish log lines bracket the script output.
    EXPECT_LT(l.find("[oskra-desktop] model download started\n"), l.find("gliner: 42% (0.5 of 1.2 MB)\n"));
    EXPECT_LT(l.find("ocr: 100%\n"), l.find("[oskra-desktop] model download finished\n"));
    const EnvList env = sidecar->env();
    // env() is searched for exact name and value pairs, so a pair with any other value counts as
    // missing.
    EXPECT_NE(std::find(env.begin(), env.end(), std::pair<std::string, std::string>{"OSKRA_TIER", "full"}), env.end());
    EXPECT_NE(std::find(env.begin(), env.end(),
                        std::pair<std::string, std::string>{"OSKRA_PF_MODEL_DIR", data.str() + "/" + kPf}),
              env.end());
}

// A failing privacy-filter stage is logged with its reason and the fallback. The run still returns
// null, emits "done", and goes on to the OCR stage.
TEST_F(Downloads, SourceFileFailureInsideTheFullDownloadIsOnlyLogged) {
    script("pf", kFails);
    EXPECT_EQ(run("download_model"), json(nullptr));
    EXPECT_TRUE(logged("[oskra-desktop] privacy-filter download failed (fetch failed: " +
                       script_path("fetch-pf-model.mjs") + "); Maximum will use GLiNER for source files"));
    EXPECT_TRUE(logged("[fetch] cannot reach the mirror"));
    EXPECT_EQ(app.events.back(), "model-progress: done");
    EXPECT_TRUE(std::filesystem::exists(data / "tesseract/worker.min.js")) << "the OCR stage still ran";
}

// The error is the generic "fetch failed: <script>" when a script exits or is killed without
// saying why. A script that prints a reason and exits 1 has that line as the error. Missing files
// after a clean exit, and a runtime that does not exist, each have their own text.
TEST_F(Downloads, FailuresEndTheFullDownloadWithoutDone) {
    struct Case {
        const char* name;
        std::string full, ocr, node;
        std::string error;
    };
    const std::vector<Case> cases = {
        {"document script fails", kFails, kInstallOcr, "sh", "fetch failed: " + script_path("fetch-full-model.mjs")},
        {"OCR script fails", kInstallGliner, kFails, "sh", "fetch failed: " + script_path("fetch-ocr-models.mjs")},
        {"the script says why", "echo 'gliner: 5%'\necho 'no network connection'\nexit 1\n", kInstallOcr, "sh",
         "no network connection"},
        {"a crash after progress", "echo 'gliner: 5%'\nkill -9 $$\n", kInstallOcr, "sh",
         "fetch failed: " + script_path("fetch-full-model.mjs")},
        {"files missing after success", "echo fine\n", kInstallOcr, "sh",
         "model download did not complete (model files missing)"},
        {"node missing", kInstallGliner, kInstallOcr, "/nonexistent/node", "No such file or directory (os error 2)"},
    };
    for (const Case& c : cases) {
        // A fresh data folder per case, so files left by an earlier case cannot pass the presence
        // check.
        TempDir fresh;
        test::ScopedEnv data_dir("OSKRA_DATA_DIR", fresh.str());
        test::ScopedEnv runtime("OSKRA_NODE", c.node);
        script("full", c.full);
        script("ocr", c.ocr);
        app.events.clear();
        EXPECT_EQ(run("download_model"), fail(c.error)) << c.name;
        for (const std::string& e : app.events) EXPECT_NE(e, "model-progress: done") << c.name;
        EXPECT_TRUE(sidecar->env().empty()) << c.name << ": nothing was recomposed";
        // Every error line of a failed script is in the log behind its prefix.
        if (c.full == kFails) {
            EXPECT_NE(slurp(fresh / "oskra-desktop.log").find("[fetch] cannot reach the mirror\n[fetch] giving up\n"),
                      std::string::npos);
        }
    }
}

// The top-up refuses to run without the document model and fails if the script leaves files
// missing. On success it emits its own stage, logs its start and finish, and recomposes the
// environment.
TEST_F(Downloads, SourceFileTopUp) {
    EXPECT_EQ(run("download_pf_model"),
              fail("the document model isn't installed yet — run the full model download first"));
    EXPECT_TRUE(app.events.empty());

    install_model();
    script("pf", "echo 'pf: 7%'\n");
    EXPECT_EQ(run("download_pf_model"), fail("source-file model download did not complete (files missing)"));
    EXPECT_TRUE(sidecar->env().empty());

    script("pf", kInstallPf);
    app.events.clear();
    EXPECT_EQ(run("download_pf_model"), json(nullptr));
    EXPECT_EQ(app.events, (std::vector<std::string>{"model-progress: downloading source-file model (~1.7 GB)…",
                                                    "model-progress: pf: 100%", "model-progress: done"}));
    EXPECT_TRUE(logged("[oskra-desktop] privacy-filter top-up started"));
    EXPECT_TRUE(logged("[oskra-desktop] privacy-filter top-up finished"));
    EXPECT_FALSE(sidecar->env().empty());

    // Present already: only "done", no script, nothing recomposed.
    script("pf", kFails);
    // If the failing script were started it would turn the result into an error, and a recompose
    // would refill the cleared environment; neither may happen.
    sidecar->set_env({});
    app.events.clear();
    EXPECT_EQ(run("download_pf_model"), json(nullptr));
    EXPECT_EQ(app.events, std::vector<std::string>{"model-progress: done"});
    EXPECT_TRUE(sidecar->env().empty());
}

// Status lists the languages with no pack. tur and afr are left out here, and eng exists as an
// uncompressed .traineddata, which still counts as present. The top-up asks only for the missing
// packs with the only-flag set, returns their count, and leaves the environment alone.
TEST_F(Downloads, OcrTopUpAndStatus) {
    EXPECT_EQ(run("ocr_lang_status"), json::array());
    EXPECT_EQ(run("topup_ocr_langs"), fail("OCR is not installed yet — run the full model download first"));

    write_file(data / "tesseract/worker.min.js", "");
    for (const std::string& l : kAllLangs)
        if (l != "tur" && l != "afr")
            write_file(data / ("tesseract/lang/" + l + (l == "eng" ? ".traineddata" : ".traineddata.gz")), "");
    EXPECT_EQ(run("ocr_lang_status"), json({"tur", "afr"}));
    EXPECT_EQ(run("topup_ocr_langs"), json(2));
    EXPECT_EQ(app.events, (std::vector<std::string>{"model-progress: downloading 2 OCR language pack(s)…",
                                                    "model-progress: ocr: 100%", "model-progress: done"}));
    // "tur,afr|1" is the language list followed by the only-flag, as kInstallOcr records them.
    EXPECT_EQ(slurp(data / "ocr-runs"), "tur,afr|1\n");
    EXPECT_TRUE(logged("[oskra-desktop] OCR language top-up: tur,afr"));
    EXPECT_TRUE(logged("[oskra-desktop] OCR language top-up finished"));
    EXPECT_TRUE(sidecar->env().empty()) << "a top-up restarts nothing";

    app.events.clear();
    // A second top-up finds nothing missing, returns 0, runs no script and emits only "done".
    EXPECT_EQ(run("topup_ocr_langs"), json(0));
    EXPECT_EQ(app.events, std::vector<std::string>{"model-progress: done"});
    EXPECT_EQ(run("ocr_lang_status"), json::array());
}

// Lines on standard output become progress events and log lines; standard error is logged behind
// "[fetch]" while the script runs. Reading stops at the first output line holding a byte that is
// not valid UTF-8.
TEST(RunFetch, DrainsStandardErrorWhileTheScriptRunsAndStopsAtALineThatIsNotText) {
    TempDir data;
    // 1 MB on standard error before the last progress line: without draining, the script would
    // wait on a full pipe forever.
    write_file(data / "noisy.sh",
               "echo 'first 1%'\n"
               "head -c 1048576 /dev/zero | tr '\\0' 'e' | fold -w 1000 >&2\n"
               "echo 'second 99%'\n"
               "printf 'bad \\377\\n'\n"
               "echo 'after the bad line'\n");
    EventLog app;
    // Reading stops at the bad line; the script may then die writing to the closed pipe.
    (void)run_fetch(&app, data.str(), "sh", (data / "noisy.sh").string(), {});
    EXPECT_EQ(app.events, (std::vector<std::string>{"model-progress: first 1%", "model-progress: second 99%"}));
    const std::string log = slurp(data / "oskra-desktop.log");
    EXPECT_EQ(log.find("after the bad line"), std::string::npos);
    EXPECT_LT(log.find("second 99%\n"), log.find("[fetch] eeee"));
    // Two progress lines plus 1049 error lines: 1048576 bytes folded at 1000 columns give 1048
    // full lines and a last one of 576 bytes.
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 2 + 1049);
}

}  // namespace
}  // namespace oskra
