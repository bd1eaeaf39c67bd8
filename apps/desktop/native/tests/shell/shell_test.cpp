// The shell under a real display: our scheme, the page bridge, the policy, windows.
// Run through with-display.sh (Xvfb, a session bus, a temporary HOME and data directory).
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include "core/commands/dispatch.hpp"
#include "page_eval.hpp"
#include "shell/context.hpp"
#include "shell/shell_app.hpp"
#include "shell/url_opener.hpp"

namespace oskra {

// The fixture pages in pages/, packed at build time by the generator that packs the real ones.
const PageTable& fixture_pages();

namespace {

using json = nlohmann::json;

// The script-src hashes of pages/main.js and pages/about.js, worked out apart from the program:
//   openssl dgst -sha256 -binary pages/main.js | base64
const std::string kMainHash = "'sha256-wSkijJbzABBQyaVzc+EeFgphfktwW8CKYlsrRfNmU/c='";
const std::string kAboutHash = "'sha256-dII2QUngIIJl7PQzUz2ZpTW5B1yd+XapOPEWYlcqCzE='";

// Counts connections; a request that the policy blocks never arrives.
class LoopbackServer {
public:
    LoopbackServer() {
        m_fd = socket(AF_INET, SOCK_STREAM, 0);
        if (m_fd < 0) throw std::runtime_error("no socket for the loopback server");
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof addr;
        // Bind must come before getsockname, which reads back the port the kernel chose; listen
        // then allows a backlog of 8 pending connections.
        if (bind(m_fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
            getsockname(m_fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0 || listen(m_fd, 8) != 0)
            throw std::runtime_error("the loopback server cannot listen on 127.0.0.1");
        // The port comes back in network byte order, so it is converted before url() builds the
        // address from it.
        m_port = ntohs(addr.sin_port);
        // The accept loop runs on its own thread so the test thread can keep turning the GTK main
        // loop while a request might arrive.
        m_thread = std::thread([this] {
            for (;;) {
                int c = accept(m_fd, nullptr, nullptr);
                // The destructor's shutdown and close make the blocked accept return an error;
                // m_stop also ends the loop if a connection is accepted while stopping, and that
                // late connection is closed without being counted.
                if (c < 0 || m_stop) {
                    if (c >= 0) close(c);
                    return;
                }
                // Counted as soon as the connection is accepted, before any reply, so even a
                // request the page abandons shows up in hits().
                ++m_hits;
                // The CORS header lets a fetch that did get through resolve in the page, and
                // Content-Length 2 matches the body "ok".
                const char reply[] = "HTTP/1.1 200 OK\r\nAccess-Control-Allow-Origin: *\r\nContent-Length: 2\r\n\r\nok";
                (void)!write(c, reply, sizeof reply - 1);
                close(c);
            }
        });
    }
    // m_stop is set before the socket is shut down, so the thread sees it when accept wakes; the
    // join comes last so the thread never outlives the object.
    ~LoopbackServer() {
        m_stop = true;
        shutdown(m_fd, SHUT_RDWR);
        close(m_fd);
        m_thread.join();
    }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(m_port) + "/"; }
    int hits() const { return m_hits; }

private:
    int m_fd = -1;
    int m_port = 0;
    // Both counters are atomic because the accept thread writes them while the test thread reads
    // them.
    std::atomic<int> m_hits{0};
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

// Unlike the blocking e2e version, this polls without blocking and sleeps 2 ms when nothing is
// pending; it returns quietly at the deadline, so callers check the condition themselves.
void spin_until(const std::function<bool()>& done, std::chrono::milliseconds limit = std::chrono::seconds(20)) {
    auto end = std::chrono::steady_clock::now() + limit;
    while (!done() && std::chrono::steady_clock::now() < end)
        if (!g_main_context_iteration(nullptr, FALSE)) g_usleep(2000);
}

// The limit is the span plus one second, so the clock check in the predicate, not the deadline,
// ends the wait.
void spin_for(std::chrono::milliseconds span) {
    auto end = std::chrono::steady_clock::now() + span;
    spin_until([&] { return std::chrono::steady_clock::now() >= end; }, span + std::chrono::seconds(1));
}

// Runs the body of an async function in the page and returns what it returns, as JSON.
json eval(WebKitWebView* view, const std::string& body) {
    // `answer` lives on this frame, and the wait below keeps it alive until the callback has
    // filled it in.
    test::PageAnswer answer;
    test::start_eval(view, body, answer);
    spin_until([&] { return answer.done; });
    EXPECT_TRUE(answer.done) << body;
    // On timeout the failure is already recorded, and a null JSON is returned so the comparisons
    // that follow fail too.
    if (!answer.done) return json();
    // A thrown script comes back as {"evalError": message}, which matches no expected value, so
    // the message appears in the failure output.
    if (answer.failed) return {{"evalError", answer.text}};
    return json::parse(answer.text);
}

// A platform operation posted as the bridge script posts it; the envelope's error becomes the
// rejection.
std::string post_shell(const std::string& name, const std::string& args) {
    // The name and args are spliced in as JavaScript source text, so callers pass literals; the
    // handler answers with a JSON envelope of ok and value or error, and a failed envelope becomes
    // a rejection carrying the error.
    return "window.webkit.messageHandlers.oskra.postMessage({kind: 'shell', name: '" + name + "', args: " + args +
           "}).then((r) => { const e = JSON.parse(r); return e.ok ? e.value : Promise.reject(e.error); })";
}

// A settled call as {ok, value} or {ok: false, error, type}: the rejection must be a plain string.
json settle(WebKitWebView* view, const std::string& call) {
    // `type` records typeof the caught value, so tests can check that a rejection is a plain
    // string and not an Error object.
    return eval(view, "try { return {ok: true, value: await (" + call +
                          ")}; } catch (e) { return {ok: false, error: String(e), type: typeof e}; }");
}

// In the order the native side writes them (sorted).
constexpr const char* kTwentyKeys[] = {
    "address",  "age", "bank_account", "credential", "date",   "dni_nif", "email",    "iban", "ip",  "job_title",
    "location", "nie", "organisation", "passport",   "person", "phone",   "postcode", "ssn",  "url", "vat"};

class ShellTest : public ::testing::Test {
protected:
    // GTK is initialised once for the suite, and the context built from the fixture pages is kept
    // in a static that every test's ShellApp shares.
    static void SetUpTestSuite() {
        ASSERT_TRUE(gtk_init_check(nullptr, nullptr)) << "no display";
        s_context = new AppContext(build_context(fixture_pages()));
    }

    void SetUp() override {
        // The sidecar is only constructed with fixed tokens and a port; no service is started for
        // these tests.
        sidecar = std::make_shared<Sidecar>("bridge", "agent", 8787);
        // with-display.sh supplies a temporary data directory; without it, a fixed /tmp folder is
        // used.
        const char* data = std::getenv("OSKRA_DATA_DIR");
        sidecar->set_dir(data ? data : "/tmp/oskra-shell-test");
        app = std::make_unique<ShellApp>(*s_context, sidecar);
        Registry registry;
        register_all_commands(registry);
        // One command that answers from a worker thread, to prove the hop back to the page.
        registry.add({"test_from_worker",
                      Runs::Async,
                      {{"n", ArgType::Integer, Presence::Optional}},
                      [](CommandContext&, const Args& args) -> Result<json> {
                          return json{{"n", args.opt_integer("n").value_or(0)}};
                      }});
        // A reply whose keys hash in another order than they are written.
        registry.add({"test_twenty_keys", Runs::Sync, {}, [](CommandContext&, const Args&) -> Result<json> {
                          // Keys are inserted in kTwentyKeys order; the test checks that the page
                          // sees them in that order.
                          json out = json::object();
                          for (const char* key : kTwentyKeys) out[key] = 1;
                          return json{{"counts", out}};
                      }});
        // The registry is moved in, so every command has to be added before this line.
        dispatcher = std::make_unique<Dispatcher>(std::move(registry), sidecar, app.get(), 2);
        app->set_command_invoker([this](const std::string& name, const json& args, CommandReply reply) {
            return dispatcher->invoke(name, args, std::move(reply));
        });
        // `loaded` is a local captured by reference, so the callback is cleared before SetUp
        // returns; a later page load would otherwise write to a dead stack slot.
        bool loaded = false;
        app->on_main_page_loaded = [&] { loaded = true; };
        app->open_main_window();
        spin_until([&] { return loaded; });
        ASSERT_TRUE(loaded);
        app->on_main_page_loaded = nullptr;
    }

    void TearDown() override {
        // The dispatcher goes first because the app's command invoker points into it; the short
        // spin then lets main-loop callbacks left by the destroyed window run before the next
        // test.
        dispatcher.reset();
        app.reset();
        spin_for(std::chrono::milliseconds(20));
    }

    WebKitWebView* view() { return app->main_window()->view(); }

    static inline AppContext* s_context = nullptr;
    std::shared_ptr<Sidecar> sidecar;
    std::unique_ptr<ShellApp> app;
    std::unique_ptr<Dispatcher> dispatcher;
};

TEST_F(ShellTest, PageBridgeResolvesAndRejectsWithPlainTexts) {
    auto log = settle(view(), "window.oskra.invoke('log_path')");
    ASSERT_TRUE(log["ok"].get<bool>()) << log;
    EXPECT_TRUE(log["value"].get<std::string>().ends_with("/oskra-desktop.log")) << log;

    auto settings = settle(view(), "window.oskra.invoke('get_settings', {})");
    ASSERT_TRUE(settings["ok"].get<bool>()) << settings;
    EXPECT_TRUE(settings["value"].is_object());

    auto worker = settle(view(), "window.oskra.invoke('test_from_worker', {n: 7})");
    EXPECT_EQ(worker["value"], json({{"n", 7}})) << worker;

    struct Refusal {
        std::string call, text;
    };
    // Command names are matched exactly: a capital letter or a trailing space gives "not found",
    // and the name is echoed untrimmed.
    const Refusal refusals[] = {
        {"window.oskra.invoke('Log_path')", "Command Log_path not found"},
        {"window.oskra.invoke('log_path ')", "Command log_path  not found"},
        {"window.oskra.invoke('no_such_command', {a: 1})", "Command no_such_command not found"},
        {"window.oskra.openUrl('file:///etc/passwd')", "URL scheme not allowed"},
        {"window.oskra.updater.downloadAndInstall(() => {})", "there is no update to install; check for updates first"},
        // Past the bridge script, straight to the handler: operations take what they declare.
        {post_shell("openUrl", "{url: 5}"),
         "invalid args `url` for command `openUrl`: invalid type: integer `5`, expected a string"},
        {post_shell("window.close", "{}"), "unknown operation window.close"},
    };
    for (const auto& r : refusals) {
        auto got = settle(view(), r.call);
        EXPECT_FALSE(got["ok"].get<bool>()) << r.call;
        EXPECT_EQ(got["error"], r.text) << r.call;
        EXPECT_EQ(got["type"], "string") << r.call;
    }

    // A string where a boolean is declared is refused with an argument error that starts with the
    // command and field names.
    auto bad = settle(view(), "window.oskra.invoke('set_dev_mode', {enabled: 'true'})");
    EXPECT_EQ(bad["type"], "string");
    EXPECT_TRUE(bad["error"].get<std::string>().starts_with("invalid args `enabled` for command `set_dev_mode`: "))
        << bad;

    EXPECT_EQ(settle(view(), "window.oskra.app.version()")["value"], OSKRA_VERSION);
}

TEST_F(ShellTest, RepliesReachThePageWithTheirKeysInOrder) {
    json expected = json::array();
    // The expected order is the listed (sorted) order, which insertion order must survive on its
    // way to the page.
    for (const char* key : kTwentyKeys) expected.push_back(key);
    EXPECT_EQ(eval(view(), "return Object.keys((await window.oskra.invoke('test_twenty_keys')).counts);"), expected);
}

TEST_F(ShellTest, EventsReachListenersFromAnyThread) {
    eval(view(), "window.got = []; await window.oskra.listen('model-progress', (e) => window.got.push(e)); return 1;");
    // The emit happens on a separate thread that has finished before the wait begins; the listener
    // runs only once the main loop turns.
    std::thread([&] { app->emit("model-progress", "fetching 10%"); }).join();
    json got;
    // Re-evaluates until the page has recorded the event, because delivery is asynchronous.
    spin_until([&] {
        got = eval(view(), "return window.got;");
        return got.is_array() && !got.empty();
    });
    EXPECT_EQ(got, json::parse(R"([{"event": "model-progress", "payload": "fetching 10%"}])"));
}

TEST_F(ShellTest, EveryResponseCarriesThePolicyAndOtherOriginsAreBlocked) {
    // Every response must carry exactly this policy, with the two page hashes as the only script
    // exceptions.
    const std::string policy =
        "default-src 'self'; img-src 'self' data:; style-src 'self' 'unsafe-inline'; "
        "script-src 'self' " +
        kMainHash + " " + kAboutHash;
    auto served = eval(view(),
                       "const out = []; for (const p of ['/', '/index.html', '/main.js', '/nope.js']) {"
                       " const r = await fetch(p); out.push([r.status, r.headers.get('content-security-policy')]); }"
                       " return out;");
    // The unknown path still answers with the policy, only with status 404.
    EXPECT_EQ(served, json({{200, policy}, {200, policy}, {200, policy}, {404, policy}}));

    // The hashed module ran; the inline script did not.
    EXPECT_EQ(eval(view(), "return [window.mainRan === true, window.inlineRan === true];"), json({true, false}));

    LoopbackServer server;
    // The fetch must reject in the page, and the 200 ms spin gives a stray connection time to
    // reach the server before its count is checked.
    auto outside = settle(view(), "fetch('" + server.url() + "')");
    EXPECT_FALSE(outside["ok"].get<bool>()) << outside;
    spin_for(std::chrono::milliseconds(200));
    EXPECT_EQ(server.hits(), 0);
}

TEST_F(ShellTest, PagesGetTheFacilitiesTheyRelyOn) {
    // A secure context with a lasting origin: random UUIDs and local storage work.
    auto got = eval(view(),
                    "localStorage.setItem('oskra.theme', 'dark');"
                    " return [isSecureContext, crypto.randomUUID().length, localStorage.getItem('oskra.theme')];");
    EXPECT_EQ(got, json({true, 36, "dark"}));
}

TEST_F(ShellTest, MainWindowSizeFollowsThePageWithinItsMinimum) {
    GtkWindow* window = app->main_window()->window();
    auto size = [&] {
        int w = 0, h = 0;
        gtk_window_get_size(window, &w, &h);
        return json({w, h});
    };
    // The main window starts at 1180 x 780.
    EXPECT_EQ(size(), json({1180, 780}));
    EXPECT_EQ(settle(view(), "window.oskra.window.setSize(1000, 700)")["ok"], true);
    spin_until([&] { return size() == json({1000, 700}); }, std::chrono::seconds(3));
    EXPECT_EQ(size(), json({1000, 700}));
    settle(view(), "window.oskra.window.setSize(500, 300)");
    spin_for(std::chrono::milliseconds(300));
    // A request below the minimum ends at 940 x 600, not at the requested 500 x 300.
    EXPECT_EQ(size(), json({940, 600}));
    // Non-numeric or negative sizes are refused as a rejection and not applied.
    EXPECT_EQ(settle(view(), "window.oskra.window.setSize(-1, 'x')")["ok"], false);
}

TEST_F(ShellTest, NavigationAndNewWindowsElsewhereAreRefused) {
    LoopbackServer server;
    // Both the navigation and the new window target the loopback server, so a zero hit count shows
    // neither request left the page.
    eval(view(), "location.href = '" + server.url() + "'; return 1;");
    eval(view(), "window.open('" + server.url() + "'); return 1;");
    spin_for(std::chrono::milliseconds(500));
    EXPECT_EQ(server.hits(), 0);
    // The view is still on the scheme's index page and still has the bridge.
    EXPECT_EQ(std::string(webkit_web_view_get_uri(view())), "oskra://localhost/index.html");
    EXPECT_EQ(eval(view(), "return typeof window.oskra.invoke;"), "function");
}

TEST_F(ShellTest, ClosingTheMainWindowParksIt) {
    GtkWindow* window = app->main_window()->window();
    gtk_window_close(window);
    spin_for(std::chrono::milliseconds(100));
    // Closing hides the window, but the app keeps it, so main_window() is still non-null.
    ASSERT_NE(app->main_window(), nullptr);
    EXPECT_FALSE(gtk_widget_get_visible(GTK_WIDGET(window)));
    // The page lives on with its state.
    EXPECT_EQ(eval(view(), "return window.mainRan === true;"), true);

    app->on_tray_menu("show");
    EXPECT_TRUE(gtk_widget_get_visible(GTK_WIDGET(window)));
    app->on_tray_menu("hide");
    EXPECT_FALSE(gtk_widget_get_visible(GTK_WIDGET(window)));
}

TEST_F(ShellTest, AboutWindowOpensOnceAndComesBackAfterClose) {
    app->on_tray_menu("about");
    PageView* about = app->about_window();
    ASSERT_NE(about, nullptr);
    // A second "about" must reuse the open window, not create another.
    app->on_tray_menu("about");
    EXPECT_EQ(app->about_window(), about);
    spin_until([&] { return eval(about->view(), "return window.aboutRan === true;") == true; });
    EXPECT_EQ(settle(about->view(), "window.oskra.invoke('log_path')")["ok"], true);

    gtk_window_close(about->window());
    // The app clears its About pointer once the window is really closed, and only then does
    // "about" build a new one.
    spin_until([&] { return app->about_window() == nullptr; });
    EXPECT_EQ(app->about_window(), nullptr);
    app->on_tray_menu("about");
    EXPECT_NE(app->about_window(), nullptr);
}

// The About window opens at 460 x 620; its page then fits the height to its content.
TEST_F(ShellTest, AboutWindowTakesTheHeightItsPageAsksFor) {
    app->on_tray_menu("about");
    PageView* about = app->about_window();
    ASSERT_NE(about, nullptr);
    spin_until([&] { return eval(about->view(), "return window.aboutRan === true;") == true; });
    auto size = [&] {
        int w = 0, h = 0;
        gtk_window_get_size(about->window(), &w, &h);
        return json({w, h});
    };
    // The heights go both above and below the opening 620, so growing and shrinking are both
    // checked.
    for (int height : {560, 700, 400}) {
        EXPECT_EQ(settle(about->view(), fmt::format("window.oskra.window.setSize(460, {})", height))["ok"], true);
        spin_until([&] { return size() == json({460, height}); }, std::chrono::seconds(3));
        EXPECT_EQ(size(), json({460, height}));
    }
}

// The first top-level window of the given type that is on screen.
GtkWindow* find_dialog(GType type) {
    // Walks every toplevel and keeps the last visible one of the type in GTK's list order, or null
    // if none is shown.
    GtkWindow* found = nullptr;
    GList* all = gtk_window_list_toplevels();
    for (GList* w = all; w; w = w->next)
        if (G_TYPE_CHECK_INSTANCE_TYPE(w->data, type) && gtk_widget_get_visible(GTK_WIDGET(w->data)))
            found = GTK_WINDOW(w->data);
    // Only the list is freed; the windows in it belong to GTK.
    g_list_free(all);
    return found;
}

TEST_F(ShellTest, DialogsAnswerWithTheUsersChoice) {
    struct Case {
        std::string call;
        GtkResponseType response;
        json answer;
    };
    // The message dialog resolves to undefined, which JSON cannot carry, so the page stores the
    // string 'undefined' instead.
    const Case cases[] = {
        {"window.oskra.dialog.ask('Delete it?', {title: 'Sure', okLabel: 'Delete', cancelLabel: 'Keep'})",
         GTK_RESPONSE_ACCEPT, true},
        {"window.oskra.dialog.confirm('Go on?')", GTK_RESPONSE_REJECT, false},
        {"window.oskra.dialog.message('<b>Done</b>', {kind: 'error'})", GTK_RESPONSE_ACCEPT, "undefined"},
    };
    for (const auto& c : cases) {
        // `answer` is set to 'pending' first, so the wait below can tell that the dialog's promise
        // has settled.
        eval(view(), "window.answer = 'pending'; " + c.call +
                         ".then((v) => { window.answer = v === undefined ? 'undefined' : v; }); return 1;");
        GtkWindow* dialog = nullptr;
        spin_until([&] { return (dialog = find_dialog(GTK_TYPE_MESSAGE_DIALOG)) != nullptr; });
        ASSERT_NE(dialog, nullptr) << c.call;
        EXPECT_TRUE(gtk_window_get_modal(dialog));
        // The response is sent straight to the dialog, the same way a button press would end it.
        gtk_dialog_response(GTK_DIALOG(dialog), c.response);
        json answer;
        spin_until([&] { return (answer = eval(view(), "return window.answer;")) != "pending"; });
        EXPECT_EQ(answer, c.answer) << c.call;
    }

    eval(view(),
         "window.answer = 'pending'; window.oskra.dialog.open({directory: true})"
         ".then((v) => { window.answer = v; }); return 1;");
    GtkWindow* chooser = nullptr;
    spin_until([&] { return (chooser = find_dialog(GTK_TYPE_FILE_CHOOSER_DIALOG)) != nullptr; });
    ASSERT_NE(chooser, nullptr);
    // Cancelling the folder picker resolves the page's promise with null.
    gtk_dialog_response(GTK_DIALOG(chooser), GTK_RESPONSE_CANCEL);
    json answer;
    spin_until([&] { return (answer = eval(view(), "return window.answer;")) != "pending"; });
    EXPECT_EQ(answer, nullptr);
}

TEST(UrlOpener, OnlyMailTelAndWebLinksLeaveTheProgram) {
    // Scheme matching ignores case (HTTPS passes), while "http:" without slashes, the app's own
    // scheme, file, javascript, ftp and the empty string are all refused.
    const std::pair<const char*, bool> cases[] = {
        {"mailto:hello@example.com", true},      {"tel:+4930123", true},        {"http://example.com/", true},
        {"HTTPS://example.com/x", true},         {"file:///etc/passwd", false}, {"javascript:alert(1)", false},
        {"oskra://localhost/index.html", false}, {"http:example.com", false},   {"", false},
        {"ftp://example.com/", false},
    };
    for (auto [url, allowed] : cases) EXPECT_EQ(url_allowed(url), allowed) << url;
}

}  // namespace
}  // namespace oskra
