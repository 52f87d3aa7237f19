// The desktop's local notifications: the store of scheduled notifications in a documents folder,
// the permission answer, delivery once, and the texts as the notification service gets them.

#include "platform/AppleLocalNotificationMgr.h"
#include "platform/DesktopNotice.h"
#include "platform/NotificationStore.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

using namespace Kesto;
namespace fs = std::filesystem;

namespace {

// Returns an emptied folder under the build's test data, or under /tmp when the variable is unset.
// Emptying it keeps a store from an earlier run out of the test. The name must be unique to a
// test, because a second call with it deletes what the first one stored.
std::string freshFolder(const std::string& name) {
    const char* root = std::getenv("GULPER_BINARY_ROOT");
    const fs::path folder = fs::path(root ? root : "/tmp") / "test-data" / ("notify-" + name);
    fs::remove_all(folder);
    fs::create_directories(folder);
    return folder.string();
}

// Plants a store file before a Device reads it, replacing any previous content. The stream closes
// on return, so the text is in the file by the time the caller continues.
void writeFile(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

// A manager over a folder with a clock the test moves and the shown notices recorded.
struct Device {
    // The callbacks capture this, so a Device must stay where it was built and not be copied or
    // moved. The manager is declared last and so destroyed first, while the clock and the list its
    // callbacks use still exist.
    explicit Device(const std::string& folder) {
        mgr.setStoreFolder(folder);
        mgr.setClock([this] { return clock; });
        mgr.setPresenter([this](const NotificationStore::Entry& e) { shown.push_back(e.identifier); });
    }
    // Counted in seconds, as delays are added to it directly. Every new Device starts at 1000000
    // again, so a test that simulates a later restart has to move the clock itself.
    int64_t clock = 1000000;
    std::vector<std::string> shown;
    AppleLocalNotificationMgr mgr;
};

// Keeps the order of the entries, so the comparisons check the order as well as the content.
std::vector<std::string> ids(const std::vector<NotificationStore::Entry>& entries) {
    std::vector<std::string> out;
    for (const NotificationStore::Entry& e : entries) out.push_back(e.identifier);
    return out;
}

} // namespace

TEST(LocalNotifications, DelaysBelowZeroOrNotANumberScheduleNothingAndZeroFiresAfterOneSecond) {
    Device d(freshFolder("delays"));
    testing::internal::CaptureStdout();
    // A negative delay is dropped silently; the output is captured for this call alone, so
    // whatever the next two calls may print is not judged.
    d.mgr.addNotification("never", "", "body", -1.0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << "a delay of -1 logs nothing";
    d.mgr.addNotification("nan", "", "body", std::nan(""));
    d.mgr.addNotification("inf", "", "body", std::numeric_limits<double>::infinity());
    d.mgr.addNotification("now", "", "body", 0.0);
    d.mgr.addNotification("later", "", "body", 172800.0);
    const NotificationStore& s = d.mgr.getStore();
    ASSERT_EQ(ids(s.pending), (std::vector<std::string>{"now", "later"}));
    // A delay of 0 is raised to one second: with the clock at 1000000 the entry is due at 1000001.
    EXPECT_EQ(s.pending[0].time, d.clock + 1);
    EXPECT_EQ(s.pending[1].time, d.clock + 172800);
    // Due after one second, not before.
    EXPECT_EQ(d.mgr.deliverDue(), 0);
    d.clock += 1;
    // The result is the number delivered now. The entry "later", two days away, stays pending.
    EXPECT_EQ(d.mgr.deliverDue(), 1);
    EXPECT_EQ(d.shown, std::vector<std::string>{"now"});
}

TEST(LocalNotifications, TheStatusSetsTheFlags) {
    struct Case {
        const char* status;
        bool authorized, denied;
    };
    // Two flags carry three states: both are false while the user has not been asked. The
    // provisional and ephemeral statuses count as authorized.
    const Case cases[] = {{"notDetermined", false, false}, {"denied", false, true}, {"authorized", true, false}, {"provisional", true, false}, {"ephemeral", true, false}};
    const std::string folder = freshFolder("status");
    for (const Case& c : cases) {
        writeFile(folder + "/notifications.json", std::string("{\"authorization\":\"") + c.status + "\"}");
        // A new Device for each case keeps flags from the previous status out of the result;
        // refreshSettings then sets them from the file.
        Device d(folder);
        d.mgr.refreshSettings();
        EXPECT_EQ(d.mgr.isAuthorized(), c.authorized) << c.status;
        EXPECT_EQ(d.mgr.isDenied(), c.denied) << c.status;
    }
}

TEST(LocalNotifications, ThePermissionIsAnsweredOnTheNextUpdateAndKept) {
    const std::string folder = freshFolder("permission");
    {
        Device d(folder);
        // The request only registers the question; update gives the answer, which is yes unless
        // setPermissionAnswer changes it. Callers can't rely on the flags right after asking.
        d.mgr.requestAuthorization();
        EXPECT_FALSE(d.mgr.isAuthorized()) << "not before the next frame";
        d.mgr.update();
        EXPECT_TRUE(d.mgr.isAuthorized());
        EXPECT_FALSE(d.mgr.isDenied());
    }
    Device again(folder);
    again.mgr.refreshSettings();
    EXPECT_TRUE(again.mgr.isAuthorized()) << "the answer is in the store";

    // A new request replaces the stored yes: both flags flip, and the refusal is logged during
    // update.
    again.mgr.setPermissionAnswer(false);
    again.mgr.requestAuthorization();
    testing::internal::CaptureStdout();
    again.mgr.update();
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("Notification refused"), std::string::npos) << out;
    EXPECT_FALSE(again.mgr.isAuthorized());
    EXPECT_TRUE(again.mgr.isDenied());
}

TEST(LocalNotifications, PendingAndDeliveredSurviveARestartAndAreRemovedAllOrOne) {
    const std::string folder = freshFolder("restart");
    {
        Device d(folder);
        // These three fall due at 1000010 and "d" at 1000100, so moving the clock by 10 delivers
        // exactly three and leaves one pending.
        for (const char* id : {"a", "b", "c"}) d.mgr.addNotification(id, "", id, 10.0);
        d.mgr.addNotification("d", "", "d", 100.0);
        d.clock += 10;
        EXPECT_EQ(d.mgr.deliverDue(), 3);
    }
    Device d(folder);
    // No refreshSettings is needed here: getStore already shows the entries saved by the previous
    // Device.
    EXPECT_EQ(ids(d.mgr.getStore().pending), std::vector<std::string>{"d"});
    EXPECT_EQ(ids(d.mgr.getStore().delivered), (std::vector<std::string>{"a", "b", "c"}));
    d.mgr.removeDelivered("b");
    EXPECT_EQ(ids(d.mgr.getStore().delivered), (std::vector<std::string>{"a", "c"}));
    d.mgr.addNotification("e", "", "e", 100.0);
    d.mgr.removePending("d");
    EXPECT_EQ(ids(d.mgr.getStore().pending), std::vector<std::string>{"e"});
    {
        // The first Device is still alive at this point, so finding its changes here proves that
        // they are written as they are made and not when it is destroyed.
        Device reread(folder);
        EXPECT_EQ(ids(reread.mgr.getStore().pending), std::vector<std::string>{"e"});
        EXPECT_EQ(ids(reread.mgr.getStore().delivered), (std::vector<std::string>{"a", "c"}));
    }
    d.mgr.removeAllPending();
    d.mgr.removeAllDelivered();
    Device empty(folder);
    EXPECT_TRUE(empty.mgr.getStore().pending.empty());
    EXPECT_TRUE(empty.mgr.getStore().delivered.empty());
}

TEST(LocalNotifications, ADueRequestIsDeliveredExactlyOnceAcrossUpdatesAndRestarts) {
    const std::string folder = freshFolder("once");
    {
        Device d(folder);
        d.mgr.addNotification("Learn", "", "Come back", 172800.0);
        // Unlike deliverDue, update limits how often it looks at the store, but a new manager's
        // first call is not held back.
        d.mgr.update(); // the first update looks at once: nothing is due yet
        EXPECT_TRUE(d.shown.empty());
    }
    Device next(folder);
    // 1000000 + 2 * 86400 = 1172800 is exactly the due time, so an entry is delivered at that
    // second and not only after it.
    next.clock += 2 * 86400;
    next.mgr.update();
    next.clock += 30;
    next.mgr.update(); // within the minute: not looked at again
    // Now 90 seconds after the first look, the store is examined again, and the delivered entry
    // must not be shown a second time.
    next.clock += 60;
    next.mgr.update();
    EXPECT_EQ(next.shown, std::vector<std::string>{"Learn"});
    Device third(folder);
    // The first update of a new manager looks at once, so an empty list here means the delivery
    // was recorded in the store.
    third.clock = next.clock + 1000;
    third.mgr.update();
    EXPECT_TRUE(third.shown.empty());
    EXPECT_EQ(ids(third.mgr.getStore().delivered), std::vector<std::string>{"Learn"});
}

TEST(LocalNotifications, ADamagedStoreIsReportedOnceAndStartsEmpty) {
    struct Case {
        const char* name;
        std::string text;
    };
    std::string many = "{\"pending\":[";
    // The loop includes kMaxEntries itself, so it writes one entry more than the limit. The comma
    // goes before each entry except the first.
    for (size_t i = 0; i <= NotificationStore::kMaxEntries; ++i) many += std::string(i ? "," : "") + "{}";
    many += "]}";
    const Case cases[] = {
        {"cut", "{\"authorization\":\"authorized\",\"pending\":[{\"id\":\"a\""},
        {"not JSON", "pending: none"},
        {"wrong types", "{\"pending\":{\"id\":1}}"},
        {"unknown status", "{\"authorization\":7}"},
        {"too many", many},
    };
    const std::string folder = freshFolder("damaged");
    const std::string path = folder + "/notifications.json";
    for (const Case& c : cases) {
        writeFile(path, c.text);
        Device d(folder);
        // The capture starts after the Device is built, so the report is expected from the refresh
        // calls. The second call must stay silent.
        testing::internal::CaptureStdout();
        d.mgr.refreshSettings();
        d.mgr.refreshSettings();
        const std::string out = testing::internal::GetCapturedStdout();
        // Equal first and last positions mean at most one report, but they are also equal when
        // there is none, so the next check is needed too.
        EXPECT_EQ(out.find("is damaged"), out.rfind("is damaged")) << c.name << ": once\n"
                                                                   << out;
        EXPECT_NE(out.find("is damaged"), std::string::npos) << c.name;
        // The "cut" case contains an authorized status before the break. It must not take effect:
        // nothing is kept from a damaged store.
        EXPECT_FALSE(d.mgr.isAuthorized()) << c.name;
        EXPECT_TRUE(d.mgr.getStore().pending.empty()) << c.name;
        // Adding an entry replaces the damaged file with a valid one, which the second Device
        // reads back.
        d.mgr.addNotification("x", "", "x", 5.0);
        Device reread(folder);
        EXPECT_EQ(ids(reread.mgr.getStore().pending), std::vector<std::string>{"x"}) << c.name;
        EXPECT_FALSE(fs::exists(path + ".tmp")) << c.name;
    }
}

TEST(LocalNotifications, EntriesMissingAFieldAreSkipped) {
    const std::string folder = freshFolder("fields");
    // A bad entry doesn't make the whole store damaged: the one without a time, the one with a
    // text as time and the bare 3 are skipped, while the status and "ok" are kept. The time 5 is
    // long past, but "ok" stays pending because nothing is delivered here.
    writeFile(folder + "/notifications.json",
              "{\"authorization\":\"authorized\",\"pending\":[{\"id\":\"ok\",\"title\":\"\",\"body\":\"b\",\"time\":5},"
              "{\"id\":\"notime\",\"title\":\"\",\"body\":\"b\"},{\"id\":\"badtime\",\"title\":\"\",\"body\":\"b\",\"time\":\"x\"},3]}");
    Device d(folder);
    d.mgr.refreshSettings();
    EXPECT_TRUE(d.mgr.isAuthorized());
    EXPECT_EQ(ids(d.mgr.getStore().pending), std::vector<std::string>{"ok"});
}

TEST(LocalNotifications, TextsAreCutAtAUtf8BoundaryAndEscapedForTheService) {
    // "é" is two bytes: 99 letters and one "é" do not fit in 100 bytes, the "é" goes whole.
    const std::string title = std::string(99, 'a') + "\xC3\xA9";
    const std::string body = std::string(998, 'b') + "\xE2\x82\xAC"; // a three-byte euro sign at 998
    Device d(freshFolder("texts"));
    d.mgr.addNotification("t", title.c_str(), body.c_str(), 5.0);
    // The method at throws if nothing was scheduled, so the test fails cleanly instead of reading
    // past the end. The reference points into the store, so the store must not change while it is
    // in use.
    const NotificationStore::Entry& e = d.mgr.getStore().pending.at(0);
    EXPECT_EQ(e.title, std::string(99, 'a'));
    EXPECT_EQ(e.body, std::string(998, 'b'));
    // Four bytes hold the text exactly and nothing is cut. At 3 the limit falls inside the
    // two-byte letter, so the cut moves back to 2.
    EXPECT_EQ(DesktopNotice::cutUtf8("ab\xC3\xA9", 4), "ab\xC3\xA9");
    EXPECT_EQ(DesktopNotice::cutUtf8("ab\xC3\xA9", 3), "ab");
    // The ampersands of the inserted entities must not be escaped again, or "&lt;" would turn into
    // "&amp;lt;".
    EXPECT_EQ(DesktopNotice::escapeMarkup("<b> & \"x\" 'y'"), "&lt;b&gt; &amp; &quot;x&quot; &apos;y&apos;");
    testing::internal::CaptureStdout();
    DesktopNotice::show("Learn", "", "1 < 2 & more");
    const std::string out = testing::internal::GetCapturedStdout();
    // Without a notification service the log takes it as written, the program's name as summary.
    EXPECT_NE(out.find("Notification Learn: gulper: 1 < 2 & more"), std::string::npos) << out;
}
