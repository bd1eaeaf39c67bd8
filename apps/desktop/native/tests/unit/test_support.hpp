/*
 * Each helper undoes its effect in its destructor: TempDir removes its tree and ScopedEnv restores
 * its variable. FakeApp records every shell call as a string for tests to compare.
 */
#pragma once
// Small fixtures shared by the unit tests: a temporary directory, scoped environment variables
// and a fake shell.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <stdlib.h>

#include "core/host/app_handle.hpp"

namespace oskra::test {

class TempDir {
public:
    TempDir() {
        // mkdtemp replaces the XXXXXX in place with a unique suffix and creates the folder with
        // mode 0700.
        std::string tmpl = (std::filesystem::temp_directory_path() / "oskra-test-XXXXXX").string();
        m_path = ::mkdtemp(tmpl.data());
    }
    ~TempDir() {
        // The error_code overload keeps a failed removal from throwing out of the destructor.
        std::error_code ec;
        std::filesystem::remove_all(m_path, ec);
    }
    const std::filesystem::path& path() const { return m_path; }
    std::string str() const { return m_path.string(); }
    std::filesystem::path operator/(const std::string& name) const { return m_path / name; }

private:
    std::filesystem::path m_path;
};

// Sets (or, with nullopt, unsets) a variable for the scope and restores it afterwards.
class ScopedEnv {
public:
    ScopedEnv(std::string name, std::optional<std::string> value) : m_name(std::move(name)) {
        // The old value is copied before setenv can change the storage that getenv's pointer
        // refers to.
        if (const char* old = std::getenv(m_name.c_str())) m_old = old;
        if (value) ::setenv(m_name.c_str(), value->c_str(), 1);
        else ::unsetenv(m_name.c_str());
    }
    // A variable that was unset before is unset again, not set to empty.
    ~ScopedEnv() {
        if (m_old) ::setenv(m_name.c_str(), m_old->c_str(), 1);
        else ::unsetenv(m_name.c_str());
    }
    // Copying is deleted so two destructors never restore the same variable.
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    std::string m_name;
    std::optional<std::string> m_old;
};

struct FakeApp : AppHandle {
    std::optional<std::filesystem::path> resources;
    std::optional<std::filesystem::path> app_data;
    std::vector<std::string> calls;

    void show_main_window() override { calls.push_back("show_main_window"); }
    // The flag is folded into the call name so tests compare one ordered list of calls.
    void set_menubar_only(bool enabled) override { calls.push_back(enabled ? "menubar:true" : "menubar:false"); }
    std::optional<std::filesystem::path> resource_dir() const override { return resources; }
    std::optional<std::filesystem::path> app_data_dir() const override { return app_data; }
};

inline std::string slurp(const std::filesystem::path& p) {
    // A file that cannot be opened yields an empty string.
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

inline void write_file(const std::filesystem::path& p, const std::string& bytes) {
    // Parent folders are created first; the bytes are then written as given, replacing any
    // existing file.
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << bytes;
}

}  // namespace oskra::test
