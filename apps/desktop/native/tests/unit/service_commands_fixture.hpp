#pragma once
// The program's real command table over a fake masking service, each command run through the
// dispatcher's argument rules as a page call goes: the fixture of the command tests that talk
// to the service.
#include <gtest/gtest.h>

#include "core/commands/dispatch.hpp"
#include "fake_loopback_service.hpp"
#include "test_support.hpp"

namespace oskra::test {

class ServiceCommands : public ::testing::Test {
protected:
    void SetUp() override {
        sidecar = std::make_shared<Sidecar>("bridge", "agent", server.port());
        sidecar->set_dir(data.str());
        sidecar->set_service_token("svc-token");
        register_all_commands(registry);
        ctx.sidecar = sidecar;
    }
    [[nodiscard]] Result<nlohmann::json> run(const std::string& name, const nlohmann::json& args) {
        const Command* command = registry.find(name);
        Result<Args> taken = take_args(*command, args);
        if (!taken) return fail(taken.error());
        return command->handler(ctx, *taken);
    }

    FakeLoopbackService server;
    TempDir data;
    std::shared_ptr<Sidecar> sidecar;
    Registry registry;
    CommandContext ctx;
};

}  // namespace oskra::test
