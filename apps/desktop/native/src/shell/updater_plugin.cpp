/*
 * Runs update checks and installs on detached threads. Each thread captures its own handle on the
 * shared Updater, a config snapshot built on the calling thread, the sidecar directory and the
 * reply, so it never touches the plugin once started. Results and progress events are posted back
 * with run_on_main, so pages are answered on the main thread. Test overrides sit in a
 * function-local static and are applied at the end of every config().
 */
#include "shell/updater_plugin.hpp"

#include <thread>

#include <fmt/core.h>

#include "core/log/log.hpp"
#include "core/updater/install.hpp"
#include "shell/main_thread.hpp"

namespace oskra {

using json = nlohmann::json;

namespace {

// A function-local static, created on first use and empty unless a test build sets it.
std::function<void(UpdaterConfig&)>& test_overrides() {
    static std::function<void(UpdaterConfig&)> change;
    return change;
}

void answer(BridgeReply reply, Result<json> result) {
    // The reply is moved into the main-thread task and settled there with the result.
    run_on_main([reply = std::move(reply), result = std::move(result)] { reply(result); });
}

}  // namespace

void set_updater_test_overrides(std::function<void(UpdaterConfig&)> change) { test_overrides() = std::move(change); }

UpdaterPlugin::UpdaterPlugin(const AppContext& context, std::shared_ptr<Sidecar> sidecar)
    : m_context(context), m_sidecar(std::move(sidecar)) {}

UpdaterConfig UpdaterPlugin::config() const {
    UpdaterConfig config;
    config.endpoint = m_context.manifest->updater_endpoint;
    config.pubkey_base64 = m_context.updater_pubkey;
    config.current_version = m_context.manifest->version;
    config.install_root = install_root(m_sidecar->dir());
    // The override runs last, so it can replace any field, including the key and the endpoint.
    if (test_overrides()) test_overrides()(config);
    return config;
}

void UpdaterPlugin::check(BridgeReply reply) {
    // config() is evaluated here on the caller's thread; the worker uses only this copy.
    std::thread([updater = m_updater, config = config(), dir = m_sidecar->dir(), reply = std::move(reply)] {
        auto offer = updater->check(config);
        // A null offer means the installed version is current; otherwise the offer carries a
        // "version" string.
        if (!offer) log_line(dir, fmt::format("[oskra-desktop] update check failed: {}", offer.error()));
        else if (offer->is_null())
            log_line(dir, fmt::format("[oskra-desktop] update check: {} is current", config.current_version));
        else
            log_line(dir, fmt::format("[oskra-desktop] update check: {} available (installed {})",
                                      (*offer)["version"].get<std::string>(), config.current_version));
        answer(reply, std::move(offer));
    }).detach();
}

void UpdaterPlugin::download_and_install(std::function<void(const json&)> progress, BridgeReply reply) {
    std::thread([updater = m_updater, config = config(), dir = m_sidecar->dir(), progress = std::move(progress),
                 reply = std::move(reply)] {
        auto installed = updater->download_and_install(
            config, [&progress](const json& event) { run_on_main([progress, event] { progress(event); }); });
        if (installed) log_line(dir, fmt::format("[oskra-desktop] update {} installed", *installed));
        else log_line(dir, fmt::format("[oskra-desktop] update failed: {}", installed.error()));
        // The result is copied into the task, so the reply is settled on the main thread after
        // logging.
        run_on_main([reply, installed] {
            if (installed) reply.resolve_empty();
            else reply.reject(installed.error());
        });
    }).detach();
}

}  // namespace oskra
