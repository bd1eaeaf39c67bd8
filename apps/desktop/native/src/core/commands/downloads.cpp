// The downloads of the document model, the source-file model and the OCR language packs. Each
// runs its fetch scripts on the caller's worker thread and answers when the whole download has
// ended; what is installed is read from the data directory every time.
#include <fmt/format.h>

#include "base/text/join.hpp"
#include "core/commands/groups.hpp"
#include "core/log/log.hpp"
#include "core/paths/paths.hpp"
#include "core/service/fetch.hpp"
#include "core/service/ocr_langs.hpp"
#include "core/service/presence.hpp"
#include "core/service/restart.hpp"

namespace oskra {
namespace {

struct Download {
    CommandContext& ctx;
    Paths paths;

    void emit(const std::string& text) const {
        if (!ctx.app) return;
        try {
            ctx.app->emit(kModelProgress, text);
        } catch (...) {
            // Progress that cannot be shown must not stop the download.
        }
    }
    void log(const std::string& message) const { log_line(paths.data, message); }
    [[nodiscard]] Result<void> fetch(const std::string& script, const EnvList& env) const {
        return run_fetch(ctx.app, paths.data, paths.node, script, env);
    }
    std::string models() const { return data_path(paths.data, "models"); }
    std::string tesseract() const { return data_path(paths.data, "tesseract"); }
};

Download start(CommandContext& ctx) {
    static const AppHandle kNoShell;
    return Download{ctx, resolve_paths(ctx.app ? *ctx.app : kNoShell)};
}

// Everything: the document model, then the source-file model (whose failure only costs speed),
// then the OCR assets with every language pack.
[[nodiscard]] Result<void> document_model_task(const Download& d) {
    d.log("[oskra-desktop] model download started");
    d.emit("downloading document model (~1.2 GB)…");
    if (auto r = d.fetch(d.paths.fetch_full_script, {{"OSKRA_MODEL_OUT_DIR", d.models()}}); !r) return r;
    d.emit("downloading source-file model (~1.7 GB)…");
    if (auto r = d.fetch(d.paths.fetch_pf_script, {{"OSKRA_MODEL_OUT_DIR", d.models()}}); !r)
        d.log(
            fmt::format("[oskra-desktop] privacy-filter download failed ({}); Maximum will use GLiNER for source files",
                        r.error()));
    d.emit("downloading OCR assets…");
    if (auto r = d.fetch(d.paths.fetch_ocr_script,
                         {{"OSKRA_OCR_OUT_DIR", d.tesseract()}, {"OSKRA_OCR_LANGS", all_ocr_langs_text()}});
        !r)
        return r;
    d.log("[oskra-desktop] model download finished");
    return {};
}

[[nodiscard]] Result<json> download_model(CommandContext& ctx, const Args&) {
    const Download d = start(ctx);
    if (auto r = document_model_task(d); !r) return fail(r.error());
    if (!model_present(d.paths.data)) return fail("model download did not complete (model files missing)");
    apply_and_restart(*ctx.sidecar);
    d.emit("done");
    return json(nullptr);
}

[[nodiscard]] Result<json> download_pf_model(CommandContext& ctx, const Args&) {
    const Download d = start(ctx);
    if (!model_present(d.paths.data))
        return fail("the document model isn't installed yet — run the full model download first");
    if (pf_present(d.paths.data)) {
        d.emit("done");
        return json(nullptr);
    }
    d.log("[oskra-desktop] privacy-filter top-up started");
    d.emit("downloading source-file model (~1.7 GB)…");
    if (auto r = d.fetch(d.paths.fetch_pf_script, {{"OSKRA_MODEL_OUT_DIR", d.models()}}); !r) return fail(r.error());
    d.log("[oskra-desktop] privacy-filter top-up finished");
    if (!pf_present(d.paths.data)) return fail("source-file model download did not complete (files missing)");
    apply_and_restart(*ctx.sidecar);
    d.emit("done");
    return json(nullptr);
}

// The packs only; the service reads its languages at start and is not restarted for them.
[[nodiscard]] Result<json> topup_ocr_langs(CommandContext& ctx, const Args&) {
    const Download d = start(ctx);
    if (!ocr_present(d.paths.data)) return fail("OCR is not installed yet — run the full model download first");
    const std::vector<std::string> missing = missing_ocr_langs(d.paths.data);
    if (missing.empty()) {
        d.emit("done");
        return json(0);
    }
    const std::string codes = join(missing, ',');
    d.log(fmt::format("[oskra-desktop] OCR language top-up: {}", codes));
    d.emit(fmt::format("downloading {} OCR language pack(s)…", missing.size()));
    if (auto r =
            d.fetch(d.paths.fetch_ocr_script,
                    {{"OSKRA_OCR_OUT_DIR", d.tesseract()}, {"OSKRA_OCR_LANGS", codes}, {"OSKRA_OCR_LANGS_ONLY", "1"}});
        !r)
        return fail(r.error());
    d.log("[oskra-desktop] OCR language top-up finished");
    d.emit("done");
    return json(missing.size());
}

[[nodiscard]] Result<json> ocr_lang_status(CommandContext& ctx, const Args&) {
    return json(missing_ocr_langs(ctx.sidecar->dir()));
}

}  // namespace

void register_download_commands(Registry& registry) {
    registry.add({"download_model", Runs::Async, {}, download_model});
    registry.add({"download_pf_model", Runs::Async, {}, download_pf_model});
    registry.add({"topup_ocr_langs", Runs::Async, {}, topup_ocr_langs});
    registry.add({"ocr_lang_status", Runs::Sync, {}, ocr_lang_status});
}

}  // namespace oskra
