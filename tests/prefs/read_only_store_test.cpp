// A store this run may read but not write: the game reads what is there, changes last for the run,
// one warning names the file, and nothing on disk is moved, removed or added.
#include <fcntl.h>
#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <map>

#include "engine/prefs/preference_store.h"
#include "support/support.h"

namespace rb::test {
namespace {

// Root writes through any file mode, and these tests run as root on the build machines. While
// alive, this thread gives up that override (keeping the right to take it back), so modes bind as
// they do for a player.
class FileModesBind {
public:
    FileModesBind() { Override(false); }
    ~FileModesBind() { Override(true); }
    FileModesBind(const FileModesBind&) = delete;
    FileModesBind& operator=(const FileModesBind&) = delete;

private:
    static void Override(bool on) {
        __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
        __user_cap_data_struct caps[2]{};
        if (syscall(SYS_capget, &header, caps) != 0) return;
        const unsigned bits = (1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH);
        if (on) caps[0].effective |= caps[0].permitted & bits;
        else caps[0].effective &= ~bits;
        syscall(SYS_capset, &header, caps);
    }
};

// Every file of the folder with its bytes.
std::map<std::string, std::string> Contents(const fs::path& folder) {
    std::map<std::string, std::string> out;
    for (const auto& e : fs::directory_iterator(folder)) out[e.path().filename().string()] = ReadFile(e.path().string());
    return out;
}

struct ReadOnlyCase {
    const char* name;
    bool hasFile;
    fs::perms fileMode, folderMode;
};

const ReadOnlyCase kCases[] = {
    {"read-only file", true, fs::perms(0444), fs::perms(0755)},
    {"read-only folder without a file", false, fs::perms(0), fs::perms(0555)},
    {"read-only folder with a good file", true, fs::perms(0644), fs::perms(0555)},
    {"read-only file in a read-only folder", true, fs::perms(0444), fs::perms(0555)},
};

void PrintTo(const ReadOnlyCase& c, std::ostream* os) { *os << c.name; }

class ReadOnlyStore : public ::testing::TestWithParam<ReadOnlyCase> {};

TEST_P(ReadOnlyStore, ReadsWhatIsThereKeepsChangesInMemoryAndSaysSoOnce) {
    const ReadOnlyCase& c = GetParam();
    TempDir dir;
    const fs::path folder = dir / "data";
    const std::string file = (folder / PreferenceStore::kFileName).string();
    fs::create_directory(folder);
    if (c.hasFile) {
        auto writer = PreferenceStore::OpenFolder(folder.string());
        writer->SetInt("UserCoin", 500);
        writer->SetFloat("Volume", 0.25f);
        writer->SetString("PlayerName", "Ana");
    }
    if (c.hasFile) fs::permissions(file, c.fileMode);
    fs::permissions(folder, c.folderMode);
    const auto before = Contents(folder);
    {
        FileModesBind bind;
        if (c.hasFile && (c.fileMode & fs::perms::owner_write) == fs::perms::none) {
            int fd = open(file.c_str(), O_WRONLY);
            ASSERT_LT(fd, 0) << "the file mode does not bind, so this would not test a read-only file";
        }
        if ((c.folderMode & fs::perms::owner_write) == fs::perms::none) {
            int fd = open((folder / "probe").c_str(), O_WRONLY | O_CREAT, 0644);
            ASSERT_LT(fd, 0) << "the folder mode does not bind, so this would not test a read-only folder";
        }

        LogRecorder log;
        auto store = PreferenceStore::OpenFolder(folder.string());
        EXPECT_TRUE(store->inMemory());
        EXPECT_TRUE(store->movedAsideTo().empty());
        EXPECT_EQ(store->GetInt("UserCoin", 0), c.hasFile ? 500 : 0);
        EXPECT_EQ(store->GetFloat("Volume", 1), c.hasFile ? 0.25f : 1.0f);
        EXPECT_EQ(store->GetString("PlayerName", "-"), c.hasFile ? "Ana" : "-");

        store->SetInt("UserCoin", 650);
        store->SetString("Outfit", "outfit_3");
        EXPECT_EQ(store->GetInt("UserCoin", 0), 650);
        EXPECT_EQ(store->GetString("Outfit", ""), "outfit_3");
        store.reset();

        int naming = 0;
        for (const std::string& w : log.warnings) naming += w.find(file) != std::string::npos;
        EXPECT_EQ(naming, 1) << "warnings: " << ::testing::PrintToString(log.warnings);
        EXPECT_TRUE(log.errors.empty()) << ::testing::PrintToString(log.errors);
        for (const std::string& w : log.warnings) EXPECT_EQ(w.find("damaged"), std::string::npos) << w;
    }
    EXPECT_TRUE(Contents(folder) == before) << "the folder changed";
    fs::permissions(folder, fs::perms(0755));
    // Writable again, the file still holds what it held.
    if (c.hasFile) {
        fs::permissions(file, fs::perms(0644));
        auto again = PreferenceStore::OpenFolder(folder.string());
        EXPECT_FALSE(again->inMemory());
        EXPECT_EQ(again->GetInt("UserCoin", 0), 500);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, ReadOnlyStore, ::testing::ValuesIn(kCases), [](const auto& info) {
    std::string n = info.param.name;
    for (char& ch : n)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
    return n;
});

}  // namespace
}  // namespace rb::test
