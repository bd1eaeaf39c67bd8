#pragma once
// The page side's updater: `updater.check` and `updater.downloadAndInstall`. The network and disk
// work runs on a thread of its own; answers and progress events come back on the main thread.
#include <functional>
#include <memory>

#include <nlohmann/json.hpp>

#include "core/service/sidecar.hpp"
#include "core/updater/updater.hpp"
#include "shell/bridge_reply.hpp"
#include "shell/context.hpp"

namespace oskra {

// Test builds change where the updater looks and whom it trusts; the program itself never calls this.
void set_updater_test_overrides(std::function<void(UpdaterConfig&)> change);

class UpdaterPlugin {
public:
    UpdaterPlugin(const AppContext& context, std::shared_ptr<Sidecar> sidecar);

    void check(BridgeReply reply);
    // `progress` receives the events on the main thread while the install runs.
    void download_and_install(std::function<void(const nlohmann::json&)> progress, BridgeReply reply);

private:
    UpdaterConfig config() const;

    const AppContext& m_context;
    std::shared_ptr<Sidecar> m_sidecar;
    std::shared_ptr<Updater> m_updater = std::make_shared<Updater>();
};

}  // namespace oskra
