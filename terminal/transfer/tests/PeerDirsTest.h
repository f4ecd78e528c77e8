#pragma once
// A fixture for transfers against a peer program: a fresh temporary folder
// with our side's and the peer's side's folders in it, two pseudo-terminals
// for the relay between us and the peer, and a pipe for the peer's messages.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <system_error>
#include <utility>

#include "terminal/transfer/tests/XferFixture.h"

namespace terminal::test {

class PeerDirsTest : public ::testing::Test {
 protected:
  // `tag` names the temporary folder; `oursName` is our side's folder in it.
  explicit PeerDirsTest(std::string tag, std::string oursName = "ours")
      : tag_(std::move(tag)), oursName_(std::move(oursName)) {}

  void SetUp() override {
    root_ = MakeTempDir(tag_);
    ours_ = root_ + "/" + oursName_;
    theirs_ = root_ + "/theirs";
    std::filesystem::create_directories(ours_);
    std::filesystem::create_directories(theirs_);
  }
  void TearDown() override {
    std::error_code ec;
    std::filesystem::remove_all(root_, ec);
  }

  std::string root_, ours_, theirs_;
  PtyPair a_, b_;
  OutPipe out_;

 private:
  std::string tag_, oursName_;
};

}  // namespace terminal::test
