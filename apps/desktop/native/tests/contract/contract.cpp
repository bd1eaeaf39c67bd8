// Prints every boundary the native side declares as one JSON object, for the drift check that
// holds the pages, the page tests, the MCP server and the masking service to it:
//   commands               the command table: name, how it runs, each argument's key, kind and
//                          presence
//   shellOperations        the page bridge's platform operations, with their arguments likewise
//   contentSecurityPolicy  the policy every page runs under (serving adds its script-src)
//   serviceEndpoints       the masking service's endpoints the program calls: method and path
//   serviceBodyLimits      the body sizes the program takes the service to accept, which bound the
//                          files it sends: path and bytes
//   serviceEnv             the names of the variables the service is started with, composed with
//                          every setting and installed model that adds one; extend the fixture
//                          below when a new variable depends on something it does not switch on yet
//   allocator              the allocator settings the service is started with
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

#include "core/commands/registry.hpp"
#include "core/files/input_limits.hpp"
#include "core/service/endpoints.hpp"
#include "core/service/environment.hpp"
#include "core/service/presence.hpp"
#include "core/service/supervisor.hpp"
#include "shell/manifest.hpp"

namespace {

using nlohmann::json;
namespace fs = std::filesystem;

const char* kind_name(oskra::ArgType type) {
    switch (type) {
        case oskra::ArgType::Text: return "text";
        case oskra::ArgType::Boolean: return "boolean";
        case oskra::ArgType::TextList: return "textList";
        case oskra::ArgType::Integer: return "integer";
        case oskra::ArgType::Any: return "any";
    }
    return "unknown";
}

json args_of(const std::vector<oskra::ArgSpec>& specs) {
    json args = json::array();
    for (const auto& arg : specs)
        args.push_back(
            {{"key", arg.key}, {"kind", kind_name(arg.type)}, {"required", arg.presence == oskra::Presence::Required}});
    return args;
}

json command_table(const oskra::Registry& registry) {
    json out = json::array();
    for (const auto& command : registry.commands())
        out.push_back({{"name", command.name},
                       {"runs", command.runs == oskra::Runs::Sync ? "sync" : "async"},
                       {"args", args_of(command.args)}});
    return out;
}

json shell_operations(const oskra::Registry& registry) {
    json out = json::array();
    for (const auto& operation : registry.shell_operations())
        out.push_back({{"name", operation.name}, {"args", args_of(operation.args)}});
    return out;
}

json service_endpoints() {
    json out = json::array();
    for (const auto& e : oskra::endpoint::kAll) out.push_back({{"method", e.method}, {"path", e.path}});
    return out;
}

json service_body_limits() {
    json out = json::array();
    for (const auto& [e, bytes] : {std::pair{oskra::endpoint::kMaskFile, oskra::kServiceFileBodyLimit},
                                   std::pair{oskra::endpoint::kBurnFile, oskra::kServiceFileBodyLimit},
                                   std::pair{oskra::endpoint::kUnmask, oskra::kServiceTextBodyLimit}})
        out.push_back({{"path", e.path}, {"bytes", bytes}});
    return out;
}

json allocator() {
    json out = json::object();
    for (const auto& [name, value] : oskra::allocator_settings()) out[name] = value;
    return out;
}

void touch(const fs::path& file) {
    fs::create_directories(file.parent_path());
    std::ofstream(file) << "{}";
}

json service_env_names(const fs::path& scratch) {
    const fs::path data = scratch / "data";
    const fs::path lite = scratch / "lite";
    fs::create_directories(data);
    std::ofstream(data / "oskra-settings.json")
        << R"({"intensity":"maximum","countries":["ES"],"agentSurface":true,"agentUnmaskMode":"receipt"})";
    touch(lite / "tokenizer.json");
    touch(lite / "onnx/model_quantized.onnx");
    const fs::path model = oskra::model_dir(data.string());
    touch(model / "onnx/model.onnx");
    touch(model / "tokenizer.json");
    const fs::path pf = oskra::pf_dir(data.string());
    for (const char* f : {"onnx/model_quantized.onnx", "onnx/model_quantized.onnx_data", "tokenizer.json"})
        touch(pf / f);
    touch(data / "tesseract/worker.min.js");

    const oskra::PersistPair persist{(data / "mappings.enc").string(), "key"};
    const oskra::EnvList composed = oskra::compose_env(data.string(), lite.string(), persist);
    const oskra::Sidecar sidecar("bridge", "agent", 1);
    const oskra::Handover handover{(data / "session-handover-0.enc").string(), "key"};
    json names = json::array();
    for (const auto& [name, value] : oskra::service_env_entries(sidecar, composed, std::nullopt, 1, handover))
        names.push_back(name);
    return names;
}

}  // namespace

int main() {
    std::string tmpl = (fs::temp_directory_path() / "oskra-contract-XXXXXX").string();
    if (!::mkdtemp(tmpl.data())) {
        std::perror("mkdtemp");
        return 1;
    }
    const fs::path scratch = tmpl;
    json out;
    try {
        oskra::Registry registry;
        oskra::register_all_commands(registry);
        out = {{"commands", command_table(registry)},
               {"shellOperations", shell_operations(registry)},
               {"contentSecurityPolicy", oskra::Manifest{}.content_security_policy},
               {"serviceEndpoints", service_endpoints()},
               {"serviceBodyLimits", service_body_limits()},
               {"serviceEnv", service_env_names(scratch)},
               {"allocator", allocator()}};
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        fs::remove_all(scratch);
        return 1;
    }
    fs::remove_all(scratch);
    std::printf("%s\n", out.dump(2).c_str());
    return 0;
}
