// The preference store on SQLite: types per key, what Save makes durable, and a crash after Save.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/engine/Application.h"
#include "platform/engine/Engine.h"
#include "platform/engine/PlayerPrefs.h"
#include "support/ConsoleCapture.h"
#include "support/EngineFixture.h"

using engine::PlayerPrefs;

namespace {

// Treats an engine reset as the border between two processes: tests set keys, perhaps call Save,
// then Reopen and read again, so whatever differs afterwards had lived only in memory. The crash
// test needs a real process to kill, so it forks a child that saves and reports through a pipe,
// and the parent reads the store once the child is dead. The failed-save test puts the data folder
// somewhere that cannot be created.
class Prefs : public testsupport::EngineTest {
protected:
    // A new process's view of the store: the engine starts afresh over the same data folder.
    void Reopen() { ResetEngine(); }
};

TEST_F(Prefs, EachKeyKeepsTheTypeItWasSetWith) {
    // The length is given because the const char* constructor would stop at the NUL and keep just
    // "a". The 0xff byte is not valid UTF-8, so the store has to keep raw bytes.
    const std::string bytes("a\0b\xff", 4);
    PlayerPrefs::SetInt("i", 5);
    PlayerPrefs::SetFloat("f", 1.25f);
    PlayerPrefs::SetString("s", bytes);
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass == 0 ? "in memory" : "after save and reopen");
        EXPECT_EQ(PlayerPrefs::GetInt("i"), 5);
        // A getter of another type returns the caller's default and does not convert: the int 5 is
        // not read as 5.0f.
        EXPECT_EQ(PlayerPrefs::GetFloat("i", -1.0f), -1.0f);
        EXPECT_EQ(PlayerPrefs::GetString("i", "d"), "d");
        EXPECT_EQ(PlayerPrefs::GetFloat("f"), 1.25f);
        EXPECT_EQ(PlayerPrefs::GetInt("f", 7), 7);
        EXPECT_EQ(PlayerPrefs::GetString("s"), bytes);
        EXPECT_EQ(PlayerPrefs::GetInt("s"), 0);
        EXPECT_EQ(PlayerPrefs::GetInt("absent", 3), 3);
        EXPECT_TRUE(PlayerPrefs::HasKey("s"));
        EXPECT_FALSE(PlayerPrefs::HasKey("absent"));
        ASSERT_TRUE(PlayerPrefs::Save());
        Reopen();
    }
    // Setting a key with another type replaces the old entry, so the int 5 is gone and GetInt
    // falls back to -1.
    PlayerPrefs::SetString("i", "now text");
    EXPECT_EQ(PlayerPrefs::GetInt("i", -1), -1);
    EXPECT_EQ(PlayerPrefs::GetString("i"), "now text");
}

TEST_F(Prefs, OnlySavedWritesAndDeletionsOutliveTheProcess) {
    PlayerPrefs::SetInt("kept", 1);
    PlayerPrefs::SetInt("deleted", 2);
    PlayerPrefs::SetInt("wiped", 3);
    ASSERT_TRUE(PlayerPrefs::Save());
    // This write and the deletion below both come after Save, so Reopen drops the one and undoes
    // the other.
    PlayerPrefs::SetInt("unsaved", 4);
    PlayerPrefs::DeleteKey("deleted");
    Reopen();
    EXPECT_FALSE(PlayerPrefs::HasKey("unsaved"));
    EXPECT_TRUE(PlayerPrefs::HasKey("deleted")) << "the deletion was not saved";
    PlayerPrefs::DeleteKey("deleted");
    ASSERT_TRUE(PlayerPrefs::Save());
    Reopen();
    EXPECT_FALSE(PlayerPrefs::HasKey("deleted"));
    EXPECT_EQ(PlayerPrefs::GetInt("kept"), 1);
    PlayerPrefs::DeleteAll();
    // Written after the wipe but before the save, so one Save has to apply both in that order.
    PlayerPrefs::SetInt("after wipe", 5);
    ASSERT_TRUE(PlayerPrefs::Save());
    Reopen();
    EXPECT_FALSE(PlayerPrefs::HasKey("kept"));
    EXPECT_FALSE(PlayerPrefs::HasKey("wiped"));
    EXPECT_EQ(PlayerPrefs::GetInt("after wipe"), 5);
    EXPECT_TRUE(std::filesystem::exists(dataFolder_ / "prefs.sqlite"));
}

TEST_F(Prefs, QuittingSaves) {
    PlayerPrefs::SetString("lang", "th");
    engine::Application::Quit();
    Reopen();
    EXPECT_EQ(PlayerPrefs::GetString("lang"), "th");
}

TEST_F(Prefs, ASaveThatCannotWriteFailsAndKeepsTheWritesPending) {
    testsupport::ConsoleCapture console;
    const auto blocker = root_ / "blocker";
    // A regular file as parent makes creating the folder fail even for root, which a permission
    // bit would not.
    std::ofstream(blocker) << "a file where a folder should be";
    engine::AppSettings settings;
    settings.dataFolder = blocker / "data";
    ResetEngine(settings);
    PlayerPrefs::SetInt("x", 1);
    EXPECT_FALSE(PlayerPrefs::Save());
    EXPECT_EQ(PlayerPrefs::GetInt("x"), 1);
    EXPECT_TRUE(console.Contains("PlayerPrefs"));
}

TEST_F(Prefs, AValueSavedBeforeSigkillIsReadBack) {
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(ready[0]);
        PlayerPrefs::SetString("account", "saved before the crash");
        PlayerPrefs::SetInt("level", 42);
        const char ok = PlayerPrefs::Save() ? 'y' : 'n';
        PlayerPrefs::SetInt("level", 43);  // not saved: lost with the process
        (void)!write(ready[1], &ok, 1);
        // The child must not return, or it would run the rest of the test in a second process.
        // Waiting for the signal also means no orderly exit can save level 43.
        for (;;) pause();
    }
    // With the parent's write end closed, read returns 0 if the child dies early, where it would
    // otherwise block forever.
    close(ready[1]);
    char ok = 0;
    ASSERT_EQ(read(ready[0], &ok, 1), 1);
    close(ready[0]);
    ASSERT_EQ(kill(child, SIGKILL), 0);
    int status = 0;
    // Once the child is reaped its open files and locks are gone, so the reopen below meets only
    // what reached the disk.
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    ASSERT_EQ(ok, 'y');
    Reopen();
    EXPECT_EQ(PlayerPrefs::GetString("account"), "saved before the crash");
    EXPECT_EQ(PlayerPrefs::GetInt("level"), 42);
}

}  // namespace
