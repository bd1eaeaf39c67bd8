// The main page in the real shell and the real WebKit view, with the real native commands and the
// real masking service behind it: the page flows whose faults only show there (how the engine
// edits text, and where a file's tokens are restored from). Runs under a display
// (with-display.sh).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <vector>

#include <gdk/gdkx.h>

#include "live_page.hpp"

namespace oskra {
namespace {

namespace fs = std::filesystem;
using e2e::LivePage;
using e2e::spin_until;
using nlohmann::json;

const std::string kServerJs = std::string(OSKRA_REPO_ROOT) + "/packages/server/dist/server.js";

LivePage* live = nullptr;

// Put before each script: waiting in the page, the Files panel's rows, and a drop as the shell
// delivers one.
constexpr std::string_view kPrelude = R"JS(
  const $ = (id) => document.getElementById(id);
  const until = async (ok, what, ms = 30000) => {
    const end = performance.now() + ms;
    while (!ok()) {
      if (performance.now() > end) throw new Error(`timed out: ${what}`);
      await new Promise((r) => setTimeout(r, 10));
    }
  };
  const rows = () =>
    [...document.querySelectorAll('#fileList .file-row')].map((r) => ({
      name: r.querySelector('.file-name').textContent,
      line: r.querySelector('.file-line').textContent,
      state: r.classList.contains('is-done') ? 'done' : r.classList.contains('is-error') ? 'error' : 'working',
    }));
  const settled = (n) => until(() => document.querySelectorAll('#fileList .file-row:not(.is-working)').length >= n, `${n} rows`);
  const drop = (paths) => window.__oskraDeliver('drag', null, { type: 'drop', paths, position: { x: 20, y: 20 } });
  const ready = async (want = true) => {
    for (;;) {
      const s = await window.oskra.invoke('status').catch(() => ({}));
      if ((s.ready === true) === want) return;
      await new Promise((r) => setTimeout(r, 50));
    }
  };
)JS";

json run(const std::string& body) {
    const std::string answer = live->eval(std::string(kPrelude) + body);
    json value = json::parse(answer, nullptr, false);
    if (value.is_object() && value.contains("error")) ADD_FAILURE() << "page script failed: " << value["error"];
    return value;
}

std::string slurp(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

void write(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// A fresh main page, onboarded, with the given local storage on top.
void open_page(const json& storage = json::object()) {
    json all = {{"oskra.onboarded", "1"}, {"oskra.coach", "done"}};
    all.update(storage);
    run(
        fmt::format("localStorage.clear(); for (const [k, v] of Object.entries({})) localStorage.setItem(k, v); "
                    "return 1;",
                    all.dump()));
    live->reload();
    run("await until(() => !$('app').hidden, 'the main view'); await ready(); return 1;");
}

// Answers the file chooser the page opens with `folder`, as a user picking it would.
void choose_folder(const fs::path& folder) {
    GtkWindow* chooser = nullptr;
    spin_until([&] {
        GList* all = gtk_window_list_toplevels();
        for (GList* w = all; w; w = w->next)
            if (GTK_IS_FILE_CHOOSER_DIALOG(w->data) && gtk_widget_get_visible(GTK_WIDGET(w->data)))
                chooser = GTK_WINDOW(w->data);
        g_list_free(all);
        return chooser != nullptr;
    });
    ASSERT_NE(chooser, nullptr) << "no folder picker";
    // The chooser reads the folder's parent before it can select the folder in it.
    GtkFileChooser* files = GTK_FILE_CHOOSER(chooser);
    gtk_file_chooser_set_current_folder(files, folder.parent_path().c_str());
    const auto chosen = [&] {
        gtk_file_chooser_select_filename(files, folder.c_str());
        gchar* name = gtk_file_chooser_get_filename(files);
        const bool ok = name != nullptr && folder == name;
        g_free(name);
        return ok;
    };
    spin_until(chosen, std::chrono::seconds(10));
    ASSERT_TRUE(chosen()) << "the picker did not take " << folder;
    gtk_dialog_response(GTK_DIALOG(chooser), GTK_RESPONSE_ACCEPT);
}

class LivePageTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (live == nullptr) GTEST_SKIP() << "the page or the service did not come up";
        home = fs::path(live->data) / ::testing::UnitTest::GetInstance()->current_test_info()->name();
        fs::create_directories(home);
    }
    fs::path home;
};

// A folder masked from the Files panel is restored from it with its own values: the folder run
// masks under the session's mapping, whose tokens the Text panel already numbered.
TEST_F(LivePageTest, AFolderRunRestoresItsOwnValuesNotTheSessions) {
    open_page();
    write(home / "notes/notes.md", "Peter wrote from peter.smith@example.org, DNI 12345678Z.\n");
    run(R"JS(
      $('input').value = 'Maria: maria.garcia@example.es, DNI 47382915V.';
      $('runBtn').click();
      await until(() => $('status').textContent.startsWith('Anonymized'), 'the text masked');
      $('tab-files').click();
      $('folderBtn').click();
      return 1;)JS");
    choose_folder(home / "notes");
    run("await settled(1); return 1;");
    const fs::path masked = home / "notes/oskra-masked/notes.masked.md";
    ASSERT_TRUE(fs::exists(masked));
    EXPECT_EQ(slurp(masked).find("peter.smith"), std::string::npos);

    const json rows = run(fmt::format(R"JS(
      $('fileModeUnmask').click();
      drop([{}]);
      await settled(2);
      return rows();)JS",
                                      json(masked.string()).dump()));
    EXPECT_EQ(slurp(home / "notes/oskra-masked/notes.unmasked.md"),
              "Peter wrote from peter.smith@example.org, DNI 12345678Z.\n");
    ASSERT_TRUE(rows.is_array()) << rows.dump();
    EXPECT_EQ(rows.at(0).value("state", ""), "done") << rows.dump();
}

// Surrogates on, after Forget, two files dropped at once: each restores to its own text, and a
// file holding nothing of the mapping is not called restored.
TEST_F(LivePageTest, FilesDroppedTogetherShareOneMappingAndEmptyRestoresSaySo) {
    open_page({{"oskra.pseudoMode", "1"}});
    const std::string a = "Ana Ruiz: ana.ruiz@example.com, +34 612 345 678, DNI 12345678Z.\n";
    const std::string b = "Bo Lind: bo.lind@example.org, +34 699 111 222, DNI 47382915V.\n";
    write(home / "a.md", a);
    write(home / "b.md", b);
    write(home / "plain.md", "Nothing of anyone's here.\n");
    const json rows =
        run(fmt::format(R"JS(
      $('forgetBtn').click();
      await until(() => $('status').textContent.startsWith('All mappings forgotten'), 'forgotten');
      // The service starts again with nothing in memory: down, then up.
      await ready(false);
      await ready();
      drop([{0}, {1}]);
      await settled(2);
      $('fileModeUnmask').click();
      drop([{2}, {3}, {4}]);
      await settled(5);
      return rows();)JS",
                        json((home / "a.md").string()).dump(), json((home / "b.md").string()).dump(),
                        json((home / "a.masked.md").string()).dump(), json((home / "b.masked.md").string()).dump(),
                        json((home / "plain.md").string()).dump()));
    EXPECT_EQ(slurp(home / "a.unmasked.md"), a);
    EXPECT_EQ(slurp(home / "b.unmasked.md"), b);
    EXPECT_EQ(slurp(home / "a.masked.md").find("ana.ruiz"), std::string::npos);
    ASSERT_TRUE(rows.is_array()) << rows.dump();
    std::map<std::string, std::pair<std::string, std::string>> shown;  // name -> state, line
    for (const json& row : rows) shown[row.value("name", "")] = {row.value("state", ""), row.value("line", "")};
    EXPECT_EQ(shown["a.masked.md"].first, "done") << rows.dump();
    EXPECT_EQ(shown["b.masked.md"].first, "done") << rows.dump();
    EXPECT_EQ(shown["plain.md"],
              std::make_pair(std::string("error"), std::string("→ plain.unmasked.md · nothing restored")))
        << rows.dump();
}

// Real input, as X delivers it: xdotool against the main window, the loop turning meanwhile.
void xdotool(const std::vector<std::string>& args) {
    std::vector<gchar*> argv{const_cast<gchar*>("xdotool")};
    for (const auto& a : args) argv.push_back(const_cast<gchar*>(a.c_str()));
    argv.push_back(nullptr);
    GPid pid = 0;
    GError* error = nullptr;
    ASSERT_TRUE(g_spawn_async(nullptr, argv.data(), nullptr,
                              static_cast<GSpawnFlags>(G_SPAWN_SEARCH_PATH | G_SPAWN_DO_NOT_REAP_CHILD), nullptr,
                              nullptr, &pid, &error))
        << (error ? error->message : "?");
    bool done = false;
    g_child_watch_add(
        pid, +[](GPid, gint, gpointer data) { *static_cast<bool*>(data) = true; }, &done);
    spin_until([&] { return done; });
}

std::string window_id() {
    GtkWidget* top = gtk_widget_get_toplevel(GTK_WIDGET(live->view()));
    return std::to_string(gdk_x11_window_get_xid(gtk_widget_get_window(top)));
}

void click_at(const json& point) {
    xdotool({"mousemove", "--window", window_id(), std::to_string(point.at("x").get<int>()),
             std::to_string(point.at("y").get<int>()), "click", "1"});
}

// Sends the keys, then a Shift that does nothing, and waits until the page has seen that Shift
// come up: by then it has handled every key before it.
void keys(const std::vector<std::string>& names) {
    const int seen = run(R"JS(
      if (window.__shifts === undefined) {
        window.__shifts = 0;
        document.addEventListener('keyup', (e) => { if (e.key === 'Shift') window.__shifts++; }, true);
      }
      return window.__shifts;)JS")
                         .get<int>();
    std::vector<std::string> args{"key", "--delay", "60"};
    args.insert(args.end(), names.begin(), names.end());
    args.emplace_back("shift");
    xdotool(args);
    run(fmt::format("await until(() => window.__shifts > {}, 'the keys handled'); return 1;", seen));
}

std::string clipboard_text() {
    gchar* text = gtk_clipboard_wait_for_text(gtk_clipboard_get(GDK_SELECTION_CLIPBOARD));
    std::string out = text ? text : "";
    g_free(text);
    return out;
}

// The draft's text as the page holds it: the long draft's blocks, or the text area.
std::string draft_text() {
    return run(R"JS(
      const long = $('draftLong');
      if (long.hidden) return $('input').value;
      return [...long.children].map((b) => b.textContent.replace(/\n$/, '')).join('\n');)JS")
        .get<std::string>();
}

// Whether two long texts are equal; what differs first, for the failure message.
::testing::AssertionResult same_text(const std::string& got, const std::string& want) {
    if (got == want) return ::testing::AssertionSuccess();
    std::size_t at = 0;
    while (at < got.size() && at < want.size() && got[at] == want[at]) ++at;
    return ::testing::AssertionFailure() << "lengths " << got.size() << " and " << want.size()
                                         << ", first difference at " << at << ": \"" << got.substr(at, 60)
                                         << "\" instead of \"" << want.substr(at, 60) << "\"";
}

// A paste of 290 KB, masked, opened again by a click in the result: select-all, delete, undo,
// cut and paste work on the whole draft, as in a text area, and the next paste is masked alone.
TEST_F(LivePageTest, ALongDraftEditsAsATextAreaDoes) {
    open_page();
    std::string text;
    for (int i = 1; text.size() < 290 * 1024; ++i)
        text += fmt::format("Ticket {}: the customer wrote from user{}@example.com about order {} and its invoice.\n",
                            i, i, 40000 + i);
    gtk_clipboard_set_text(gtk_clipboard_get(GDK_SELECTION_CLIPBOARD), text.c_str(), static_cast<gint>(text.size()));
    click_at(run(R"JS(const r = $('input').getBoundingClientRect(); return { x: r.left + 40, y: r.top + 30 };)JS"));
    keys({"ctrl+v"});
    const json at = run(R"JS(
      await until(() => !$('result').hidden && $('status').textContent.startsWith('Anonymized'), 'the paste masked');
      const r = $('result').getBoundingClientRect();
      return { x: r.left + 60, y: r.top + 24 };)JS");
    const std::string masked = run("return $('result').textContent;").get<std::string>();
    ASSERT_GT(masked.size(), 200'000u);
    click_at(at);
    ASSERT_EQ(run("await until(() => !$('draftLong').hidden, 'the long draft'); return document.activeElement.id;"),
              "draftLong");
    EXPECT_TRUE(same_text(draft_text(), masked));

    keys({"ctrl+a", "Delete"});
    EXPECT_TRUE(same_text(draft_text(), "")) << "select-all and Delete leave nothing";
    keys({"ctrl+z"});
    EXPECT_TRUE(same_text(draft_text(), masked)) << "undo brings the whole text back";
    keys({"ctrl+a", "ctrl+x"});
    EXPECT_TRUE(same_text(draft_text(), "")) << "select-all and cut leave nothing";
    EXPECT_TRUE(same_text(clipboard_text(), masked)) << "the cut takes the whole text";

    const std::string next = "Write to ana.ruiz@example.com today.";
    gtk_clipboard_set_text(gtk_clipboard_get(GDK_SELECTION_CLIPBOARD), next.c_str(), static_cast<gint>(next.size()));
    keys({"ctrl+v"});
    const json settled = run(R"JS(
      await until(() => !$('result').hidden && $('status').textContent.startsWith('Anonymized'), 'the next paste masked');
      return $('result').textContent;)JS");
    EXPECT_EQ(settled.get<std::string>().rfind("Write to ⟦EMAIL_", 0), 0u) << settled;
    EXPECT_EQ(settled.get<std::string>().find("Ticket"), std::string::npos) << "masked alone";
}

}  // namespace
}  // namespace oskra

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    if (!std::filesystem::exists(oskra::kServerJs)) {
        std::fprintf(stderr, "build the service first: %s\n", oskra::kServerJs.c_str());
        return 1;
    }
    if (!gtk_init_check(nullptr, nullptr)) {
        std::fprintf(stderr, "no display\n");
        return 1;
    }
    static oskra::e2e::LivePage page(oskra::kServerJs, "pages-live");
    if (page.up()) oskra::live = &page;
    const int failed = RUN_ALL_TESTS();
    page.finish(failed);
}
