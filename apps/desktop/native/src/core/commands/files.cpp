// Commands that mask, restore and redact files on disk, and mask the top level of a folder. This
// side reads the input, carries it to the service as Base64 and writes what comes back; the
// service does all the reading of formats and all the detection.
#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <sys/stat.h>

#include <fmt/format.h>

#include "base/codec/base64.hpp"
#include "base/codec/json_text.hpp"
#include "base/fs/create_dirs.hpp"
#include "base/fs/new_file.hpp"
#include "base/fs/os_error.hpp"
#include "base/fs/read_file.hpp"
#include "base/text/debug_quote.hpp"
#include "base/text/utf8.hpp"
#include "core/commands/groups.hpp"
#include "core/commands/replies.hpp"
#include "core/files/input_limits.hpp"
#include "core/files/names.hpp"
#include "core/log/log.hpp"
#include "core/service/loopback.hpp"
#include "core/settings/settings.hpp"

namespace oskra {
namespace {

namespace fs = std::filesystem;

// The body every file request starts from. The bytes are let go as soon as they are encoded:
// a large document is otherwise held three times over while the service works on it.
json file_body(const fs::path& path, std::string bytes) {
    std::string encoded = base64_encode({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()});
    std::string().swap(bytes);
    return json{{"filename", file_name_text(path)}, {"dataBase64", std::move(encoded)}};
}

// The input whole, when it is a regular file small enough for the service to take: a named pipe
// would block the worker for good, and a huge file would be read whole only to be refused.
[[nodiscard]] Result<std::string> read_input(const fs::path& path, std::size_t max_bytes) {
    auto bytes = read_regular_input(path.string(), max_bytes);
    if (bytes) return std::move(*bytes);
    switch (bytes.error().kind) {
        case ReadFailure::NotRegular: return fail("not a regular file: pipes, devices and sockets are not read");
        case ReadFailure::TooLarge:
            return fail(fmt::format("the file is too large: {} MB, at most {} MB",
                                    (bytes.error().size + kMebibyte - 1) / kMebibyte, max_bytes / kMebibyte));
        case ReadFailure::Os: break;
    }
    return fail(os_error_text(bytes.error().err));
}

bool same_file(const fs::path& a, const fs::path& b) {
    struct stat sa, sb;
    return ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
           sa.st_ino == sb.st_ino;
}

using NameSeries = std::function<std::string(unsigned)>;

// Outputs are new files: one is written whole beside `first` (in its folder) under the first name
// of its series that nothing holds, so it never takes the place of the input, of an earlier
// output, of another output of the same run or of anything else; nor is a link at a name followed.
[[nodiscard]] Result<fs::path> write_output(const fs::path& first, const NameSeries& name, std::string_view bytes) {
    const NewFile made = create_new_file(first.parent_path(), name, bytes);
    if (made.err == EEXIST)
        return fail(
            fmt::format("{} and every numbered name after it are taken; nothing was written", path_text(first)));
    if (made.err != 0) return fail(os_error_text(made.err));
    return made.path;
}

std::string optional_debug(const std::optional<std::string>& value) {
    return value ? "Some(" + debug_quote(*value) + ")" : "None";
}

// One file through /mask-file; shared by mask_path and the folder run.
[[nodiscard]] Result<json> mask_one(const Sidecar& sidecar, const fs::path& path,
                                    const std::optional<std::string>& mapping_id, const json& policy, bool force_ocr) {
    json body = file_body(path, OSKRA_TRY(read_input(path, kMaxDocumentBytes)));
    if (mapping_id) body["mappingId"] = *mapping_id;
    if (!policy.is_null()) body["policy"] = policy;
    if (force_ocr) body["forceOcr"] = true;
    if (load_dev_mode(sidecar.dir())) body["includeSpans"] = true;
    return post_json(sidecar, endpoint::kMaskFile, body);
}

[[nodiscard]] Result<json> mask_file(CommandContext& ctx, const Args& args) {
    json body{{"filename", args.text("filename")}, {"dataBase64", args.text("dataBase64")}};
    if (args.has("mappingId")) body["mappingId"] = args.text("mappingId");
    return post_json(*ctx.sidecar, endpoint::kMaskFile, body);
}

[[nodiscard]] Result<json> mask_path(CommandContext& ctx, const Args& args) {
    const fs::path path = args.text("path");
    json reply = OSKRA_TRY(mask_one(*ctx.sidecar, path, args.opt_text("mappingId"), args.any("policy"),
                                    args.opt_boolean("forceOcr").value_or(false)));
    const std::optional<std::string> text = text_member(reply, "text");
    if (text) {
        const fs::path first = OSKRA_TRY(resolve_out(args.opt_text("outDir"), path, masked_name(path)));
        const fs::path out = OSKRA_TRY(write_output(
            first, [&](unsigned n) { return masked_name(path, n); }, *text));
        reply["outPath"] = path_text(out);
    }
    log_line(ctx.sidecar->dir(),
             fmt::format("[oskra-desktop] mask_path file={} mappingId={} out_len={} out_glyphs={}",
                         escape_controls(file_name_text(path)), optional_debug(text_member(reply, "mappingId")),
                         text ? text->size() : 0, text ? glyph_count(*text) : 0));
    return reply;
}

[[nodiscard]] Result<json> burn_path(CommandContext& ctx, const Args& args) {
    const fs::path path = args.text("path");
    json body = file_body(path, OSKRA_TRY(read_input(path, kMaxDocumentBytes)));
    const std::string filename = body["filename"].get<std::string>();
    if (args.has("policy")) body["policy"] = args.any("policy");
    json reply = OSKRA_TRY(post_json(*ctx.sidecar, endpoint::kBurnFile, body));
    body = nullptr;
    const std::optional<std::string> data = text_member(reply, "dataBase64");
    if (!data) return fail("sidecar returned no document");
    const std::string document = OSKRA_TRY(base64_decode(*data));
    const auto image = reply.find("image");
    const bool is_image = image != reply.end() && image->is_boolean() && image->get<bool>();
    const fs::path first = OSKRA_TRY(resolve_out(args.opt_text("outDir"), path, redacted_name(path, is_image)));
    const fs::path out = OSKRA_TRY(write_output(
        first, [&](unsigned n) { return redacted_name(path, is_image, n); }, document));
    reply.erase("dataBase64");
    reply["outPath"] = path_text(out);
    const auto redactions = reply.find("redactions");
    log_line(ctx.sidecar->dir(),
             fmt::format("[oskra-desktop] burn file={} redactions={}", escape_controls(filename),
                         redactions == reply.end() ? "None" : "Some(" + debug_json(*redactions) + ")"));
    return reply;
}

[[nodiscard]] Result<json> unmask_path(CommandContext& ctx, const Args& args) {
    const fs::path path = args.text("path");
    const std::string mapping_id = args.text("mappingId");
    const std::string text = OSKRA_TRY(read_input(path, kMaxMaskedTextBytes));
    if (!is_valid_utf8(text)) return fail("stream did not contain valid UTF-8");
    const json reply =
        OSKRA_TRY(post_json(*ctx.sidecar, endpoint::kUnmask, json{{"text", text}, {"mappingId", mapping_id}}));
    json result = restore_result(reply);
    const std::string restored = result["text"];
    const fs::path first = OSKRA_TRY(resolve_out(args.opt_text("outDir"), path, unmasked_name(path)));
    const fs::path out = OSKRA_TRY(write_output(
        first, [&](unsigned n) { return unmasked_name(path, n); }, restored));
    result["outPath"] = path_text(out);
    log_line(ctx.sidecar->dir(),
             fmt::format("[oskra-desktop] unmask_path file={} mappingId={} in_glyphs={} out_len={} out_glyphs={}",
                         escape_controls(file_name_text(path)), debug_quote(mapping_id), glyph_count(text),
                         restored.size(), glyph_count(restored)));
    return result;
}

// Every entry of the folder but the run's own output folder, in byte order of their names, with
// what the run does with it. Taken whole before the first file is masked, so the run never picks
// up what it writes.
[[nodiscard]] Result<std::vector<std::pair<fs::path, FolderEntry>>> folder_entries(const fs::path& dir,
                                                                                   const fs::path& out_dir) {
    std::error_code ec;
    fs::directory_iterator it(dir, ec);
    if (ec) return fail(os_error_text(ec.value()));
    std::vector<std::pair<fs::path, FolderEntry>> entries;
    for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
        if (same_file(it->path(), out_dir)) continue;
        entries.emplace_back(it->path(), folder_entry(it->path()));
    }
    std::sort(entries.begin(), entries.end(),
              [](const auto& a, const auto& b) { return a.first.native() < b.first.native(); });
    return entries;
}

[[nodiscard]] Result<json> mask_folder(CommandContext& ctx, const Args& args) {
    const fs::path dir = args.text("dir");
    const std::optional<std::string> out_arg = args.opt_text("outDir");
    const fs::path out_dir = out_arg && !out_arg->empty() ? fs::path(*out_arg) : dir / "oskra-masked";
    if (const int err = make_directories(out_dir); err != 0) return fail(os_error_text(err));
    const auto entries = OSKRA_TRY(folder_entries(dir, out_dir));

    const json policy = args.any("policy");
    // The session's mapping, so that its restores know these files' tokens; then the one each
    // reply names (the service starts a new one for an id it no longer holds), so that every file
    // of the run shares it. The page takes it back from the result.
    std::optional<std::string> mapping_id = args.opt_text("mappingId");
    std::uint32_t masked = 0, failed = 0, skipped = 0;
    // What became of every entry: where it was written, or why it was not.
    json files = json::array();
    for (const auto& [file, entry] : entries) {
        json row{{"name", file_name_text(file) + (fs::is_directory(file) ? "/" : "")}};
        if (!entry.maskable) {
            ++skipped;
            row["status"] = "skipped";
            row["reason"] = entry.skipped;
            files.push_back(std::move(row));
            continue;
        }
        Result<json> reply = mask_one(*ctx.sidecar, file, mapping_id, policy, false);
        Result<fs::path> out = fail("");
        if (reply) {
            if (auto named = text_member(*reply, "mappingId")) mapping_id = std::move(named);
            out = write_output(
                out_dir / masked_name(file), [&](unsigned n) { return masked_name(file, n); }, reply_text(*reply));
        }
        if (reply && out) {
            ++masked;
            row["status"] = "masked";
            row["outPath"] = path_text(*out);
        } else {
            ++failed;
            row["status"] = "failed";
            row["reason"] = reply ? out.error() : reply.error();
        }
        files.push_back(std::move(row));
    }
    json result{{"masked", masked},
                {"failed", failed},
                {"skipped", skipped},
                {"outDir", path_text(out_dir)},
                {"files", std::move(files)}};
    if (mapping_id) result["mappingId"] = *mapping_id;
    return result;
}

}  // namespace

void register_file_commands(Registry& registry) {
    registry.add(
        {"mask_file",
         Runs::Async,
         {{"filename", ArgType::Text}, {"dataBase64", ArgType::Text}, {"mappingId", ArgType::Text, Presence::Optional}},
         mask_file});
    registry.add({"mask_path",
                  Runs::Async,
                  {{"path", ArgType::Text},
                   {"mappingId", ArgType::Text, Presence::Optional},
                   {"outDir", ArgType::Text, Presence::Optional},
                   {"policy", ArgType::Any, Presence::Optional},
                   {"forceOcr", ArgType::Boolean, Presence::Optional}},
                  mask_path});
    registry.add(
        {"unmask_path",
         Runs::Async,
         {{"path", ArgType::Text}, {"mappingId", ArgType::Text}, {"outDir", ArgType::Text, Presence::Optional}},
         unmask_path});
    registry.add({"burn_path",
                  Runs::Async,
                  {{"path", ArgType::Text},
                   {"outDir", ArgType::Text, Presence::Optional},
                   {"policy", ArgType::Any, Presence::Optional}},
                  burn_path});
    registry.add({"mask_folder",
                  Runs::Async,
                  {{"dir", ArgType::Text},
                   {"mappingId", ArgType::Text, Presence::Optional},
                   {"outDir", ArgType::Text, Presence::Optional},
                   {"policy", ArgType::Any, Presence::Optional}},
                  mask_folder});
}

}  // namespace oskra
