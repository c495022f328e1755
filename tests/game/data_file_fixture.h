#pragma once
// A fresh temporary directory as the door's current directory for each test, and a
// game door on a test door (caller "Test Caller", 12-22-2026).
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "game/game_state.h"
#include "support/test_door.h"

namespace data_file_test {

namespace fs = std::filesystem;

inline std::string ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void WriteBytes(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

class DataFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    old_dir_ = fs::current_path();
    char pattern[] = "/tmp/varnok-data-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    fs::current_path(dir_);
    MakeDoor({});
  }
  void TearDown() override {
    g_.reset();
    door_.reset();
    fs::current_path(old_dir_);
    fs::remove_all(dir_);
  }

  void MakeDoor(testing_support::TestDoorOptions options) {
    g_.reset();
    door_ = std::make_unique<testing_support::TestDoor>(options);
    g_ = std::make_unique<game::GameDoor>(**door_);
    g_->caller_name = "Test Caller";
    g_->max_games_per_day = 3;
    // The door started now: the caller has time left.
    (*door_)->state.door_start_minute = 15 * 60;
    (*door_)->caller.logon_minute = 15 * 60;
    (*door_)->caller.minutes_left = 60;
  }

  game::GameDoor& g() { return *g_; }
  testing_support::TestDoor& door() { return *door_; }
  std::string ScreenRow(int row) const { return door_->console->screen().RowText(row); }

  fs::path old_dir_, dir_;
  std::unique_ptr<testing_support::TestDoor> door_;
  std::unique_ptr<game::GameDoor> g_;
};

}  // namespace data_file_test
