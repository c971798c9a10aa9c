#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include <unistd.h>

#include "engine/DataStore.h"
#include "engine/Files.h"
#include "engine/Log.h"

using namespace tiltyard;
namespace fs = std::filesystem;

namespace {
struct StoreDir {
    fs::path path = fs::temp_directory_path() /
                    ("tiltyard-store-" + std::to_string(::getpid()) + "-" +
                     ::testing::UnitTest::GetInstance()->current_test_info()->name());
    StoreDir() {
        fs::remove_all(path);
        fs::create_directories(path);
        AppPaths::UseDataDir(path.string());
    }
    ~StoreDir() {
        AppPaths::UseDefaults();
        fs::remove_all(path);
    }
    void Write(const std::string& text) const { std::ofstream(path / "records.json", std::ios::binary) << text; }
    // The lock beside the file is not one of them.
    int Files() const {
        int n = 0;
        for (const auto& e : fs::directory_iterator(path)) n += e.path().extension() != ".lock";
        return n;
    }
};

// The rule the game gives: "count" must be a whole number.
std::string CountIsWhole(const nlohmann::json& document) {
    const auto it = document.find("count");
    return it == document.end() || it->is_number_integer() ? "" : "\"count\" is not a whole number";
}

std::string Nested(int depth) { return std::string(static_cast<std::size_t>(depth), '[') + std::string(static_cast<std::size_t>(depth), ']'); }
}  // namespace

// Whatever is wrong with the file, the store starts empty, keeps the file aside (nothing the
// player had is deleted) and says so in one line.
TEST(DataStore, ADamagedOrHostileFileIsSetAsideWithOneLogLine) {
    const struct {
        const char* what;
        std::string text;
        const char* said;
    } cases[] = {
        {"not JSON", "{\"count\": 3", "is not a records file"},
        {"not an object", "[1, 2, 3]", "is not a records file"},
        {"a wrong type", R"({"count": "three"})", "\"count\" is not a whole number"},
        {"huge", "{\"pad\": \"" + std::string(DataStore::kMaxBytes, 'x') + "\"}", "is larger than"},
        {"deep", "{\"deep\": " + Nested(100000) + "}", "is nested too deep"},
        {"empty", "", "is not a records file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        StoreDir dir;
        dir.Write(c.text);
        Log().Clear();
        DataStore store;
        store.OpenDefault("records.json", CountIsWhole);
        EXPECT_TRUE(store.Document().empty());
        ASSERT_EQ(Log().Lines().size(), 1u);
        EXPECT_NE(Log().Lines()[0].find(c.said), std::string::npos) << Log().Lines()[0];
        EXPECT_FALSE(fs::exists(dir.path / "records.json")) << "moved aside";
        EXPECT_EQ(dir.Files(), 1) << "the damaged file is kept beside";
        EXPECT_TRUE(store.Store({{"count", 1}}));
        EXPECT_EQ(dir.Files(), 2) << "a fresh file, the old one still aside";
    }
}

TEST(DataStore, KeysTheGameDoesNotKnowSurviveAWrite) {
    StoreDir dir;
    dir.Write(R"({"count": 2, "later": {"a": [1, 2]}})");
    DataStore store;
    store.OpenDefault("records.json", CountIsWhole);
    nlohmann::json doc = store.Document();
    doc["count"] = 3;
    ASSERT_TRUE(store.Store(doc));

    DataStore again;
    again.OpenDefault("records.json", CountIsWhole);
    EXPECT_EQ(again.Document()["count"], 3);
    EXPECT_EQ(again.Document()["later"], nlohmann::json({{"a", {1, 2}}}));
}

TEST(DataStore, NestingIsCountedOutsideStrings) {
    EXPECT_EQ(DataStore::NestingDepth(R"({"a": [1, {"b": 2}]})"), 3);
    EXPECT_EQ(DataStore::NestingDepth(R"({"a": "[[[[\"[[["})"), 1);
    EXPECT_EQ(DataStore::NestingDepth(""), 0);
}

// A replay's store lives in memory: storing works and no file appears.
TEST(DataStore, WithoutABackendNothingIsWritten) {
    StoreDir dir;
    DataStore store;
    store.Open(nullptr);
    EXPECT_TRUE(store.Store({{"count", 1}}));
    EXPECT_EQ(store.Document()["count"], 1);
    EXPECT_EQ(dir.Files(), 0);
}

// Two instances on one file, each adding to what is stored at once: none of the other's
// additions is lost, as they would be if each wrote back the copy it read at its start.
TEST(DataStore, TwoStoresAddingToOneFileAtOnceLoseNothing) {
    StoreDir dir;
    DataStore a, b;
    a.OpenDefault("records.json");
    b.OpenDefault("records.json");
    auto add = [](DataStore& store) {
        for (int i = 0; i < 50; ++i)
            store.Update([](nlohmann::json& d) { d["count"] = d.value("count", 0) + 1; });
    };
    std::thread one(add, std::ref(a)), two(add, std::ref(b));
    one.join();
    two.join();
    std::ifstream in(dir.path / "records.json");
    EXPECT_EQ(nlohmann::json::parse(in)["count"], 100);
    EXPECT_EQ(a.Document()["count"].get<int>() == 100 || b.Document()["count"].get<int>() == 100, true) << "the last to write saw it all";
}

// A file the store may not read is neither set aside nor written: the run keeps to memory.
TEST(DataStore, AFileThatCannotBeReadIsKeptAndNotWritten) {
    StoreDir dir;
    fs::create_directories(dir.path / "records.json");
    Log().Clear();
    DataStore store;
    store.OpenDefault("records.json");
    ASSERT_EQ(Log().Lines().size(), 1u);
    EXPECT_NE(Log().Lines()[0].find("kept as it is"), std::string::npos) << Log().Lines()[0];
    EXPECT_FALSE(store.Writable());
    EXPECT_FALSE(store.Update([](nlohmann::json& d) { d["count"] = 1; }));
    EXPECT_EQ(store.Document()["count"], 1) << "the run still counts in memory";
    EXPECT_TRUE(fs::is_directory(dir.path / "records.json"));
    EXPECT_EQ(dir.Files(), 1);
}
